#pragma once

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstdint>

namespace sonq::reverb {

// The block reverb's lane arithmetic with SSE2 instructions, 16 samples in two registers. Every operation gives
// exactly what PortableLanes gives, so both forms of the block path write the same samples.
struct Sse2Lanes {
    static constexpr int kLanes = 16;
    static constexpr int kPowers = 12;

    struct Block {
        __m128i lo; // samples 0-7
        __m128i hi; // samples 8-15
    };
    // The pole's powers laid out for the recursion: zero in every lane a product does not reach.
    struct Powers {
        __m128i within[3]; // p^i in the lanes at least i into their group of four, i = 1 … 3
        __m128i fromCarry; // samples 0-3: p¹ … p⁴
        __m128i fromThird; // samples 4-7: p¹ … p⁴ (the low half), then 8-15: p⁵ … p¹²
        __m128i fromThirdHigh;
        __m128i fromSeventh;  // samples 8-15: p¹ … p⁸
        __m128i fromEleventh; // samples 12-15: p¹ … p⁴
    };

    // (2·x·g) >> 16 from the high and low halves of the products; −1 · −1 saturates to 32767.
    static __m128i MultiplyHigh(__m128i x, __m128i g) {
        const __m128i high = _mm_mulhi_epi16(x, g);
        const __m128i low = _mm_mullo_epi16(x, g);
        const __m128i doubled = _mm_or_si128(_mm_slli_epi16(high, 1), _mm_srli_epi16(low, 15));
        // Only a product of 2^30 has a high half of 0x4000; its doubled value wrapped to −32768.
        return _mm_add_epi16(doubled, _mm_cmpeq_epi16(high, _mm_set1_epi16(0x4000)));
    }

