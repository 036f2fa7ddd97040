#pragma once

#include "tools/bdae/CBdaeWriter.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// The engine's built-in effects file "DefaultEffects.bdae": the 18 unlit effects the renderer manager loads by
// index, each with a fixed-function and a programmable profile. The programmable passes compile the two GLSL
// sources of DefaultEffectSources with option defines; the effects' parameters are "DiffuseColor" (float4, white),
// "Texture0" and "Texture1" (samplers without image) and "LerpFactor" (float, 0.5), as each effect needs them.
std::string WriteDefaultEffects();

// "UnlitTexturesPremultiply.bdae": the 2D driver's premultiplied-alpha effect "UnlitTexturePremultiply-fx" (texture
// times vertex colour, blended with one and one minus source alpha), on the same GLSL sources.
std::string WriteUnlitTexturesPremultiply();

// "VQ_DiffuseVC.bdae": the decals' effect "DiffuseVC-fx" (Texture0 x DiffuseColor x vertex colour, alpha-blended)
// with the techniques "AlphaCull" (depth-tested, back faces culled) and "AlphaNoZ" (no depth test or write), on the
// same GLSL sources.
inline constexpr const char* kDiffuseVCEffect = "DiffuseVC-fx";
std::string WriteDiffuseVCEffects();

// "VQ_LaserBeam.bdae": the laser beams' effect "LaserBeam-fx" (Texture0 x DiffuseColor x vertex colour added with
// its alpha, depth-tested, both sides drawn), on the same GLSL sources.
inline constexpr const char* kLaserBeamEffect = "LaserBeam-fx";
std::string WriteLaserBeamEffects();

// "CustomEffects.bdae": the custom trails' effect "Unlit Textured Additive Alpha Blend No Depth No Culling"
// (Texture0 x DiffuseColor x vertex colour added with its alpha), on the same GLSL sources.
inline constexpr const char* kCustomTrailEffect = "Unlit Textured Additive Alpha Blend No Depth No Culling";
std::string WriteCustomEffects();

// The GLSL sources the programmable passes name, as {file name, text}; they lie next to the effects file.
std::vector<std::pair<std::string, std::string>> DefaultEffectSources();

// The 15 words of an effect pass's render-state block that the engine turns back into `state`.
std::vector<uint32_t> DescribeRenderState(const vantor::video::detail::renderpass::SRenderState& state);

// A parameter of an effect written by AddProgrammableEffect: its record value type, semantic and stored values.
struct SEffectParameterSource {
    std::string name;
    int32_t recordType = 0;
    int32_t semantic = 0;
    std::string values;
};

// Makes `effect` an effect of a programmable profile only: one technique "default" of one pass that compiles the
// two named GLSL sources with the defines, draws with the render state and binds every parameter by its name.
void AddProgrammableEffect(CBdaeWriter& writer, CBdaeWriter::TRecord<vantor::collada::SEffect> effect,
                           const std::string& name, const char* vertexSource, const char* fragmentSource,
                           const std::string& defines, const std::vector<SEffectParameterSource>& parameters,
                           const vantor::video::detail::renderpass::SRenderState& state);
// The same with several techniques, each a name and the defines its pass compiles the sources with.
void AddProgrammableEffect(CBdaeWriter& writer, CBdaeWriter::TRecord<vantor::collada::SEffect> effect,
                           const std::string& name, const char* vertexSource, const char* fragmentSource,
                           const std::vector<std::pair<std::string, std::string>>& techniques,
                           const std::vector<SEffectParameterSource>& parameters,
                           const vantor::video::detail::renderpass::SRenderState& state);

} // namespace tools
