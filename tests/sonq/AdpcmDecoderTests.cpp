/*
 * Decodes IMA and MS ADPCM wave files and compares the samples with values worked out by hand,
 * with sox's output and with the decoder's own uninterrupted output. A test hands a file's bytes
 * to SoundFile, takes a cursor from it and draws the samples out through DecodeSamples or Decode.
 * The vector switch is state outside the cursors, so the loops set it before they open a sound.
 * Messages gather in the inherited lines, which has to be cleared before a check that counts them.
 */
#include "SonqSoundFile.h"
#include "SonqTestSupport.h"

#include "sonq/src/DecoderMSWav.h"
#include "sonq/src/MixState.h"
#include "tests/support/TempSandbox.h"
#include "tools/sound/ReferenceSoundTools.h"
#include "tools/sound/WavWriter.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using sonq_test::DecodeSamples;
using sonq_test::SoundFile;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using tools::LittleEndian16;
using tools::LittleEndian32;
using tools::WavFormatBytes;

// Runs each test on both decoding paths: block by block, and the vector kernels.
class AdpcmDecoderTest : public sonq_test::SonqEngineTest {
protected:
    // An ASSERT that fails while the vector unit is off leaves the test at once, so the switch is
    // put back here and not at the end of each loop. Otherwise later tests in the process would
    // run without the kernels.
    void TearDown() override {
        sonq::SetVectorUnitAvailable(true);
        SonqEngineTest::TearDown();
    }
    static constexpr bool kPaths[] = {false, true};
};

// The block's size is also the block align, so it must fit 16 bits. The extension's two bytes hold
// 0 and give no frame count for a block; that follows from the size: 256 mono bytes are a 4 byte
// header with one sample and 252 bytes of two nibbles, 1 + 504 = 505 frames.
std::string ImaBlockFile(int channels, const std::string& block, uint32_t frames) {
    return tools::RiffWaveFile({{"fmt ", WavFormatBytes(17, channels, 8000, static_cast<uint16_t>(block.size()), 4,
                                                        LittleEndian16(2) + LittleEndian16(0))},
                                {"fact", LittleEndian32(frames)},
                                {"data", block}});
}

// Blocks of blockAlign bytes, one when it is 0.
std::string MsBlockFile(int channels, const std::string& blocks, uint32_t frames, int blockAlign = 0) {
    // With the default, all the bytes count as a single block. A caller with several must pass the
    // size of one, or the later headers would be read as nibbles.
    const auto align = static_cast<uint16_t>(blockAlign > 0 ? blockAlign : blocks.size());
    return tools::RiffWaveFile({{"fmt ", WavFormatBytes(2, channels, 8000, align, 4,
                                                        tools::MsAdpcmExtension(0, tools::MsAdpcmStandardPairs()))},
                                {"fact", LittleEndian32(frames)},
                                {"data", blocks}});
}

// Zero bytes are zero nibbles, not silence: in IMA each still adds an eighth of the step, in MS it
// leaves the bare prediction. A string longer than size would be cut.
std::string Padded(std::string bytes, size_t size) {
    bytes.resize(size, '\0');
    return bytes;
}

