#pragma once

// Detail priority of a scene node, read from its user-data text, by which the device profile drops
// nodes on weaker devices.

enum ENodePriority { ENP_LOW = 0, ENP_MEDIUM = 1, ENP_HIGH = 2 };

// 2 when the text is null or has no "prio="; otherwise the value after the last "prio=":
// beginning with "low" 0, with "medium" 1, anything else 2. The key is case-sensitive.
int ParseNodePriority(const char* text);

// True when the device profile's detail reduction drops nodes of the text's priority: priority 1
// above level 1, priority 0 above level 0, never priority 2.
bool IsRemovedAtDetailLevel(const char* text);
