// Writes the seeds of the Ogg Vorbis decoder's fuzz target: files made by oggenc (mono and stereo), the
// same cut inside their headers and inside their sound, with a bit of a header flipped, and every input
// that once broke the reader.
#include "WriteSeed.h"

#include "tools/sound/DamagedVorbisFiles.h"
#include "tools/sound/ReferenceSoundTools.h"
#include "tools/sound/WavWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace {

std::string vorbisSeedEncoded(int channels, int sampleRate) {
    const std::string wav =
        tools::PcmWav(tools::SineWave(3000, channels, sampleRate, 440, 12000), channels, sampleRate);
    return tools::EncodeWithReference(wav, ".ogg", &tools::EncodeOggVorbis, &tools::DecodeOggVorbis).encoded;
}

std::string vorbisSeedFlipped(std::string bytes, std::size_t at) {
    if (at < bytes.size()) {
        bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    }
    return bytes;
}

} // namespace

bool WriteVorbisDecoderSeeds(const std::filesystem::path& folder) {
    std::vector<fuzzseeds::SeedFile> seeds = {
        {"not-ogg.ogg", "OggS not really a page"},
    };
    const std::string mono = vorbisSeedEncoded(1, 8000);
    const std::string stereo = vorbisSeedEncoded(2, 22050);
    if (!mono.empty() && !stereo.empty()) {
        seeds.insert(seeds.end(), {
                                      {"mono.ogg", mono},
                                      {"stereo.ogg", stereo},
                                      {"cut-in-headers.ogg", mono.substr(0, 120)},
                                      {"cut-in-sound.ogg", stereo.substr(0, stereo.size() - 40)},
                                      {"flipped-comment.ogg", vorbisSeedFlipped(mono, 70)},
                                      {"flipped-setup.ogg", vorbisSeedFlipped(stereo, 400)},
                                  });
    }
    for (tools::DamagedSoundFile& damaged : tools::DamagedVorbisFiles()) {
        seeds.push_back({damaged.name, std::move(damaged.bytes)});
    }
    return fuzzseeds::WriteSeeds(folder, seeds);
}
