#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Texts from the string tables that carry a value ("+%d", "%s joined") are filled here instead of by printf:
// a table text is data, and a conversion it should not hold (%n, %s where a number goes, a width) must not
// reach printf. The first conversion of the expected kind takes the value, "%%" prints one '%', and anything
// else, a second conversion included, is printed as it stands.
std::string FormatWithNumber(std::string_view format, int32_t value);
std::string FormatWithText(std::string_view format, std::string_view value);
