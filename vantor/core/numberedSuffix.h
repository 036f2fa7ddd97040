#pragma once

#include "vantor/core/stringc.h"

#include <cstdint>

namespace vantor::core {

// The next number of a process-wide count (from 1), as a text of the given length (none for 0 or less): its
// decimal digits with leading zeros, the lowest ones where the number has more. Names that must be unique
// (batch materials, copied material renderers) take it as their suffix: where a random suffix gives the
// names, and the order of anything sorted or looked up by name, by chance, the count gives the same names
// in every run that makes them in the same order.
stringc numberedSuffix(int32_t length);

} // namespace vantor::core
