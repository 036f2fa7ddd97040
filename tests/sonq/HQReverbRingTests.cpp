// The block reverb's ring: its regions at a rate, its aligned memory with the guard that mirrors the first
// samples, and the reads and writes that wrap at its end.

#include "sonq/src/HQReverbRing.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace hqreverb_ring_test {

using sonq::HQReverbRing;
using ::testing::ElementsAre;

TEST(HQReverbRing, RegionsAt32000HzAddUpTo38752Samples) {
    const HQReverbRing::Layout layout = HQReverbRing::ComputeLayout(32000.0f);
    EXPECT_THAT(layout.sizes, ElementsAre(7616, 80, 176, 464, 1328, 560, 672, 512, 608, 3408, 5008, 7408, 10912));
    EXPECT_EQ(layout.length, 38752u);
}

TEST(HQReverbRing, TheMemoryIsAlignedClearedAndHoldsTheGuard) {
    HQReverbRing ring;
    ASSERT_TRUE(ring.Allocate(32000.0f));
    EXPECT_EQ(ring.GetAllocationBytes(), 2u * 38752u + 64u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ring.GetStart()) % HQReverbRing::kAlignment, 0u);
    EXPECT_EQ(ring.GetOrigin(), ring.GetStart());
    const int16_t* start = ring.GetStart();
    EXPECT_TRUE(std::all_of(start, start + ring.GetLength() + 16, [](int16_t s) { return s == 0; }));
    // The pre-delay writes 16 samples before the end of its region, late line 3 16 before the buffer's end.
    EXPECT_EQ(ring.WriteOffset(HQReverbRing::kPreDelay), 2 * (7616 - 16));
    EXPECT_EQ(ring.WriteOffset(HQReverbRing::kFirstLate + 3), 2 * (38752 - 16));
    // The same length again keeps the memory and what it holds.
    int32_t offset = 0;
    const int16_t block[16] = {7};
    ring.Write16(offset, block);
    ASSERT_TRUE(ring.Allocate(32000.0f));
    EXPECT_EQ(ring.GetStart()[0], 7);
}

TEST(HQReverbRing, ASixteenSampleReadNearTheEndContinuesAtTheStart) {
    HQReverbRing ring;
    ASSERT_TRUE(ring.Allocate(32000.0f));
    const int32_t length = static_cast<int32_t>(ring.GetLength());
    std::iota(ring.GetStart(), ring.GetStart() + length, int16_t{1});
    // The guard mirrors the first samples once they are written through the ring.
    int32_t atStart = 0;
    int16_t first[16];
    std::iota(first, first + 16, int16_t{1});
    ring.Write16(atStart, first);
    int32_t offset = 2 * (length - 5);
    int16_t read[16];
    ring.Read16(offset, read);
    const int16_t end = static_cast<int16_t>(length);
    EXPECT_THAT(read, ElementsAre(end - 4, end - 3, end - 2, end - 1, end, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
    // A read at the end itself moves its offset back by the ring's length.
    offset = 2 * length;
    ring.Read16(offset, read);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(read[0], 1);
}

// Every line writes a block and the origin moves on, for a minute of frames: after every block the guard
// equals the first 16 samples, and no access leaves the memory (the sanitizers watch its end).
TEST(HQReverbRing, AMinuteOfBlocksKeepsTheGuardEqualToTheStart) {
    HQReverbRing ring;
    ASSERT_TRUE(ring.Allocate(32000.0f));
    int32_t writes[HQReverbRing::kRegionCount];
    int32_t reads[HQReverbRing::kRegionCount];
    for (int region = 0; region < HQReverbRing::kRegionCount; ++region) {
        writes[region] = ring.WriteOffset(region);
        reads[region] = writes[region] - 2 * 16;
    }
    int16_t block[16];
    int16_t value = 0;
    for (int32_t frame = 0; frame < 60 * 32000; frame += HQReverbRing::kBlock) {
        for (int region = 0; region < HQReverbRing::kRegionCount; ++region) {
            int16_t read[16];
            ring.Read16(reads[region], read);
            for (int16_t& sample : block) {
                sample = ++value;
            }
            ring.Write16(writes[region], block);
        }
        const int16_t* start = ring.GetStart();
        ASSERT_TRUE(std::equal(start, start + HQReverbRing::kBlock, start + ring.GetLength())) << "frame " << frame;
        int32_t offsets[2 * HQReverbRing::kRegionCount];
        std::copy(writes, writes + HQReverbRing::kRegionCount, offsets);
        std::copy(reads, reads + HQReverbRing::kRegionCount, offsets + HQReverbRing::kRegionCount);
        ring.Advance(HQReverbRing::kBlock, offsets, 2 * HQReverbRing::kRegionCount);
        std::copy(offsets, offsets + HQReverbRing::kRegionCount, writes);
        std::copy(offsets + HQReverbRing::kRegionCount, offsets + 2 * HQReverbRing::kRegionCount, reads);
    }
}

// The per-frame path writes one sample at a time through the guard: the guard's last sample hands the 16 to
// the start, and a line reads back what it wrote its delay ago.
TEST(HQReverbRing, PerFrameWritesPassThroughTheGuardAndReadBackAfterTheirDelay) {
    HQReverbRing ring;
    ASSERT_TRUE(ring.Allocate(32000.0f));
    const int32_t length = static_cast<int32_t>(ring.GetLength());
    constexpr int32_t kDelay = 20;
    int32_t offsets[2] = {2 * (length - 40), 2 * (length - 40 - kDelay)};
    std::vector<int16_t> written;
    for (int32_t frame = 0; frame < 3 * length; ++frame) {
        const int16_t sample = static_cast<int16_t>(frame % 30000 + 1);
        ring.WriteSample(offsets[0], sample);
        written.push_back(sample);
        if (frame >= kDelay) {
            ASSERT_EQ(ring.ReadSample(offsets[1]), written[static_cast<size_t>(frame - kDelay)]) << frame;
        }
        ring.Advance(1, offsets, 2);
    }
}

} // namespace hqreverb_ring_test
