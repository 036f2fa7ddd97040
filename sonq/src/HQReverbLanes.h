#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace sonq::reverb {

// The lane arithmetic of the block reverb on 16 samples at a time, in plain C++. Products are the saturating
// doubling multiply-high of Q15 values, (2·x·g) >> 16; the first-order recursions sum in 16 bits with wrapping.
// HQReverbLanesSse2.h gives the same results with SSE2 instructions.
struct PortableLanes {
    static constexpr int kLanes = 16;
    static constexpr int kPowers = 12;

    struct Block {
        int16_t s[kLanes];
    };
    struct Powers {
        int16_t p[kPowers]; // p¹ … p¹²
    };

    static int16_t Saturate(int32_t value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }
    // (2·x·g) >> 16 equals (x·g) >> 15, which cannot overflow 32 bits; only −1 · −1 saturates.
    static int16_t MultiplyHigh(int16_t x, int16_t g) { return Saturate((int32_t{x} * g) >> 15); }
    static int16_t WrapAdd(int16_t x, int16_t y) {
        return static_cast<int16_t>(static_cast<uint16_t>(x) + static_cast<uint16_t>(y));
    }

    static Block Load(const int16_t* at) {
        Block block;
        std::memcpy(block.s, at, sizeof(block.s));
        return block;
    }
    static void Store(const Block& block, int16_t* at) { std::memcpy(at, block.s, sizeof(block.s)); }
    static Powers PreparePowers(const int16_t (&powers)[kPowers]) {
        Powers prepared;
        std::copy(std::begin(powers), std::end(powers), prepared.p);
        return prepared;
    }
    static int16_t Last(const Block& block) { return block.s[kLanes - 1]; }

    template <class Op> static Block Each(const Block& x, const Block& y, Op op) {
        Block result;
        for (int j = 0; j < kLanes; ++j) {
            result.s[j] = op(x.s[j], y.s[j]);
        }
        return result;
    }
    static Block MultiplyHigh(const Block& x, int16_t g) {
        Block result;
        for (int j = 0; j < kLanes; ++j) {
            result.s[j] = MultiplyHigh(x.s[j], g);
        }
        return result;
    }
    static Block AddSaturated(const Block& x, const Block& y) {
        return Each(x, y, [](int16_t a, int16_t b) { return Saturate(int32_t{a} + b); });
    }
    static Block SubtractSaturated(const Block& x, const Block& y) {
        return Each(x, y, [](int16_t a, int16_t b) { return Saturate(int32_t{a} - b); });
    }
    // Rounded down.
    static Block HalvingAdd(const Block& x, const Block& y) {
        return Each(x, y, [](int16_t a, int16_t b) { return static_cast<int16_t>((int32_t{a} + b) >> 1); });
    }
    static Block AddSaturated(const Block& x, int16_t value) {
        Block result;
        for (int j = 0; j < kLanes; ++j) {
            result.s[j] = Saturate(int32_t{x.s[j]} + value);
        }
        return result;
    }
    static Block Negate(const Block& x) {
        Block result;
        for (int j = 0; j < kLanes; ++j) {
            result.s[j] = Saturate(-int32_t{x.s[j]});
        }
        return result;
    }
    // c0·x0 + c1·x1 + c2·x2 in a 32-bit accumulator (wrapping, as the lanes' multiply-accumulate does), shifted
    // right by 14 and narrowed with saturation.
    static Block Combine(const Block& x0, const Block& x1, const Block& x2, int16_t c0, int16_t c1, int16_t c2) {
        Block result;
        for (int j = 0; j < kLanes; ++j) {
            const int64_t sum = int64_t{c0} * x0.s[j] + int64_t{c1} * x1.s[j] + int64_t{c2} * x2.s[j];
            result.s[j] = Saturate(static_cast<int32_t>(sum) >> 14);
        }
        return result;
    }

    // The first-order recursion y[j] = u[j] + p·y[j − 1] on 16 samples from the carried last output, in four
    // groups of four with the pole's powers; the new last output is carried.
    static Block Recurse(const Block& u, const Powers& powers, int16_t& carry) {
        // Within each group of four, sample j takes the powers of the samples before it in the group.
        int16_t within[kLanes];
        for (int group = 0; group < 4; ++group) {
            for (int r = 0; r < 4; ++r) {
                int16_t sum = u.s[4 * group + r];
                for (int i = 1; i <= r; ++i) {
                    sum = WrapAdd(sum, MultiplyHigh(u.s[4 * group + r - i], powers.p[i - 1]));
                }
                within[4 * group + r] = sum;
            }
        }
        // Group 0 takes the block's carry; each later group the last sample of every group before it (group 0's
        // with the carry in it) through the powers up to the twelfth.
        Block y;
        for (int r = 0; r < 4; ++r) {
            y.s[r] = WrapAdd(within[r], MultiplyHigh(carry, powers.p[r]));
        }
        const int16_t groupCarries[3] = {y.s[3], within[7], within[11]};
        for (int group = 1; group < 4; ++group) {
            for (int r = 0; r < 4; ++r) {
                int16_t sum = within[4 * group + r];
                for (int h = 0; h < group; ++h) {
                    sum = WrapAdd(sum, MultiplyHigh(groupCarries[h], powers.p[4 * (group - 1 - h) + r]));
                }
                y.s[4 * group + r] = sum;
            }
        }
        carry = y.s[kLanes - 1];
        return y;
    }
};

} // namespace sonq::reverb
