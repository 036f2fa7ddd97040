// The built-in effects, by index (the order the renderer manager loads them in):
//    0 "Unlit Non Textured"                                 vertex colour
//    1 "Unlit Non Textured Blend"                           vertex colour, alpha blend
//    2 "Unlit Non Textured Blend Material Color"            DiffuseColor, alpha blend
//    3 "Unlit Non Textured No Depth"                        vertex colour, no depth test or write
//    4 "Unlit Non Textured Blend No Depth"
//    5 "Unlit Textured"                                     Texture0 x DiffuseColor x vertex colour
//    6 "Unlit Textured Blend"                               alpha of the colours only, not of the texture
//    7 "Unlit Textured Blend No Depth"                      (the 2D driver's images without alpha)
//    8 "Unlit Textured Additive Blend No Depth No Culling"  source alpha, one
//    9 "Unlit Textured Blend Texture Alpha No Culling"
//   10 "Unlit Textured Blend Texture Alpha No Culling No Depth"  (the 2D driver's images with alpha)
//   11 "Unlit Textured No Depth"
//   12 "Unlit Textured On Far"                              drawn on the far plane, no depth write
//   13 "Unlit Cube Map On Far"                              cube Texture0 along the vertex direction
//   14 "Unlit Textured Blend Color Filter"
//   15 "Unlit Multi Textured Blend"                         Texture0 x Texture1 (second coordinates)
//   16 "Unlit Two Texture Lerp No Matrices"                 mix(Texture0, Texture1, LerpFactor), clip space
//   17 "Force Commit Texture"                               samples "texture2d" and "textureCube" and leaves the
//                                                          framebuffer as it was (texture warm-up)
// Effects cull back faces unless their name says otherwise; those drawn on the far plane never cull (a sky box is
// seen from inside). Textured effects take the vertex colour as the fixed-function pipeline does (a mesh without
// colours draws white). "UnlitTexturesPremultiply.bdae" holds the 2D driver's premultiplied-alpha effect
// "UnlitTexturePremultiply-fx": Texture0 x vertex colour blended with (one, one minus source alpha), no depth.
// The 2D driver's three textured effects (7, 10 and the premultiplied one) have a technique 1 for split textures:
// their programs take the texture's alpha from its attached alpha texture ("Texture0_alpha", in the channel
// "Texture0_alphachannelmask" selects).
#include "tools/bdae/DefaultEffectsDatabase.h"

#include "tools/bdae/CBdaeWriter.h"
#include "vantor/collada/EffectParameterTypes.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/SFixedGLShaderFragmentState.h"

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <span>

