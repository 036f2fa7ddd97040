#pragma once

#include "tools/bdae/DefaultEffectsDatabase.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace vantor::testing {

// Writes the generated built-in effects files and their GLSL sources into a bundle folder, with an empty GLSL
// configuration and shader-pack map, so that the sources are compiled as they are.
inline void writeDefaultEffectsBundle(const std::filesystem::path& bundle) {
    const auto write = [&bundle](const std::string& name, const std::string& bytes) {
        std::ofstream(bundle / name, std::ios::binary) << bytes;
    };
    write("DefaultEffects.bdae", tools::WriteDefaultEffects());
    write("UnlitTexturesPremultiply.bdae", tools::WriteUnlitTexturesPremultiply());
    for (const auto& [name, text] : tools::DefaultEffectSources()) {
        write(name, text);
    }
    write("glsl.config", "\n");
    std::filesystem::create_directories(bundle / "GLSL");
    write("GLSL/file.map", "\n");
}

} // namespace vantor::testing
