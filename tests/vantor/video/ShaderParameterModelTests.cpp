/*
 * Pins down the lookup side of the shader parameter model: name tables indexed by enum values,
 * size and type traits, and the rules that turn a parameter or attribute name into its enum value.
 * The lookups are driven by tables of inputs with expected results, where 255 stands for no match.
 * One test feeds the semantic table's own names back into the lookup, tying the two together. The
 * definition test at the end needs a running engine, since it checks that equal names share one
 * pooled entry.
 */
#include "vantor/video/E_COMPARE_FUNCTION.h"
#include "vantor/video/E_LIGHT_TYPE.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"
#include "vantor/video/E_SHADER_PARAMETER_VALUE_TYPE.h"
#include "vantor/video/E_SHADER_PROFILE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/SShaderParameterDef.h"
#include "vantor/video/SShaderVertexAttributeDef.h"

#include "vantor/core/startup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace vantor::video;

// The table must end in a null pointer, which is not counted. A null in the middle would end the
// count early, so a gap shows up as too small a number.
std::size_t countNames(const char* const* names) {
    std::size_t count = 0;
    while (names[count] != nullptr) {
        ++count;
    }
    return count;
}

TEST(ShaderParameterModel, NameTablesAreCompleteAndNullTerminated) {
    EXPECT_EQ(countNames(getShaderParameterSemanticNames()), 136u);
    EXPECT_EQ(countNames(getShaderParameterValueTypeNames()), 20u);
    EXPECT_EQ(countNames(getVertexAttributeNames()), 30u);
    EXPECT_EQ(countNames(getVertexAttributeValueTypeNames()), 7u);
    EXPECT_EQ(countNames(getLightTypeNames()), 4u);
    EXPECT_EQ(countNames(getCompareFunctionNames()), 9u);
    EXPECT_EQ(countNames(getShaderProfileNames()), 17u);
    EXPECT_EQ(countNames(getTextureParameterSuffixes()), 19u);

    EXPECT_STREQ(getShaderParameterSemanticNames()[ESPS_EMISSION_COLOR], "Emsission Color");
    EXPECT_STREQ(getShaderParameterSemanticNames()[ESPS_LIGHT_ATTENUATION_LOOKUPTABLE], "Light Atenuation LookupTable");
    EXPECT_STREQ(getShaderParameterSemanticNames()[135], "Irradiance Specular Intensity");
    EXPECT_STREQ(getShaderParameterValueTypeNames()[ESPVT_SAMPLERCUBE], "samplerCUBE");
    EXPECT_STREQ(getShaderParameterValueTypeName(ESPVT_NONE), "unknown");
    // The texture coordinate sets start at index 1, behind the position, so set 14 is found at 15.
    EXPECT_STREQ(getVertexAttributeNames()[15], "TexCoord14");
    EXPECT_STREQ(getVertexAttributeNames()[EVA_INSTANCE_ID], "InstanceId");
    EXPECT_STREQ(getCompareFunctionNames()[ECF_GREATER_OR_EQUAL], "Greater or Equal");
    EXPECT_STREQ(getShaderProfileNames()[ESP_GLSL_ES_FRAGMENT], "GLSL ES Fragment");
    // This table starts at ESPS_TEXTURE_BIAS rather than at 0, so that value has to be subtracted
    // from a semantic before it is used as an index.
    EXPECT_STREQ(getTextureParameterSuffixes()[ESPS_TEXTURE_SIZE_INV - ESPS_TEXTURE_BIAS], "sizeinv");
}

