#include "SonqSoundFile.h"
#include "SonqTestSupport.h"

#include "sonq/src/DecoderVorbis.h"
#include "tools/sound/DamagedVorbisFiles.h"
#include "tools/sound/OggPages.h"
#include "tools/sound/ReferenceSoundTools.h"
#include "tools/sound/WavWriter.h"

#include <gmock/gmock.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using sonq_test::DecodeSamples;
using sonq_test::SoundFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using VorbisOpenTest = sonq_test::SonqEngineTest;

// A stereo tone encoded by oggenc, and the samples oggdec decodes from it.
class VorbisDecoderTest : public sonq_test::SonqEngineTest {
protected:
    void SetUp() override {
        SonqEngineTest::SetUp();
        if (!tools::HasSoundCommand("oggenc") || !tools::HasSoundCommand("oggdec")) {
            GTEST_SKIP() << "vorbis-tools are not installed";
        }
        reference = tools::EncodeWithReference(tools::PcmWav(tools::SineWave(11000, 2, 22050, 440, 12000), 2, 22050),
                                               ".ogg", &tools::EncodeOggVorbis, &tools::DecodeOggVorbis);
        ASSERT_FALSE(reference.encoded.empty());
    }

    tools::ReferenceEncoding reference;
};

TEST_F(VorbisDecoderTest, DecodesAsOggdecWithinTwoSteps) {
    SoundFile sound(reference.encoded, &sonq::VorbisDecoderFactory);
    EXPECT_EQ(sound.Decoder().GetDecoderType(), 2);
    sonq::DecoderCursorInterface& cursor = sound.NewCursor();
    ASSERT_EQ(cursor.channels, 2);
    EXPECT_EQ(cursor.sampleRate, 22050);
    EXPECT_EQ(cursor.bitsPerSample, 16);
    EXPECT_EQ(cursor.length, 11000);
    const std::vector<int16_t> samples = DecodeSamples(cursor, 4 * 999);
    ASSERT_EQ(samples.size(), reference.decoded.size());
    EXPECT_LE(sonq_test::LargestDifference(samples, reference.decoded), 2);
    EXPECT_FALSE(cursor.HasData());

    // Back to the start: the same samples again.
    ASSERT_EQ(cursor.Seek(0), 0);
    EXPECT_EQ(DecodeSamples(cursor, 4 * 1500), samples);
}

TEST_F(VorbisDecoderTest, SeeksOnlyToTheStartAndALoopEndsItsCallAtTheWrap) {
    SoundFile sound(reference.encoded, &sonq::VorbisDecoderFactory);
    sonq::DecoderCursorInterface& cursor = sound.NewCursor();
    const std::vector<int16_t> whole = DecodeSamples(cursor, 4 * 1000);
    ASSERT_EQ(cursor.Seek(0), 0);
    lines.clear();
    EXPECT_EQ(cursor.Seek(5), -1);
    EXPECT_EQ(cursor.Seek(cursor.length + 1), -1);
    EXPECT_THAT(lines, ElementsAre(HasSubstr("Vorbis decoder can only seek to 0"),
                                   HasSubstr("Vorbis decoder can only seek to 0"),
                                   HasSubstr("Decoder seek failed : position is outside stream")));

    cursor.SetLoop(true);
    std::vector<int16_t> buffer(2 * 4000);
    int frames = 0;
    int lastFrames = 0;
    while (frames < cursor.length) { // up to the call that reaches the end
        lastFrames = cursor.Decode(buffer.data(), 4 * 4000) / 4;
        ASSERT_GT(lastFrames, 0);
        frames += lastFrames;
    }
    EXPECT_EQ(frames, cursor.length); // the call at the end stops there
    EXPECT_TRUE(cursor.HasData());
    ASSERT_EQ(cursor.Decode(buffer.data(), 4 * 100), 4 * 100);
    EXPECT_EQ(std::vector<int16_t>(buffer.begin(), buffer.begin() + 200),
              std::vector<int16_t>(whole.begin(), whole.begin() + 200));
}

