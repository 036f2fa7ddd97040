#pragma once

// Single-precision arc cosine, sine and cosine of four values at once, for loops that take many of them (the
// additive blend of rotations): no library calls and no branches on the values, so the four lanes share each
// instruction, and sine and cosine share their range reduction. Each keeps within a few float ulps of the exact
// value.

#include "vantor/core/detail/Float4.h"

#include <cmath>

namespace vantor::core {

namespace detail {

// Lane by lane: where the mask is set a, elsewhere b.
inline Float4 select(Int4 mask, Float4 a, Float4 b) {
    return reinterpret_cast<Float4>((mask & reinterpret_cast<Int4>(a)) | (~mask & reinterpret_cast<Int4>(b)));
}

inline Float4 absolute(Float4 x) {
    return reinterpret_cast<Float4>(reinterpret_cast<Int4>(x) & Int4{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF});
}

inline Float4 squareRoot(Float4 x) {
#if defined(__SSE2__)
    return _mm_sqrt_ps(x);
#else
    return Float4{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
#endif
}

} // namespace detail

// acos(x) per lane for x in [-1, 1] (NaN outside): asin by an odd polynomial on [0, 0.5], and past 0.5 by
// acos(a) = 2 asin(sqrt((1 - a) / 2)), which keeps small angles near 1 and -1 accurate.
[[gnu::always_inline]] inline detail::Float4 inlineAcos(detail::Float4 x) {
    using detail::Float4;
    using detail::Int4;
    constexpr float kPi = 3.14159265358979f;
    const Float4 a = detail::absolute(x);
    const Int4 outer = a > 0.5f;
    const Float4 z = detail::select(outer, 0.5f * (1.0f - a), a * a);
    const Float4 r = detail::select(outer, detail::squareRoot(z), a);
    // The polynomial in z by pairs of terms (z^2 apart), which shortens the chain of dependent operations.
    const Float4 z2 = z * z;
    const Float4 polynomial = ((4.2163199048e-2f * z2) + (2.4181311049e-2f * z + 4.5470025998e-2f)) * z2 +
                              (7.4953002686e-2f * z + 1.6666752422e-1f);
    const Float4 asinR = polynomial * (z * r) + r;
    const Float4 outerAngle = detail::select(x > 0.0f, 2.0f * asinR, kPi - 2.0f * asinR);
    const Float4 innerAngle = 0.5f * kPi - detail::select(x < 0.0f, -asinR, asinR);
    return detail::select(outer, outerAngle, innerAngle);
}

// sin(x) and cos(x) per lane. The argument is reduced to [-pi/4, pi/4] by the nearest even multiple of pi/4, the
// multiple taken off in three parts so that each product is exact; past 8192 that no longer holds and the
// library functions answer for that lane (as they do for infinities and NaN).
[[gnu::always_inline]] inline void inlineSinCos(detail::Float4 x, detail::Float4& sine, detail::Float4& cosine) {
    using detail::Float4;
    using detail::Int4;
    const Float4 magnitude = detail::absolute(x);
    const Int4 reduced = magnitude <= 8192.0f;
    // Lanes left to the library take 0 here, so that the conversion stays in range.
    const Float4 a = detail::select(reduced, magnitude, Float4{});
    Int4 octant = __builtin_convertvector(a * 1.27323954473516f, Int4);
    octant += octant & 1;
    const Float4 multiple = __builtin_convertvector(octant, Float4);
    const Float4 r = ((a - multiple * 0.78515625f) - multiple * 2.4187564849853515625e-4f) -
                     multiple * 3.77489497744594108e-8f;
    const Float4 z = r * r;
    const Float4 z2 = z * z;
    const Float4 s = ((-1.9515295891e-4f * z + 8.3321608736e-3f) * z2 - 1.6666654611e-1f * z) * r + r;
    const Float4 c =
        ((2.443315711809948e-5f * z - 1.388731625493765e-3f) * z + 4.166664568298827e-2f) * z2 + (1.0f - 0.5f * z);
    // a = r + quadrant * pi/2: odd quadrants swap sine and cosine, and the signs follow the quadrant.
    const Int4 quadrant = octant >> 1;
    const Int4 swap = (quadrant & 1) != 0;
    const Float4 sinA = detail::select(swap, c, s);
    const Float4 cosA = detail::select(swap, s, c);
    const Int4 negativeSine = ((quadrant & 2) != 0) ^ (x < 0.0f);
    sine = detail::select(negativeSine, -sinA, sinA);
    cosine = detail::select(((quadrant + 1) & 2) != 0, -cosA, cosA);
    if (reduced[0] == 0 || reduced[1] == 0 || reduced[2] == 0 || reduced[3] == 0) {
        for (int lane = 0; lane < 4; ++lane) {
            if (reduced[lane] == 0) {
                sine[lane] = std::sin(x[lane]);
                cosine[lane] = std::cos(x[lane]);
            }
        }
    }
}

} // namespace vantor::core
