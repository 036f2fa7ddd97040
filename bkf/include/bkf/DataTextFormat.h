#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace bkf {

// Formats a text that comes from data (a string table, a script, the network) with whole numbers, for
// the places where such a text holds a printf-style field. Only the conversions a caller can mean are
// filled: "%d", "%i" and "%u" with flags (- + space # 0), a width and a precision of at most two digits
// each and an ignored length (h, hh, l, ll), taking the values in order; "%%" prints "%". Every other
// conversion ("%s", "%n", "%p", "%f", a field past the last value ...) is printed as it stands, so a
// data text can never read or write memory through its format.
std::string FormatDataText(std::string_view text, std::initializer_list<int64_t> values);

} // namespace bkf
