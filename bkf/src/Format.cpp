/*
 * Formats printf-style text into a buffer of known size without calling the C library's formatter.
 * Vsnprintf walks the format string, ReadConversion parses what follows a '%', and the conversion
 * letter selects an integer, float or string routine. Those routines work out digits and padding
 * and send characters to one BoundedWriter, which drops what does not fit but goes on counting.
 * The result is thus the full length, while Vsnprintf_s reports what was kept. Arguments come from
 * one va_list passed by reference, so they must match the format in order and type.
 */
#include "bkf/Format.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace bkf {

namespace {

// A 64-bit value needs at most 22 digits in base 8, the smallest base used here, so 23 is enough;
// it also caps the zeros a precision can add.
constexpr int kMaxIntegerDigits = 23;
// Keeps the power of ten in FormatFloat at 1000000000 or below and bounds its digit buffer.
constexpr int kMaxFloatDecimals = 9;
constexpr int kDefaultFloatPrecision = 6;

// Stores what fits (size - 1 characters) and counts everything.
class BoundedWriter {
public:
    // A size of 0 has no room even for the terminator, so the buffer is dropped and the writer
    // just counts.
    BoundedWriter(char* buffer, std::size_t size) : m_buffer(size > 0 ? buffer : nullptr), m_size(size) {}

    void Put(char c) {
        // The last byte stays free for the terminator: with size 4, characters 0 to 2 are stored
        // and later ones are counted.
        if (m_buffer != nullptr && m_count + 1 < m_size) {
            m_buffer[m_count] = c;
        }
        ++m_count;
    }
    void Repeat(char c, int count) {
        for (int i = 0; i < count; ++i) {
            Put(c);
        }
    }
    void Write(const char* text, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) {
            Put(text[i]);
        }
    }
    int Finish() {
        if (m_buffer != nullptr) {
            // After an overflow the terminator goes into the last byte, otherwise right behind the
            // text.
            m_buffer[m_count < m_size ? m_count : m_size - 1] = '\0';
        }
        return static_cast<int>(m_count);
    }

private:
    char* m_buffer;
    std::size_t m_size;
    std::size_t m_count = 0;
};

enum class Length { Default, Char, Short, Long, LongLong, Size, Max, PtrDiff, LongDouble };

// One parsed conversion. The integer and float routines take it by value because they clear the
// zero flag for their own output.
struct Conversion {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    int width = 0;
    int precision = -1; // -1: none given
    Length length = Length::Default;
};

// Sign, zeros up to the precision, digits; padded to the width as the C formatter does.
void EmitNumber(BoundedWriter& out, const Conversion& conversion, char sign, const char* digits, int digitCount,
                int leadingZeros) {
    // The width covers sign, precision zeros and digits together, so padding is what remains after
    // all three.
    const int body = (sign != 0 ? 1 : 0) + leadingZeros + digitCount;
    const int padding = conversion.width > body ? conversion.width - body : 0;
    if (!conversion.left && !conversion.zero) {
        out.Repeat(' ', padding);
    }
    if (sign != 0) {
        out.Put(sign);
    }
    // Zero padding goes between sign and digits: -42 with width 6 has a body of 3 and gives
    // "-00042", while space padding stands before the sign.
    if (!conversion.left && conversion.zero) {
        out.Repeat('0', padding);
    }
    out.Repeat('0', leadingZeros);
    out.Write(digits, static_cast<std::size_t>(digitCount));
    if (conversion.left) {
        out.Repeat(' ', padding);
    }
}

// Returns 0 when no sign is to be printed, which EmitNumber tests for. The plus flag wins over the
// space flag.
char SignFor(bool negative, const Conversion& conversion) {
    if (negative) {
        return '-';
    }
    return conversion.plus ? '+' : conversion.space ? ' ' : 0;
}