namespace tools {

namespace {

using namespace vantor::collada;
using vantor::video::SFixedGLShaderFragmentState;
using RenderState = vantor::video::detail::renderpass::SRenderState;
using W = CBdaeWriter;

enum EffectFlags : uint32_t {
    kVertexColor = 1u << 0,
    kMaterialColor = 1u << 1,
    kTextured = 1u << 2,
    kCubeMap = 1u << 3,
    kMultiTexture = 1u << 4,
    kLerp = 1u << 5,
    kNoMatrices = 1u << 6,
    kBlend = 1u << 7,
    kAdditive = 1u << 8,
    kNoDepth = 1u << 9,
    kNoCulling = 1u << 10,
    kOnFar = 1u << 11,
    // The texture's colour only: alpha comes from the vertex and material colours.
    kColorAlpha = 1u << 12,
    // Colours are premultiplied by their alpha: blended with (one, one minus source alpha).
    kPremultiplied = 1u << 13,
    // Samples the textures a warm-up draw sets, and blends to nothing: (zero, one).
    kForceCommit = 1u << 14,
    // Has a second technique for split textures (the 2D driver selects technique 1 for them).
    kSplitTechnique = 1u << 15,
    // The texture's alpha comes from its attached alpha texture, in the channel the texture names.
    kSplitAlpha = 1u << 16,
};

struct SDefaultEffect {
    const char* name;
    uint32_t flags;
};

constexpr uint32_t kTexturedColor = kTextured | kMaterialColor | kVertexColor;

constexpr SDefaultEffect kEffects[] = {
    {"Unlit Non Textured", kVertexColor},
    {"Unlit Non Textured Blend", kVertexColor | kBlend},
    {"Unlit Non Textured Blend Material Color", kMaterialColor | kBlend},
    {"Unlit Non Textured No Depth", kVertexColor | kNoDepth},
    {"Unlit Non Textured Blend No Depth", kVertexColor | kBlend | kNoDepth},
    {"Unlit Textured", kTexturedColor},
    {"Unlit Textured Blend", kTexturedColor | kColorAlpha | kBlend},
    {"Unlit Textured Blend No Depth", kTexturedColor | kColorAlpha | kBlend | kNoDepth | kSplitTechnique},
    {"Unlit Textured Additive Blend No Depth No Culling", kTexturedColor | kAdditive | kNoDepth | kNoCulling},
    {"Unlit Textured Blend Texture Alpha No Culling", kTexturedColor | kBlend | kNoCulling},
    {"Unlit Textured Blend Texture Alpha No Culling No Depth",
     kTexturedColor | kBlend | kNoCulling | kNoDepth | kSplitTechnique},
    {"Unlit Textured No Depth", kTexturedColor | kNoDepth},
    {"Unlit Textured On Far", kTexturedColor | kOnFar},
    {"Unlit Cube Map On Far", kCubeMap | kMaterialColor | kOnFar},
    {"Unlit Textured Blend Color Filter", kTexturedColor | kBlend},
    {"Unlit Multi Textured Blend", kTexturedColor | kMultiTexture | kBlend},
    {"Unlit Two Texture Lerp No Matrices", kLerp | kNoMatrices | kNoCulling},
    {"Force Commit Texture", kForceCommit | kNoDepth | kNoCulling},
};

constexpr SDefaultEffect kPremultipliedEffect = {
    "UnlitTexturePremultiply-fx", kTexturedColor | kPremultiplied | kNoDepth | kNoCulling | kSplitTechnique};

// The laser beams' "LaserBeam-fx" and the custom trails' effect: the texture added with its alpha, both sides
// drawn; the beam is depth-tested, the trail is not.
constexpr SDefaultEffect kLaserBeamEffectDescription = {kLaserBeamEffect, kTexturedColor | kAdditive | kNoCulling};
constexpr SDefaultEffect kCustomTrailEffectDescription = {kCustomTrailEffect,
                                                          kTexturedColor | kAdditive | kNoDepth | kNoCulling};

constexpr const char* kVertexSourceName = "DefaultEffect.vert";
constexpr const char* kFragmentSourceName = "DefaultEffect.frag";

constexpr const char* kVertexSource = R"(attribute highp vec4 Vertex;
#ifndef NO_MATRICES
uniform highp mat4 WorldViewProjectionMatrix;
#endif
#ifdef VERTEX_COLOR
attribute lowp vec4 Color;
varying lowp vec4 vColor;
#endif
#if defined(TEXTURED) || defined(LERP)
attribute mediump vec2 TexCoord0;
varying mediump vec2 vTexCoord0;
#endif
#ifdef MULTI_TEXTURE
attribute mediump vec2 TexCoord1;
varying mediump vec2 vTexCoord1;
#endif
#ifdef CUBE_MAP
varying mediump vec3 vDirection;
#endif
void main(void)
{
#ifdef NO_MATRICES
    gl_Position = Vertex;
#else
    gl_Position = WorldViewProjectionMatrix * Vertex;
#endif
#ifdef ON_FAR
    gl_Position.z = gl_Position.w;
#endif
#ifdef VERTEX_COLOR
    vColor = Color;
#endif
#if defined(TEXTURED) || defined(LERP)
    vTexCoord0 = TexCoord0;
#endif
#ifdef MULTI_TEXTURE
    vTexCoord1 = TexCoord1;
#endif
#ifdef CUBE_MAP
    vDirection = Vertex.xyz;
#endif
}
)";

constexpr const char* kFragmentSource = R"(precision mediump float;
#ifdef VERTEX_COLOR
varying lowp vec4 vColor;
#endif
#ifdef MATERIAL_COLOR
uniform lowp vec4 DiffuseColor;
#endif
#if defined(TEXTURED) || defined(LERP)
varying mediump vec2 vTexCoord0;
#endif
#ifdef TEXTURED
uniform sampler2D Texture0;
#endif
#ifdef SPLIT_ALPHA
uniform sampler2D Texture0_alpha;
uniform lowp vec4 Texture0_alphachannelmask;
#endif
#ifdef MULTI_TEXTURE
varying mediump vec2 vTexCoord1;
uniform sampler2D Texture1;
#endif
#ifdef CUBE_MAP
varying mediump vec3 vDirection;
uniform samplerCube Texture0;
#endif
#ifdef LERP
uniform sampler2D Texture0;
uniform sampler2D Texture1;
uniform float LerpFactor;
#endif
#ifdef FORCE_COMMIT
uniform sampler2D Texture2D;
uniform samplerCube TextureCube;
#endif
void main(void)
{
    vec4 color = vec4(1.0);
#ifdef VERTEX_COLOR
    color *= vColor;
#endif
#if defined(TEXTURED) && defined(COLOR_ALPHA)
    color.rgb *= texture2D(Texture0, vTexCoord0).rgb;
#elif defined(TEXTURED) && defined(SPLIT_ALPHA)
    color.rgb *= texture2D(Texture0, vTexCoord0).rgb;
    color.a *= dot(texture2D(Texture0_alpha, vTexCoord0), Texture0_alphachannelmask);
#elif defined(TEXTURED)
    color *= texture2D(Texture0, vTexCoord0);
#endif
#ifdef MULTI_TEXTURE
    color *= texture2D(Texture1, vTexCoord1);
#endif
#ifdef CUBE_MAP
    color *= textureCube(Texture0, vDirection);
#endif
#ifdef LERP
    color *= mix(texture2D(Texture0, vTexCoord0), texture2D(Texture1, vTexCoord0), LerpFactor);
#endif
#ifdef MATERIAL_COLOR
    color *= DiffuseColor;
#endif
#ifdef FORCE_COMMIT
    color = texture2D(Texture2D, vec2(0.5)) + textureCube(TextureCube, vec3(1.0, 0.0, 0.0));
#endif
    gl_FragColor = color;
}
)";