// Blocks worked out by hand from the codecs' tables: the frames a block holds and its first samples.
TEST_F(AdpcmDecoderTest, BlocksDecodeToTheSamplesWorkedOutFromTheTables) {
    struct Case {
        const char* what;
        std::string file;
        int channels;
        int frames;
        std::vector<int16_t> first;
    };
    const std::string imaMonoHeader("\0\0\0\0", 4);
    // The clamped IMA case in numbers: at step 32767 nibble 7 adds 4095 + 32767 + 16383 + 8191 =
    // 61436, which stops at 32767; nibble F takes the same off, 32767 - 61436 = -28669. MS headers
    // take 7 bytes a channel and hold two samples, hence (256 - 7) × 2 + 2 = 500 frames in mono
    // and 256 - 14 + 2 = 244 in stereo.
    const std::vector<Case> cases = {
        // Step 7: nibble 7 adds 11, index 8 (step 16): 7 adds 30, index 16 (step 34): 8 subtracts 4, index 15
        // (step 31): 0 adds 3.
        {"IMA mono", ImaBlockFile(1, Padded(imaMonoHeader + "\x77\x08", 256), 505), 1, 505, {0, 11, 41, 37, 40}},
        // A step index of 200 reads as 88 (step 32767); the sums saturate.
        {"IMA clamps", ImaBlockFile(1, Padded(std::string("\0\0\xC8\0\xF7", 5), 256), 505), 1, 505, {0, 32767, -28669}},
        // Channel 0 from 100, channel 1 from -100; one group of 4 bytes each.
        {"IMA stereo",
         ImaBlockFile(2, Padded(std::string("\x64\0\0\0\x9C\xFF\0\0\x07\0\0\0\x0F\0\0\0", 16), 512), 505),
         2,
         505,
         {100, -100, 111, -111, 113, -109}},
        // Pair 0 (256, 0), delta 16, sample 1 = 200, sample 2 = 100: frames 100, 200, then +1 × 16, +0.
        {"MS mono",
         MsBlockFile(1, Padded(std::string("\0\x10\0\xC8\0\x64\0\x10", 8), 256), 500),
         1,
         500,
         {100, 200, 216, 216}},
        // Pair 1 (512, -256) continues the line 100, 200.
        {"MS pair 1",
         MsBlockFile(1, Padded(std::string("\1\x10\0\xC8\0\x64\0", 7), 256), 500),
         1,
         500,
         {100, 200, 300, 400}},
        // And saturates at the top.
        {"MS saturates",
         MsBlockFile(1, Padded(std::string("\1\x10\0\x00\x7D\0\0", 7), 256), 500),
         1,
         500,
         {0, 32000, 32767, 32767}},
        // Stereo: channel 0 takes the high nibble.
        {"MS stereo",
         MsBlockFile(2, Padded(std::string("\0\0\x10\0\x10\0\xC8\0\x38\xFF\x64\0\x9C\xFF\x1F", 15), 256), 244),
         2,
         244,
         {100, -100, 200, -200, 216, -216}},
    };
    for (const bool vector : kPaths) {
        sonq::SetVectorUnitAvailable(vector);
        for (const Case& c : cases) {
            SoundFile sound(c.file, &sonq::WavDecoderFactory);
            sonq::DecoderCursorInterface& cursor = sound.NewCursor();
            ASSERT_EQ(cursor.channels, c.channels) << c.what;
            EXPECT_EQ(cursor.bitsPerSample, 16) << c.what;
            EXPECT_EQ(cursor.length, c.frames) << c.what;
            const std::vector<int16_t> samples = DecodeSamples(cursor, 4 * 37);
            ASSERT_EQ(samples.size(), static_cast<size_t>(c.frames * c.channels)) << c.what << " vector " << vector;
            EXPECT_THAT(std::vector<int16_t>(samples.begin(), samples.begin() + c.first.size()),
                        ElementsAreArray(c.first))
                << c.what << " vector " << vector;
        }
    }
    EXPECT_THAT(lines, IsEmpty());
}

TEST_F(AdpcmDecoderTest, APredictorWithoutCoefficientsPlaysItsBlockAsSilenceSaidOnce) {
    // Block 1 names pair 9 of 7; blocks 0 and 2 are sound.
    const std::string good = Padded(std::string("\0\x10\0\xC8\0\x64\0\x11", 8), 32);
    // Differs from the good block in its first byte alone, the pair number. At 32 bytes a block
    // holds (32 - 7) × 2 + 2 = 52 frames.
    const std::string bad = Padded(std::string("\x09\x10\0\xC8\0\x64\0\x11", 8), 32);
    for (const bool vector : kPaths) {
        sonq::SetVectorUnitAvailable(vector);
        // The message is due once for each sound opened, so the one from the first path must not
        // count for the second.
        lines.clear();
        SoundFile sound(MsBlockFile(1, good + bad + good + bad, 4 * 52, 32), &sonq::WavDecoderFactory);
        sonq::DecoderCursorInterface& cursor = sound.NewCursor();
        ASSERT_EQ(cursor.length, 4 * 52);
        const std::vector<int16_t> samples = DecodeSamples(cursor, 100);
        ASSERT_EQ(samples.size(), 4u * 52);
        EXPECT_THAT(std::vector<int16_t>(samples.begin(), samples.begin() + 3), ElementsAre(100, 200, 216));
        // Block 1 covers samples 52 to 103. It turns to zeros but keeps its length, so block 2
        // still starts at 2 × 52 = 104 with its own 100.
        EXPECT_EQ(std::vector<int16_t>(samples.begin() + 52, samples.begin() + 104), std::vector<int16_t>(52, 0));
        EXPECT_EQ(samples[104], 100);
        EXPECT_THAT(lines, ElementsAre(HasSubstr("no coefficients for: silence"))) << vector;
    }
}

