/*
 * Tests how shader uniforms get their meaning from their names and from properties appended behind
 * a _vantorprops marker, and how the resulting parameters are arranged. The fixture's parse splits
 * a uniform, builds a parameter without a semantic and lets parseParameterProperties fill it in,
 * looking up stream names in attributes. A test that names a stream therefore has to fill
 * attributes first. Other tests call the name helpers directly or pass parameter arrays to
 * functions that change them in place. Refusals are checked through the captured log.
 */
#include "vantor/video/shaderParameterProperties.h"

#include "tests/vantor/CapturingLogSink.h"
#include "vantor/core/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;

class ParameterPropertiesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(core::startup()); }
    void TearDown() override {
        // The fixture's members are destroyed only after TearDown, so the definitions are dropped
        // here, while the engine is still running.
        attributes.clear();
        EXPECT_TRUE(core::shutdown());
    }

    // A uniform as the GLSL link meets it: the name split at the marker, semantic still unknown.
    bool parse(const char* uniform, E_SHADER_PARAMETER_VALUE_TYPE type, SShaderParameterDef& parameter) {
        // A writable copy is needed because the split shortens the name in place: afterwards
        // text.c_str() yields only the part before the marker. For the properties the rest
        // remains, such as _semtexture_tcuv0_id3, and text stays alive until they are parsed.
        std::string text = uniform;
        char* properties = splitParameterProperties(text.data());
        parameter = SShaderParameterDef(text.c_str(), ESPS_NONE, type, 1, 0);
        return parseParameterProperties(parameter, properties, attributes.data(),
                                        static_cast<uint32_t>(attributes.size()), nullptr);
    }
    bool logged(const std::string& text) const { return sink->contains(text); }

    vantor::testing::ScopedCapturingLogSink sink;
    std::vector<SShaderVertexAttributeDef> attributes;
};

TEST_F(ParameterPropertiesTest, PropertiesNameTheSemanticTheStreamAndTheUnit) {
    attributes.emplace_back("position", EVA_POSITION, EVAVT_FLOAT, 3);
    // Registered one set higher than its name suggests. The expected extra value thus shows that
    // tc finds the attribute by name and does not read the 0 in uv0.
    attributes.emplace_back("uv0", EVA_TEXCOORD0 + 1, EVAVT_FLOAT, 2);
    SShaderParameterDef parameter;
    ASSERT_TRUE(parse("detail_vantorprops_semtexture_tcuv0_id3", ESPVT_SAMPLER2D, parameter));
    EXPECT_STREQ(parameter.getName(), "detail");
    EXPECT_EQ(parameter.semantic, ESPS_TEXTURE);
    EXPECT_EQ(parameter.extra, EVA_TEXCOORD0 + 1);
    EXPECT_EQ(parameter.subId, 3);

    // Without properties the name says it all.
    ASSERT_TRUE(parse("light3Position", ESPVT_FLOAT4, parameter));
    EXPECT_EQ(parameter.semantic, ESPS_LIGHT_POSITION);
    EXPECT_EQ(parameter.subId, 3);
    ASSERT_TRUE(parse("lightPosition", ESPVT_FLOAT4, parameter));
    EXPECT_EQ(parameter.subId, 0);
    ASSERT_TRUE(parse("unknownThing", ESPVT_SAMPLER2D, parameter));
    EXPECT_EQ(parameter.semantic, ESPS_TEXTURE) << "an unknown sampler is a texture";
    ASSERT_TRUE(parse("unknownThing", ESPVT_FLOAT, parameter));
    EXPECT_EQ(parameter.semantic, ESPS_CONSTANT);
}

