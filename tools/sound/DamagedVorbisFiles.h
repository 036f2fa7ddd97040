#pragma once

#include <string>
#include <vector>

namespace tools {

// Ogg Vorbis files that once broke the sound engine's Vorbis decoder, when it opened stb_vorbis on any
// stream: found by fuzzing the decoder and minimised. Each is what it did then; the decoder now refuses
// them all. The Vorbis decoder's fuzz target keeps them as seeds and its tests feed them.
struct DamagedSoundFile {
    std::string name;
    std::string bytes;
};
std::vector<DamagedSoundFile> DamagedVorbisFiles();

} // namespace tools
