#pragma once

#include <cstdint>

// The game's one shared pseudo-random generator: seed = seed * 1664525 + 1013904223 (mod 2^32),
// each draw being the upper 16 bits of the new seed (0 to 65535). Every device of a multiplayer
// match runs it from the same seed, so game code draws from nothing else.

// The seed a run under virtual time starts from, so that it repeats exactly; the shared seed holds it
// until the program seeds the run (and in tests that set none).
inline constexpr uint32_t kFixedRandomSeed = 1;

// The shared seed. The program seeds it once at launch with RunRandomSeed and logs it, so that any run
// can be replayed from its log; the script host seeds its own generator from it at each level's start.
uint32_t GetRandomSeed();
void SetRandomSeed(uint32_t seed);
// The seed a run starts from: the fixed seed under virtual time, else the wall clock in milliseconds.
uint32_t RunRandomSeed(bool virtualTime);

// One step; the drawn value.
int NextRandom();
// 0 when n <= 0 (no step); else one step and the drawn value mod n, in [0, n). Bounds above 65536
// do not widen the range: the drawn value has 16 bits.
int RandomInt(int n);
// 0 when b - a <= 0 (no step); else a + drawn value mod (b - a), in [a, b).
int RandomRange(int a, int b);
// RandomRange for a < b; otherwise a itself (an empty range gives its lower bound, not 0).
int RandomRangeOrLow(int a, int b);
// A double step in one multiplication, then a + (upper 16 bits) mod (b - a + 1), in [a, b]. With
// the bounds reversed (b < a) the answer is the lower bound b, without a step.
int RandomRangeInclusive(int a, int b);
// One step; a + (b - a) * drawn value / 65535, in [a, b].
float RandomFloatRange(float a, float b);
