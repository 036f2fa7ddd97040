#pragma once

#include <cstdint>

class GameMpManager;

// How a finished match ended for this device's player.
struct SMatchOutcome {
    // 1 or 2 in the team modes when one team scored more; 0 for none.
    int32_t winningTeam = 0;
    // In a team mode: the player's team won; in the others: no active player scored more.
    bool won = false;
};

SMatchOutcome DecideMatchOutcome(GameMpManager& session);

// The player statistic a won match of the game mode counts besides the wins (-1 for none): 21 to 24 for modes 0
// to 3, 25 for modes 5 and 6, 26 for mode 4.
int32_t VictoryStatOfMode(int32_t gameMode);
