#pragma once

#include "Render/CEffectsManager.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The bytes of a particle-effect library ("effects.bin") holding the named effects, in that order:
// the little-endian header with one entry per name and a data block (a plain data stream) in which
// each effect's record is, so far, its name as a data-stream string. Effects whose records describe
// emitters come with the particle system.
std::string WriteEffectLibrary(const std::vector<std::string>& names,
                               uint32_t version = CEffectsManager::kNewestVersion);

} // namespace tools
