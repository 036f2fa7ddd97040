#pragma once

#include "IO/Network/ConclaveManager/MatchRecord.h"

#include <cstdint>

class GameMpManager;

// The record of the match the multiplayer manager just finished: its map and mode, the team scores, the
// best player and one entry per active player slot, in slot order, with the result, reward and coins
// given. The manager does not keep time and score limits, details values or statistics counters yet:
// those go as 0.
MH_Match BuildMatchRecord(GameMpManager* manager, int32_t result, int32_t reward, int32_t coins);
