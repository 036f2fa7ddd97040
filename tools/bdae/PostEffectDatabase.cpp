// The post-processing effects. Every technique shares one vertex source (the screen quad in the driver's 2-D
// space, two texture-coordinate sets) and one fragment source whose sections a define selects. Texture
// coordinates of the full-size targets run from the top row down (the driver flips what it renders into
// textures), so a target's v = 0 is the top of the picture.
#include "tools/bdae/PostEffectDatabase.h"

#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/DefaultEffectsDatabase.h"
#include "tools/vantor/PvrFileWriter.h"
#include "tools/vantor/TgaFileWriter.h"
#include "vantor/collada/EffectParameterTypes.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace tools {

namespace {

using namespace vantor::collada;
using RenderState = vantor::video::detail::renderpass::SRenderState;

// The effects name their shader sources by these two strings, and PostEffectSources hands out the
// texts under the same ones. Using the constants in both places keeps the names from drifting
// apart.
constexpr const char* kPostVertexSourceName = "PostEffect.vert";
constexpr const char* kPostFragmentSourceName = "PostEffect.frag";

// Both texture-coordinate sets are passed through unchanged. Of the fragment sections only DOF
// reads the second one, for its texture1; the others work on the first. The varyings must keep the
// same names and types in both sources, or the program does not link.
constexpr const char* kPostVertexSource = R"(attribute highp vec4 Vertex;
attribute mediump vec2 TexCoord0;
attribute mediump vec2 TexCoord1;
uniform highp mat4 WorldViewProjectionMatrix;
varying mediump vec2 vTexCoord0;
varying mediump vec2 vTexCoord1;
void main(void)
{
    gl_Position = WorldViewProjectionMatrix * Vertex;
    vTexCoord0 = TexCoord0;
    vTexCoord1 = TexCoord1;
}
)";

// One text for all effects: the define in front of it picks a single section, each section
// supplies its own shade(), and main() calls that with the first texture coordinates. The sections
// form one #if chain, so the first define that matches wins, and a define without a section, such
// as COPY, ends in the last branch, which shows texture0 unchanged. A uniform declared here needs
// a parameter of the same name and type in postEffectSources. The loop in RADIAL_BLUR has a
// constant bound because OpenGL ES 2.0 does not promise support for others.
constexpr const char* kPostFragmentSource = R"(precision mediump float;
varying mediump vec2 vTexCoord0;
varying mediump vec2 vTexCoord1;
uniform sampler2D texture0;
const vec3 kLuminance = vec3(0.299, 0.587, 0.114);