    static Block Load(const int16_t* at) {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8))};
    }
    static void Store(const Block& block, int16_t* at) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), block.lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 8), block.hi);
    }
    static int16_t Last(const Block& block) { return static_cast<int16_t>(_mm_extract_epi16(block.hi, 7)); }

    static Powers PreparePowers(const int16_t (&powers)[kPowers]) {
        // lanes[8 + k] = p^(k + 1), zero around, so that a load at 8 − s puts p¹ in lane s.
        alignas(16) int16_t lanes[32] = {};
        for (int k = 0; k < kPowers; ++k) {
            lanes[8 + k] = powers[k];
        }
        const auto at = [&](int first) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + first)); };
        Powers prepared;
        for (int i = 1; i <= 3; ++i) {
            alignas(16) int16_t within[8];
            for (int lane = 0; lane < 8; ++lane) {
                within[lane] = lane % 4 >= i ? powers[i - 1] : int16_t{0};
            }
            prepared.within[i - 1] = _mm_load_si128(reinterpret_cast<const __m128i*>(within));
        }
        alignas(16) int16_t firstFour[8] = {powers[0], powers[1], powers[2], powers[3]};
        prepared.fromCarry = _mm_load_si128(reinterpret_cast<const __m128i*>(firstFour));
        prepared.fromThird = at(8 - 4);
        prepared.fromThirdHigh = at(8 + 4);
        prepared.fromSeventh = at(8);
        prepared.fromEleventh = at(8 - 4);
        return prepared;
    }

    static Block MultiplyHigh(const Block& x, int16_t g) {
        const __m128i gain = _mm_set1_epi16(g);
        return {MultiplyHigh(x.lo, gain), MultiplyHigh(x.hi, gain)};
    }
    static Block AddSaturated(const Block& x, const Block& y) {
        return {_mm_adds_epi16(x.lo, y.lo), _mm_adds_epi16(x.hi, y.hi)};
    }
    static Block SubtractSaturated(const Block& x, const Block& y) {
        return {_mm_subs_epi16(x.lo, y.lo), _mm_subs_epi16(x.hi, y.hi)};
    }
    // (x + y) >> 1 without leaving 16 bits: x >> 1 + y >> 1, plus 1 where both are odd.
    static __m128i HalvingAdd(__m128i x, __m128i y) {
        const __m128i bothOdd = _mm_and_si128(_mm_and_si128(x, y), _mm_set1_epi16(1));
        return _mm_add_epi16(_mm_add_epi16(_mm_srai_epi16(x, 1), _mm_srai_epi16(y, 1)), bothOdd);
    }
    static Block HalvingAdd(const Block& x, const Block& y) { return {HalvingAdd(x.lo, y.lo), HalvingAdd(x.hi, y.hi)}; }
    static Block AddSaturated(const Block& x, int16_t value) {
        const __m128i v = _mm_set1_epi16(value);
        return {_mm_adds_epi16(x.lo, v), _mm_adds_epi16(x.hi, v)};
    }
    static Block Negate(const Block& x) {
        const __m128i zero = _mm_setzero_si128();
        return {_mm_subs_epi16(zero, x.lo), _mm_subs_epi16(zero, x.hi)};
    }

    // c0·x0 + c1·x1 + c2·x2 in 32-bit lanes (pairwise multiply-adds, wrapping), shifted right by 14 and
    // narrowed with saturation.
    static __m128i Combine(__m128i x0, __m128i x1, __m128i x2, __m128i pair01, __m128i pair2) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(x0, x1), pair01),
                                          _mm_madd_epi16(_mm_unpacklo_epi16(x2, zero), pair2));
        const __m128i high = _mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(x0, x1), pair01),
                                           _mm_madd_epi16(_mm_unpackhi_epi16(x2, zero), pair2));
        return _mm_packs_epi32(_mm_srai_epi32(low, 14), _mm_srai_epi32(high, 14));
    }
    static Block Combine(const Block& x0, const Block& x1, const Block& x2, int16_t c0, int16_t c1, int16_t c2) {
        const auto pair = [](int16_t first, int16_t second) {
            return _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(first)) |
                                                       (static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16)));
        };
        const __m128i pair01 = pair(c0, c1);
        const __m128i pair2 = pair(c2, 0);
        return {Combine(x0.lo, x1.lo, x2.lo, pair01, pair2), Combine(x0.hi, x1.hi, x2.hi, pair01, pair2)};
    }

    // The recursion of PortableLanes::Recurse: the products within each group of four from the samples shifted
    // by one to three lanes, then the carry into group 0 and the group carries into the groups after them.
    static Block Recurse(const Block& u, const Powers& powers, int16_t& carry) {
        __m128i lo = u.lo;
        __m128i hi = u.hi;
        lo = _mm_add_epi16(lo, MultiplyHigh(_mm_slli_si128(u.lo, 2), powers.within[0]));
        hi = _mm_add_epi16(hi, MultiplyHigh(_mm_slli_si128(u.hi, 2), powers.within[0]));
        lo = _mm_add_epi16(lo, MultiplyHigh(_mm_slli_si128(u.lo, 4), powers.within[1]));
        hi = _mm_add_epi16(hi, MultiplyHigh(_mm_slli_si128(u.hi, 4), powers.within[1]));
        lo = _mm_add_epi16(lo, MultiplyHigh(_mm_slli_si128(u.lo, 6), powers.within[2]));
        hi = _mm_add_epi16(hi, MultiplyHigh(_mm_slli_si128(u.hi, 6), powers.within[2]));
        const int16_t seventh = static_cast<int16_t>(_mm_extract_epi16(lo, 7));
        const int16_t eleventh = static_cast<int16_t>(_mm_extract_epi16(hi, 3));

        lo = _mm_add_epi16(lo, MultiplyHigh(_mm_set1_epi16(carry), powers.fromCarry));
        const __m128i third = _mm_set1_epi16(static_cast<int16_t>(_mm_extract_epi16(lo, 3)));
        lo = _mm_add_epi16(lo, MultiplyHigh(third, powers.fromThird));
        hi = _mm_add_epi16(hi, MultiplyHigh(third, powers.fromThirdHigh));
        hi = _mm_add_epi16(hi, MultiplyHigh(_mm_set1_epi16(seventh), powers.fromSeventh));
        hi = _mm_add_epi16(hi, MultiplyHigh(_mm_set1_epi16(eleventh), powers.fromEleventh));
        const Block y{lo, hi};
        carry = Last(y);
        return y;
    }
};

} // namespace sonq::reverb

#endif
