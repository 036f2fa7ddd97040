#pragma once

#include "vantor/core/SAllocator.h"

#include <string>

namespace vantor::core {

// Engine texts: narrow 8-bit and wide 32-bit characters, both on the engine allocator.
using stringc = std::basic_string<char, std::char_traits<char>, SAllocator<char>>;
using stringw = std::basic_string<wchar_t, std::char_traits<wchar_t>, SAllocator<wchar_t>>;

static_assert(sizeof(wchar_t) == 4, "engine wide texts use 32-bit characters");

} // namespace vantor::core