// The defines a pass compiles its sources with.
std::string options(uint32_t flags) {
    std::string text;
    const std::pair<uint32_t, const char*> defines[] = {
        {kVertexColor, "VERTEX_COLOR"},   {kMaterialColor, "MATERIAL_COLOR"},
        {kTextured, "TEXTURED"},          {kCubeMap, "CUBE_MAP"},
        {kMultiTexture, "MULTI_TEXTURE"}, {kLerp, "LERP"},
        {kNoMatrices, "NO_MATRICES"},     {kOnFar, "ON_FAR"},
        {kColorAlpha, "COLOR_ALPHA"},     {kForceCommit, "FORCE_COMMIT"},
        {kSplitAlpha, "SPLIT_ALPHA"},
    };
    for (const auto& [flag, define] : defines) {
        if ((flags & flag) != 0) {
            text += "#define ";
            text += define;
            text += "\n";
        }
    }
    return text;
}

RenderState renderState(uint32_t flags) {
    RenderState state;
    if ((flags & kForceCommit) != 0) {
        constexpr uint32_t kZero = 0;
        constexpr uint32_t kOne = 1;
        state.set(RenderState::kBlendEnable, 1);
        state.set(RenderState::kSourceColorFactor, kZero);
        state.set(RenderState::kDestinationColorFactor, kOne);
        state.set(RenderState::kSourceAlphaFactor, kZero);
        state.set(RenderState::kDestinationAlphaFactor, kOne);
    } else if ((flags & (kBlend | kAdditive | kPremultiplied)) != 0) {
        constexpr uint32_t kSourceAlpha = 4;
        constexpr uint32_t kOne = 1;
        constexpr uint32_t kOneMinusSourceAlpha = 5;
        const uint32_t source = (flags & kPremultiplied) != 0 ? kOne : kSourceAlpha;
        const uint32_t destination = (flags & kAdditive) != 0 ? kOne : kOneMinusSourceAlpha;
        state.set(RenderState::kBlendEnable, 1);
        state.set(RenderState::kSourceColorFactor, source);
        state.set(RenderState::kDestinationColorFactor, destination);
        state.set(RenderState::kSourceAlphaFactor, source);
        state.set(RenderState::kDestinationAlphaFactor, destination);
    }
    if ((flags & kNoDepth) != 0) {
        state.set(RenderState::kDepthTestEnable, 0);
        state.set(RenderState::kDepthWriteEnable, 0);
    }
    if ((flags & kOnFar) != 0) {
        state.set(RenderState::kDepthWriteEnable, 0);
    }
    if ((flags & (kNoCulling | kOnFar)) == 0) {
        state.set(RenderState::kCullEnable, 1);
    }
    return state;
}

