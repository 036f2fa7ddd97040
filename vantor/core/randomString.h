#pragma once

#include "vantor/core/stringc.h"

#include <cstdint>

namespace vantor::core {

// A text of the given length (none for 0 or less), each character taken from the 62 characters "0" to "9",
// "A" to "Z", "a" to "z" at the position of the next draw of the names' own seeded generator modulo 62. The
// generator is apart from the engine's (the particles' draws stay in their order) and runs the same on every
// run.
stringc randomString(int32_t length);
// Restarts the names' generator (tests; the program never does).
void seedRandomString(uint32_t seed);

} // namespace vantor::core