#if defined(PHOTO)
uniform float offsetX;
uniform float offsetY;
vec4 shade(vec2 uv)
{
    vec3 c = 0.5 * (texture2D(texture0, uv - vec2(offsetX, offsetY)).rgb +
                    texture2D(texture0, uv + vec2(offsetX, offsetY)).rgb);
    float grey = dot(c, kLuminance);
    return vec4(grey * vec3(1.07, 0.93, 0.72), 1.0);
}
#elif defined(BLOOM)
uniform float blurOffsetX;
uniform float blurOffsetY;
uniform vec4 threshold;
uniform vec4 bloomFactor;
uniform vec4 origFactor;
vec4 shade(vec2 uv)
{
    vec4 c = texture2D(texture0, uv);
    vec4 blurred = 0.25 * (texture2D(texture0, uv + vec2(blurOffsetX, blurOffsetY)) +
                           texture2D(texture0, uv - vec2(blurOffsetX, blurOffsetY)) +
                           texture2D(texture0, uv + vec2(blurOffsetX, -blurOffsetY)) +
                           texture2D(texture0, uv - vec2(blurOffsetX, -blurOffsetY)));
    return c * origFactor + max(blurred - threshold, 0.0) * bloomFactor;
}
#elif defined(FILTER)
uniform float offsetX;
uniform float offsetY;
uniform float offset;
uniform vec3 weight0;
uniform vec3 weight1;
uniform vec3 weight2;
vec3 filterRow(vec2 uv, vec3 weights)
{
    vec2 step = vec2(offsetX, 0.0);
    return weights.x * texture2D(texture0, uv - step).rgb + weights.y * texture2D(texture0, uv).rgb +
           weights.z * texture2D(texture0, uv + step).rgb;
}
vec4 shade(vec2 uv)
{
    vec2 down = vec2(0.0, offsetY);
    vec3 c = filterRow(uv - down, weight0) + filterRow(uv, weight1) + filterRow(uv + down, weight2);
    return vec4(c + vec3(offset), 1.0);
}
#elif defined(LENS)
uniform float scale;
uniform float uvScale;
uniform float offsetX;
uniform float offsetY;
vec4 shade(vec2 uv)
{
    vec2 d = uv - 0.5;
    float r2 = dot(d, d);
    vec2 lensed = 0.5 + d * (uvScale + scale * r2);
    float edge = smoothstep(offsetY, offsetY + offsetX, 0.5 - max(abs(lensed.x - 0.5), abs(lensed.y - 0.5)));
    return vec4(texture2D(texture0, lensed).rgb * edge, 1.0);
}
#elif defined(DEPTH_OF_FIELD)
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform float scale1;
uniform float scale2;
uniform float focus1;
uniform float focus2;
uniform vec3 depthFactor;
vec4 shade(vec2 uv)
{
    // The stored depth made linear as the aim makes its focus: 1 / (depthFactor.y * depth + depthFactor.z) runs
    // from about twice the near plane's share of the far one to 1 at the far plane; depthFactor.x scales the blur.
    float depth = 1.0 / (depthFactor.y * texture2D(texture1, uv).r + depthFactor.z);
    float nearBlur = clamp((focus1 - depth) * scale1, 0.0, 1.0);
    float farBlur = clamp((depth - focus2) * scale2, 0.0, 1.0);
    float mask = texture2D(texture2, uv).r;
    float amount = clamp(max(nearBlur, farBlur) * depthFactor.x * mask, 0.0, 1.0);
    vec2 spread = vec2(0.004, 0.006);
    vec4 blurred = 0.25 * (texture2D(texture0, uv + spread) + texture2D(texture0, uv - spread) +
                           texture2D(texture0, uv + vec2(spread.x, -spread.y)) +
                           texture2D(texture0, uv - vec2(spread.x, -spread.y)));
    return mix(texture2D(texture0, uv), blurred, amount);
}
#elif defined(DOF)
uniform sampler2D texture1;
uniform sampler2D DepthSampler;
uniform float fFocus;
uniform float fRange;
uniform float fFactor;
vec4 shade(vec2 uv)
{
    float depth = texture2D(DepthSampler, uv).r;
    float amount = clamp(abs(depth - fFocus) * fRange, 0.0, 1.0) * fFactor;
    return mix(texture2D(texture0, uv), texture2D(texture1, vTexCoord1), clamp(amount, 0.0, 1.0));
}
#elif defined(HEIGHT_FOG)
uniform sampler2D DepthTexture;
uniform mat4 matCustomViewProjectionInverse;
uniform vec3 vViewPosition;
uniform vec4 vFogColor;
uniform float FogTop;
uniform float FogBottom;
uniform float FogOpacity;
vec4 shade(vec2 uv)
{
    vec4 c = texture2D(texture0, uv);
    float depth = texture2D(DepthTexture, uv).r;
    vec4 world = matCustomViewProjectionInverse * vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth * 2.0 - 1.0, 1.0);
    world.xyz /= world.w;
    float band = max(FogTop - FogBottom, 0.0001);
    float below = clamp((FogTop - world.z) / band, 0.0, 1.0);
    float across = clamp(distance(world.xyz, vViewPosition) / (10.0 * band), 0.0, 1.0);
    return vec4(mix(c.rgb, vFogColor.rgb, below * across * FogOpacity), c.a);
}
#elif defined(RADIAL_BLUR)
uniform vec2 center;
uniform float blurwidth;
uniform float radiusSQ;
uniform float factorX;
uniform float factorY;
vec4 shade(vec2 uv)
{
    vec2 d = (uv - center) * vec2(factorX, factorY);
    float reach = blurwidth * clamp(dot(d, d) / max(radiusSQ, 0.0001), 0.0, 1.0);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 8; ++i) {
        sum += texture2D(texture0, uv - d * reach * float(i));
    }
    return sum / 8.0;
}
#elif defined(SHOCK_WAVE)
uniform vec2 center;
uniform float timeFactor;
uniform vec3 shockParams;
vec4 shade(vec2 uv)
{
    float dist = distance(uv, center);
    vec2 shifted = uv;
    if (dist <= timeFactor + shockParams.z && dist >= timeFactor - shockParams.z) {
        float diff = dist - timeFactor;
        float bent = diff * (1.0 - pow(abs(diff * shockParams.x), shockParams.y));
        shifted = uv + normalize(uv - center + vec2(0.00001)) * bent;
    }
    return texture2D(texture0, shifted);
}
#elif defined(GRAY)
uniform float timeFactor;
uniform vec3 color_add;
vec4 shade(vec2 uv)
{
    vec4 c = texture2D(texture0, uv);
    return vec4(mix(c.rgb, vec3(dot(c.rgb, kLuminance)), clamp(timeFactor, 0.0, 1.0)) + color_add, c.a);
}
#elif defined(HURT)
uniform float intensity;
vec4 shade(vec2 uv)
{
    vec2 d = uv - 0.5;
    float edge = clamp(dot(d, d) * 4.0, 0.0, 1.0);
    vec4 c = texture2D(texture0, uv + d * edge * intensity * 0.1);
    return vec4(mix(c.rgb, vec3(0.8, 0.0, 0.0), edge * intensity), c.a);
}
#elif defined(SEPIA)
uniform float timeFactor;
vec4 shade(vec2 uv)
{
    vec4 c = texture2D(texture0, uv);
    vec3 sepia = vec3(dot(c.rgb, vec3(0.393, 0.769, 0.189)), dot(c.rgb, vec3(0.349, 0.686, 0.168)),
                      dot(c.rgb, vec3(0.272, 0.534, 0.131)));
    return vec4(mix(c.rgb, sepia, clamp(timeFactor, 0.0, 1.0)), c.a);
}
#elif defined(COLOR_LEVELS)
uniform float blackColor;
uniform float whiteColor;
vec4 shade(vec2 uv)
{
    vec4 c = texture2D(texture0, uv);
    return vec4(clamp((c.rgb - blackColor) / max(whiteColor - blackColor, 0.0001), 0.0, 1.0), c.a);
}
#elif defined(HEAT_HAZE)
uniform sampler2D texture1;
uniform vec2 BumpScroll1;
uniform vec2 BumpScale1;
uniform vec2 BumpScroll2;
uniform vec2 BumpScale2;
uniform float BumpStrength;
uniform float Overbright;
uniform float BlendFactor;
vec4 shade(vec2 uv)
{
    vec2 bump = texture2D(texture1, uv * BumpScale1 + BumpScroll1).xy + texture2D(texture1, uv * BumpScale2 + BumpScroll2).xy - 1.0;
    vec4 c = texture2D(texture0, uv);
    vec4 hazed = texture2D(texture0, uv + bump * BumpStrength * 0.02);
    hazed.rgb *= mix(1.0, Overbright, 0.25 * length(bump));
    return mix(c, hazed, BlendFactor);
}
#elif defined(COLOR_CORRECTION)
uniform sampler2D texture1;
vec4 shade(vec2 uv)
{
    vec4 c = texture2D(texture0, uv);
    return vec4(texture2D(texture1, vec2(c.r, 0.5)).r, texture2D(texture1, vec2(c.g, 0.5)).g,
                texture2D(texture1, vec2(c.b, 0.5)).b, c.a);
}
#elif defined(FLASH)
uniform float blurOffsetX;
uniform float blurOffsetY;
uniform vec4 threshold;
vec4 shade(vec2 uv)
{
    vec3 frozen = 0.5 * texture2D(texture0, uv).rgb +
                  0.125 * (texture2D(texture0, uv + vec2(blurOffsetX, 0.0)).rgb +
                           texture2D(texture0, uv - vec2(blurOffsetX, 0.0)).rgb +
                           texture2D(texture0, uv + vec2(0.0, blurOffsetY)).rgb +
                           texture2D(texture0, uv - vec2(0.0, blurOffsetY)).rgb);
    return vec4(clamp(frozen + threshold.rgb, 0.0, 1.0), 1.0);
}
#elif defined(BLEND2)
uniform sampler2D texture1;
uniform float factor;
vec4 shade(vec2 uv)
{
    return mix(texture2D(texture0, uv), texture2D(texture1, uv), clamp(factor, 0.0, 1.0));
}
#elif defined(BLUR)
uniform float delta1;
uniform float delta2;
vec4 shade(vec2 uv)
{
#ifdef VERTICAL
    vec2 near = vec2(0.0, delta1);
    vec2 far = vec2(0.0, delta2);
#else
    vec2 near = vec2(delta1, 0.0);
    vec2 far = vec2(delta2, 0.0);
#endif
    return 0.2270270270 * texture2D(texture0, uv) +
           0.3162162162 * (texture2D(texture0, uv + near) + texture2D(texture0, uv - near)) +
           0.0702702703 * (texture2D(texture0, uv + far) + texture2D(texture0, uv - far));
}
#else
vec4 shade(vec2 uv)
{
    return texture2D(texture0, uv);
}
#endif

