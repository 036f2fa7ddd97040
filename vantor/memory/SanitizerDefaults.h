#pragma once

// AddressSanitizer's options for every program of a sanitized build are set in SanitizerDefaults.cpp. A
// program that needs more of its own (the fuzz replayer's allocation limit) defines this function: its
// colon-separated list is applied after the defaults, and wins where both set an option.
extern "C" __attribute__((weak)) const char* VeskProgramAddressSanitizerOptions();
