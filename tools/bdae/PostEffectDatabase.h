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

// The two lookup textures of the effects: "PE_RadialGray" (grey rising from the centre to the edges, the aiming
// depth of field's mask) and "PE_HeatDistort" (a tiling bump pattern for the heat haze), 64 x 64, as TGA files
// (the names the effects ask for) or as PVR files of R8G8B8A8 pixels (what a game file system that serves
// textures in PVR opens for those names).
enum class ELookupTextureFile { Tga, Pvr };
std::string WriteRadialGrayTexture(ELookupTextureFile file);
std::string WriteHeatDistortTexture(ELookupTextureFile file);

} // namespace tools
