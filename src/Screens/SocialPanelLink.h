#pragma once

#include <cstdint>
#include <string>

class gxGameState;

// How the friends list opens a player's social panel: the panel's menu screen and its state for a player by
// name. The social panel's screen installs it at start-up (tests install their own); without it a friend's
// selection opens nothing.
struct SSocialPanelLink {
    int32_t screenId = -1;
    gxGameState* (*makeState)(const std::string& playerName) = nullptr;
};

void SetSocialPanelLink(const SSocialPanelLink& link);
const SSocialPanelLink& GetSocialPanelLink();
