/*
 * Builds small RIFF files in memory, decodes them through cursors and compares samples, return
 * values and logged messages with values worked out by hand. SoundFile joins the bytes to a
 * decoder factory, and a cursor made from it carries the play position. A refused file still
 * yields a cursor, but with channels 0, and its message lands in lines, which is cleared before a
 * step whose messages are checked. One test takes its expected samples from sox, and the last
 * loads through the engine instead.
 */
#include "SonqSoundFile.h"
#include "SonqTestSupport.h"

#include "sonq/src/DataSource.h"
#include "sonq/src/DecoderMSWav.h"
#include "sonq/src/SonqEngineInternal.h"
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
using ::testing::HasSubstr;
using tools::LittleEndian16;
using tools::LittleEndian32;
using tools::RiffChunk;
using tools::WavFormatBytes;

using WavDecoderTest = sonq_test::SonqEngineTest;

// Samples that rise by one from start, so a value tells its place in the file and a skipped or
// repeated frame shows at once. Ramp(4, 100) gives 100 to 103.
std::vector<int16_t> Ramp(int count, int start = 0) {
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i) {
        samples.push_back(static_cast<int16_t>(start + i));
    }
    return samples;
}

// PCM, format tag 1: 2 channels of 16 bits make a 4-byte block. Tests count on this size: Ramp(8)
// is 16 bytes and so 4 frames.
std::string StereoFormat() {
    return WavFormatBytes(1, 2, 8000, 4, 16);
}

TEST_F(WavDecoderTest, AnOddChunkBeforeTheDataIsSkippedWithItsPadByte) {
    // RIFF chunks start on even offsets. A reader that stepped over 3 bytes and not 4 would look
    // for the "data" header one byte early.
    SoundFile sound(tools::RiffWaveFile({{"fmt ", StereoFormat()},
                                         {"junk", "odd"}, // 3 bytes and a pad byte
                                         {"data", tools::SampleBytes(Ramp(8))}}),
                    &sonq::WavDecoderFactory);
    sonq::DecoderCursorInterface& cursor = sound.NewCursor();
    const sonq::DecoderFormat format = cursor.GetFormat();
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.sampleRate, 8000);
    EXPECT_EQ(format.bitsPerSample, 16);
    EXPECT_EQ(format.length, 4);
    EXPECT_EQ(sound.Decoder().GetDecoderType(), 1);
    EXPECT_EQ(sound.Decoder().GetFormat(), nullptr);
    EXPECT_EQ(DecodeSamples(cursor, 6), Ramp(8)); // 6 bytes round down to one 4-byte block
    EXPECT_FALSE(cursor.HasData());
}

TEST_F(WavDecoderTest, TwoDataChunksPlayInOrderAndASeekIntoTheSecondLandsOnItsByte) {
    // A long "fact" chunk sits between them: its bytes after the frame count are skipped.
    SoundFile sound(tools::RiffWaveFile({{"fmt ", StereoFormat()},
                                         {"data", tools::SampleBytes(Ramp(6))},
                                         {"fact", LittleEndian32(5) + "tail"},
                                         {"data", tools::SampleBytes(Ramp(4, 100))}}),
                    &sonq::WavDecoderFactory);
    sonq::DecoderCursorInterface& cursor = sound.NewCursor();
    // Length counts frames across both chunks: 3 in the first and 2 in the second.
    ASSERT_EQ(cursor.length, 5);
    std::vector<int16_t> expected = Ramp(6);
    const std::vector<int16_t> second = Ramp(4, 100);
    expected.insert(expected.end(), second.begin(), second.end());
    // A request of 8 bytes is 2 frames, which does not divide the first chunk's 3, so the join
    // between the chunks falls inside a request.
    EXPECT_EQ(DecodeSamples(cursor, 8), expected);

    ASSERT_EQ(cursor.Seek(4), 0); // frame 1 of the second chunk
    int16_t samples[4] = {};
    // Frame 4 is the last one, so a request for 2 frames yields just 4 bytes: the second ramp's
    // samples at index 2 and 3.
    EXPECT_EQ(cursor.Decode(samples, 8), 4);
    EXPECT_THAT(std::vector<int16_t>(samples, samples + 2), ElementsAre(102, 103));
    EXPECT_EQ(cursor.Seek(5), 0); // the length itself is a position
    EXPECT_EQ(cursor.Decode(samples, 8), 0);
    // One past the length is refused and logs the single line expected below; the seeks to 4 and 5
    // must have logged nothing.
    EXPECT_EQ(cursor.Seek(6), -1);
    EXPECT_THAT(lines, ElementsAre(HasSubstr("Decoder seek failed : position is outside stream")));
}

