#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// The post-processing effects file "PostEffect.bdae": one programmable effect per technique of the post-effect
// chain ("Null", "Photo", "ClassicBloom", "Bloom", "BloomHD", "Filter", "Lens", "DepthOfField", "DOF",
// "HeightFog", "RadialBlur", "ShockWave", "Gray", "Hurt", "Sepia", "ColorLevels", "HeatHaze", "ColorCorrection",
// "Flash", "Blend2") with the parameters the effects set by name, and "Blur" with technique 0 (horizontal) and 1
// (vertical) for the DOF's blur. Every pass draws the screen quad without depth test or depth writes.
std::string WritePostEffects();

// The GLSL sources its passes compile, as {file name, text}; they lie next to the effects file.
std::vector<std::pair<std::string, std::string>> PostEffectSources();

// The two lookup textures of the effects, as TGA files: "PE_RadialGray.tga" (grey rising from the centre to
// the edges, the aiming depth of field's mask) and "PE_HeatDistort.tga" (a tiling bump pattern for the heat haze).
std::string WriteRadialGrayTexture();
std::string WriteHeatDistortTexture();

} // namespace tools
