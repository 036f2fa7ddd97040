// The block reverb's lane arithmetic in its two forms: every operation on the 16-bit edge values, and the
// recursion on random samples and poles, give the same lanes in plain C++ and in SSE2.

#include "sonq/src/HQReverbLanes.h"
#include "sonq/src/HQReverbLanesSse2.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdint>
#include <vector>

namespace hqreverb_lanes_test {

using sonq::reverb::PortableLanes;

#if defined(__SSE2__)
using sonq::reverb::Sse2Lanes;

using Samples = std::array<int16_t, 16>;

// The two forms have different Block types, so results are stored to plain arrays before they are
// compared; Store fills all 16 lanes, which is why the array starts uninitialised.
Samples FromPortable(const PortableLanes::Block& block) {
    Samples samples;
    PortableLanes::Store(block, samples.data());
    return samples;
}

Samples FromSse2(const Sse2Lanes::Block& block) {
    Samples samples;
    Sse2Lanes::Store(block, samples.data());
    return samples;
}

// Where saturation, rounding and the doubled product change the result.
constexpr int16_t kEdges[] = {-32768, -32767, -16385, -16384, -3, -1, 0, 1, 2, 3, 16383, 16384, 32766, 32767};

// Blocks whose lanes run through every pair of edge values.
std::vector<std::pair<Samples, Samples>> EdgePairs() {
    std::vector<int16_t> xs;
    std::vector<int16_t> ys;
    // 14 edge values give 14 · 14 = 196 ordered pairs. Both orders are needed because subtraction
    // is not symmetric.
    for (int16_t x : kEdges) {
        for (int16_t y : kEdges) {
            xs.push_back(x);
            ys.push_back(y);
        }
    }
    std::vector<std::pair<Samples, Samples>> pairs;
    // 196 pairs make 12 full blocks and a thirteenth with 4 pairs; its other 12 lanes keep the
    // zeros from the initialisation above the inner loop.
    for (size_t at = 0; at < xs.size(); at += 16) {
        Samples x{};
        Samples y{};
        for (size_t j = 0; j < 16 && at + j < xs.size(); ++j) {
            x[j] = xs[at + j];
            y[j] = ys[at + j];
        }
        pairs.emplace_back(x, y);
    }
    return pairs;
}

TEST(HQReverbLanes, EveryOperationOnTheEdgeValuesIsTheSameInBothForms) {
    for (const auto& [xs, ys] : EdgePairs()) {
        const PortableLanes::Block px = PortableLanes::Load(xs.data());
        const PortableLanes::Block py = PortableLanes::Load(ys.data());
        const Sse2Lanes::Block sx = Sse2Lanes::Load(xs.data());
        const Sse2Lanes::Block sy = Sse2Lanes::Load(ys.data());
        // Names the whole input block, since a failed comparison prints only the two results.
        const auto label = ::testing::PrintToString(xs) + " with " + ::testing::PrintToString(ys);
        EXPECT_EQ(FromPortable(PortableLanes::AddSaturated(px, py)), FromSse2(Sse2Lanes::AddSaturated(sx, sy)))
            << label;
        EXPECT_EQ(FromPortable(PortableLanes::SubtractSaturated(px, py)),
                  FromSse2(Sse2Lanes::SubtractSaturated(sx, sy)))
            << label;
        EXPECT_EQ(FromPortable(PortableLanes::HalvingAdd(px, py)), FromSse2(Sse2Lanes::HalvingAdd(sx, sy))) << label;
        // -32768 has no positive counterpart in 16 bits, so this lane is where two ways of
        // negating could differ.
        EXPECT_EQ(FromPortable(PortableLanes::Negate(px)), FromSse2(Sse2Lanes::Negate(sx))) << label;
        // The scalar forms apply one g to all lanes, so each block is run once for every edge
        // value, including -32768 times -32768.
        for (int16_t g : kEdges) {
            EXPECT_EQ(FromPortable(PortableLanes::MultiplyHigh(px, g)), FromSse2(Sse2Lanes::MultiplyHigh(sx, g)))
                << label << " by " << g;
            EXPECT_EQ(FromPortable(PortableLanes::AddSaturated(px, g)), FromSse2(Sse2Lanes::AddSaturated(sx, g)))
                << label << " plus " << g;
        }
        // The Q14 triples, up to the sums that wrap the 32-bit accumulator.
        for (const auto& [c0, c1, c2] :
             {std::array<int16_t, 3>{16384, -16384, 8192}, std::array<int16_t, 3>{-32768, -32768, -32768},
              std::array<int16_t, 3>{32767, 32767, 32767}, std::array<int16_t, 3>{1, 0, -1}}) {
            // With x and y at -32768 and all coefficients at -32768, each product is 2^30 and
            // their sum 3 · 2^30 exceeds 2^31 − 1, so both forms must wrap alike.
            EXPECT_EQ(FromPortable(PortableLanes::Combine(px, py, px, c0, c1, c2)),
                      FromSse2(Sse2Lanes::Combine(sx, sy, sx, c0, c1, c2)))
                << label << " on " << c0 << ", " << c1 << ", " << c2;
        }
    }
    // The doubled product: (2·x·g) >> 16, −1 · −1 saturating.
    const PortableLanes::Block lowest = PortableLanes::Load(std::array<int16_t, 16>{-32768, 3, -3}.data());
    // Only the plain form is checked against numbers: these lanes and this factor are among the
    // edge values, so the loop above already ties the SSE2 form to the same results. For 3 the sum
    // is 2 · 3 · -32768 = -196608, and shifted right by 16 that is -3.
    const Samples product = FromPortable(PortableLanes::MultiplyHigh(lowest, -32768));
    EXPECT_EQ(product[0], 32767);
    EXPECT_EQ(product[1], -3);
    EXPECT_EQ(product[2], 3);
}

TEST(HQReverbLanes, TheRecursionIsTheSameInBothFormsAndFollowsItsPole) {
    uint32_t seed = 5;
    const auto next = [&] {
        // Unsigned arithmetic wraps by definition, so the fixed seed gives the same sequence on
        // every run. The upper 16 bits are taken because the low bits of such a generator repeat
        // after short periods.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int16_t>(seed >> 16);
    };
    for (int trial = 0; trial < 200; ++trial) {
        int16_t powers[12];
        for (int16_t& power : powers) {
            // Independent random entries, not the powers of one pole, so an entry used in the
            // wrong place by one form is unlikely to go unnoticed.
            power = next();
        }
        Samples u;
        for (int16_t& sample : u) {
            sample = next();
        }
        int16_t portableCarry = next();
        // Recurse replaces the carry it is given, so each form needs its own copy of the same
        // starting value.
        int16_t sse2Carry = portableCarry;
        const Samples fromPortable = FromPortable(
            PortableLanes::Recurse(PortableLanes::Load(u.data()), PortableLanes::PreparePowers(powers), portableCarry));
        const Samples fromSse2 =
            FromSse2(Sse2Lanes::Recurse(Sse2Lanes::Load(u.data()), Sse2Lanes::PreparePowers(powers), sse2Carry));
        ASSERT_EQ(fromPortable, fromSse2) << "trial " << trial;
        ASSERT_EQ(portableCarry, sse2Carry);
        // The carry left behind is the block's last output sample, which lets the next block
        // continue the recursion where this one stopped.
        ASSERT_EQ(portableCarry, fromPortable[15]);
    }

    // A pole of one half from a carry of 1024 and no input: 512, 256, … halving each sample.
    int16_t half[12];
    int32_t power = 32768;
    for (int16_t& entry : half) {
        // Halved before it is stored, since 32768 does not fit int16_t. The entries are the pole's
        // powers in Q15: 16384, 8192, and so on down to 8 for the twelfth.
        power /= 2;
        entry = static_cast<int16_t>(power);
    }
    int16_t carry = 1024;
    const Samples silent{};
    const Samples decay =
        FromSse2(Sse2Lanes::Recurse(Sse2Lanes::Load(silent.data()), Sse2Lanes::PreparePowers(half), carry));
    // With silent input, sample n is 1024 / 2^(n+1): the tenth is 1, and the eleventh would be one
    // half, which comes out as 0.
    EXPECT_THAT(std::vector<int16_t>(decay.begin(), decay.begin() + 11),
                ::testing::ElementsAre(512, 256, 128, 64, 32, 16, 8, 4, 2, 1, 0));
}
#endif

} // namespace hqreverb_lanes_test
