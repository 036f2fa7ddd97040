#pragma once

#include <cstdint>
#include <vector>

// The choices collected for the next game while the player walks through the menus (the menu manager keeps
// them as CMenuManager::SMatchSelection): the menu script commands set them, the code that starts a game and
// the session's match options read them.
struct SMatchSelection {
    int32_t difficulty = 0;
    // Index into the level catalogue's campaign.
    int32_t level = 0;
    int32_t fromSave = 0;
    // Index into the level catalogue's multiplayer list.
    int32_t mpLevel = 0;
    bool useGyro = false;
    bool startLevel = false;
    bool aimAssist = false;
    bool friendlyFire = false;
    bool weaponsStay = false;
    bool btGame = false;
    bool autoBalance = false;
    bool killChains = false;
    bool privateMatch = false;
    bool localGame = false;
    bool onlineGame = false;
    bool client = false;
    bool server = false;
    // The multiplayer game mode 0 to 7, -1 for none.
    int32_t gameMode = 0;
    // Minutes; 0 = none.
    int32_t timeLimit = 0;
    // Score to reach; 0 = none.
    int32_t scoreLimit = 0;
    int32_t maxPlayers = 0;
    // The quick-play screen: slot i has the mode label labelBaseId + i and the priority button
    // priorityBaseId + i, whose label string id minus priorityOffset is the slot's rank.
    int32_t labelBaseId = -1;
    int32_t priorityBaseId = -1;
    int32_t priorityOffset = -1;
    int32_t modeSlotCount = -1;
    // Game modes in order of preference.
    std::vector<int32_t> quickPlayModes;
};