std::string wordBytes(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (const uint32_t word : words) {
        uint8_t encoded[4];
        encodeLittleEndian(encoded, word);
        bytes.append(reinterpret_cast<const char*>(encoded), 4);
    }
    return bytes;
}

uint32_t floatWord(float value) {
    uint32_t word = 0;
    std::memcpy(&word, &value, 4);
    return word;
}

void setRenderStates(W& writer, W::TRecord<SRenderStatesGLES> block, const RenderState& state) {
    const std::vector<uint32_t> words = DescribeRenderState(state);
    writer.set(block, SRenderStatesGLES::blendAndStencil, words[0]);
    writer.set(block, SRenderStatesGLES::stencilFunctionAndCull, words[2]);
    writer.set(block, SRenderStatesGLES::depthAndModes, words[3]);
    writer.set(block, SRenderStatesGLES::stencilTest, words[4]);
    writer.set(block, SRenderStatesGLES::blendColor, words[5]);
    writer.set(block, SRenderStatesGLES::values,
               {state.values[0], state.values[1], state.values[2], state.values[3], state.values[4]});
}

// One effect parameter and the bindings of the passes to it, by the shader's symbol (programmable) or
// semantic and occurrence (fixed-function).
struct SParameter {
    const char* name;
    int32_t recordType;
    int32_t semantic;
    std::string values;
    uint16_t occurrence;
    // The program's uniform, when its name is not the parameter's.
    const char* symbol = nullptr;
};