TEST(ShaderParameterModel, ValueTypeTraits) {
    // Size is in bytes and need not be components times base size: FLOAT3X3 takes 9 * 4 = 36, but
    // FLOAT4X4 counts as one pointer although it has 16 components. COLOR is four bytes and COLORF
    // four floats, so both have 4 components but different base types.
    const struct {
        E_SHADER_PARAMETER_VALUE_TYPE type;
        uint32_t size;
        E_SHADER_PARAMETER_VALUE_TYPE base;
        uint32_t components;
    } cases[] = {
        {ESPVT_UBYTE, 1, ESPVT_UBYTE, 1},
        {ESPVT_INT3, 12, ESPVT_INT, 3},
        {ESPVT_FLOAT2X2, 16, ESPVT_FLOAT, 4},
        {ESPVT_FLOAT3X3, 36, ESPVT_FLOAT, 9},
        {ESPVT_FLOAT4X4, sizeof(void*), ESPVT_FLOAT, 16},
        {ESPVT_SAMPLER2D, sizeof(void*), ESPVT_SAMPLER2D, 1},
        {ESPVT_COLOR, 4, ESPVT_UBYTE, 4},
        {ESPVT_COLORF, 16, ESPVT_FLOAT, 4},
        {ESPVT_LIGHT, sizeof(void*), ESPVT_LIGHT, 1},
        {ESPVT_NONE, 0, ESPVT_NONE, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getShaderParameterValueTypeSize(c.type), c.size) << int(c.type);
        EXPECT_EQ(getShaderParameterValueTypeBaseType(c.type), c.base) << int(c.type);
        EXPECT_EQ(getShaderParameterValueTypeComponentCount(c.type), c.components) << int(c.type);
    }
    // Bit n stands for value type n. The three four-component colour types accept one another and
    // share this mask; every other type is compatible with itself alone, so its mask has a single
    // bit.
    const uint32_t colours = 1u << ESPVT_FLOAT4 | 1u << ESPVT_COLOR | 1u << ESPVT_COLORF;
    for (uint32_t type = 0; type < ESPVT_COUNT; ++type) {
        const bool colour = type == ESPVT_FLOAT4 || type == ESPVT_COLOR || type == ESPVT_COLORF;
        EXPECT_EQ(getShaderParameterValueTypeCompatibility(type), colour ? colours : 1u << type) << type;
    }
    EXPECT_EQ(getVertexAttributeValueTypeSize(EVAVT_UNSIGNED_SHORT), 2u);
    EXPECT_EQ(getVertexAttributeValueTypeSize(EVAVT_FLOAT), 4u);
}

TEST(ShaderParameterModel, SemanticsFromParameterNames) {
    // Text in brackets and digits inside a name do not count, so "lightPosition[3]" and
    // "light0Position" give the same semantic. A known suffix decides when the full name does not,
    // unless wholeNameOnly is set: "diffuseMap_sizeinv" gives the inverse size in the first mode
    // and 255 in the second. In "]x[WorldViewProjection" the depth goes to -1, drops the x and
    // returns to 0 at '[', so the rest is kept; "]worldViewProjection" never gets back to 0 and
    // leaves nothing to match.
    const struct {
        const char* name;
        bool wholeNameOnly;
        int semantic;
    } cases[] = {
        {"vantor_Texture0", false, ESPS_TEXTURE},
        {"texture", false, ESPS_TEXTURE},
        {"Vantor_texture", false, 255}, // the prefix is case-sensitive
        {"diffuseMap_sizeinv", false, ESPS_TEXTURE_SIZE_INV},
        {"diffuseMap_sizeinv", true, 255},
        {"_bias", false, 255}, // an underscore in front is no suffix
        {"lightPosition[3]", false, ESPS_LIGHT_POSITION},
        {"light0Position", false, ESPS_LIGHT_POSITION},
        {"vantor_LightPosition[2]", false, ESPS_LIGHT_POSITION},
        {"]x[WorldViewProjection", false, ESPS_MODEL_VIEW_PROJECTION_MATRIX}, // below depth 0 all is dropped
        {"]worldViewProjection", false, 255},
        {"matWVP", false, ESPS_MODEL_VIEW_PROJECTION_MATRIX},
        {"Fog.Color", false, ESPS_FOG_COLOR},
        {"texture matrix", false, ESPS_TEXTURE_MATRIX},
        {"bumpMap_transform", false, ESPS_TEXTURE_MATRIX},
        {"uv_scaleoffset", false, ESPS_TEXCOORD_SCALE_OFFSET},
        {"SceneAmbientLight", false, ESPS_SCENE_AMBIENT_LIGHT},
        {"ird_specIntensity", false, ESPS_IRRADIANCE_SPECULAR_INTENSITY},
        {"Texture Bias", false, ESPS_TEXTURE_BIAS},
        {"constant", true, ESPS_CONSTANT},
        {"nothing", false, 255},
        {"", false, 255},
        {nullptr, false, 255},
    };
    for (const auto& c : cases) {
        // A null name is a valid input that gives 255, but it must not be streamed as a C string,
        // so the message replaces it.
        EXPECT_EQ(getShaderParameterSemanticFromName(c.name, c.wholeNameOnly), c.semantic)
            << (c.name != nullptr ? c.name : "(null)") << " " << c.wholeNameOnly;
    }
}

