#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Sound files made and decoded by the reference command-line tools (sox, oggenc/oggdec from vorbis-tools,
// mpcenc/mpcdec from musepack-tools), so readers are checked against files and samples they did not make.
// Each call runs one command quietly and answers whether it succeeded.
bool HasSoundCommand(const std::string& name);
// sox input [options] output [effects], e.g. options "-e ima-adpcm" to encode, "-t raw -e signed -b 16" to
// decode; input "-n" with effects "synth ..." makes a signal.
bool RunSox(const std::string& input, const std::string& options, const std::string& output,
            const std::string& effects = {});
bool EncodeOggVorbis(const std::string& wav, const std::string& ogg);
bool DecodeOggVorbis(const std::string& ogg, const std::string& wav);
bool EncodeMusepack(const std::string& wav, const std::string& mpc);
bool DecodeMusepack(const std::string& mpc, const std::string& wav);

// A PCM WAVE file encoded by a reference encoder into a file of the given extension (".ogg", ".mpc": the
// tools go by it) and decoded again by the matching decoder (as above): the encoded file and the decoder's
// samples, both empty when a tool fails.
struct ReferenceEncoding {
    std::string encoded;
    std::vector<int16_t> decoded;
};
using SoundToolCall = bool (*)(const std::string& input, const std::string& output);
ReferenceEncoding EncodeWithReference(const std::string& wav, const std::string& extension, SoundToolCall encode,
                                      SoundToolCall decode);

// A Musepack (SV8) file whose stream header declares another sample count, its checksum made again; empty
// when the header is not where mpcenc writes it or the count needs more bytes than the old one.
std::string WithMusepackSampleCount(const std::string& mpc, uint32_t samples);

std::string ReadSoundFile(const std::string& path);
bool WriteSoundFile(const std::string& path, const std::string& bytes);
// The interleaved 16-bit samples of a PCM WAVE file's first "data" chunk (the reference decoders' output).
std::vector<int16_t> PcmWavSamples(const std::string& wav, int* channels = nullptr);
std::vector<int16_t> RawSamples(const std::string& bytes);

} // namespace tools