// The parameters of one profile. Fixed-function shaders always have a diffuse colour and a texture matrix per
// texture unit; their lerp factor is the alpha of the second unit's environment colour.
std::vector<SParameter> parametersOf(uint32_t flags, bool fixedFunction) {
    std::vector<SParameter> parameters;
    const std::string noImage2D = wordBytes({0xFFFFFFFFu, 255, 255, 0, 0});
    const std::string noImageCube = wordBytes({0xFFFFFFFFu, 255, 255, 255, 0, 0});
    const std::string identity =
        wordBytes({floatWord(1), 0, 0, 0, 0, floatWord(1), 0, 0, 0, 0, floatWord(1), 0, 0, 0, 0, floatWord(1)});
    if ((flags & kMaterialColor) != 0 || fixedFunction) {
        parameters.push_back({"DiffuseColor", EEPT_FLOAT4, vantor::video::ESPS_DIFFUSE_COLOR,
                              wordBytes({floatWord(1), floatWord(1), floatWord(1), floatWord(1)}), 0});
    }
    if ((flags & (kTextured | kLerp)) != 0) {
        parameters.push_back({"Texture0", EEPT_SAMPLER2D, vantor::video::ESPS_TEXTURE, noImage2D, 0});
    }
    if ((flags & kCubeMap) != 0) {
        parameters.push_back({"Texture0", EEPT_SAMPLERCUBE, vantor::video::ESPS_TEXTURE, noImageCube, 0});
    }
    if ((flags & kForceCommit) != 0) {
        // The fixed-function pipeline has 2D units only; GLSL's own textureCube needs the uniform named otherwise.
        parameters.push_back({"texture2d", EEPT_SAMPLER2D, vantor::video::ESPS_TEXTURE, noImage2D, 0, "Texture2D"});
        if (!fixedFunction) {
            parameters.push_back(
                {"textureCube", EEPT_SAMPLERCUBE, vantor::video::ESPS_TEXTURE, noImageCube, 0, "TextureCube"});
        }
    }
    if ((flags & (kMultiTexture | kLerp)) != 0) {
        parameters.push_back({"Texture1", EEPT_SAMPLER2D, vantor::video::ESPS_TEXTURE, noImage2D, 1});
    }
    if (fixedFunction) {
        const uint16_t units = (flags & (kTextured | kCubeMap | kLerp | kForceCommit)) != 0
                                   ? ((flags & (kMultiTexture | kLerp)) != 0 ? 2 : 1)
                                   : 0;
        const char* names[] = {"Texture0Matrix", "Texture1Matrix"};
        for (uint16_t unit = 0; unit < units; ++unit) {
            parameters.push_back({names[unit], EEPT_FLOAT4X4, vantor::video::ESPS_TEXTURE_MATRIX, identity, unit});
        }
        if ((flags & kLerp) != 0) {
            const uint32_t half = floatWord(0.5f);
            parameters.push_back({"LerpFactor", EEPT_FLOAT4, vantor::video::ESPS_TEXTURE_ENV_COLOR,
                                  wordBytes({half, half, half, half}), 0});
        }
    } else if ((flags & kLerp) != 0) {
        parameters.push_back({"LerpFactor", EEPT_FLOAT, vantor::video::ESPS_CONSTANT, wordBytes({floatWord(0.5f)}), 0});
    }
    return parameters;
}

W::TTable<SEffectParameter> addParameters(W& writer, const std::vector<SParameter>& parameters) {
    const auto table = writer.addTable<SEffectParameter>(static_cast<int32_t>(parameters.size()));
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const SParameter& parameter = parameters[i];
        const auto record = table[static_cast<int32_t>(i)];
        writer.set(record, SEffectParameter::name, parameter.name);
        writer.set(record, SEffectParameter::valueType, parameter.recordType);
        writer.set(record, SEffectParameter::semantic, parameter.semantic);
        writer.set(record, SEffectParameter::dimensionCount, 1);
        writer.set(record, SEffectParameter::dimensions, writer.addBytes(wordBytes({1})));
        writer.set(record, SEffectParameter::values, writer.addBytes(parameter.values));
    }
    return table;
}

// Bindings of every parameter (stage 0) for a pass of either profile.
W::TTable<SEffectBinding> addBindings(W& writer, const std::vector<SParameter>& parameters, bool bySymbol) {
    const auto table = writer.addTable<SEffectBinding>(static_cast<int32_t>(parameters.size()));
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const SParameter& parameter = parameters[i];
        const auto record = table[static_cast<int32_t>(i)];
        writer.set(record, SEffectBinding::semantic, static_cast<uint16_t>(parameter.semantic));
        if (bySymbol) {
            writer.set(record, SEffectBinding::symbol, parameter.symbol != nullptr ? parameter.symbol : parameter.name);
        }
        writer.set(record, SEffectBinding::occurrence, parameter.occurrence);
        writer.set(record, SEffectBinding::parameterIndex, static_cast<int32_t>(i));
    }
    return table;
}