void main(void)
{
    gl_FragColor = shade(vTexCoord0);
}
)";

// The bytes of the floats, lowest first on any host, since they are taken out by shifts and not
// copied from memory. 1.0f is the word 0x3F800000 and becomes 00 00 80 3F.
std::string postFloatBytes(std::initializer_list<float> values) {
    std::string bytes;
    for (const float value : values) {
        uint32_t word = 0;
        // Copying the bits is the defined way to see a float as an integer; reading it through a
        // cast pointer would break the aliasing rules.
        std::memcpy(&word, &value, 4);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
        }
    }
    return bytes;
}

// The same byte order as postFloatBytes, for values that are integers already: 255 becomes FF 00
// 00 00.
std::string postWordBytes(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (const uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
        }
    }
    return bytes;
}

// The default value of a sampler is five 32-bit words, 20 bytes, where the other helpers store
// floats. It is also the one helper that marks its parameter as a texture and not as a constant.
SEffectParameterSource postSampler(const char* name) {
    return {name, EEPT_SAMPLER2D, vantor::video::ESPS_TEXTURE, postWordBytes({0xFFFFFFFFu, 255, 255, 0, 0})};
}
// None of the effects below passes a value, so all their scalars start at 0 and the shaders have
// to bear that. Gray with timeFactor 0 and no color_add shows the picture unchanged; COLOR_LEVELS
// with both levels at 0 divides by 0.0001 instead of 0, and HEIGHT_FOG guards the height of its
// band in the same way.
SEffectParameterSource postScalar(const char* name, float value = 0.0f) {
    return {name, EEPT_FLOAT, vantor::video::ESPS_CONSTANT, postFloatBytes({value})};
}
// The number of floats has to fit the type: two for EEPT_FLOAT2, so 8 bytes. The same holds for
// the three helpers that follow.
SEffectParameterSource postVector2(const char* name) {
    return {name, EEPT_FLOAT2, vantor::video::ESPS_CONSTANT, postFloatBytes({0, 0})};
}
SEffectParameterSource postVector3(const char* name) {
    return {name, EEPT_FLOAT3, vantor::video::ESPS_CONSTANT, postFloatBytes({0, 0, 0})};
}
// Zero is a real setting here and not a neutral one: until origFactor and bloomFactor are set,
// both terms of the BLOOM section vanish and the result is black.
SEffectParameterSource postVector4(const char* name) {
    return {name, EEPT_FLOAT4, vantor::video::ESPS_CONSTANT, postFloatBytes({0, 0, 0, 0})};
}
// The identity, which reads the same by rows and by columns. HEIGHT_FOG divides by the w that this
// matrix yields; an all-zero default would make that w 0, while the identity leaves it at 1.
SEffectParameterSource postMatrix(const char* name) {
    return {name, EEPT_FLOAT4X4, vantor::video::ESPS_CONSTANT,
            postFloatBytes({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})};
}

