#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// One chunk of a RIFF file: its 4-character tag and its bytes (a pad byte follows an odd size).
struct RiffChunk {
    std::string tag;
    std::string bytes;
    // When set, the size written in the chunk header instead of the real one (to write damaged files).
    int64_t declaredSize = -1;
};

// The 16 bytes of a "fmt " chunk, then the extension bytes as given.
std::string WavFormatBytes(uint16_t formatTag, uint16_t channels, uint32_t sampleRate, uint16_t blockAlign,
                           uint16_t bitsPerSample, const std::string& extension = {});
// A "RIFF" file of form "WAVE" holding the chunks in order.
std::string RiffWaveFile(const std::vector<RiffChunk>& chunks);
std::string LittleEndian16(int value);
std::string LittleEndian32(uint32_t value);
std::string SampleBytes(const std::vector<int16_t>& samples);

// A plain PCM WAVE file of interleaved 16-bit samples.
std::string PcmWav(const std::vector<int16_t>& samples, int channels, int sampleRate);

// IMA ADPCM: blocks of blockAlign bytes encoding the interleaved samples; the last block is cut short
// after its last sample. The file has "fmt ", "fact" (the frame count) and "data".
std::string EncodeImaAdpcm(const std::vector<int16_t>& samples, int channels, int blockAlign);
std::string ImaAdpcmWav(const std::vector<int16_t>& samples, int channels, int sampleRate, int blockAlign);

// Microsoft ADPCM with the seven standard coefficient pairs; each block uses the pair given.
std::string EncodeMsAdpcm(const std::vector<int16_t>& samples, int channels, int blockAlign, int predictor = 0);
std::string MsAdpcmWav(const std::vector<int16_t>& samples, int channels, int sampleRate, int blockAlign,
                       int predictor = 0);
// The "fmt " extension of Microsoft ADPCM: size, frames per block, the pair count and the pairs.
std::string MsAdpcmExtension(int framesPerBlock, const std::vector<std::pair<int, int>>& pairs);
const std::vector<std::pair<int, int>>& MsAdpcmStandardPairs();

// Interleaved 16-bit test signals: a sine per channel (channel c at frequency × (c + 1)), and a square wave
// at full scale that drives the codecs to their limits.
std::vector<int16_t> SineWave(int frames, int channels, int sampleRate, double frequency, double amplitude);
std::vector<int16_t> FullScaleSquare(int frames, int channels, int period);

} // namespace tools