std::string fragmentStateBytes(uint32_t flags) {
    SFixedGLShaderFragmentState state;
    uint32_t units = 0;
    if ((flags & (kTextured | kCubeMap | kLerp | kForceCommit)) != 0) {
        ++units;
    }
    if ((flags & (kMultiTexture | kLerp)) != 0) {
        ++units;
    }
    using Environment = vantor::video::SFixedGLTextureEnvironment;
    for (uint32_t unit = 0; unit < units; ++unit) {
        state.units[unit].setEnvMode(Environment::EM_MODULATE);
    }
    if ((flags & kColorAlpha) != 0) {
        // Colour: texture x primary colour; alpha: the primary colour's alone.
        Environment& unit = state.units[0];
        unit.setEnvMode(Environment::EM_COMBINE);
        unit.setAlphaMode(Environment::ECF_REPLACE);
        unit.setAlphaSource(0, Environment::ES_PREVIOUS);
    }
    if ((flags & kLerp) != 0) {
        // Second unit: its texture x a + previous x (1 - a), a the alpha of the environment colour.
        Environment& unit = state.units[1];
        unit.setEnvMode(Environment::EM_COMBINE);
        unit.setRGBMode(Environment::ECF_INTERPOLATE);
        unit.setAlphaMode(Environment::ECF_INTERPOLATE);
        unit.setRGBOperand(2, Environment::EO_SOURCE_ALPHA);
    }
    state.setActiveUnitCount(units);
    // Stored as the engine lays the state out: 33 little-endian words.
    uint32_t words[sizeof state / 4];
    std::memcpy(words, &state, sizeof state);
    std::string bytes;
    for (const uint32_t word : words) {
        bytes += wordBytes({word});
    }
    return bytes;
}

// A technique of an effect: its name and the flags its pass is built from.
struct STechnique {
    const char* name;
    uint32_t flags;
};

// Technique 0 "default"; an effect with a split technique adds technique 1 "split alpha", which takes the
// texture's alpha from the attached alpha texture. Where technique 0 ignores the texture's alpha (the 2D images
// without alpha), technique 1 ignores the alpha texture as well.
std::vector<STechnique> techniquesOf(uint32_t flags) {
    std::vector<STechnique> techniques{{"default", flags}};
    if ((flags & kSplitTechnique) != 0) {
        techniques.push_back({"split alpha", (flags & kColorAlpha) != 0 ? flags : flags | kSplitAlpha});
    }
    return techniques;
}

// The programmable profile: per technique one pass compiling the two sources with that technique's defines.
// With states given, technique t draws with states[t] instead of the shared state.
void addProgrammableProfile(W& writer, W::TRecord<SEffect> effect, const char* vertexSource, const char* fragmentSource,
                            const std::vector<std::pair<const char*, std::string>>& techniqueDefines,
                            const std::vector<SParameter>& parameters, const RenderState& state,
                            const std::vector<RenderState>* states = nullptr) {
    using Profile = TEffectProfile<SEffectPassGLES2>;
    const auto profile = writer.inlined(effect, SEffect::programmableProfile);
    const auto count = static_cast<int32_t>(techniqueDefines.size());
    const auto techniques = writer.addTable<Profile::Technique>(count);
    for (int32_t t = 0; t < count; ++t) {
        const auto& [name, defines] = techniqueDefines[static_cast<std::size_t>(t)];
        const auto pass = writer.addTable<SEffectPassGLES2>(1);
        writer.set(pass[0], SEffectPassGLES2::vertexProgram, vertexSource);
        writer.set(pass[0], SEffectPassGLES2::vertexOptions, defines);
        writer.set(pass[0], SEffectPassGLES2::fragmentProgram, fragmentSource);
        writer.set(pass[0], SEffectPassGLES2::fragmentOptions, defines);
        setRenderStates(writer, writer.inlined(pass[0], SEffectPassGLES2::renderStates),
                        states != nullptr ? (*states)[static_cast<std::size_t>(t)] : state);
        writer.set(pass[0], SEffectPassGLES2::bindings, addBindings(writer, parameters, true));
        writer.set(techniques[t], Profile::Technique::name, name);
        writer.set(techniques[t], Profile::Technique::passes, pass);
    }
    writer.set(profile, Profile::techniques, techniques);
    writer.set(profile, Profile::parameters, addParameters(writer, parameters));
}