TEST_F(WavDecoderTest, TwoCursorsPlayIndependentlyAndALoopWrapsWithinOneCall) {
    SoundFile sound(tools::RiffWaveFile({{"fmt ", StereoFormat()}, {"data", tools::SampleBytes(Ramp(6))}}),
                    &sonq::WavDecoderFactory);
    sonq::DecoderCursorInterface& first = sound.NewCursor();
    sonq::DecoderCursorInterface& second = sound.NewCursor();
    // Playing the first cursor to its end must leave the second at frame 0: the position belongs
    // to the cursor, not to the shared file.
    EXPECT_EQ(DecodeSamples(first, 400), Ramp(6));
    EXPECT_FALSE(first.HasData());
    EXPECT_TRUE(second.HasData());
    EXPECT_EQ(DecodeSamples(second, 4), Ramp(6));

    second.SetLoop(true);
    EXPECT_TRUE(second.HasData()); // at its end, it rewinds
    // Frame 2 is the last of 3, so the 4 frames requested are frame 2, then 0, 1 and 2 after the
    // wrap. A looping cursor fills the whole buffer instead of stopping short.
    ASSERT_EQ(second.Seek(2), 0);
    int16_t samples[8] = {};
    ASSERT_EQ(second.Decode(samples, 16), 16);
    EXPECT_THAT(samples, ElementsAre(4, 5, 0, 1, 2, 3, 4, 5));
}

// Lets sox write a file and also turn it into bare samples, so the expected values do not come
// from the decoder under test. Without sox the test is skipped, not failed.
TEST_F(WavDecoderTest, PcmDecodesAsSoxReadsIt) {
    if (!tools::HasSoundCommand("sox")) {
        GTEST_SKIP() << "sox is not installed";
    }
    tests::TempSandbox sandbox;
    const std::string wav = (sandbox.Temp() / "tone.wav").string();
    const std::string raw = (sandbox.Temp() / "tone.raw").string();
    ASSERT_TRUE(tools::RunSox("-n", "-r 11025 -c 2 -b 16", wav, "synth 0.05 sine 440 sine 660"));
    ASSERT_TRUE(tools::RunSox(wav, "-t raw -e signed -b 16", raw));
    SoundFile sound(tools::ReadSoundFile(wav), &sonq::WavDecoderFactory);
    sonq::DecoderCursorInterface& cursor = sound.NewCursor();
    const std::vector<int16_t> expected = tools::RawSamples(tools::ReadSoundFile(raw));
    // The cursor counts frames and the raw file holds single samples, hence the factor of 2 for
    // stereo.
    EXPECT_EQ(cursor.length * 2, static_cast<int>(expected.size()));
    EXPECT_EQ(DecodeSamples(cursor, 1000), expected);
}