TEST(ShaderParameterModel, EverySemanticWithADumpNameIsFoundByIt) {
    // The display names in lower case are keys of their own semantics, except where the key list spells
    // them differently.
    int found = 0;
    for (int semantic = 0; semantic < ESPS_COUNT; ++semantic) {
        std::string key = getShaderParameterSemanticNames()[semantic];
        bool hasDigit = false;
        for (char& c : key) {
            // The cast to unsigned char is needed because tolower is undefined for negative values
            // other than EOF, and char may be signed.
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            hasDigit = hasDigit || (c >= '0' && c <= '9');
        }
        // Matching whole names only keeps a suffix from answering for a name that is not a key
        // itself.
        const uint8_t result = getShaderParameterSemanticFromName(key.c_str(), true);
        // A name that is not found is tolerated here, but one that is found must lead back to its
        // own index.
        if (result != 255) {
            EXPECT_EQ(result, semantic) << key;
            ++found;
        }
    }
    // Without a lower bound the loop would also pass if the lookup found nothing at all.
    EXPECT_GT(found, 80);
}

TEST(ShaderParameterModel, VertexAttributesFromNames) {
    // Letter case is ignored, and plural and short forms such as "normals" and "coord14" are keys
    // too. Set n maps to n + 1, so "TEXCOORD3" gives 4; "texcoord15" is past the last set and
    // gives 255. Unlike the semantic lookup, this one does not strip a "vantor_" prefix.
    const struct {
        const char* name;
        int attribute;
    } cases[] = {
        {"TEXCOORD3", 4},   {"texcoord15", 255},      {"coord14", 15},  {"Vertex", EVA_POSITION}, {"normals", 16},
        {"diffuse", 17},    {"SecondaryColor", 18},   {"tangent2", 21}, {"binormals", 23},        {"SkinIndices", 28},
        {"instanceId", 29}, {"vantor_position", 255}, {"", 255},        {nullptr, 255},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(getVertexAttributeFromName(c.name), c.attribute) << (c.name != nullptr ? c.name : "(null)");
    }
}

// Definition names live in the engine's shared-string pool, which exists while the engine runs.
class ParameterDefinitionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vantor::core::startup()); }
    void TearDown() override { EXPECT_TRUE(vantor::core::shutdown()); }
};

TEST_F(ParameterDefinitionTest, DefinitionsInternTheirNamesAndSwapWhole) {
    // An unset definition is marked by the largest value of each field, such as 0xFFFF for array
    // size and extra, because 0 is a usable offset and sub-id.
    const SShaderParameterDef empty;
    EXPECT_EQ(empty.getName(), nullptr);
    EXPECT_EQ(empty.offset, 0xFFFFFFFFu);
    EXPECT_EQ(empty.semantic, 255);
    EXPECT_EQ(empty.valueType, ESPVT_NONE);
    EXPECT_EQ(empty.subId, 255);
    EXPECT_EQ(empty.arraySize, 0xFFFF);
    EXPECT_EQ(empty.extra, 0xFFFF);

    SShaderParameterDef color("DiffuseColor", ESPS_DIFFUSE_COLOR, ESPVT_COLORF, 2, 16, 1, 0x12);
    const SShaderParameterDef same("DiffuseColor", ESPS_DIFFUSE_COLOR, ESPVT_COLORF, 1, 0);
    EXPECT_EQ(color.name, same.name); // one pooled entry
    // Two array elements of COLORF at 16 bytes each.
    EXPECT_EQ(color.getByteSize(), 32u);
    EXPECT_EQ(color.reserved, 0);

    SShaderParameterDef copy = color;
    // The entry is now shared by color, same and copy. The swap below exchanges the holders
    // without changing this sharing.
    EXPECT_EQ(copy.name.getEntry()->count.load(), 3);
    SShaderParameterDef other("Shininess", ESPS_SHININESS, ESPVT_FLOAT, 1, 48);
    swap(copy, other);
    EXPECT_STREQ(copy.getName(), "Shininess");
    EXPECT_EQ(copy.offset, 48u);
    EXPECT_STREQ(other.getName(), "DiffuseColor");
    EXPECT_EQ(other.extra, 0x12);

    const SShaderVertexAttributeDef attribute("a_position", EVA_POSITION, EVAVT_FLOAT, 3);
    EXPECT_STREQ(attribute.name.c_str(), "a_position");
    // Left out of the constructor call, index and parameter link take 0xFFFF as their unset value.
    EXPECT_EQ(attribute.index, 0xFFFF);
    EXPECT_EQ(attribute.parameterLink, 0xFFFF);
}

} // namespace
