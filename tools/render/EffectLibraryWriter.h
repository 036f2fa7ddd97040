#pragma once

#include "Render/CEffectsManager.h"
#include "lumet/SEmitterDefinition.h"

#include <array>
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

// A one-shot burst of camera-facing particles thrown out along the effect's +z (the impact's normal) within a cone:
// `count` particles over 50 ms, each living `lifeMs` (up to a quarter more), of the colour given (red, green, blue,
// alpha), drawn with the texture named under the built-in renderer "Unlit Textured Blend Texture Alpha No Culling".
lumet::SEmitterDefinition ImpactBurstDefinition(const std::string& name, const std::string& texture, int32_t count,
                                                float speedPerMs, float size, int32_t lifeMs,
                                                const std::array<uint8_t, 4>& color);

// The sample bundle's "effects.bin": an effect of sparks (quick, bright yellow) and one of blood (slower, dark red,
// falling), each one burst, named as given, with the particle texture named.
std::string WriteSampleEffectLibrary(const std::string& sparks, const std::string& blood, const std::string& texture);

} // namespace tools
