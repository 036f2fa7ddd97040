/*
 * Packs two GLSL effects and a material for each into one binary database, and hands out the
 * shader texts separately under the file names the effects refer to. The effects share a vertex
 * shader and the screen and size parameters; they differ in the fragment shader and in the extra
 * blend parameter. The same name constants feed the effects, the material references and the
 * source list, which keeps the three in step. Parameter defaults travel as raw byte strings built
 * from 32-bit words.
 */
#include "tools/bdae/AlienCommanderEffects.h"

#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/DefaultEffectsDatabase.h"
#include "vantor/collada/EffectParameterTypes.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace tools {

namespace {

using namespace vantor::collada;

constexpr const char* kAirDistortionName = "AirDistorsionFx";
constexpr const char* kAirBlendName = "AirDistorsionBlendFx";
constexpr const char* kAirVertexSourceName = "AirDistorsionFx.vert";
constexpr const char* kAirDistortionFragmentName = "AirDistorsionFx.frag";
constexpr const char* kAirBlendFragmentName = "AirDistorsionBlendFx.frag";

// Both effects place the fragment on the screen copy where its clip position lands.
constexpr const char* kAirVertexSource = R"(attribute highp vec4 Vertex;
uniform highp mat4 WorldViewProjectionMatrix;
uniform mediump vec2 size;
varying mediump vec2 vScreen;
void main(void)
{
    gl_Position = WorldViewProjectionMatrix * Vertex;
    vScreen = (0.5 + 0.5 * gl_Position.xy / gl_Position.w) * size;
}
)";
constexpr const char* kAirDistortionFragmentSource = R"(precision mediump float;
uniform sampler2D ScreenTexture;
varying mediump vec2 vScreen;
void main(void)
{
    gl_FragColor = texture2D(ScreenTexture, vec2(1.0 - vScreen.x, vScreen.y));
}
)";
// At BlendFactor 0 the result is half grey and half distortion, since invisible is 0.5. The clamp
// holds the mix at one end or the other once the factor leaves the range -0.3 to 0.3.
constexpr const char* kAirBlendFragmentSource = R"(precision mediump float;
uniform sampler2D ScreenTexture;
uniform float BlendFactor;
varying mediump vec2 vScreen;
void main(void)
{
    vec4 bent = texture2D(ScreenTexture, vec2(1.0 - vScreen.x, vScreen.y));
    float invisible = clamp(0.5 - BlendFactor / 0.6, 0.0, 1.0);
    gl_FragColor = mix(vec4(0.5, 0.5, 0.5, 1.0), bent, invisible);
}
)";

// Copies the words in the machine's own byte order. The explicit length of 4 matters, because the
// words may contain zero bytes that would end a C string.
std::string AirWords(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (const uint32_t word : words) {
        char raw[4];
        std::memcpy(raw, &word, 4);
        bytes.append(raw, 4);
    }
    return bytes;
}

// Goes through a word with memcpy so the float's bit pattern is kept, not its value converted to
// an integer.
std::string AirFloat(float value) {
    uint32_t word = 0;
    std::memcpy(&word, &value, 4);
    return AirWords({word});
}

} // namespace

std::string WriteAlienCommanderEffects() {
    CBdaeWriter writer;
    // The screen copy is bound at run time: the sampler names no image.
    const std::string screenSampler = AirWords({0xFFFFFFFFu, 255u, 255u, 0u, 0u});
    const SEffectParameterSource screen{"ScreenTexture", EEPT_SAMPLER2D, vantor::video::ESPS_TEXTURE, screenSampler};
    // Two floats, 8 bytes, to match the two-component type. While the size is zero, vScreen is (0,
    // 0) for the whole surface, so a real size has to be set before the screen copy shows
    // properly.
    const SEffectParameterSource size{"size", EEPT_FLOAT2, vantor::video::ESPS_CONSTANT, AirFloat(0.0f) + AirFloat(0.0f)};
    // 0.3 makes invisible 0.5 - 0.5 = 0, so the stored default shows the plain grey.
    const SEffectParameterSource blend{"BlendFactor", EEPT_FLOAT, vantor::video::ESPS_CONSTANT, AirFloat(0.3f)};
    const auto effects = writer.addTable<SEffect>(2);
    AddProgrammableEffect(writer, effects[0], kAirDistortionName, kAirVertexSourceName, kAirDistortionFragmentName, "",
                          {screen, size}, {});
    AddProgrammableEffect(writer, effects[1], kAirBlendName, kAirVertexSourceName, kAirBlendFragmentName, "",
                          {screen, size, blend}, {});
    writer.set(writer.root(), SResRoot::effects, effects);
    const auto materials = writer.addTable<SMaterial>(2);
    // Row i of the materials belongs to row i of the effects: the index and the "#" reference must
    // name the same effect, so the order here has to follow the two calls above.
    for (int32_t i = 0; i < 2; ++i) {
        const char* name = i == 0 ? kAirDistortionName : kAirBlendName;
        writer.set(materials[i], SMaterial::id, name);
        writer.set(materials[i], SMaterial::effectReference, std::string("#") + name);
        writer.set(materials[i], SMaterial::effectIndex, i);
    }
    writer.set(writer.root(), SResRoot::materials, materials);
    return writer.write();
}

std::vector<std::pair<std::string, std::string>> AlienCommanderEffectSources() {
    return {{kAirVertexSourceName, kAirVertexSource},
            {kAirDistortionFragmentName, kAirDistortionFragmentSource},
            {kAirBlendFragmentName, kAirBlendFragmentSource}};
}

} // namespace tools
