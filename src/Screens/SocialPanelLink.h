#pragma once

#include <cstdint>
#include <string>

class gxGameState;

// How the friends list opens a player's social panel: the panel's menu screen and its state for a player by
// name. It opens `CSocialPanelState` unless a test puts its own in place; an empty link opens nothing.
struct SSocialPanelLink {
    int32_t screenId = -1;
    gxGameState* (*makeState)(const std::string& playerName) = nullptr;
};

void SetSocialPanelLink(const SSocialPanelLink& link);
const SSocialPanelLink& GetSocialPanelLink();
