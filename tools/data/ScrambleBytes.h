#pragma once

#include <cstdint>
#include <string>

namespace tools {

// Scrambles bytes with the seed so that the game's DescrambleBytes restores them: the pack writer's
// half of the pack scrambler.
std::string ScrambleBytes(const std::string& bytes, uint32_t seed);

} // namespace tools