TEST_F(ParameterPropertiesTest, MalformedPropertiesAreRefusedWithTheirMessage) {
    attributes.emplace_back("uv0", EVA_TEXCOORD0, EVAVT_FLOAT, 2);
    struct SCase {
        const char* uniform;
        E_SHADER_PARAMETER_VALUE_TYPE type;
        bool accepted;
        const char* message;
    };
    // In the first case sem follows tc, an order that is refused; index 7 is the s of sem, just
    // behind the second underscore. The tc property needs a sampler type and a name found in
    // attributes, which holds only uv0 here, so uv7 fails.
    const SCase cases[] = {
        {"p_vantorprops_tcuv0_semtexture", ESPVT_SAMPLER2D, false,
         "corrupt properties at index 7 of _tcuv0_semtexture for parameter p"},
        {"p_vantorprops_tcuv0", ESPVT_FLOAT4, false, "property tc is for texture parameters only (p)"},
        {"p_vantorprops_sem", ESPVT_FLOAT4, false, "missing value for sem property for parameter p"},
        {"p_vantorprops_semnothing", ESPVT_FLOAT4, false, "unknown semantic for sem property of param p: nothing"},
        {"p_vantorprops_tcuv7", ESPVT_SAMPLER2D, false, "vertex attribute uv7 not found for texcoord of parameter p"},
        {"p_vantorprops_id5", ESPVT_SAMPLER2D, true, "invalid value for property for parameter p, integer expected"},
    };
    for (const SCase& test : cases) {
        // The sink lives as long as the fixture. Without clearing it, a message from an earlier
        // case could satisfy a later one.
        sink->messages.clear();
        SShaderParameterDef parameter;
        EXPECT_EQ(parse(test.uniform, test.type, parameter), test.accepted) << test.uniform;
        EXPECT_TRUE(logged(test.message)) << test.uniform << ": " << test.message;
        if (test.accepted) {
            EXPECT_EQ(parameter.subId, 5) << "the number is taken all the same";
        }
    }
}

// The result for a name without a number depends on the semantic: 255 for bone quaternions but 0
// for the fog colour. For the diffuse colour the 2 in light2 is ignored and the result is 255.
TEST_F(ParameterPropertiesTest, SubIdsComeFromTheNumbersInNames) {
    EXPECT_EQ(getParameterSubIDFromName("boneQuat12", ESPS_BONE_QUATERNIONS), 12);
    EXPECT_EQ(getParameterSubIDFromName("bone_quat", ESPS_BONE_QUATERNIONS), 255);
    EXPECT_EQ(getParameterSubIDFromName("clip_plane4", ESPS_CLIP_PLANE), 4);
    EXPECT_EQ(getParameterSubIDFromName("FogColor", ESPS_FOG_COLOR), 0);
    EXPECT_EQ(getParameterSubIDFromName("framebuffer2", ESPS_FRAMEBUFFER_DEPTH), 2);
    EXPECT_EQ(getParameterSubIDFromName("light2", ESPS_DIFFUSE_COLOR), 255);
    // The word is found regardless of case, and the number is reduced to eight bits: 300 becomes
    // 44.
    EXPECT_EQ(parseNumberAfter("Light300", "light"), 300 % 256);
    // The word may stand in the middle of the name, the underscore before the number is skipped,
    // and the text behind it is dropped. A name without the word gives a null string.
    EXPECT_STREQ(getLightParameterName("myLight_7_diffuse").c_str(), "light7");
    EXPECT_STREQ(getLightParameterName("LightColor").c_str(), "light");
    EXPECT_TRUE(getLightParameterName("ambient").isNull());
}

