#include "vantor/core/fast_atof.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vantor::core {

namespace {

// Digits gather exactly in one integer while it stays below this; further ones only move the
// decimal exponent (integer digits) or are dropped (fraction digits): a float keeps far fewer.
constexpr uint64_t kMantissaLimit = 100000000000000000ull; // 10^17
// Exponents beyond any float range saturate instead of wrapping.
constexpr int32_t kExponentLimit = 100000;

// Powers of ten that a double holds exactly: scaling by one of them rounds once.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int32_t kLargestExactPower = 22;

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

// mantissa × 10^exponent, rounded once where the power is exact.
double scale(uint64_t mantissa, int32_t exponent) {
    const double value = static_cast<double>(mantissa);
    if (value == 0.0 || exponent == 0) {
        return value;
    }
    if (exponent > 0 && exponent <= kLargestExactPower) {
        return value * kExactPowers[exponent];
    }
    if (exponent < 0 && exponent >= -kLargestExactPower) {
        return value / kExactPowers[-exponent];
    }
    return value * std::pow(10.0, exponent);
}

} // namespace

const char* fast_atof_move(const char* text, float& result) {
    const char* p = text;
    const bool negative = *p == '-';
    if (negative) {
        ++p;
    }

    uint64_t mantissa = 0;
    int32_t exponent = 0;
    for (; isDigit(*p); ++p) {
        if (mantissa < kMantissaLimit) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        } else if (exponent < kExponentLimit) {
            ++exponent;
        }
    }
    if (*p == '.') {
        for (++p; isDigit(*p); ++p) {
            if (mantissa < kMantissaLimit) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                --exponent;
            }
        }
    }

    if (startsExponent(p)) {
        ++p;
        const bool negativeExponent = *p == '-';
        if (*p == '-' || *p == '+') {
            ++p;
        }
        int32_t written = 0;
        for (; isDigit(*p); ++p) {
            if (written < kExponentLimit) {
                written = written * 10 + (*p - '0');
            }
        }
        exponent += negativeExponent ? -written : written;
    }

    double value = scale(mantissa, exponent);
    // Beyond the float range the value is infinite rather than an undefined narrowing.
    if (value > std::numeric_limits<float>::max()) {
        value = std::numeric_limits<double>::infinity();
    }
    result = static_cast<float>(negative ? -value : value);
    return p;
}

} // namespace vantor::core