// Files made by sox's encoders and our own, decoded by sox and by the decoder on both paths.
TEST_F(AdpcmDecoderTest, DecodesAsSoxDecodesItsOwnAndOurFilesOnBothPaths) {
    if (!tools::HasSoundCommand("sox")) {
        GTEST_SKIP() << "sox is not installed";
    }
    tests::TempSandbox sandbox;
    const std::string temp = sandbox.Temp().string() + "/";
    struct Case {
        std::string name;
        std::string file;
    };
    std::vector<Case> cases;
    // Tones, then full-scale noise and a square wave that drive the step index and the samples to their limits.
    const std::string signal =
        "synth 0.08 sine 300:2500 square 700 noise vol 0.9 : synth 0.05 square 50 : synth 0.05 noise";
    for (const std::string encoding : {"ima-adpcm", "ms-adpcm"}) {
        for (const int channels : {1, 2}) {
            const std::string name = encoding + std::to_string(channels);
            ASSERT_TRUE(tools::RunSox("-n", "-r 8000 -c " + std::to_string(channels) + " -e " + encoding,
                                      temp + name + ".wav", signal))
                << name;
            cases.push_back({name, tools::ReadSoundFile(temp + name + ".wav")});
        }
    }
    // Neither length fills the last block: 1001 mono frames are 505 + 496 in IMA and 4 × 244 + 25
    // in MS, 777 stereo frames are 505 + 272 and 3 × 244 + 45. So the cut at the frame count
    // matters for both codecs.
    const std::vector<int16_t> mono = tools::SineWave(1001, 1, 8000, 440, 30000);
    const std::vector<int16_t> stereo = tools::FullScaleSquare(777, 2, 10);
    cases.push_back({"our ima mono", tools::ImaAdpcmWav(mono, 1, 8000, 256)});
    cases.push_back({"our ima stereo", tools::ImaAdpcmWav(stereo, 2, 8000, 512)});
    cases.push_back({"our ms mono", tools::MsAdpcmWav(mono, 1, 8000, 128, 1)});
    cases.push_back({"our ms stereo", tools::MsAdpcmWav(stereo, 2, 8000, 256, 3)});
    for (const Case& c : cases) {
        ASSERT_TRUE(tools::WriteSoundFile(temp + "in.wav", c.file));
        ASSERT_TRUE(tools::RunSox(temp + "in.wav", "-t raw -e signed -b 16", temp + "out.raw")) << c.name;
        std::vector<int16_t> expected = tools::RawSamples(tools::ReadSoundFile(temp + "out.raw"));
        for (const bool vector : kPaths) {
            sonq::SetVectorUnitAvailable(vector);
            SoundFile sound(c.file, &sonq::WavDecoderFactory);
            sonq::DecoderCursorInterface& cursor = sound.NewCursor();
            ASSERT_GT(cursor.channels, 0) << c.name;
            // sox plays the last block whole; the sound ends at the frame count of its "fact" chunk.
            const auto samples = static_cast<size_t>(cursor.length * cursor.channels);
            // The resize below would fill a shorter result with zeros and hide the difference. On
            // the second path expected is already cut and passes with equal size.
            ASSERT_GE(expected.size(), samples) << c.name;
            expected.resize(samples);
            EXPECT_EQ(DecodeSamples(cursor, 4 * 301), expected) << c.name << " vector " << vector;
        }
    }
    EXPECT_THAT(lines, IsEmpty());
}

