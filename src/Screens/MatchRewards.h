#pragma once

#include "Multiplayer/UnlockableItem.h"

#include <cstdint>
#include <vector>

class GameMpManager;

// What an online match paid the local player on its results screen.
struct SMatchRewards {
    int32_t xpBefore = 0;
    int32_t xpEarned = 0;
    int32_t coins = 0;
    int32_t levelBefore = 0;
    int32_t levelAfter = 0;
};

// The share of the match points a match pays in coins, in percent (the experience gains' coin entry; 0 without).
int32_t MatchCoinPercent(const GameMpManager& session);

// The online match's experience and coins for the local player: the match's best player first earns the winner's
// bonus (the team-win experience of its side), then the match points join the experience, the
// statistics' pending coin bonus (then cleared) plus the coin share of the match points (the experience gains'
// coin percentage) joins the coin balance and the back end's match record, every level gained
// is tracked (event 28192, lowest first) with the unlock it brings, and the items the new levels made available are
// appended to unlocks. Nothing changes for a player the session does not know.
SMatchRewards SettleMatchRewards(GameMpManager& session, std::vector<UnlockableItem>& unlocks);
