#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace bkf {

// Formats a text that comes from data (a string table, a script, the network) for the places where such a
// text holds printf-style fields. Only the conversions a caller can mean are filled, each with flags, a
// width and a precision of at most two digits each and an ignored length (h, hh, l, ll); "%%" prints "%".
// Every other conversion ("%n", "%p", "%x", a field of another kind, a field past the last value ...) is
// printed as it stands, so a data text can never read or write memory through its format.

// Whole numbers: "%d", "%i" and "%u" (flags - + space # 0), taking the values in order; "%u" prints a
// negative value of the int range as printf prints such an int.
std::string FormatDataText(std::string_view text, std::initializer_list<int64_t> values);
// One fractional value: the first "%f", "%g" or "%e" field (flags - + space # 0) takes it.
std::string FormatDataTextNumber(std::string_view text, double value);
// One text: the first "%s" field (flag -) takes it.
std::string FormatDataTextString(std::string_view text, std::string_view value);
// One text, then one whole number: the first "%s" field takes the text and the first "%d" or "%i" field after
// it the number.
std::string FormatDataTextString(std::string_view text, std::string_view value, int64_t number);
// Two texts: the first two "%s" fields take them in order.
std::string FormatDataTextString(std::string_view text, std::string_view first, std::string_view second);

} // namespace bkf
