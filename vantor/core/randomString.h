#pragma once

#include "vantor/core/stringc.h"

#include <cstddef>

namespace vantor::core {

// A text of the given length drawn from letters and digits with the engine's generator.
stringc randomString(std::size_t length);

} // namespace vantor::core
