// Writes the seeds of the RIFF/WAVE decoder's fuzz target: plain PCM with an odd chunk and with two data
// chunks, IMA and Microsoft ADPCM in mono and stereo, a block far longer than its sound, and the damaged files the
// decoder refuses.
#include "WriteSeed.h"

#include "tools/sound/WavWriter.h"

#include <string>
#include <vector>

bool WriteWavDecoderSeeds(const std::filesystem::path& folder) {
    using namespace tools;
    const std::vector<int16_t> mono = SineWave(300, 1, 8000, 440, 20000);
    const std::vector<int16_t> stereo = SineWave(300, 2, 8000, 440, 30000);
    const std::string pcmFormat = WavFormatBytes(1, 2, 8000, 4, 16);
    const std::string pcm = SampleBytes(stereo).substr(0, 400);
    std::vector<std::pair<int, int>> manyPairs(300, {256, 0});
    const std::string adpcmData = EncodeMsAdpcm(mono, 1, 64);
    const std::string hugeBlockFormat =
        WavFormatBytes(2, 1, 8000, 30784, 4, MsAdpcmExtension(61556, {{256, 0}, {512, -256}}));
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"pcm-odd-chunk.wav", RiffWaveFile({{"fmt ", pcmFormat}, {"junk", "odd"}, {"data", pcm}})},
        {"pcm-two-data.wav",
         RiffWaveFile({{"fmt ", pcmFormat}, {"data", pcm}, {"fact", LittleEndian32(9) + "long"}, {"data", pcm}})},
        {"ima-mono.wav", ImaAdpcmWav(mono, 1, 8000, 64)},
        {"ima-stereo.wav", ImaAdpcmWav(stereo, 2, 8000, 72)},
        {"ms-mono.wav", MsAdpcmWav(mono, 1, 8000, 64, 1)},
        {"ms-stereo.wav", MsAdpcmWav(stereo, 2, 8000, 70, 5)},
        {"not-riff.wav", "RIFX" + RiffWaveFile({{"fmt ", pcmFormat}, {"data", pcm}}).substr(4)},
        {"format-3.wav", RiffWaveFile({{"fmt ", WavFormatBytes(3, 2, 8000, 8, 32)}, {"data", pcm}})},
        {"fmt-14.wav", RiffWaveFile({{"fmt ", pcmFormat.substr(0, 14)}, {"data", pcm}})},
        {"zero-channels.wav", RiffWaveFile({{"fmt ", WavFormatBytes(1, 0, 8000, 4, 16)}, {"data", pcm}})},
        {"300-pairs.wav", RiffWaveFile({{"fmt ", WavFormatBytes(2, 1, 8000, 64, 4, MsAdpcmExtension(116, manyPairs))},
                                        {"fact", LittleEndian32(300)},
                                        {"data", adpcmData}})},
        {"cut.wav", ImaAdpcmWav(stereo, 2, 8000, 72).substr(0, 100)},
        // A block of 30,784 bytes for a sound of 3 frames, played looping: each pass decodes its frames only
        // (found by fuzzing: every pass decoded the whole block).
        {"ms-huge-block-short-sound.wav",
         RiffWaveFile({{"fmt ", hugeBlockFormat}, {"fact", LittleEndian32(3)}, {"data", adpcmData.substr(0, 168)}})},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