// One effect of the file: its name, the defines of its techniques and its parameters ("texture0" comes first
// in every one).
struct SPostEffectSource {
    // Also decides the render state: postPassState compares it with "Flash", so renaming that
    // effect means changing the comparison too.
    const char* name;
    // Pairs of a technique's name and the define lines that select its shader section.
    std::vector<std::pair<std::string, std::string>> techniques;
    std::vector<SEffectParameterSource> parameters;
};

// The table from which WritePostEffects builds the database; the order here is the order of the
// effects in it. To add an effect, write a section in the fragment source and an entry here with
// its define and its uniforms.
std::vector<SPostEffectSource> postEffectSources() {
    // For effects with one technique, which is called "default": single("BLOOM") gives the text
    // "#define BLOOM" and a line break. The break is needed, as a directive runs to the end of its
    // line and would otherwise swallow what follows.
    const auto single = [](const char* define) {
        return std::vector<std::pair<std::string, std::string>>{{"default", std::string("#define ") + define + "\n"}};
    };
    // Puts texture0 in front of the effect's own parameters, so no entry can forget it or place it
    // elsewhere. with({}) yields texture0 alone, and with({postScalar("factor")}) yields texture0
    // and then factor.
    const auto with = [](std::initializer_list<SEffectParameterSource> more) {
        std::vector<SEffectParameterSource> parameters{postSampler("texture0")};
        parameters.insert(parameters.end(), more);
        return parameters;
    };
    // Some entries share a section: Null and ClassicBloom both copy the picture, and Bloom and
    // BloomHD differ only in name, so a change to the BLOOM section reaches both. Blur alone has
    // two techniques, one per direction, because it filters along one axis at a time: BLUR picks
    // the section and VERTICAL turns its offsets. Its weights add up to 1 (0.2270 + 2 * 0.3162 + 2
    // * 0.0703), so each pass keeps the brightness of an even area.
    return {
        {"Null", single("COPY"), with({})},
        {"Photo", single("PHOTO"), with({postScalar("offsetX"), postScalar("offsetY")})},
        {"ClassicBloom", single("COPY"), with({})},
        {"Bloom", single("BLOOM"),
         with({postScalar("blurOffsetX"), postScalar("blurOffsetY"), postVector4("threshold"),
               postVector4("bloomFactor"), postVector4("origFactor")})},
        {"BloomHD", single("BLOOM"),
         with({postScalar("blurOffsetX"), postScalar("blurOffsetY"), postVector4("threshold"),
               postVector4("bloomFactor"), postVector4("origFactor")})},
        {"Filter", single("FILTER"),
         with({postScalar("offsetX"), postScalar("offsetY"), postScalar("offset"), postVector3("weight0"),
               postVector3("weight1"), postVector3("weight2")})},
        {"Lens", single("LENS"),
         with({postScalar("scale"), postScalar("uvScale"), postScalar("offsetX"), postScalar("offsetY")})},
        {"DepthOfField", single("DEPTH_OF_FIELD"),
         with({postSampler("texture1"), postSampler("texture2"), postScalar("scale1"), postScalar("scale2"),
               postScalar("focus1"), postScalar("focus2"), postVector3("depthFactor")})},
        {"DOF", single("DOF"),
         with({postSampler("texture1"), postSampler("DepthSampler"), postScalar("fFocus"), postScalar("fRange"),
               postScalar("fFactor")})},
        {"HeightFog", single("HEIGHT_FOG"),
         with({postSampler("DepthTexture"), postMatrix("matCustomViewProjectionInverse"), postVector3("vViewPosition"),
               postVector4("vFogColor"), postScalar("FogTop"), postScalar("FogBottom"), postScalar("FogOpacity")})},
        {"RadialBlur", single("RADIAL_BLUR"),
         with({postVector2("center"), postScalar("blurwidth"), postScalar("radiusSQ"), postScalar("factorX"),
               postScalar("factorY")})},
        {"ShockWave", single("SHOCK_WAVE"),
         with({postVector2("center"), postScalar("timeFactor"), postVector3("shockParams")})},
        {"Gray", single("GRAY"), with({postScalar("timeFactor"), postVector3("color_add")})},
        {"Hurt", single("HURT"), with({postScalar("intensity")})},
        {"Sepia", single("SEPIA"), with({postScalar("timeFactor")})},
        {"ColorLevels", single("COLOR_LEVELS"), with({postScalar("blackColor"), postScalar("whiteColor")})},
        {"HeatHaze", single("HEAT_HAZE"),
         with({postSampler("texture1"), postVector2("BumpScroll1"), postVector2("BumpScale1"),
               postVector2("BumpScroll2"), postVector2("BumpScale2"), postScalar("BumpStrength"),
               postScalar("Overbright"), postScalar("BlendFactor")})},
        {"ColorCorrection", single("COLOR_CORRECTION"), with({postSampler("texture1")})},
        {"Flash", single("FLASH"),
         with({postScalar("blurOffsetX"), postScalar("blurOffsetY"), postVector4("threshold")})},
        {"Blend2", single("BLEND2"), with({postSampler("texture1"), postScalar("factor")})},
        {"Blur",
         {{"horizontal", "#define BLUR\n"}, {"vertical", "#define BLUR\n#define VERTICAL\n"}},
         with({postScalar("delta1"), postScalar("delta2")})},
    };
}

