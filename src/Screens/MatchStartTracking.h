#pragma once

#include <cstdint>

class GameMpManager;

// The match's start as the loading screen reports it (event 28198): the room, the connection, the map (by its
// name id), the mode, the time limit, the score limit, the players, and the aim assist, weapons-stay,
// friendly-fire and kill-chain options.
void TrackMatchStart(const GameMpManager& session, int32_t mapNameId);
// The map's value in the start event: the coded maps' own, 28361 for any other.
int32_t MatchStartMapCode(int32_t mapNameId);
// The mode's value in the match events: 28355 to 28360 for game modes 0 to 5, -1 for any other.
int32_t MatchModeCode(int32_t gameMode);
