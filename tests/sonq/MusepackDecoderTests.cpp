/*
 * Checks the Musepack decoder by encoding a tone with mpcenc, decoding it with mpcdec and holding
 * the cursor's samples against that reference. The tool fixture builds the reference before each
 * test body, and the cursor reads the same encoded bytes through SoundFile. Sample conversion and
 * the refusal of foreign bytes use the plain engine fixture, so they run where the command-line
 * tools are absent.
 */
#include "SonqSoundFile.h"
#include "SonqTestSupport.h"

#include "sonq/src/DecoderMPC.h"
#include "tools/sound/ReferenceSoundTools.h"
#include "tools/sound/WavWriter.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using sonq_test::DecodeSamples;
using sonq_test::SoundFile;

using MusepackSampleTest = sonq_test::SonqEngineTest;

// A stereo tone encoded by mpcenc, and the samples mpcdec decodes from it.
class MusepackDecoderTest : public sonq_test::SonqEngineTest {
protected:
    void SetUp() override {
        SonqEngineTest::SetUp();
        if (!tools::HasSoundCommand("mpcenc") || !tools::HasSoundCommand("mpcdec")) {
            // A skip in SetUp also keeps the test body from running, so no test goes on with an
            // empty reference.
            GTEST_SKIP() << "musepack-tools are not installed";
        }
        reference = tools::EncodeWithReference(tools::PcmWav(tools::SineWave(20000, 2, 44100, 440, 12000), 2, 44100),
                                               ".mpc", &tools::EncodeMusepack, &tools::DecodeMusepack);
        ASSERT_FALSE(reference.encoded.empty());
    }

    tools::ReferenceEncoding reference;
};

TEST_F(MusepackDecoderTest, DecodesAsMpcdecWithinThreeSteps) {
    SoundFile sound(reference.encoded, &sonq::MusepackDecoderFactory);
    EXPECT_EQ(sound.Decoder().GetDecoderType(), 3);
    sonq::DecoderCursorInterface& cursor = sound.NewCursor();
    ASSERT_EQ(cursor.channels, 2);
    EXPECT_EQ(cursor.sampleRate, 44100);
    EXPECT_EQ(cursor.bitsPerSample, 16);
    EXPECT_EQ(cursor.length, 20000);
    const std::vector<int16_t> samples = DecodeSamples(cursor, 4 * 777);
    ASSERT_EQ(samples.size(), reference.decoded.size());
    EXPECT_LE(sonq_test::LargestDifference(samples, reference.decoded), 3);
    EXPECT_FALSE(cursor.HasData());

    ASSERT_EQ(cursor.Seek(0), 0);
    EXPECT_EQ(DecodeSamples(cursor, 4 * 2000), samples);
    EXPECT_EQ(cursor.Seek(7), -1);

    // A looping cursor goes on from the start within the same call.
    ASSERT_EQ(cursor.Seek(0), 0);
    cursor.SetLoop(true);
    std::vector<int16_t> buffer(2 * 20100);
    ASSERT_EQ(cursor.Decode(buffer.data(), 4 * 20100), 4 * 20100);
    // The 20000 frames of the stream fill the first 40000 values. The 100 frames asked for beyond
    // them, 200 values, must equal the start.
    EXPECT_EQ(std::vector<int16_t>(buffer.begin() + 40000, buffer.end()),
              std::vector<int16_t>(samples.begin(), samples.begin() + 200));
}

TEST_F(MusepackDecoderTest, SampleRateOverrideAndAStreamShorterThanItsCountEndsItsCall) {
    // The count now promises 60000 frames while the audio still holds about 20000. The cursor's
    // length follows the promise, but decoding has to stop where the audio runs out.
    const std::string promising = tools::WithMusepackSampleCount(reference.encoded, 60000);
    ASSERT_FALSE(promising.empty());
    int rate = 32000;
    SoundFile sound(promising, &sonq::MusepackDecoderFactory, &rate);
    sonq::DecoderCursorInterface& cursor = sound.NewCursor();
    ASSERT_EQ(cursor.channels, 2);
    EXPECT_EQ(cursor.sampleRate, 32000);
    EXPECT_EQ(cursor.length, 60000);
    const std::vector<int16_t> samples = DecodeSamples(cursor, 4 * 1000);
    EXPECT_GE(samples.size(), reference.decoded.size());
    EXPECT_LT(samples.size(), 2u * 30000);
    EXPECT_FALSE(cursor.HasData());
}

TEST_F(MusepackSampleTest, SamplesSaturateAtFullScaleAndNaNIsSilence) {
    // Full scale is 32768: 0.5 gives 16384, while 1.0 would give one more than int16_t holds and
    // stays at 32767. NaN needs a row of its own because it compares false with both limits.
    const struct {
        float value;
        int16_t sample;
    } cases[] = {{0.0f, 0},     {0.5f, 16384},   {-0.5f, -16384}, {0.99999f, 32767}, {1.0f, 32767}, {-1.0f, -32768},
                 {1.5f, 32767}, {-7.0f, -32768}, {1e30f, 32767},  {-1e30f, -32768},  {NAN, 0},      {-0.00001f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(sonq::DecoderMPCCursor::ToSample(c.value), c.sample) << c.value;
    }
}

TEST_F(MusepackSampleTest, BytesThatAreNoMusepackStreamAreRefused) {
    // Nothing at all, four letters with no stream behind them, and 300 bytes without a stream tag.
    // A cursor of zero channels is the sign of refusal.
    for (const std::string& bytes : {std::string(), std::string("MPCK"), std::string(300, '\7')}) {
        SoundFile sound(bytes, &sonq::MusepackDecoderFactory);
        EXPECT_EQ(sound.NewCursor().channels, 0);
    }
}

} // namespace
