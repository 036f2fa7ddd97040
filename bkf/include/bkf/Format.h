#pragma once

#include <cstdarg>
#include <cstddef>

namespace bkf {

// The framework's bounded formatter. Conversions: % c d i u o x X p s n e f g E G and "w", which
// skips the next format character. Flags - + space # 0, width and precision (digits or *), lengths
// h hh l ll z j t (integer widths) and L (long double). Floating point is always written in
// fixed-point notation with at most 9 decimals. "%n" takes its argument and stores nothing; any
// other conversion character prints nothing and takes no argument.

// Formats at most size - 1 characters and terminates the buffer; answers the length the whole
// result has. A null buffer (or size 0) only counts.
int Vsnprintf(char* buffer, std::size_t size, const char* format, va_list arguments);
int Vsprintf_s(char* buffer, std::size_t size, const char* format, va_list arguments);
// Formats, then cuts the result to maxLength characters; answers the length kept.
int Vsnprintf_s(char* buffer, std::size_t size, std::size_t maxLength, const char* format, va_list arguments);

template <std::size_t N>
__attribute__((format(printf, 2, 3))) int Sprintf_s(char (&buffer)[N], const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = Vsprintf_s(buffer, N, format, arguments);
    va_end(arguments);
    return length;
}

} // namespace bkf