void addEffect(W& writer, W::TRecord<SEffect> effect, const SDefaultEffect& description) {
    writer.set(effect, SEffect::id, description.name);
    writer.set(effect, SEffect::name, description.name);
    const std::vector<SParameter> fixedParameters = parametersOf(description.flags, true);
    const std::vector<SParameter> parameters = parametersOf(description.flags, false);
    const RenderState state = renderState(description.flags);
    const std::vector<STechnique> techniques = techniquesOf(description.flags);

    // Fixed-function profile: one pass per technique. Its passes bind material parameters to texture units, and
    // the alpha texture is no material parameter, so the split technique draws as technique 0 does here.
    using FixedProfile = TEffectProfile<SEffectPassGLES>;
    const auto fixedProfile = writer.inlined(effect, SEffect::fixedFunctionProfile);
    const auto fixedTechniques = writer.addTable<FixedProfile::Technique>(static_cast<int32_t>(techniques.size()));
    for (std::size_t t = 0; t < techniques.size(); ++t) {
        const auto fixedPass = writer.addTable<SEffectPassGLES>(1);
        writer.set(fixedPass[0], SEffectPassGLES::vertexState, 0u);
        writer.setRaw(fixedPass[0], SEffectPassGLES::fragmentState.kOffset, fragmentStateBytes(description.flags));
        setRenderStates(writer, writer.inlined(fixedPass[0], SEffectPassGLES::renderStates), state);
        writer.set(fixedPass[0], SEffectPassGLES::bindings, addBindings(writer, fixedParameters, false));
        const auto technique = fixedTechniques[static_cast<int32_t>(t)];
        writer.set(technique, FixedProfile::Technique::name, techniques[t].name);
        writer.set(technique, FixedProfile::Technique::passes, fixedPass);
    }
    writer.set(fixedProfile, FixedProfile::techniques, fixedTechniques);
    writer.set(fixedProfile, FixedProfile::parameters, addParameters(writer, fixedParameters));

    std::vector<std::pair<const char*, std::string>> techniqueDefines;
    for (const STechnique& technique : techniques) {
        techniqueDefines.emplace_back(technique.name, options(technique.flags));
    }
    addProgrammableProfile(writer, effect, kVertexSourceName, kFragmentSourceName, techniqueDefines, parameters, state);
}

} // namespace

std::vector<uint32_t> DescribeRenderState(const RenderState& state) {
    std::vector<uint32_t> words(SRenderStatesGLES::kDescriptionWords, 0);
    const uint32_t word1 = state.words[1];
    const uint32_t word2 = state.words[2];
    words[0] = state.words[0];
    words[2] = ((word1 >> 9) & 0x3FFF) << 18;
    words[3] = ((word1 >> 6) & 0x7) << 12 | ((word1 >> 23) & 0x1FF) << 15 | (word2 & 0x3F) << 25;
    words[4] = (word2 >> 6) & 1;
    words[5] = state.words[3];
    for (uint32_t i = 0; i < 5; ++i) {
        words[10 + i] = floatWord(state.values[i]);
    }
    return words;
}

