#pragma once

#include <cstdint>

// The characters a player name may hold: codes below 256 that are letters A-Z or a-z, digits, the
// space, '_', '\'', '-', '.' or '@'.
bool IsNameCharacter(uint32_t code);