// Takes the magnitude and sign separately so that one routine serves signed and unsigned values
// over the full 64 bits.
void FormatInteger(BoundedWriter& out, Conversion conversion, uint64_t magnitude, bool negative, unsigned base,
                   bool upper) {
    const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char reversed[kMaxIntegerDigits];
    int count = 0;
    while (magnitude != 0 && count < kMaxIntegerDigits) {
        // Division yields the lowest digit first, so the digits are collected backwards and turned
        // round below.
        reversed[count++] = alphabet[magnitude % base];
        magnitude /= base;
    }
    // A precision of 0 prints no digits for the value 0, as in C; otherwise 0 is one digit.
    if (count == 0 && conversion.precision != 0) {
        reversed[count++] = '0';
    }
    char digits[kMaxIntegerDigits];
    for (int i = 0; i < count; ++i) {
        digits[i] = reversed[count - 1 - i];
    }
    int zeros = 0;
    if (conversion.precision >= 0) {
        conversion.zero = false; // a precision overrides the zero flag
        const int wanted = conversion.precision < kMaxIntegerDigits ? conversion.precision : kMaxIntegerDigits;
        // The precision is a minimum digit count: 42 with precision 4 gets two zeros and prints
        // "0042"; a longer number is not cut.
        zeros = wanted > count ? wanted - count : 0;
    }
    EmitNumber(out, conversion, SignFor(negative, conversion), digits, count, zeros);
}