// Every pass draws the whole quad over what is there: no depth test, no depth writes, no culling. The flash's
// overlay blends by its alpha once the effect switches blending on.
RenderState postPassState(const char* name) {
    RenderState state;
    state.set(RenderState::kDepthTestEnable, 0);
    state.set(RenderState::kDepthWriteEnable, 0);
    state.set(RenderState::kCullEnable, 0);
    // Compares the text, as two equal literals need not share an address.
    if (std::strcmp(name, "Flash") == 0) {
        constexpr uint32_t kSourceAlpha = 4;
        constexpr uint32_t kOneMinusSourceAlpha = 5;
        // Gives source * alpha + target * (1 - alpha): at alpha 0.25 a quarter of the new colour
        // lies over three quarters of the old. Only the factors are set here, not the switch that
        // turns blending on, so they have no effect by themselves.
        state.set(RenderState::kSourceColorFactor, kSourceAlpha);
        state.set(RenderState::kDestinationColorFactor, kOneMinusSourceAlpha);
        state.set(RenderState::kSourceAlphaFactor, kSourceAlpha);
        state.set(RenderState::kDestinationAlphaFactor, kOneMinusSourceAlpha);
    }
    return state;
}

// The side of both lookup textures in pixels. The writers are told this size and not the number of
// pixels, so the lists must hold exactly 64 * 64 = 4096 entries. As a power of two it also lets
// the textures repeat under OpenGL ES 2.0.
constexpr uint16_t kLookupTextureSide = 64;

