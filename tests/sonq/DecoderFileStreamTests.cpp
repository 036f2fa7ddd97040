/*
 * Encodes one stereo tone as PCM, IMA ADPCM, MS ADPCM, Ogg Vorbis and Musepack files and checks
 * that streaming each from disk gives the same samples as decoding it from memory. The memory
 * decode is the reference, so lossy formats are compared with their own output and not with the
 * tone. Each file is then loaded through the engine, where only the resulting format is checked.
 */
#include "SonqSoundFile.h"
#include "SonqTestSupport.h"

#include "sonq/src/DataSource.h"
#include "sonq/src/DecoderMPC.h"
#include "sonq/src/DecoderMSWav.h"
#include "sonq/src/DecoderVorbis.h"
#include "sonq/src/SonqEngineInternal.h"
#include "sonq/src/StreamFile.h"
#include "tests/support/TempSandbox.h"
#include "tools/sound/ReferenceSoundTools.h"
#include "tools/sound/WavWriter.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace {

using sonq_test::DecodeSamples;
using sonq_test::SoundFile;

using DecoderFileStreamTest = sonq_test::SonqEngineTest;

// Every decoder reads a sound streamed from its file as it reads it from memory, and the engine loads the
// file by its decoder type.
TEST_F(DecoderFileStreamTest, EveryFormatDecodesFromItsFileAsFromMemory) {
    // Without both encoders the whole test is skipped, the WAV cases included.
    if (!tools::HasSoundCommand("oggenc") || !tools::HasSoundCommand("mpcenc")) {
        GTEST_SKIP() << "vorbis-tools or musepack-tools are not installed";
    }
    sonq::SonqEngine& engine = InitializedEngine();
    tests::TempSandbox sandbox;
    const std::string temp = sandbox.Temp().string() + "/";
    const std::vector<int16_t> tone = tools::SineWave(9000, 2, 44100, 440, 12000);
    ASSERT_TRUE(tools::WriteSoundFile(temp + "pcm.wav", tools::PcmWav(tone, 2, 44100)));
    ASSERT_TRUE(tools::WriteSoundFile(temp + "ima.wav", tools::ImaAdpcmWav(tone, 2, 44100, 1024)));
    ASSERT_TRUE(tools::WriteSoundFile(temp + "ms.wav", tools::MsAdpcmWav(tone, 2, 44100, 512)));
    // Both encoders take pcm.wav as input, so it has to be written before they run.
    ASSERT_TRUE(tools::EncodeOggVorbis(temp + "pcm.wav", temp + "tone.ogg"));
    ASSERT_TRUE(tools::EncodeMusepack(temp + "pcm.wav", temp + "tone.mpc"));
    // The three WAV files share one type and one factory, so the wave decoder has to tell the
    // codecs apart from the file's content.
    const struct {
        const char* file;
        int type;
        SoundFile::Factory factory;
    } cases[] = {{"pcm.wav", sonq::kDecoderRiffWave, &sonq::WavDecoderFactory},
                 {"ima.wav", sonq::kDecoderRiffWave, &sonq::WavDecoderFactory},
                 {"ms.wav", sonq::kDecoderRiffWave, &sonq::WavDecoderFactory},
                 {"tone.ogg", sonq::kDecoderOggVorbis, &sonq::VorbisDecoderFactory},
                 {"tone.mpc", sonq::kDecoderMusepack, &sonq::MusepackDecoderFactory}};
    for (const auto& c : cases) {
        const std::string path = temp + c.file;
        SoundFile memory(tools::ReadSoundFile(path), c.factory);
        const std::vector<int16_t> expected = DecodeSamples(memory.NewCursor(), 4 * 1000);
        // Interleaved stereo: 9000 frames are 18000 samples. The count must be exact for the lossy
        // codecs too, with no padding left at the end.
        ASSERT_EQ(expected.size(), 2u * 9000) << c.file;

        sonq::StreamFile stream(path.c_str());
        sonq::DecoderInterface* decoder = c.factory(nullptr);
        sonq::StreamCursor* streamCursor = stream.CreateCursor();
        sonq::DecoderCursorInterface* cursor = decoder->CreateCursor(streamCursor);
        // The size passed here, 3108, differs from the 4000 used for the reference, and the
        // samples must not depend on it.
        EXPECT_EQ(DecodeSamples(*cursor, 4 * 777), expected) << c.file;
        // The decoder's cursor reads through the stream's cursor, so it goes first, and the
        // decoder itself goes last.
        decoder->DestroyCursor(cursor);
        stream.DestroyCursor(streamCursor);
        sonq::Delete(decoder);

        const sonq::DataHandle handle = engine.LoadDataSourceFromFile(path.c_str(), c.type, 0);
        ASSERT_NE(handle.GetObject(), nullptr) << c.file;
        const sonq::DecoderFormat format = static_cast<sonq::DataSource*>(handle.GetObject())->format;
        EXPECT_EQ(format.channels, 2) << c.file;
        EXPECT_EQ(format.sampleRate, 44100) << c.file;
        // Length is in frames, not in samples: 9000 and not 18000.
        EXPECT_EQ(format.length, 9000) << c.file;
    }
}

} // namespace