// A damaged file never reaches stb_vorbis: a file cut anywhere (inside a page or at a page's end, before
// the end-of-stream page), a bit flipped in any page (its checksum then fails), and headers libvorbis
// refuses behind right checksums are all refused with the decoder's failure and its line.
TEST_F(VorbisDecoderTest, CutAndDamagedFilesAreRefusedWithTheirLine) {
    const std::string& file = reference.encoded;
    const std::vector<size_t> pages = tools::OggPageStarts(file);
    ASSERT_GE(pages.size(), 3u) << "the identification header, the comment and setup headers, then sound";
    struct Case {
        std::string what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"cut inside the first page", file.substr(0, 20)},
        {"cut after the identification header", file.substr(0, pages[1])},
        {"cut inside the comment and setup headers", file.substr(0, pages[1] + 200)},
        {"cut at the last page's start", file.substr(0, pages.back())},
        {"cut inside the last page", file.substr(0, file.size() - 1)},
        {"a page twice", file.substr(0, pages[2]) + file.substr(pages[1])},
    };
    for (size_t page = 0; page < pages.size(); ++page) {
        std::string flipped = file;
        flipped[pages[page] + 40] = static_cast<char>(flipped[pages[page] + 40] ^ 0x04);
        cases.push_back({"a bit flipped in page " + std::to_string(page), flipped});
    }
    // Behind right checksums: no channels (the identification header's byte 11), a vendor text longer than
    // its packet (the comment header's length at bytes 7 to 10).
    std::string noChannels = file;
    noChannels[tools::OggPageBodyStart(file, pages[0]) + 11] = 0;
    cases.push_back({"no channels", tools::WithOggPageChecksums(noChannels)});
    std::string longVendor = file;
    longVendor[tools::OggPageBodyStart(file, pages[1]) + 10] = '\x7F';
    cases.push_back({"a vendor text past its packet", tools::WithOggPageChecksums(longVendor)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.clear();
        SoundFile sound(c.bytes, &sonq::VorbisDecoderFactory);
        sonq::DecoderCursorInterface& cursor = sound.NewCursor();
        EXPECT_EQ(cursor.channels, 0);
        EXPECT_FALSE(cursor.HasData());
        EXPECT_THAT(lines, ElementsAre(HasSubstr("Could not open vorbis stream, error")));
    }
}

// Files that once broke the decoder (a free of a pointer stb_vorbis never set, allocations of what their
// headers claim, a leak) are refused before stb_vorbis sees them.
TEST_F(VorbisOpenTest, FilesThatOnceBrokeTheDecoderAreRefused) {
    for (const tools::DamagedSoundFile& damaged : tools::DamagedVorbisFiles()) {
        SCOPED_TRACE(damaged.name);
        lines.clear();
        SoundFile sound(damaged.bytes, &sonq::VorbisDecoderFactory);
        sonq::DecoderCursorInterface& cursor = sound.NewCursor();
        EXPECT_EQ(cursor.channels, 0);
        EXPECT_EQ(cursor.length, 0);
        EXPECT_THAT(lines, ElementsAre(HasSubstr("Could not open vorbis stream, error")));
    }
}

TEST_F(VorbisOpenTest, BytesThatAreNoVorbisStreamAreRefused) {
    for (const std::string& bytes : {std::string(), std::string("OggS not really"), std::string(300, '\7')}) {
        lines.clear();
        SoundFile sound(bytes, &sonq::VorbisDecoderFactory);
        sonq::DecoderCursorInterface& cursor = sound.NewCursor();
        EXPECT_EQ(cursor.channels, 0);
        EXPECT_FALSE(cursor.HasData());
        EXPECT_THAT(lines, ElementsAre(HasSubstr("Could not open vorbis stream, error")));
    }
}

} // namespace
