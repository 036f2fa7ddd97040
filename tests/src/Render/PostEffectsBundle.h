/*
 * Fills a directory with the default effects, then the generated post-effect database, its shader
 * texts and two TGA lookup textures, so that tests can load them as files.
 */
#pragma once

#include "tools/bdae/PostEffectDatabase.h"

#include "tests/vantor/video/DefaultEffectsBundle.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace vesk::test {

// The built-in effects bundle with the post-processing effects, their GLSL sources and lookup textures.
inline void writePostEffectsBundle(const std::filesystem::path& bundle) {
    vantor::testing::writeDefaultEffectsBundle(bundle);
    const auto write = [&bundle](const std::string& name, const std::string& bytes) {
        // Binary mode writes the bytes without newline translation, and the temporary stream
        // closes at the end of the statement.
        std::ofstream(bundle / name, std::ios::binary) << bytes;
    };
    write("PostEffect.bdae", tools::WritePostEffects());
    for (const auto& [name, text] : tools::PostEffectSources()) {
        write(name, text);
    }
    write("PE_RadialGray.tga", tools::WriteRadialGrayTexture(tools::ELookupTextureFile::Tga));
    write("PE_HeatDistort.tga", tools::WriteHeatDistortTexture(tools::ELookupTextureFile::Tga));
}

} // namespace vesk::test
