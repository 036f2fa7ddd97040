/*
 * Checks how a material renderer lays out and finds its parameters and techniques, and how
 * materials on top of it store, copy and compare values. The renderer fixes each parameter's index
 * and byte offset; a material made from it is then read and written by that index. Most tests
 * share one four-parameter renderer, so the literal indices and offsets depend on its declaration
 * order. The fixture starts the engine before each test and shuts it down afterwards, so objects
 * holding pooled names must be gone when the test body ends.
 */
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include "vantor/core/startup.h"

#include <gtest/gtest.h>

#include <vector>

using vantor::Ptr;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;
using vantor::video::E_SHADER_PARAMETER_VALUE_TYPE;
using vantor::video::SShaderParameterDef;

namespace {

// Each definition gets the same last argument, so the differing offsets read back later can only
// come from the renderer's own layout.
SShaderParameterDef parameterWithoutSemantic(const char* name, E_SHADER_PARAMETER_VALUE_TYPE type, uint16_t arraySize) {
    return SShaderParameterDef(name, vantor::video::ESPS_NONE, type, arraySize, 0xFFFFFFFF);
}

// Parameter names live in the engine's shared-string pool, which exists while the engine runs.
class MaterialTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test builds names without
    // the pool.
    void SetUp() override { ASSERT_TRUE(vantor::core::startup()); }
    void TearDown() override { EXPECT_TRUE(vantor::core::shutdown()); }
};

// Parameter indices follow the order of this list, 0 to 3. "Colors" appears twice on purpose, as
// an array of two at index 1 and a single colour at index 3, to give lookups from a start index a
// second match.
Ptr<CMaterialRenderer> makeRenderer() {
    return Ptr<CMaterialRenderer>(
        new CMaterialRenderer("effect", {parameterWithoutSemantic("Shininess", vantor::video::ESPVT_FLOAT, 1),
                                         parameterWithoutSemantic("Colors", vantor::video::ESPVT_FLOAT4, 2),
                                         parameterWithoutSemantic("World", vantor::video::ESPVT_FLOAT4X4, 1),
                                         parameterWithoutSemantic("Colors", vantor::video::ESPVT_COLOR, 1)}));
}

TEST_F(MaterialTest, RendererLaysParametersOutBackToBack) {
    const Ptr<CMaterialRenderer> renderer = makeRenderer();
    // With 8-byte pointers the offsets run 0, 4, 36, 44: 4 bytes of float, two float4 of 16 bytes
    // each, then one pointer. The closing 4-byte colour brings the block to 48, and no padding is
    // inserted, so the pointer at 36 is not 8-byte aligned.
    EXPECT_EQ(renderer->getParameter(0).offset, 0u);
    EXPECT_EQ(renderer->getParameter(1).offset, 4u);
    EXPECT_EQ(renderer->getParameter(2).offset, 36u);
    // The matrix element is a pointer at its full width.
    EXPECT_EQ(renderer->getParameter(3).offset, 36u + sizeof(void*));
    EXPECT_EQ(renderer->getValueBlockSize(), 40u + sizeof(void*));
}

TEST_F(MaterialTest, RendererFindsParametersByNameFromAStartIndex) {
    const Ptr<CMaterialRenderer> renderer = makeRenderer();
    EXPECT_EQ(renderer->getParameterID("Colors"), 1);
    // Starting at 2 passes over the match at index 1 and reaches the one at 3. Starting at 4, one
    // past the last parameter, gives the same 0xFFFF as an unknown or null name.
    EXPECT_EQ(renderer->getParameterID("Colors", 2), 3);
    EXPECT_EQ(renderer->getParameterID("Colors", 4), 0xFFFF);
    EXPECT_EQ(renderer->getParameterID("Missing"), 0xFFFF);
    EXPECT_EQ(renderer->getParameterID(nullptr), 0xFFFF);
}

