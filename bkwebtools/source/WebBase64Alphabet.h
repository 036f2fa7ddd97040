#pragma once

#include <array>
#include <cstdint>

namespace bkwt {

// The e-commerce server's base64-style alphabet: symbol value i is kWebBase64Symbols[i]. The server's
// encoder (and the test-data writer) and the library's decoder share this one order.
inline constexpr char kWebBase64Symbols[] = "qazwsxedcrfvtgbyhnujmikolpQAZWSXEDCRFVTGBYHNUJMIKOLP7894561230_-";
static_assert(sizeof(kWebBase64Symbols) == 65, "64 symbols and the terminating zero");

// The symbol's value for every byte; -1 outside the alphabet.
inline constexpr std::array<int8_t, 256> kWebBase64Values = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i) {
        values[static_cast<uint8_t>(kWebBase64Symbols[i])] = static_cast<int8_t>(i);
    }
    return values;
}();

// The padding that may follow the symbols.
inline constexpr char kWebBase64Padding = '=';

} // namespace bkwt
