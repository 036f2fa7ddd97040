// Writes the seeds of the shader pack map's fuzz target into the folder given: a map with both line endings,
// repeated keys and short lines, and one cut inside its last line.
#include "WriteSeed.h"

bool WriteShaderPakSeeds(const std::filesystem::path& folder) {
    const std::string map = "water.glsl;1;0;water.frag;;\n"
                            "sky.glsl;0;1;sky.vert;FOG;a^b\r\n"
                            "again.glsl;0;0;water.frag;;\n\r"
                            "no separator here\n"
                            "short;1\n"
                            ";;;;\n"
                            "last.glsl;0;0;last.vert;;";
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"file.map", map},
        {"file-cut.map", map.substr(0, map.size() - 4)},
        {"empty.map", ""},
        {"separators.map", "\n\r\r\n;\n;1;1;\n"},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
