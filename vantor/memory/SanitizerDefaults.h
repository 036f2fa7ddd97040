#pragma once

namespace vantor::memory {

// AddressSanitizer's options for every program of a sanitized build (SanitizerDefaults.cpp), as one
// colon-separated list. A program that needs more defines __asan_default_options itself and returns these
// followed by its own: a later option wins over an earlier one.
const char* GetAddressSanitizerDefaults();

} // namespace vantor::memory
