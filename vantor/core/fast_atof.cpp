#include "vantor/core/fast_atof.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vantor::core {

namespace {

// Integer digits gather exactly while they fit; further ones only scale the value.
constexpr uint64_t kIntegerDigitsLimit = 100000000000000000ull; // 10^17
// Fraction digits after the ninth lie below what a float keeps.
constexpr int kFractionDigits = 9;
// Exponents beyond any float range saturate instead of wrapping.
constexpr uint32_t kExponentLimit = 100000;

constexpr double kFractionScale[kFractionDigits + 1] = {1.0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// An "e", an optional sign and at least one digit.
bool startsExponent(const char* p) {
    if (p[0] != 'e') {
        return false;
    }
    const char* digits = (p[1] == '-' || p[1] == '+') ? p + 2 : p + 1;
    return isDigit(*digits);
}

} // namespace

const char* fast_atof_move(const char* text, float& result) {
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }

    uint64_t integer = 0;
    int droppedIntegerDigits = 0;
    for (; isDigit(*p); ++p) {
        if (integer < kIntegerDigitsLimit) {
            integer = integer * 10 + static_cast<uint64_t>(*p - '0');
        } else if (droppedIntegerDigits < static_cast<int>(kExponentLimit)) {
            ++droppedIntegerDigits;
        }
    }
    double value = static_cast<double>(integer);
    if (droppedIntegerDigits > 0) {
        value *= std::pow(10.0, droppedIntegerDigits);
    }

    if (*p == '.') {
        ++p;
        uint32_t fraction = 0;
        int fractionDigits = 0;
        for (; isDigit(*p); ++p) {
            if (fractionDigits < kFractionDigits) {
                fraction = fraction * 10 + static_cast<uint32_t>(*p - '0');
                ++fractionDigits;
            }
        }
        value += fraction * kFractionScale[fractionDigits];
    }

    if (startsExponent(p)) {
        ++p;
        const bool negativeExponent = *p == '-';
        if (*p == '-' || *p == '+') {
            ++p;
        }
        uint32_t exponent = 0;
        for (; isDigit(*p); ++p) {
            if (exponent < kExponentLimit) {
                exponent = exponent * 10 + static_cast<uint32_t>(*p - '0');
            }
        }
        if (value != 0.0) { // 0 times an infinite power would be no number
            value *= std::pow(10.0, negativeExponent ? -static_cast<double>(exponent) : static_cast<double>(exponent));
        }
    }

    // Beyond the float range the value is infinite rather than an undefined narrowing.
    if (value > std::numeric_limits<float>::max()) {
        value = std::numeric_limits<double>::infinity();
    }
    result = static_cast<float>(negative ? -value : value);
    return p;
}

} // namespace vantor::core
