#pragma once

#include <cstdint>

namespace lumet {

// The emitters' own stream of whole numbers 0 to 32767, drawn where emitters pick a particle's frame and a
// sound entry. It is ours (not the C library's, which other code shares), seeded, so runs repeat.
int32_t EmitterRand();
void SeedEmitterRand(uint32_t seed);

} // namespace lumet
