// Writes the seeds of the Musepack decoder's fuzz target: files made by mpcenc (mono and stereo), one whose
// stream header claims more samples than it holds, and the same cut inside its header and inside its sound.
#include "WriteSeed.h"

#include "tools/sound/ReferenceSoundTools.h"
#include "tools/sound/WavWriter.h"

#include <string>
#include <vector>

namespace {

std::string musepackSeedEncoded(int channels, int sampleRate) {
    const std::string wav =
        tools::PcmWav(tools::SineWave(3000, channels, sampleRate, 440, 12000), channels, sampleRate);
    return tools::EncodeWithReference(wav, ".mpc", &tools::EncodeMusepack, &tools::DecodeMusepack).encoded;
}

} // namespace

bool WriteMusepackDecoderSeeds(const std::filesystem::path& folder) {
    std::vector<fuzzseeds::SeedFile> seeds = {
        {"not-mpc.mpc", "MPCK not really a stream"},
    };
    const std::string mono = musepackSeedEncoded(1, 44100);
    const std::string stereo = musepackSeedEncoded(2, 44100);
    if (!mono.empty() && !stereo.empty()) {
        seeds.insert(seeds.end(), {
                                      {"mono.mpc", mono},
                                      {"stereo.mpc", stereo},
                                      {"larger-count.mpc", tools::WithMusepackSampleCount(stereo, 16383)},
                                      {"cut-in-header.mpc", stereo.substr(0, 40)},
                                      {"cut-in-sound.mpc", stereo.substr(0, stereo.size() / 2)},
                                  });
    }
    return fuzzseeds::WriteSeeds(folder, seeds);
}