// Files that cannot be decoded: channels 0 and a message, whatever the damage.
TEST_F(WavDecoderTest, DamagedFilesAreRefusedWithTheirMessage) {
    const std::string data = tools::SampleBytes(Ramp(8));
    std::vector<std::pair<int, int>> manyPairs(300, {256, 0});
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // Some limits by number: 2 channels of 16 bits need 4-byte blocks, so 6 is refused; 65,535
    // times 65,528 bits is 4,294,377,480, too large for a signed 32-bit int; an MS-ADPCM header
    // takes 7 bytes a channel, so a stereo block of 12 is under its 14; an IMA header takes 4 a
    // channel, so 6 is under 8. "data past the end" claims 1000 bytes where 16 follow.
    const std::vector<Case> cases = {
        {"first chunk not RIFF", "RIFX" + tools::RiffWaveFile({{"fmt ", StereoFormat()}, {"data", data}}).substr(4),
         "Could not initialize MSWav subdecoder"},
        {"format tag 3", tools::RiffWaveFile({{"fmt ", WavFormatBytes(3, 2, 8000, 8, 32)}, {"data", data}}),
         "Could not initialize MSWav subdecoder"},
        {"14-byte fmt", tools::RiffWaveFile({{"fmt ", StereoFormat().substr(0, 14)}, {"data", data}}),
         "Could not initialize MSWav subdecoder"},
        {"0 channels", tools::RiffWaveFile({{"fmt ", WavFormatBytes(1, 0, 8000, 4, 16)}, {"data", data}}),
         "Could not initialize MSWav subdecoder"},
        {"block align 0", tools::RiffWaveFile({{"fmt ", WavFormatBytes(1, 2, 8000, 0, 16)}, {"data", data}}),
         "Could not initialize MSWav subdecoder"},
        {"block of 6 bytes for 4-byte frames",
         tools::RiffWaveFile({{"fmt ", WavFormatBytes(1, 2, 8000, 6, 16)}, {"data", data}}),
         "Could not initialize MSWav subdecoder"},
        {"12 bits", tools::RiffWaveFile({{"fmt ", WavFormatBytes(1, 2, 8000, 4, 12)}, {"data", data}}),
         "Could not initialize MSWav subdecoder"},
        {"65,535 channels of 65,528 bits (found by fuzzing)",
         tools::RiffWaveFile({{"fmt ", WavFormatBytes(1, 65535, 8000, 4, 65528)}, {"data", data}}),
         "Could not initialize MSWav subdecoder"},
        {"no data chunk", tools::RiffWaveFile({{"fmt ", StereoFormat()}}), "Could not initialize MSWav subdecoder"},
        {"data past the end", tools::RiffWaveFile({{"fmt ", StereoFormat()}, {"data", data, 1000}}),
         "Could not initialize MSWav subdecoder"},
        {"300 coefficient pairs",
         tools::RiffWaveFile({{"fmt ", WavFormatBytes(2, 1, 8000, 256, 4, tools::MsAdpcmExtension(500, manyPairs))},
                              {"fact", LittleEndian32(500)},
                              {"data", std::string(256, '\0')}}),
         "MS-ADPCM format extension"},
        {"extension beyond its room",
         tools::RiffWaveFile({{"fmt ", WavFormatBytes(2, 1, 8000, 256, 4,
                                                      tools::MsAdpcmExtension(500, tools::MsAdpcmStandardPairs()) +
                                                          std::string(1100, '\0'))},
                              {"fact", LittleEndian32(500)},
                              {"data", std::string(256, '\0')}}),
         "MS-ADPCM format extension"},
        {"more pairs than bytes",
         tools::RiffWaveFile({{"fmt ", WavFormatBytes(2, 1, 8000, 256, 4,
                                                      LittleEndian16(32) + LittleEndian16(500) + LittleEndian16(7))},
                              {"fact", LittleEndian32(500)},
                              {"data", std::string(256, '\0')}}),
         "MS-ADPCM format extension"},
        {"MS-ADPCM with 3 channels", tools::MsAdpcmWav(std::vector<int16_t>(30), 3, 8000, 256),
         "Only mono and stereo files are presently supported for MS-ADPCM format"},
        {"MS-ADPCM block below its header",
         tools::RiffWaveFile(
             {{"fmt ", WavFormatBytes(2, 2, 8000, 12, 4, tools::MsAdpcmExtension(2, tools::MsAdpcmStandardPairs()))},
              {"fact", LittleEndian32(4)},
              {"data", std::string(24, '\0')}}),
         "MS-ADPCM blocks must be longer than their header"},
        {"IMA with 9 channels", tools::ImaAdpcmWav(std::vector<int16_t>(90), 9, 8000, 36 * 4),
         "IMA ADPCM needs 1 to 8 channels"},
        {"IMA block below its header",
         tools::RiffWaveFile({{"fmt ", WavFormatBytes(17, 2, 8000, 6, 4)},
                              {"fact", LittleEndian32(4)},
                              {"data", std::string(12, '\0')}}),
         "IMA ADPCM needs 1 to 8 channels"},
    };
    for (const Case& c : cases) {
        lines.clear();
        SoundFile sound(c.bytes, &sonq::WavDecoderFactory);
        sonq::DecoderCursorInterface& cursor = sound.NewCursor();
        EXPECT_EQ(cursor.channels, 0) << c.what;
        EXPECT_EQ(cursor.length, 0) << c.what;
        EXPECT_THAT(lines, ElementsAre(HasSubstr(c.message))) << c.what;
        int16_t samples[4];
        // Cleared again, so that the three lines below come from using the refused cursor and not
        // from opening it.
        lines.clear();
        EXPECT_EQ(cursor.Decode(samples, 8), 0) << c.what;
        EXPECT_EQ(cursor.Seek(0), -1) << c.what;
        // Asking for a loop must not revive the cursor: HasData stays false. It also logs nothing,
        // which leaves one line each for Decode, Seek and SetLoop.
        cursor.SetLoop(true);
        EXPECT_FALSE(cursor.HasData()) << c.what;
        EXPECT_THAT(lines, ElementsAre(HasSubstr("Not MSWav subdecoder, cannot decode"),
                                       HasSubstr("Not MSWav subdecoder, cannot Seek"),
                                       HasSubstr("Not MSWav subdecoder, cannot SetLoop")))
            << c.what;
    }
}

