#pragma once

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantor::core::detail {

// Four floats in one vector register, for the matrix routines: the compilers' vector extensions give
// lane-wise arithmetic and __builtin_shufflevector the lane moves, on any target.
using Float4 = float __attribute__((vector_size(16)));
using Float2 = float __attribute__((vector_size(8)));
using Double2 = double __attribute__((vector_size(16)));
// The same lanes as bits, for masks (a vector cast between the two reinterprets the bits).
using Int4 = int __attribute__((vector_size(16)));

inline Float4 loadFloat4(const float* source) {
    Float4 value;
    std::memcpy(&value, source, sizeof value);
    return value;
}

inline void storeFloat4(float* destination, Float4 value) {
    std::memcpy(destination, &value, sizeof value);
}

// Lanes 0 and 1 as doubles. GCC turns the generic conversion into one scalar conversion a lane; SSE2 has
// it as one instruction.
inline Double2 widenLow(Float4 value) {
#if defined(__SSE2__)
    return _mm_cvtps_pd(value);
#else
    return __builtin_convertvector(__builtin_shufflevector(value, value, 0, 1), Double2);
#endif
}

// Two doubles rounded to floats, low in lanes 0 and 1 and high in lanes 2 and 3.
inline Float4 narrowPair(Double2 low, Double2 high) {
#if defined(__SSE2__)
    return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
#else
    return __builtin_shufflevector(__builtin_convertvector(low, Float2), __builtin_convertvector(high, Float2), 0, 1, 2,
                                   3);
#endif
}

} // namespace vantor::core::detail