namespace {

std::string writeEffects(std::span<const SDefaultEffect> descriptions) {
    W writer;
    const auto effects = writer.addTable<SEffect>(static_cast<int32_t>(descriptions.size()));
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        addEffect(writer, effects[static_cast<int32_t>(i)], descriptions[i]);
    }
    writer.set(writer.root(), SResRoot::effects, effects);
    return writer.write();
}

} // namespace

std::string WriteDefaultEffects() {
    return writeEffects(kEffects);
}

std::string WriteUnlitTexturesPremultiply() {
    return writeEffects({&kPremultipliedEffect, 1});
}

std::string WriteDiffuseVCEffects() {
    // Texture0 x DiffuseColor x vertex colour, alpha-blended; "AlphaCull" depth-tested with back faces culled,
    // "AlphaNoZ" without depth test or write; "AdditiveNoZ" (the HUD's ammunition bar and button icons) added
    // to what is drawn, without depth test or write.
    constexpr uint32_t kAlphaCull = kTexturedColor | kBlend;
    constexpr uint32_t kAlphaNoZ = kTexturedColor | kBlend | kNoDepth;
    constexpr uint32_t kAdditiveNoZ = kTexturedColor | kAdditive | kNoDepth;
    W writer;
    const auto effects = writer.addTable<SEffect>(1);
    writer.set(effects[0], SEffect::id, kDiffuseVCEffect);
    writer.set(effects[0], SEffect::name, kDiffuseVCEffect);
    const std::vector<std::pair<const char*, std::string>> techniques = {
        {"AlphaCull", options(kAlphaCull)}, {"AlphaNoZ", options(kAlphaNoZ)}, {"AdditiveNoZ", options(kAdditiveNoZ)}};
    const std::vector<RenderState> states = {renderState(kAlphaCull), renderState(kAlphaNoZ),
                                             renderState(kAdditiveNoZ)};
    addProgrammableProfile(writer, effects[0], kVertexSourceName, kFragmentSourceName, techniques,
                           parametersOf(kAlphaCull, false), states[0], &states);
    writer.set(writer.root(), SResRoot::effects, effects);
    return writer.write();
}

std::string WriteLaserBeamEffects() {
    return writeEffects({&kLaserBeamEffectDescription, 1});
}

std::string WriteCustomEffects() {
    return writeEffects({&kCustomTrailEffectDescription, 1});
}

void AddProgrammableEffect(W& writer, W::TRecord<SEffect> effect, const std::string& name, const char* vertexSource,
                           const char* fragmentSource, const std::string& defines,
                           const std::vector<SEffectParameterSource>& sources, const RenderState& state) {
    AddProgrammableEffect(writer, effect, name, vertexSource, fragmentSource, {{"default", defines}}, sources, state);
}

void AddProgrammableEffect(W& writer, W::TRecord<SEffect> effect, const std::string& name, const char* vertexSource,
                           const char* fragmentSource,
                           const std::vector<std::pair<std::string, std::string>>& techniques,
                           const std::vector<SEffectParameterSource>& sources, const RenderState& state) {
    std::vector<SParameter> parameters;
    for (const SEffectParameterSource& source : sources) {
        parameters.push_back({source.name.c_str(), source.recordType, source.semantic, source.values, 0});
    }
    std::vector<std::pair<const char*, std::string>> techniqueDefines;
    for (const auto& [techniqueName, defines] : techniques) {
        techniqueDefines.emplace_back(techniqueName.c_str(), defines);
    }
    writer.set(effect, SEffect::id, name);
    writer.set(effect, SEffect::name, name);
    addProgrammableProfile(writer, effect, vertexSource, fragmentSource, techniqueDefines, parameters, state);
}

std::vector<std::pair<std::string, std::string>> DefaultEffectSources() {
    return {{kVertexSourceName, kVertexSource}, {kFragmentSourceName, kFragmentSource}};
}

} // namespace tools
