#pragma once

#include <cstdint>

namespace bkf {

// Wall-clock time since the platform's epoch.
uint64_t GetMicroseconds();
uint64_t GetMilliseconds();

} // namespace bkf
