#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

// The alien commander's invisibility effects ("alien_commander_inv_effect.bdae"): the materials "AirDistorsionFx"
// and "AirDistorsionBlendFx", each of its own programmable effect. The distortion shows the screen copy
// ("ScreenTexture", at the fragment's place on the screen scaled by "size") seen through bent air: mirrored left
// to right about the screen's middle. The blend mixes a grey shimmer (BlendFactor 0.3) with that distortion
// (BlendFactor -0.3) in step with "BlendFactor".
std::string WriteAlienCommanderEffects();
// The GLSL sources the two effects name, as {file name, text}; they lie next to the database.
std::vector<std::pair<std::string, std::string>> AlienCommanderEffectSources();

} // namespace tools