// Cuts a PCM, an IMA ADPCM and an MS-ADPCM file at every length from 0 to one byte short of whole.
// Even the longest cut is refused, because the chunk sizes promise more than is there.
TEST_F(WavDecoderTest, EveryCutShortCopyOfAFileIsRefused) {
    for (const std::string& whole :
         {tools::RiffWaveFile({{"fmt ", StereoFormat()}, {"data", tools::SampleBytes(Ramp(8))}}),
          tools::ImaAdpcmWav(tools::SineWave(40, 2, 8000, 500, 9000), 2, 8000, 40),
          tools::MsAdpcmWav(tools::SineWave(40, 1, 8000, 500, 9000), 1, 8000, 32)}) {
        for (size_t size = 0; size < whole.size(); ++size) {
            SoundFile sound(whole.substr(0, size), &sonq::WavDecoderFactory);
            EXPECT_EQ(sound.NewCursor().channels, 0) << size;
        }
        // The uncut file must open, or the refusals above would prove nothing about the cutting.
        SoundFile sound(whole, &sonq::WavDecoderFactory);
        EXPECT_GT(sound.NewCursor().channels, 0);
    }
}

TEST_F(WavDecoderTest, TheEngineLoadsWavSoundsAndRefusesDamagedOnes) {
    sonq::SonqEngine& engine = InitializedEngine();
    const std::string good = tools::RiffWaveFile({{"fmt ", StereoFormat()}, {"data", tools::SampleBytes(Ramp(8))}});
    const std::string bad = "RIFX" + good.substr(4);
    // The closing 1, 0 asks the stream to copy the bytes. With the adopt flag set it would take
    // over, and later free, memory that the string owns.
    sonq::StreamMemoryParams params{good.data(), static_cast<int32_t>(good.size()), 1, 0};
    const sonq::DataHandle handle =
        engine.LoadDataSource(sonq::kStreamMemory, &params, sonq::kDecoderRiffWave, nullptr, 0);
    // Stops the test before the cast below, which would otherwise dereference null after a failed
    // load.
    ASSERT_NE(handle.GetObject(), nullptr);
    const sonq::DecoderFormat format = static_cast<sonq::DataSource*>(handle.GetObject())->format;
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.length, 4);
    params = {bad.data(), static_cast<int32_t>(bad.size()), 1, 0};
    EXPECT_EQ(engine.LoadDataSource(sonq::kStreamMemory, &params, sonq::kDecoderRiffWave, nullptr, 0).GetObject(),
              nullptr);
}

} // namespace
