#pragma once

#include "IO/Network/ConclaveManager/MatchRecord.h"

#include <cstdint>

class GameMpManager;

// The record of the match the multiplayer manager just finished: its map, mode, time limit (minutes) and
// score limit, the team scores, the best player and one entry per active player slot, in slot order, with
// the result, reward and coins given. Each entry carries the two numbers of the player's details record
// (second, first), its score, its kills (the mode-2 counter in game mode 2), its deaths and in game mode 7
// its damage dealt (whole points) and revives. No player object keeps the best player's nine statistics
// counters yet: those go as 0.
MH_Match BuildMatchRecord(GameMpManager* manager, int32_t result, int32_t reward, int32_t coins);
