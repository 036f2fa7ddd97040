#pragma once

#include <string>

namespace tools {

// The sample scene database: records of every kind the engine reads, small and named so that tests
// can find each one (the names are listed in SampleDatabase.cpp). Geometry data lies in two geometry
// chunks (vertex data, index data), the skin's data in a controller chunk. Its material "glowing"
// takes its effect "#glow" from the external effect file, which WriteSampleEffects writes.
std::string WriteSampleDatabase(const std::string& externalEffectFile = "sample_effects.bdae",
                                bool separateChunks = false);

// A database holding only effects: "glow", whose programmable profile samples its image "halo".
std::string WriteSampleEffects();

} // namespace tools