// A square texture of the pixels (red, green, blue, alpha; rows top first) in the file format.
std::string postLookupTexture(const std::vector<std::array<uint8_t, 4>>& pixels, ELookupTextureFile file) {
    if (file == ELookupTextureFile::Tga) {
        std::vector<uint32_t> words;
        for (const auto& [r, g, b, a] : pixels) {
            // Packs a pixel as 0xAARRGGBB: red 0x11, green 0x22, blue 0x33 and alpha 0xFF give
            // 0xFF112233. The channels are widened to unsigned before the shift, because a byte
            // would be promoted to int and 255 << 24 does not fit there.
            words.push_back(uint32_t{a} << 24 | uint32_t{r} << 16 | uint32_t{g} << 8 | b);
        }
        return TgaFileWriter(kLookupTextureSide, kLookupTextureSide, 32, words).write();
    }
    // Reached for every format other than Tga.
    constexpr uint32_t kR8G8B8A8 = 18;
    std::string bytes;
    for (const auto& pixel : pixels) {
        // The four bytes go out in the order they have in the array, red first, with no packing
        // into words as for TGA.
        bytes.append(reinterpret_cast<const char*>(pixel.data()), 4);
    }
    return PvrFileWriter(kLookupTextureSide, kLookupTextureSide, kR8G8B8A8, bytes).write();
}

// Maps 0..1 to 0..255, rounding to the nearest: 0.5 is 127.5 and becomes 128. The clamp comes
// first because a larger value would wrap in the cast; 1.39, which the corners of the radial
// texture reach, becomes 255.
uint8_t postUnitByte(float value) {
    return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f));
}

} // namespace

