/*
 * Runs the raw decoder over twelve bytes held in memory, covering direct and copying reads, seeks,
 * looping and a sound with no format.
 */
#include "SonqSoundFile.h"
#include "SonqTestSupport.h"

#include "sonq/src/DecoderRaw.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <string>

namespace {

using sonq_test::SoundFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using RawDecoderTest = sonq_test::SonqEngineTest;

// Three stereo 16-bit frames: bytes 0..11.
const std::string kThreeFrames("\0\1\2\3\4\5\6\7\10\11\12\13", 12);

TEST_F(RawDecoderTest, OnAMemoryStreamItHandsOutTheStoredBytesWithoutCopying) {
    // Two channels of 16 bits make a frame of 4 bytes, so a length of 3 frames covers the 12 bytes
    // exactly.
    sonq::DecoderFormat format{2, 8000, 16, 3};
    SoundFile sound(kThreeFrames, &sonq::RawDecoderFactory, &format);
    EXPECT_EQ(sound.Decoder().GetDecoderType(), 0);
    ASSERT_NE(sound.Decoder().GetFormat(), nullptr);
    EXPECT_EQ(sound.Decoder().GetFormat()->length, 3);
    sonq::DecoderCursorInterface& cursor = sound.NewCursor();
    EXPECT_EQ(cursor.channels, 2);
    EXPECT_TRUE(cursor.IsDirect());
    uint8_t copy[4] = {};
    void* address = copy;
    // The address goes in pointing at copy and must come back changed. Taking 8 bytes leaves the
    // last frame for Decode, after which no data is left.
    ASSERT_EQ(cursor.DecodeDirect(&address, 8), 8);
    EXPECT_NE(address, static_cast<void*>(copy)); // points into the sound's bytes
    EXPECT_EQ(static_cast<const uint8_t*>(address)[7], 7);
    EXPECT_EQ(cursor.Decode(copy, 4), 4);
    EXPECT_THAT(copy, ElementsAre(8, 9, 10, 11));
    EXPECT_FALSE(cursor.HasData());
}

TEST_F(RawDecoderTest, SeeksWithinItsLengthAndLoopsWithinOneCall) {
    sonq::DecoderFormat format{2, 8000, 16, 3};
    SoundFile sound(kThreeFrames, &sonq::RawDecoderFactory, &format);
    sonq::DecoderCursorInterface& cursor = sound.NewCursor();
    uint8_t bytes[16] = {};
    ASSERT_EQ(cursor.Seek(3), 0); // the length is a position: at the end
    EXPECT_EQ(cursor.Decode(bytes, 4), 0);
    EXPECT_EQ(cursor.Seek(4), -1);
    EXPECT_THAT(lines, ElementsAre(HasSubstr("Decoder seek failed : position is outside stream")));

    cursor.SetLoop(true);
    EXPECT_TRUE(cursor.HasData()); // rewinds at the end
    ASSERT_EQ(cursor.Seek(2), 0);
    // Frame 2 starts at byte 8, so 4 bytes remain before the end; the loop then supplies all 12
    // from the start to fill the 16 asked for.
    ASSERT_EQ(cursor.Decode(bytes, 16), 16);
    EXPECT_THAT(bytes, ElementsAre(8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11));
}

TEST_F(RawDecoderTest, WithoutAFormatItHasNothingToPlay) {
    SoundFile sound(kThreeFrames, &sonq::RawDecoderFactory);
    EXPECT_EQ(sound.NewCursor().channels, 0);
}

} // namespace
