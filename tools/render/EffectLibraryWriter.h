#pragma once

#include "Render/CEffectsManager.h"
#include "lumet/SEmitterDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// The bytes of a particle-effect library ("effects.bin") holding the named effects, in that order:
// the little-endian header with one entry per name and a data block (a plain data stream) in which each
// effect's record is its name with no emitters. CEffectsLibraryWriter writes effects with emitters.
std::string WriteEffectLibrary(const std::vector<std::string>& names,
                               uint32_t version = CEffectsManager::kNewestVersion);

// The same, each effect with one emitter that emits what an emitter emits before it reads a definition:
// 10 to 12 particles a second from a point, forever.
std::string WriteEffectLibraryWithEmitters(const std::vector<std::string>& names);
// That emitter's definition.
lumet::SEmitterDefinition EndlessEmitterDefinition(const std::string& name);

} // namespace tools
