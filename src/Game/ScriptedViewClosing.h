#pragma once

#include <string>

// The input script's "view-close" steps: the user closing the cross-promotion view ("xpm") or the social
// feature's view ("social") that the game opened over itself. The platform's run loop hands each one to the
// hook InstallScriptedViewClosing sets, on the main thread, where the views live; the game's states see the
// view closed at their next update.
void InstallScriptedViewClosing();
void UninstallScriptedViewClosing();
// Closes the named view (main thread); another name is logged and changes nothing.
void CloseScriptedView(const std::string& view);