TEST_F(MaterialTest, SetsWholeArraysOfTheExactType) {
    const Ptr<CMaterial> material = CMaterial::allocate(makeRenderer(), "m");
    ASSERT_TRUE(material);
    const float packed[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A stride of 0 means tightly packed elements, so element 1 begins at the fifth float and
    // reads back as 5, 6, 7, 8.
    ASSERT_TRUE(material->setParameterRaw(1, vantor::video::ESPVT_FLOAT4, packed, 0));
    float value[4] = {};
    ASSERT_TRUE(material->getParameterVector4(1, 1, value));
    EXPECT_EQ(value[0], 5.0f);
    EXPECT_EQ(value[3], 8.0f);

    // Strided source: every element starts 32 bytes after the previous one.
    const float strided[12] = {9, 9, 9, 9, 0, 0, 0, 0, 7, 7, 7, 7};
    // 32 bytes are eight floats, so element 1 starts at strided[8], which is 7. Treating the
    // source as packed would pick up the 0 at strided[4] instead.
    ASSERT_TRUE(material->setParameterRaw(1, vantor::video::ESPVT_FLOAT4, strided, 32));
    ASSERT_TRUE(material->getParameterVector4(1, 1, value));
    EXPECT_EQ(value[0], 7.0f);
    ASSERT_TRUE(material->getParameterVector4(1, 0, value));
    EXPECT_EQ(value[0], 9.0f);
}

TEST_F(MaterialTest, RefusesOtherTypesIndicesAndHeldObjects) {
    const Ptr<CMaterial> material = CMaterial::allocate(makeRenderer(), "m");
    const float values[16] = {};
    // The type has to match exactly: float3 data is refused for a float4 parameter, and so is
    // float4 data for the matrix at index 2. Index 9 lies beyond the four parameters, and a null
    // source is refused even though type and index fit.
    EXPECT_FALSE(material->setParameterRaw(1, vantor::video::ESPVT_FLOAT3, values, 0));
    EXPECT_FALSE(material->setParameterRaw(9, vantor::video::ESPVT_FLOAT4, values, 0));
    EXPECT_FALSE(material->setParameterRaw(2, vantor::video::ESPVT_FLOAT4, values, 0));
    EXPECT_FALSE(material->setParameterRaw(1, vantor::video::ESPVT_FLOAT4, nullptr, 0));
    float value[4] = {};
    // Element 2 is one past the end of the two-element array, and parameter 0 is a single float,
    // so neither can be read as a vector.
    EXPECT_FALSE(material->getParameterVector4(1, 2, value));
    EXPECT_FALSE(material->getParameterVector4(0, 0, value));
    EXPECT_FALSE(CMaterial::allocate(nullptr, "m"));
}

// Parameters of two renderers: 0 four float4 colours, 1 a float, 2 a matrix; the other renderer has two
// float4 colours, a float and an int.
TEST_F(MaterialTest, ParametersCopyAndCompareAcrossRenderers) {
    using namespace vantor::video;
    const Ptr<CMaterial> wide = CMaterial::allocate(
        Ptr<CMaterialRenderer>(new CMaterialRenderer("wide", {parameterWithoutSemantic("Colors", ESPVT_FLOAT4, 4),
                                                              parameterWithoutSemantic("Gloss", ESPVT_FLOAT, 1),
                                                              parameterWithoutSemantic("World", ESPVT_FLOAT4X4, 1)})),
        "wide");
    const Ptr<CMaterial> narrow = CMaterial::allocate(
        Ptr<CMaterialRenderer>(new CMaterialRenderer("narrow", {parameterWithoutSemantic("Colors", ESPVT_FLOAT4, 2),
                                                                parameterWithoutSemantic("Gloss", ESPVT_FLOAT, 1),
                                                                parameterWithoutSemantic("Count", ESPVT_INT, 1)})),
        "narrow");
    const float colors[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    ASSERT_TRUE(wide->setParameterRaw(0, ESPVT_FLOAT4, colors, 0));

    // Two of the four elements go across.
    EXPECT_TRUE(CMaterial::copyParameter(*narrow, 0, *wide, 0));
    float value[4];
    ASSERT_TRUE(narrow->getParameterVector4(0, 1, value));
    EXPECT_EQ(value[3], 8.0f);
    EXPECT_FALSE(CMaterial::isParameterEqual(*narrow, 0, *wide, 0)); // array sizes differ

    const float first[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // Differs from the copied values only in the very last float, 9 against 8, so a comparison
    // that stopped before the end of the array would wrongly report equality.
    const float last[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 9}};
    const Ptr<CMaterial> other = CMaterial::allocate(narrow->getMaterialRenderer(), "other");
    ASSERT_TRUE(other->setParameterRaw(0, ESPVT_FLOAT4, first, 0));
    EXPECT_TRUE(CMaterial::isParameterEqual(*narrow, 0, *other, 0));
    ASSERT_TRUE(other->setParameterRaw(0, ESPVT_FLOAT4, last, 0));
    EXPECT_FALSE(CMaterial::isParameterEqual(*narrow, 0, *other, 0));

    // Same bytes, other types; the identity matrices of two new materials are equal.
    EXPECT_FALSE(CMaterial::isParameterEqual(*narrow, 1, *narrow, 2));
    // The temporary material lives until the end of the full expression, so the reference to it
    // stays valid during the comparison.
    EXPECT_TRUE(CMaterial::isParameterEqual(*wide, 2, *CMaterial::allocate(wide->getMaterialRenderer(), "w"), 2));
    // The narrow renderer's indices end at 2, so destination index 3 does not exist.
    EXPECT_FALSE(CMaterial::copyParameter(*narrow, 3, *wide, 0));
}

} // namespace

namespace {

using STechnique = CMaterialRenderer::STechnique;
using vantor::core::SSharedString;

TEST_F(MaterialTest, TechniqueRecordHoldsOneCountOnItsName) {
    const SSharedString name("Solid");
    // The local name holds a count itself, so the checks compare against this starting value, not
    // against an absolute number.
    const int32_t before = name.getEntry()->count.load();
    {
        // 0x102 packs two fields: the low byte, 2, is the pass count, and the bit above it, 0x100,
        // becomes the flag 1.
        STechnique technique(name, 0x102, nullptr);
        EXPECT_EQ(technique.name, name);
        EXPECT_EQ(name.getEntry()->count.load(), before + 1);
        EXPECT_EQ(technique.passCount, 2); // the low 8 bits
        EXPECT_EQ(technique.flag, 1);
    }
    EXPECT_EQ(name.getEntry()->count.load(), before);

    const STechnique unnamed(SSharedString(), 1, nullptr);
    EXPECT_TRUE(unnamed.name.isNull());
}

TEST_F(MaterialTest, RendererFindsTechniquesByTheirPooledName) {
    const SSharedString solid("Solid");
    const SSharedString shadow("Shadow");
    // A made-up address with no pass array behind it. It serves only to be compared with what the
    // renderer returns, so nothing here may read through it.
    vantor::video::SRenderPass* const passes = reinterpret_cast<vantor::video::SRenderPass*>(0x1000);
    const int32_t before = solid.getEntry()->count.load();
    {
        // The records in the braces are temporaries that are gone after this statement. The count
        // of before + 1 checked below is therefore the renderer's own record, and it is given back
        // when the renderer dies at the end of the block.
        const Ptr<CMaterialRenderer> renderer(
            new CMaterialRenderer("effect", {}, {STechnique(solid, 1, passes), STechnique(shadow, 2, nullptr)}));
        EXPECT_EQ(renderer->getTechniqueCount(), 2);
        EXPECT_EQ(renderer->getTechnique(0).passes, passes);
        EXPECT_EQ(renderer->getTechniqueID(SSharedString("Shadow")), 1);
        EXPECT_EQ(renderer->getTechniqueID(SSharedString("Missing")), CMaterialRenderer::kNoTechnique);
        EXPECT_EQ(solid.getEntry()->count.load(), before + 1);
    }
    EXPECT_EQ(solid.getEntry()->count.load(), before);

    // All 300 records share one name and are moved into the renderer, whose technique count is
    // expected to stop at kMaxTechniques. This comes after the last count check because the copies
    // raise the count on "Solid".
    std::vector<STechnique> many(300, STechnique(solid, 1, nullptr));
    const Ptr<CMaterialRenderer> full(new CMaterialRenderer("full", {}, std::move(many)));
    EXPECT_EQ(full->getTechniqueCount(), CMaterialRenderer::kMaxTechniques);
}

} // namespace

namespace {

TEST_F(MaterialTest, RendererLookupsNeverAddNamesToThePool) {
    const Ptr<CMaterialRenderer> renderer = makeRenderer();
    // Measured after the renderer is built, since building it pools the parameter names. From here
    // on, looking up unknown text must leave the pool size unchanged.
    const std::size_t pooled = vantor::core::SSharedString::getPoolSize();
    EXPECT_EQ(renderer->getParameterID("NeverSeenBefore"), 0xFFFF);
    EXPECT_EQ(renderer->getTechniqueID("NeverSeenEither"), CMaterialRenderer::kNoTechnique);
    EXPECT_EQ(vantor::core::SSharedString::getPoolSize(), pooled);
}

TEST_F(MaterialTest, RendererFindsTextureFamilyParametersBySemantic) {
    using namespace vantor::video;
    const Ptr<CMaterialRenderer> renderer(
        new CMaterialRenderer("textures", {SShaderParameterDef("gloss", ESPS_SHININESS, ESPVT_FLOAT, 1, 0),
                                           SShaderParameterDef("depth", ESPS_FRAMEBUFFER_DEPTH, ESPVT_SAMPLER2D, 1, 0),
                                           SShaderParameterDef("map", ESPS_TEXTURE, ESPVT_SAMPLER2D, 1, 0)}));
    // With the last argument true, a request for ESPS_TEXTURE also accepts the framebuffer depth
    // sampler, which comes first at index 1. With false only the exact semantic counts, giving
    // index 2. The shininess lookup shows that true does not disturb a semantic outside the
    // texture family.
    EXPECT_EQ(renderer->getParameterIDBySemantic(ESPS_TEXTURE, 0, true), 1);
    EXPECT_EQ(renderer->getParameterIDBySemantic(ESPS_TEXTURE, 0, false), 2);
    EXPECT_EQ(renderer->getParameterIDBySemantic(ESPS_TEXTURE, 3, true), 0xFFFF);
    EXPECT_EQ(renderer->getParameterIDBySemantic(ESPS_SHININESS, 0, true), 0);
}

} // namespace
