#pragma once

#include <string>

// The "%d|%d" a player sends when creating or joining a room: the local player's XP total and evolve count
// as the multiplayer manager holds them (0|0 without one).
std::string OwnPlayerLine();