// Builds the whole database in memory and answers its bytes. It holds the shaders' names and
// defines, but the shader texts are not passed to the writer here; they come from
// PostEffectSources and have to be supplied along with it.
std::string WritePostEffects() {
    const std::vector<SPostEffectSource> sources = postEffectSources();
    CBdaeWriter writer;
    const auto effects = writer.addTable<SEffect>(static_cast<int32_t>(sources.size()));
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const SPostEffectSource& source = sources[i];
        // All effects get the same pair of shader names, so they differ in their defines,
        // parameters and pass state. The state is given once per effect and not per technique:
        // both directions of Blur are handed the same one.
        AddProgrammableEffect(writer, effects[static_cast<int32_t>(i)], source.name, kPostVertexSourceName,
                              kPostFragmentSourceName, source.techniques, source.parameters,
                              postPassState(source.name));
    }
    // Links the finished table to the root, which has to happen before write() turns the records
    // into bytes.
    writer.set(writer.root(), SResRoot::effects, effects);
    return writer.write();
}

// Pairs of name and text, the vertex source first. The names are those stored in the effects, so
// the texts must be made available under exactly these.
std::vector<std::pair<std::string, std::string>> PostEffectSources() {
    return {{kPostVertexSourceName, kPostVertexSource}, {kPostFragmentSourceName, kPostFragmentSource}};
}

// Grey by distance from the middle: dark at the centre, rising evenly to white on the circle that
// touches the sides, and white from there out to the corners.
std::string WriteRadialGrayTexture(ELookupTextureFile file) {
    std::vector<std::array<uint8_t, 4>> pixels;
    for (int y = 0; y < kLookupTextureSide; ++y) {
        for (int x = 0; x < kLookupTextureSide; ++x) {
            // Takes the middle of the pixel and maps the side to -1..1. Pixel 0 gives 0.5 / 64 * 2
            // - 1 = -0.984 and pixel 63 gives +0.984; without the half pixel the picture would sit
            // off centre.
            const float dx = (static_cast<float>(x) + 0.5f) / kLookupTextureSide * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kLookupTextureSide * 2.0f - 1.0f;
            // The four pixels around the centre lie at 0.022 and get grey 6, so pure black does
            // not occur. The corner pixels lie at 1.39 and are clamped to 255.
            const uint8_t grey = postUnitByte(std::sqrt(dx * dx + dy * dy));
            pixels.push_back({grey, grey, grey, 255});
        }
    }
    return postLookupTexture(pixels, file);
}

// Two wave patterns, one in red and one in green, stored around 0.5 so that they can push either
// way. This is the form the HEAT_HAZE section expects of its bump texture: it adds two samples and
// subtracts 1, so two middle values shift the picture by almost nothing.
std::string WriteHeatDistortTexture(ELookupTextureFile file) {
    constexpr float kTwoPi = 6.2831853f;
    std::vector<std::array<uint8_t, 4>> pixels;
    for (int y = 0; y < kLookupTextureSide; ++y) {
        for (int x = 0; x < kLookupTextureSide; ++x) {
            // Whole periods across the side, so that the pattern tiles.
            const float u = static_cast<float>(x) / kLookupTextureSide;
            // No half pixel is added, unlike in the radial texture: only the step between pixels
            // matters here, and a pixel 64 would have u or v = 1 and repeat pixel 0.
            const float v = static_cast<float>(y) / kLookupTextureSide;
            // Red runs through two periods across and one down, green through one across and three
            // down, so the two do not move together. Pixel (0, 0) gets red 128 and green 255; at
            // (8, 0), where u is 0.125, red is at its peak of 255 and green has fallen to 218. The
            // factors of u and v must stay whole numbers, or a seam shows where the texture
            // repeats. HEAT_HAZE reads only red and green, so the fixed blue and alpha do not
            // affect it.
            pixels.push_back({postUnitByte(0.5f + 0.5f * std::sin(kTwoPi * (2.0f * u + v))),
                              postUnitByte(0.5f + 0.5f * std::cos(kTwoPi * (u + 3.0f * v))), 128, 255});
        }
    }
    return postLookupTexture(pixels, file);
}

} // namespace tools