TEST_F(AdpcmDecoderTest, SeeksLandInsideABlockAndLoopsWrapWithinOneCall) {
    const std::vector<int16_t> signal = tools::SineWave(1000, 2, 8000, 300, 20000);
    for (const bool vector : kPaths) {
        sonq::SetVectorUnitAvailable(vector);
        // Small blocks make the seeks cross several: 72 bytes in stereo and 36 in mono give 65 IMA
        // frames, 70 and 35 give 58 MS frames. The mono files take the first 999 interleaved
        // values as one channel.
        for (const std::string& file :
             {tools::ImaAdpcmWav(signal, 2, 8000, 72), tools::MsAdpcmWav(signal, 2, 8000, 70),
              tools::ImaAdpcmWav(std::vector<int16_t>(signal.begin(), signal.begin() + 999), 1, 8000, 36),
              tools::MsAdpcmWav(std::vector<int16_t>(signal.begin(), signal.begin() + 999), 1, 8000, 35)}) {
            SoundFile sound(file, &sonq::WavDecoderFactory);
            sonq::DecoderCursorInterface& reference = sound.NewCursor();
            const std::vector<int16_t> whole = DecodeSamples(reference, 4000);
            sonq::DecoderCursorInterface& cursor = sound.NewCursor();
            const int channels = cursor.channels;
            ASSERT_EQ(whole.size(), static_cast<size_t>(cursor.length * channels));
            // Frame 64 ends the first IMA block and 65 begins the second; in MS both lie inside
            // the second, at 6 and 7. A landing inside a block needs the samples before it,
            // because each one builds on its predecessors.
            for (const int frame : {0, 1, 37, 64, 65, 133, cursor.length - 1}) {
                ASSERT_EQ(cursor.Seek(frame), 0) << frame;
                EXPECT_EQ(DecodeSamples(cursor, 4 * 13),
                          std::vector<int16_t>(whole.begin() + frame * channels, whole.end()))
                    << "frame " << frame << " vector " << vector;
            }
            lines.clear();
            // The position just behind the last frame is refused silently, the one after it with a
            // message; both return -1.
            EXPECT_EQ(cursor.Seek(cursor.length), -1);
            EXPECT_THAT(lines, IsEmpty());
            EXPECT_EQ(cursor.Seek(cursor.length + 1), -1);
            EXPECT_THAT(lines, ElementsAre(HasSubstr("Decoder seek failed : position is outside stream")));

            // The length ends inside a block: a looping cursor goes on at frame 0 in the same call.
            cursor.SetLoop(true);
            ASSERT_EQ(cursor.Seek(cursor.length - 5), 0);
            std::vector<int16_t> buffer(static_cast<size_t>(20 * channels));
            // Decode counts in bytes: 20 frames of 16 bits are 40 bytes for each channel. The
            // first 5 frames come from the end of the sound, the other 15 from its start.
            ASSERT_EQ(cursor.Decode(buffer.data(), 40 * channels), 40 * channels);
            std::vector<int16_t> expected(whole.end() - 5 * channels, whole.end());
            expected.insert(expected.end(), whole.begin(), whole.begin() + 15 * channels);
            EXPECT_EQ(buffer, expected) << "vector " << vector;
            EXPECT_TRUE(cursor.HasData());
        }
    }
}

TEST_F(AdpcmDecoderTest, DataShorterThanItsFrameCountEndsWithAWarning) {
    // Two whole blocks of 65 frames, and a "fact" chunk that promises 150.
    std::string file = tools::ImaAdpcmWav(tools::SineWave(130, 1, 8000, 300, 20000), 1, 8000, 36);
    // Skips the chunk's id and size, 4 bytes each, to its frame count. The new value has the same
    // length, so no other offset moves.
    const size_t fact = file.find("fact") + 8;
    file.replace(fact, 4, LittleEndian32(150));
    for (const bool vector : kPaths) {
        sonq::SetVectorUnitAvailable(vector);
        lines.clear();
        SoundFile sound(file, &sonq::WavDecoderFactory);
        sonq::DecoderCursorInterface& cursor = sound.NewCursor();
        // All 130 stored frames come out before the cursor gives up; the message below names the
        // rest, 150 - 130 = 20.
        EXPECT_EQ(DecodeSamples(cursor, 2 * 64).size(), 130u);
        EXPECT_FALSE(cursor.HasData());
        ASSERT_FALSE(lines.empty());
        EXPECT_THAT(lines[0], HasSubstr("Reached end of file but still waiting for samples, missing : 20"));
    }
}

} // namespace