// Texture b already has unit 1 from its last constructor argument, so a takes 0 and c skips to 2.
// The size parameter c_sizeinv is no texture itself and takes over the unit of c, the name before
// its suffix.
TEST_F(ParameterPropertiesTest, TexturesGetTheFreeUnitsAndAutomaticParametersComeFirst) {
    std::vector<SShaderParameterDef> parameters = {
        SShaderParameterDef("a", ESPS_TEXTURE, ESPVT_SAMPLER2D, 1, 0),
        SShaderParameterDef("b", ESPS_TEXTURE, ESPVT_SAMPLER2D, 1, 0, 1),
        SShaderParameterDef("c", ESPS_TEXTURE, ESPVT_SAMPLER2D, 1, 0),
        SShaderParameterDef("c_sizeinv", ESPS_TEXTURE_SIZE_INV, ESPVT_FLOAT2, 1, 0),
        SShaderParameterDef("WorldViewProjection", ESPS_MODEL_VIEW_PROJECTION_MATRIX, ESPVT_FLOAT4X4, 1, 0),
    };
    assignTextureUnits(parameters.data(), static_cast<uint32_t>(parameters.size()));
    EXPECT_EQ(parameters[0].subId, 0);
    EXPECT_EQ(parameters[1].subId, 1);
    EXPECT_EQ(parameters[2].subId, 2);
    EXPECT_EQ(parameters[3].subId, 2) << "derived from texture c";
    // The matrix moves from index 4 to the front, and the return value counts the automatic
    // parameters. The units are checked before this call because it changes the indices.
    EXPECT_EQ(sortAutomaticParametersFirst(parameters.data(), static_cast<uint32_t>(parameters.size())), 1u);
    EXPECT_STREQ(parameters[0].getName(), "WorldViewProjection");
    EXPECT_STREQ(parameters[1].getName(), "a");
}

// A stream's scale and offset must end up side by side: uv0_scale moves from index 2 to 0,
// uv0_offset follows at 1, and color moves to 2. An attribute's parameterLink is the index after
// this reordering, so uv0 gets 0 and uv1 gets 3, the place of its transform.
TEST_F(ParameterPropertiesTest, TexCoordScalesAndOffsetsPairWithTheirStreams) {
    attributes.emplace_back("uv0", EVA_TEXCOORD0, EVAVT_FLOAT, 2);
    attributes.emplace_back("uv1", EVA_TEXCOORD0 + 1, EVAVT_FLOAT, 2);
    std::vector<SShaderParameterDef> parameters = {
        SShaderParameterDef("uv0_offset", ESPS_TEXCOORD_OFFSET, ESPVT_FLOAT2, 1, 0),
        SShaderParameterDef("color", ESPS_COLOR, ESPVT_FLOAT4, 1, 0),
        SShaderParameterDef("uv0_scale", ESPS_TEXCOORD_SCALE, ESPVT_FLOAT2, 1, 0),
        SShaderParameterDef("uv1_transform", ESPS_TEXTURE_MATRIX, ESPVT_FLOAT4X4, 1, 0),
    };
    ASSERT_TRUE(linkTexCoordTransforms(parameters.data(), static_cast<uint32_t>(parameters.size()), attributes.data(),
                                       static_cast<uint32_t>(attributes.size())));
    EXPECT_STREQ(parameters[0].getName(), "uv0_scale");
    EXPECT_STREQ(parameters[1].getName(), "uv0_offset") << "right behind its scale";
    EXPECT_STREQ(parameters[2].getName(), "color");
    EXPECT_EQ(parameters[0].subId, EVA_TEXCOORD0);
    EXPECT_EQ(attributes[0].parameterLink, 0);
    EXPECT_EQ(attributes[1].parameterLink, 3);

    // The scale has two components and the offset three. Such a pair is refused, and the message
    // names both parameters.
    std::vector<SShaderParameterDef> mismatched = {
        SShaderParameterDef("uv0_scale", ESPS_TEXCOORD_SCALE, ESPVT_FLOAT2, 1, 0),
        SShaderParameterDef("uv0_offset", ESPS_TEXCOORD_OFFSET, ESPVT_FLOAT3, 1, 0),
    };
    EXPECT_FALSE(linkTexCoordTransforms(mismatched.data(), 2, attributes.data(), 2));
    EXPECT_TRUE(logged("incoherent texcoord scale/offset value type between uv0_scale and uv0_offset"));
}

} // namespace
