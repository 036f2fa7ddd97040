/*
 * Checks what callers may expect of a decoder cursor, using HeaderDecoder over memory streams. The
 * first test takes a single cursor through partial frames, the end of the data, reset, looping and
 * seeking, so each step starts from the position the previous one left. The second gives a cursor
 * a header too short to read and expects an empty format instead of a failed creation.
 */
#include "SonqTestDecoder.h"
#include "SonqTestSupport.h"

#include "sonq/src/StreamMemory.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <string>

namespace {

using sonq_test::HeaderDecoder;
using sonq_test::HeaderSound;
using ::testing::ElementsAre;

using DecoderTest = sonq_test::SonqEngineTest;

// A stereo 16-bit sound of three frames (12 bytes: 0..11) over a memory stream, with one decoding cursor.
class ThreeFrameSound {
public:
    // The payload starts with a zero byte, so its length of 12 is given explicitly; the escapes
    // are octal, which makes \10 to \13 the bytes 8 to 11. Each initializer uses members declared
    // before it.
    ThreeFrameSound()
        : m_bytes(HeaderSound({2, 8000, 16, 3}, std::string("\0\1\2\3\4\5\6\7\10\11\12\13", 12))),
          m_params{m_bytes.data(), static_cast<int32_t>(m_bytes.size()), 0, 0}, m_stream(&m_params),
          m_streamCursor(m_stream.CreateCursor()), m_cursor(m_decoder.CreateCursor(m_streamCursor)) {}
    ~ThreeFrameSound() {
        // Reverse of creation: the decoding cursor uses the stream cursor, so it is destroyed
        // first.
        m_decoder.DestroyCursor(m_cursor);
        m_stream.DestroyCursor(m_streamCursor);
    }
    sonq::DecoderCursorInterface& operator*() { return *m_cursor; }

private:
    // Declaration order matters here: the parameters point into these bytes, and the stream is
    // built from the parameters.
    std::string m_bytes;
    sonq::StreamMemoryParams m_params;
    sonq::StreamMemory m_stream;
    HeaderDecoder m_decoder;
    sonq::StreamCursor* m_streamCursor;
    sonq::DecoderCursorInterface* m_cursor;
};

TEST_F(DecoderTest, CursorsDecodeWholeFramesAndTheDefaultsKeepTheContract) {
    ThreeFrameSound sound;
    sonq::DecoderCursorInterface& cursor = *sound;
    const sonq::DecoderFormat format = cursor.GetFormat();
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.length, 3);
    // Two channels of 16 bits make 4 bytes a frame.
    EXPECT_EQ(cursor.FrameBytes(), 4);
    EXPECT_FALSE(cursor.loop);
    EXPECT_FALSE(cursor.IsDirect());
    EXPECT_EQ(cursor.GetRewindableBytes(), 0);

    uint8_t buffer[16] = {};
    EXPECT_EQ(cursor.Decode(buffer, 3), 0); // less than a frame
    EXPECT_EQ(cursor.Decode(buffer, 7), 4); // whole frames only
    void* target = buffer;
    EXPECT_EQ(cursor.DecodeDirect(&target, 16), 8); // the default decodes into the caller's buffer
    EXPECT_EQ(target, buffer);
    // Frame 0 is already consumed, so these 8 bytes are frames 1 and 2, values 4 to 11.
    EXPECT_EQ(buffer[7], 11);
    EXPECT_EQ(cursor.Decode(buffer, 16), 0); // the end of the data
    EXPECT_FALSE(cursor.HasData());

    cursor.Reset(); // back to frame 0
    EXPECT_TRUE(cursor.HasData());
    EXPECT_EQ(cursor.Decode(buffer, 4), 4);
    EXPECT_EQ(buffer[0], 0);

    cursor.SetLoop(true);
    EXPECT_TRUE(cursor.loop);
    // Frame 0 was just read, so the 16 bytes are frames 1, 2, 0 and 1.
    EXPECT_EQ(cursor.Decode(buffer, 16), 16); // wraps to frame 0 and goes on
    EXPECT_TRUE(cursor.HasData());

    EXPECT_EQ(cursor.Seek(3), 0); // the length itself is a position
    EXPECT_TRUE(lines.empty());
    // One past the length is refused and logged once.
    EXPECT_EQ(cursor.Seek(4), -1);
    EXPECT_THAT(lines, ElementsAre("[SONQ W4] Decoder seek failed : position is outside stream"));
}

TEST_F(DecoderTest, ACursorOnDataItCannotReadReportsNoFormat) {
    const std::string shortHeader(5, '\1');
    sonq::StreamMemoryParams params{shortHeader.data(), 5, 0, 0};
    sonq::StreamMemory stream(&params);
    sonq::StreamCursor* streamCursor = stream.CreateCursor();
    HeaderDecoder decoder;
    sonq::DecoderCursorInterface* cursor = decoder.CreateCursor(streamCursor);
    ASSERT_NE(cursor, nullptr);
    const sonq::DecoderFormat format = cursor->GetFormat();
    EXPECT_EQ(format.channels, 0);
    EXPECT_EQ(format.sampleRate, 0);
    EXPECT_EQ(format.bitsPerSample, 0);
    EXPECT_EQ(format.length, 0);
    // With no channels the frame size is zero, and the rounding must give 0 rather than divide by
    // it.
    EXPECT_EQ(cursor->WholeFrameBytes(100), 0);
    EXPECT_EQ(cursor->GetStreamCursor(), streamCursor);
    decoder.DestroyCursor(cursor);
    // Destroying a null cursor is allowed.
    decoder.DestroyCursor(nullptr);
    stream.DestroyCursor(streamCursor);
}

} // namespace
