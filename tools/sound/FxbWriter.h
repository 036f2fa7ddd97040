#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// One regular program of a VST 2 bank: the chunk "CcnK"/"FxCk" of the reverb plug-in "hr1V" with its name
// and its parameters, normalised to 0..1.
struct FxbProgram {
    std::string name;              // the first 28 characters are written, padded with NULs
    std::vector<float> parameters; // written in order; their number is the parameter count
    uint32_t pluginVersion = 1;
    std::string pluginId = "hr1V";
};

// A VST 2 bank file (.fxb) of regular programs. Every number is big-endian.
struct FxbBank {
    std::string bankMagic = "FxBk";
    uint32_t version = 1;
    std::string pluginId = "hr1V";
    uint32_t pluginVersion = 1;
    std::optional<uint32_t> programCount; // written in place of the true count
    std::vector<FxbProgram> programs;
};

// The reverb's 15 parameters at their defaults, normalised.
std::vector<float> DefaultReverbParameters();
std::string WriteFxb(const FxbBank& bank);

} // namespace tools