// Prints fixed notation for the whole family of float conversions, e and g included. The value is
// split into a 64-bit integer part and a fraction scaled to a whole number.
void FormatFloat(BoundedWriter& out, Conversion conversion, long double value) {
    // Negative zero is treated as positive and prints without a minus.
    const bool negative = std::signbit(value) && value != 0.0L;
    long double magnitude = std::fabs(value);
    if (std::isnan(value) || std::isinf(value)) {
        // Zero padding would put digits in front of "nan" or "inf", so these are padded with
        // spaces.
        conversion.zero = false;
        EmitNumber(out, conversion, SignFor(negative && !std::isnan(value), conversion),
                   std::isnan(value) ? "nan" : "inf", 3, 0);
        return;
    }
    int decimals = conversion.precision < 0 ? kDefaultFloatPrecision : conversion.precision;
    if (decimals > kMaxFloatDecimals) {
        decimals = kMaxFloatDecimals;
    }
    // The integer part is kept in 64 bits (saturating), the fraction rounded half up.
    constexpr long double kLimit = 18446744073709551615.0L;
    const uint64_t integerPart = magnitude >= kLimit ? UINT64_MAX : static_cast<uint64_t>(magnitude);
    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    uint64_t whole = integerPart;
    uint64_t fraction = 0;
    if (magnitude < kLimit) {
        // Not done for a saturated value, whose remainder would be far larger than a fraction.
        const long double rest = magnitude - static_cast<long double>(integerPart);
        fraction = static_cast<uint64_t>(std::floor(rest * static_cast<long double>(scale) + 0.5L));
        // Rounding can carry into the integer part: 1.999 with 2 decimals gives a fraction of 100
        // against a scale of 100, which becomes 0 and raises the whole to 2, printing "2.00".
        if (fraction >= scale) {
            fraction -= scale;
            whole += 1;
        }
    }

    char digits[kMaxIntegerDigits + 1 + kMaxFloatDecimals];
    int count = 0;
    char reversed[kMaxIntegerDigits];
    int integerDigits = 0;
    // Runs at least once so that a value below 1 still gets its leading 0.
    do {
        reversed[integerDigits++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (integerDigits > 0) {
        digits[count++] = reversed[--integerDigits];
    }
    if (decimals > 0) {
        digits[count++] = '.';
        // Filling from the right keeps leading zeros of the fraction: 1.05 with 3 decimals has the
        // fraction 50, written as "050".
        for (int i = decimals - 1; i >= 0; --i) {
            digits[count + i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        count += decimals;
    }
    EmitNumber(out, conversion, SignFor(negative, conversion), digits, count, 0);
}

// A precision caps the length, so "abcdef" with precision 3 prints "abc". Width and precision also
// apply to the text put in place of a null pointer.
void FormatString(BoundedWriter& out, const Conversion& conversion, const char* text) {
    if (text == nullptr) {
        text = "<NULL>";
    }
    std::size_t length = 0;
    while (text[length] != '\0' &&
           (conversion.precision < 0 || length < static_cast<std::size_t>(conversion.precision))) {
        ++length;
    }
    const int padding = conversion.width > static_cast<int>(length) ? conversion.width - static_cast<int>(length) : 0;
    if (!conversion.left) {
        out.Repeat(' ', padding);
    }
    out.Write(text, length);
    if (conversion.left) {
        out.Repeat(' ', padding);
    }
}

// The list is taken by reference so that the caller's next read continues after this argument.
int64_t ReadSigned(Length length, va_list& arguments) {
    switch (length) {
    case Length::Char:
        // Variadic calls promote char and short to int, so an int is read and then narrowed: 300
        // read as Char gives 44.
        return static_cast<signed char>(va_arg(arguments, int));
    case Length::Short:
        return static_cast<short>(va_arg(arguments, int));
    case Length::Long:
        return va_arg(arguments, long);
    case Length::LongLong:
        return va_arg(arguments, long long);
    case Length::Size:
        return va_arg(arguments, ssize_t);
    case Length::Max:
        return va_arg(arguments, intmax_t);
    case Length::PtrDiff:
        return va_arg(arguments, ptrdiff_t);
    default:
        return va_arg(arguments, int);
    }
}

// Narrowing comes before widening to 64 bits, so -1 passed as Char prints 255 rather than a 64-bit
// value.
uint64_t ReadUnsigned(Length length, va_list& arguments) {
    switch (length) {
    case Length::Char:
        return static_cast<unsigned char>(va_arg(arguments, unsigned));
    case Length::Short:
        return static_cast<unsigned short>(va_arg(arguments, unsigned));
    case Length::Long:
        return va_arg(arguments, unsigned long);
    case Length::LongLong:
        return va_arg(arguments, unsigned long long);
    case Length::Size:
        return va_arg(arguments, size_t);
    case Length::Max:
        return va_arg(arguments, uintmax_t);
    case Length::PtrDiff:
        return static_cast<uint64_t>(va_arg(arguments, ptrdiff_t));
    default:
        return va_arg(arguments, unsigned);
    }
}

// Returns 0 when there are no digits, so a '.' alone means precision 0. Digits past the bound are
// still skipped: "1234567" gives 123456 and leaves format behind the 7.
int ReadNumber(const char*& format) {
    int value = 0;
    while (*format >= '0' && *format <= '9') {
        if (value < 100000) { // widths beyond this are nonsense; keep the arithmetic bounded
            value = value * 10 + (*format - '0');
        }
        ++format;
    }
    return value;
}

// Reads flags, width, precision and length after the '%'; leaves format on the conversion character.
Conversion ReadConversion(const char*& format, va_list& arguments) {
    Conversion conversion;
    // Flags may come in any order and repeat. '#' is accepted but has no effect.
    for (;; ++format) {
        const char c = *format;
        if (c == '-') {
            conversion.left = true;
        } else if (c == '+') {
            conversion.plus = true;
        } else if (c == ' ') {
            conversion.space = true;
        } else if (c == '0') {
            conversion.zero = true;
        } else if (c != '#') {
            break;
        }
    }
    if (*format == '*') {
        ++format;
        // The '*' arguments are taken in format order, width before precision and both before the
        // value itself.
        conversion.width = va_arg(arguments, int);
        if (conversion.width < 0) {
            conversion.left = true;
            // A negative width means left alignment with its absolute value. INT32_MIN has no
            // positive counterpart in an int, so it becomes 0.
            conversion.width = conversion.width == INT32_MIN ? 0 : -conversion.width;
        }
    } else {
        conversion.width = ReadNumber(format);
    }
    if (*format == '.') {
        ++format;
        if (*format == '*') {
            ++format;
            const int precision = va_arg(arguments, int);
            // A negative precision argument counts as none given, which is different from 0.
            conversion.precision = precision < 0 ? -1 : precision;
        } else {
            conversion.precision = ReadNumber(format);
        }
    }
    switch (*format) {
    case 'h':
        ++format;
        conversion.length = Length::Short;
        if (*format == 'h') {
            ++format;
            conversion.length = Length::Char;
        }
        break;
    case 'l':
        ++format;
        conversion.length = Length::Long;
        if (*format == 'l') {
            ++format;
            conversion.length = Length::LongLong;
        }
        break;
    case 'L':
        ++format;
        conversion.length = Length::LongDouble;
        break;
    case 'z':
        ++format;
        conversion.length = Length::Size;
        break;
    case 'j':
        ++format;
        conversion.length = Length::Max;
        break;
    case 't':
        ++format;
        conversion.length = Length::PtrDiff;
        break;
    default:
        break;
    }
    if (conversion.left) {
        conversion.zero = false;
    }
    return conversion;
}

} // namespace

int Vsnprintf(char* buffer, std::size_t size, const char* format, va_list arguments) {
    BoundedWriter out(buffer, size);
    va_list args;
    // The copy leaves the caller's list unread. It is also a true va_list object: where that type
    // is an array, the parameter has become a pointer and could not bind to the helpers'
    // references.
    va_copy(args, arguments);
    while (format != nullptr && *format != '\0') {
        if (*format != '%') {
            out.Put(*format++);
            continue;
        }
        ++format;
        const Conversion conversion = ReadConversion(format, args);
        const char kind = *format;
        // A format that ends inside a conversion stops here, before format could step past the
        // terminator.
        if (kind == '\0') {
            break;
        }
        ++format;
        switch (kind) {
        case '%':
            out.Put('%');
            break;
        case 'c':
            out.Put(static_cast<char>(va_arg(args, int)));
            break;
        case 'd':
        case 'i': {
            const int64_t value = ReadSigned(conversion.length, args);
            // Negating as unsigned is defined for the lowest int64_t too, whose magnitude of 2 to
            // the power 63 does not fit the signed type.
            const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
            FormatInteger(out, conversion, magnitude, value < 0, 10, false);
            break;
        }
        case 'u':
            FormatInteger(out, conversion, ReadUnsigned(conversion.length, args), false, 10, false);
            break;
        case 'o':
            FormatInteger(out, conversion, ReadUnsigned(conversion.length, args), false, 8, false);
            break;
        case 'x':
            FormatInteger(out, conversion, ReadUnsigned(conversion.length, args), false, 16, false);
            break;
        case 'X':
            FormatInteger(out, conversion, ReadUnsigned(conversion.length, args), false, 16, true);
            break;
        case 'p': {
            Conversion plain = conversion;
            // An address carries no sign, so the sign flags are dropped; it prints as bare
            // lowercase hex without "0x".
            plain.plus = plain.space = false;
            FormatInteger(out, plain, reinterpret_cast<uintptr_t>(va_arg(args, void*)), false, 16, false);
            break;
        }
        case 's':
            FormatString(out, conversion, va_arg(args, const char*));
            break;
        case 'n':
            // The pointer is taken so that later arguments stay in step, but nothing is stored.
            (void)va_arg(args, void*);
            break;
        case 'e':
        case 'f':
        case 'g':
        case 'E':
        case 'G':
            // double and long double are passed differently, so the length must pick the type read
            // or later arguments fall out of step.
            if (conversion.length == Length::LongDouble) {
                FormatFloat(out, conversion, va_arg(args, long double));
            } else {
                FormatFloat(out, conversion, va_arg(args, double));
            }
            break;
        case 'w':
            if (*format != '\0') {
                ++format;
            }
            break;
        default:
            break; // unknown conversions print nothing and take nothing
        }
    }
    va_end(args);
    return out.Finish();
}

// Reports the full length even when the text was cut; a result of size or more tells the caller
// so.
int Vsprintf_s(char* buffer, std::size_t size, const char* format, va_list arguments) {
    return Vsnprintf(buffer, size, format, arguments);
}

// Keeps at most maxLength characters and returns the number kept: "hello" with size 10 and
// maxLength 3 leaves "hel" and returns 3.
int Vsnprintf_s(char* buffer, std::size_t size, std::size_t maxLength, const char* format, va_list arguments) {
    const int full = Vsnprintf(buffer, size, format, arguments);
    // Must come before size - 1 is computed, which would wrap round for a size of 0.
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    std::size_t kept = static_cast<std::size_t>(full);
    if (kept > size - 1) {
        kept = size - 1;
    }
    if (kept > maxLength) {
        kept = maxLength;
    }
    // Cuts the text again when maxLength is the tighter limit; otherwise this rewrites the
    // terminator in place.
    buffer[kept] = '\0';
    return static_cast<int>(kept);
}

} // namespace bkf
