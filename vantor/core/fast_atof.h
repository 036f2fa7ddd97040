#pragma once

namespace vantor::core {

// Reads a decimal number at the start of the text into result and answers the position after it:
// an optional "-" (a "+" is no number: 0, nothing consumed), integer digits, optionally "." and
// fraction digits, then optionally a lowercase "e" with an optional sign and digits ("1.5e3",
// "1e+06", "2.5e-05"). An "e" without digits after it, and an uppercase "E", end the number.
// Digits beyond what a float can tell apart are consumed without changing the value. The value is
// the float nearest to the decimal number, as the C library reads it.
const char* fast_atof_move(const char* text, float& result);

} // namespace vantor::core
