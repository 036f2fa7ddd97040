// The batching policies of the fixed-function shaders: which kind a shader gets, the append buffer layout, the
// batch material (made once, refreshed from each source) and which draws may join a batch.
#include "BatchTestScene.h"

#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/video/CFixedGLBatchingPolicy.h"
#include "vantor/video/CFixedGLColorMaterialBatchingPolicy.h"
#include "vantor/video/CFixedGLShaderManager.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fixed_gl_batching_policy_tests {
namespace {

using namespace vantor::video;
using vantor::Ptr;
using vantor::core::matrix4;
using RenderState = detail::renderpass::SRenderState;
using Vertex = SFixedGLShaderVertexState;
using Fragment = SFixedGLShaderFragmentState;

// Sets just the light count and the colour material flag; fog, colour and texture coordinate
// generation stay at their defaults. With zero lights such a state still reads the vertex colour,
// which the layout table below relies on.
Vertex vertexState(uint32_t lights, bool colorMaterial) {
    Vertex vertex;
    vertex.setLightCount(lights);
    vertex.setColorMaterialEnable(colorMaterial);
    return vertex;
}

// One active unit gives the shader a texture coordinate input and a texture matrix, so cases built
// with it gain 8 bytes per vertex over those that use an empty Fragment.
Fragment singleTextureFragment() {
    Fragment fragment;
    fragment.setActiveUnitCount(1);
    return fragment;
}

// Fixture with an engine, a null driver and a shader manager of its own for each test. The
// constructor body runs after all the members exist, so the manager receives a driver that is
// already built.
struct FixedGLBatchingPolicyTest : ::testing::Test {
    FixedGLBatchingPolicyTest() { shaders.setDriver(driver.get(), false); }

    // The empty name leaves the lookup to the states: two calls with equal states in one test give
    // the same shader, so pointer comparisons against it are meaningful.
    Ptr<IShader> shader(const Vertex& vertex, const Fragment& fragment = singleTextureFragment()) {
        return shaders.getShader("", vertex, fragment);
    }
    // The counter is raised before use, so the names run "source1", "source2" and so on. A
    // repeated call therefore asks for a new renderer even for the same shader and state;
    // materials that must share one have to be allocated from the same pointer.
    Ptr<CMaterialRenderer> renderer(IShader& of, const RenderState& state = {}) {
        const std::string name = "source" + std::to_string(++renderers);
        return vantor::testing::makeBatchTestRenderer(*driver, &of, name.c_str(), state);
    }
    // The parameter is looked up by semantic in the material's own renderer, because ids depend on
    // the shader's parameter list. A failed ASSERT_TRUE leaves just this helper: the test is
    // marked as failed but its next statement still runs.
    static void set(CMaterial& material, uint8_t semantic, SColor color) {
        ASSERT_TRUE(
            material.setParameterCvtColor(material.getMaterialRenderer()->getParameterIDBySemantic(semantic), 0, color))
            << int(semantic);
    }
    // The result of the read isn't checked, so ask only for semantics that the material's shader
    // has.
    static SColor get(const CMaterial& material, uint8_t semantic) {
        SColor color;
        material.getParameterCvtColor(material.getMaterialRenderer()->getParameterIDBySemantic(semantic), 0, color);
        return color;
    }
    // Changes one diagonal element of the default matrix, which is enough to make it differ from
    // the identity for a scale other than 1.
    static matrix4 scaled(float scale) {
        matrix4 matrix;
        matrix[0] = scale;
        return matrix;
    }

    // Must stay the first member: members are built in this order and destroyed in reverse, so the
    // engine is up before the driver and the shader manager exist and goes down after both are
    // gone.
    vantor::testing::EngineStartup engine;
    Ptr<IVideoDriver> driver{new CNullDriver(nullptr, {64, 64})};
    CFixedGLShaderManager shaders;
    int renderers = 0;
};

TEST_F(FixedGLBatchingPolicyTest, LitShadersGetTheColourMaterialKind) {
    struct Case {
        Vertex vertex;
        bool colorMaterialKind;
    };
    // The light count decides, not the flag: the second row sets colour material without lights
    // and still expects the plain kind, while the third has one light without the flag and expects
    // the other.
    const Case cases[] = {
        {vertexState(0, false), false},
        {vertexState(0, true), false},
        {vertexState(1, false), true},
        {vertexState(3, true), true},
    };
    for (const Case& c : cases) {
        const Ptr<IShader> fixed = shader(c.vertex);
        const Ptr<CBatchingPolicy> policy = shaders.createBatchInfo(*fixed);
        // The two casts check opposite results for the same policy. Both can pass only while
        // neither class derives from the other, since a cast to a base class would succeed as
        // well.
        EXPECT_EQ(dynamic_cast<CFixedGLColorMaterialBatchingPolicy*>(policy.get()) != nullptr, c.colorMaterialKind)
            << c.vertex.bits;
        EXPECT_EQ(dynamic_cast<CFixedGLBatchingPolicy*>(policy.get()) != nullptr, !c.colorMaterialKind)
            << c.vertex.bits;
        EXPECT_EQ(policy->getShader(), fixed.get());
        // The mask is the same for both kinds, with or without lights.
        EXPECT_EQ(policy->getBatchingSemanticMask(), 0x22000u);
    }
    // Another kind of shader gets the general policy.
    vantor::testing::BatchTestShader programmable(driver.get());
    const Ptr<CBatchingPolicy> general = shaders.createBatchInfo(programmable);
    // typeid reports the dynamic type only for an expression of polymorphic class type, so it gets
    // a reference and not the pointer. Unlike dynamic_cast it demands exactly CBatchingPolicy and
    // would reject a derived class.
    const CBatchingPolicy& generalPolicy = *general;
    EXPECT_EQ(typeid(generalPolicy), typeid(CBatchingPolicy));
}

TEST_F(FixedGLBatchingPolicyTest, LaysOutTheShadersInputsPacked) {
    // A constant colour replaces the vertex colour, so this shader has no colour input; a colour
    // generation mode also brings in the normal, which is why its row lists one.
    Vertex constantColor;
    constantColor.setColorGen(Vertex::ECGM_CONSTANT);
    struct Case {
        Vertex vertex;
        Fragment fragment;
        // Attribute and offset of each stream, then the stride.
        std::vector<std::pair<uint8_t, uint32_t>> streams;
        uint32_t stride;
    };
    // Offsets add up the packed sizes: three floats of position take 12 bytes, two of texture
    // coordinate 8, three of normal 12 and a colour 4. For the third row that gives 0, 12, 12 + 8
    // = 20, 20 + 12 = 32 and a stride of 36.
    const Case cases[] = {
        {vertexState(0, false),
         singleTextureFragment(),
         {{EVA_POSITION, 0}, {EVA_TEXCOORD0, 12}, {EVA_COLOR0, 20}},
         24},
        // Lit without colour material: no colour input, none added.
        {vertexState(1, false), Fragment{}, {{EVA_POSITION, 0}, {EVA_NORMAL, 12}}, 24},
        {vertexState(1, true),
         singleTextureFragment(),
         {{EVA_POSITION, 0}, {EVA_TEXCOORD0, 12}, {EVA_NORMAL, 20}, {EVA_COLOR0, 32}},
         36},
        // No colour input: the plain kind adds one for the material colours.
        {constantColor, Fragment{}, {{EVA_POSITION, 0}, {EVA_NORMAL, 12}, {EVA_COLOR0, 24}}, 28},
    };
    for (const Case& c : cases) {
        const Ptr<IShader> fixed = shader(c.vertex, c.fragment);
        const Ptr<CBatchingPolicy> policy = shaders.createBatchInfo(*fixed);
        // A new buffer for each case, so that streams set up for an earlier shader can't be
        // counted in this one.
        Ptr<vantor::scene::CAppendMeshBuffer> buffer(
            new vantor::scene::CAppendMeshBuffer(1024, 256, driver.get(), EBU_CLIENT_MEMORY, 0xFFFFFFFF, EIT_16BIT));
        policy->prepareAppendMeshBuffer(*buffer);

        const CVertexStreams& streams = *buffer->getVertexStreams();
        EXPECT_EQ(buffer->getVertexStride(), c.stride) << c.vertex.bits;
        // Counts the streams that have a buffer, as the loop over the expected attributes would
        // miss a surplus one. Streams without a buffer may be present and don't count.
        uint32_t withBuffer = 0;
        for (uint32_t position = 0; position < streams.getStreamCount(); ++position) {
            withBuffer += streams[position].buffer ? 1 : 0;
        }
        EXPECT_EQ(withBuffer, c.streams.size()) << c.vertex.bits;
        for (const auto& [attribute, offset] : c.streams) {
            // Streams are indexed by attribute number here. That holds because the policy's
            // attribute map sends each expected attribute to the stream of the same number, which
            // the last check of this loop confirms.
            EXPECT_TRUE(streams[attribute].buffer) << int(attribute);
            EXPECT_EQ(streams[attribute].offset, offset) << int(attribute);
            EXPECT_EQ(streams[attribute].stride, c.stride) << int(attribute);
            EXPECT_EQ(streams[attribute].componentType, attribute == EVA_COLOR0 ? EVAVT_UNSIGNED_BYTE : EVAVT_FLOAT);
            EXPECT_EQ(policy->getVertexAttributeMap()->getStreamIndex(attribute), attribute);
        }
        // Both halves of the pair are empty for these policies, so a caller has to cope with a
        // missing layout and map here; the map in use comes from getVertexAttributeMap.
        const auto [layout, map] = policy->createVertexLayout();
        EXPECT_FALSE(layout);
        EXPECT_FALSE(map);
    }
}

TEST_F(FixedGLBatchingPolicyTest, ThePlainBatchMaterialIsMadeOnceWithWhiteDiffuseAndIdentityTextureMatrices) {
    const Ptr<IShader> fixed = shader(vertexState(0, false));
    const Ptr<CBatchingPolicy> policy = shaders.createBatchInfo(*fixed);
    const Ptr<CMaterial> source = CMaterial::allocate(renderer(*fixed), "crate");
    set(*source, ESPS_DIFFUSE_COLOR, SColor(0xFF00FF00));
    // The source gets a texture matrix and a green diffuse colour that the batch material must not
    // take over, since the appended vertices carry the effect of both.
    vantor::testing::setTextureMatrix(*source, scaled(4.0f));
    RenderState blended;
    blended.set(RenderState::kBlendEnable, 1);
    const Ptr<CMaterial> other = CMaterial::allocate(renderer(*fixed, blended), "glass");
    // Read after both source renderers have been made, so a later difference of one is the batch
    // renderer alone.
    const uint16_t renderersBefore = driver->getMaterialRendererManager()->getMaterialRendererCount();

    const Ptr<CMaterial> first = policy->getBatchMaterial(*source, 0);
    ASSERT_TRUE(first);
    const CMaterialRenderer& batchRenderer = *first->getMaterialRenderer();
    EXPECT_EQ(batchRenderer.getTechniqueCount(), 1);
    EXPECT_EQ(batchRenderer.getTechniqueID("ZeTechnique"), 0);
    EXPECT_EQ(batchRenderer.getPass(0, 0)->shader, fixed);
    // Opaque white and not the source's green: in an unlit batch the diffuse colour travels in the
    // vertex colours.
    EXPECT_EQ(get(*first, ESPS_DIFFUSE_COLOR).color, 0xFFFFFFFFu);
    matrix4 texture;
    first->getParameterMatrix(batchRenderer.getParameterIDBySemantic(ESPS_TEXTURE_MATRIX), 0, texture);
    // A scale of 4 left in the batch material would act on coordinates already multiplied by 4,
    // giving 16 in all.
    EXPECT_TRUE(texture.isIdentity());

    // A source of another render state: one batch renderer still, its pass brought to that state.
    const Ptr<CMaterial> second = policy->getBatchMaterial(*other, 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(driver->getMaterialRendererManager()->getMaterialRendererCount(), renderersBefore + 1);
    // Read through the reference taken before the second call, which shows that the existing pass
    // was changed in place.
    EXPECT_TRUE(batchRenderer.getPass(0, 0)->renderState == blended);
}

TEST_F(FixedGLBatchingPolicyTest, TheColourMaterialBatchHasATechniqueForEachShaderOfThePair) {
    for (const bool colorMaterial : {false, true}) {
        const Ptr<IShader> fixed = shader(vertexState(1, colorMaterial));
        const Ptr<CBatchingPolicy> policy = shaders.createBatchInfo(*fixed);
        // A cast to a reference throws if the policy is of another kind, which fails the test at
        // this point. The reference owns nothing; policy keeps the object alive.
        auto& lit = dynamic_cast<CFixedGLColorMaterialBatchingPolicy&>(*policy);
        const Ptr<CMaterial> source = CMaterial::allocate(renderer(*fixed), "lamp");
        set(*source, ESPS_DIFFUSE_COLOR, SColor(0xFF102030));
        set(*source, ESPS_SPECULAR_COLOR, SColor(0xFF405060));
        vantor::testing::setTextureMatrix(*source, scaled(2.0f));
        const uint16_t renderersBefore = driver->getMaterialRendererManager()->getMaterialRendererCount();

        const Ptr<CMaterial> batch = policy->getBatchMaterial(*source, 0);
        ASSERT_TRUE(batch);
        EXPECT_EQ(policy->getBatchMaterial(*source, 0), batch);
        EXPECT_EQ(driver->getMaterialRendererManager()->getMaterialRendererCount(), renderersBefore + 1);
        const CMaterialRenderer& batchRenderer = *batch->getMaterialRenderer();
        ASSERT_EQ(batchRenderer.getTechniqueCount(), 2);
        EXPECT_EQ(batchRenderer.getTechniqueID("NoColorMaterial"), 0);
        EXPECT_EQ(batchRenderer.getTechniqueID("ColorMaterial"), 1);
        // The cast is unchecked, so it relies on both passes holding fixed-function shaders: the
        // policy's own and its twin.
        const auto flagOf = [&](uint8_t technique) {
            return static_cast<const CFixedGLShader&>(*batchRenderer.getPass(technique, 0)->shader)
                .getVertexState()
                .getColorMaterialEnable();
        };
        EXPECT_FALSE(flagOf(0));
        EXPECT_TRUE(flagOf(1));
        // The batch draws with the policy's own shader; the twin has the other flag and the same light count.
        const uint8_t own = colorMaterial ? 1 : 0;
        EXPECT_EQ(lit.getBatchTechnique(), own);
        EXPECT_EQ(batch->getTechnique(), own);
        EXPECT_EQ(batchRenderer.getPass(own, 0)->shader, fixed);
        ASSERT_TRUE(lit.getTwinShader());
        EXPECT_EQ(batchRenderer.getPass(1 - own, 0)->shader, lit.getTwinShader());
        EXPECT_EQ(static_cast<const CFixedGLShader&>(*lit.getTwinShader()).getVertexState().getLightCount(), 1u);

        // Unlike the plain kind, this one copies the material colours of the source, because
        // lighting reads them from the batch material. The texture matrix is still reset to the
        // identity.
        EXPECT_EQ(get(*batch, ESPS_DIFFUSE_COLOR).color, 0xFF102030u);
        EXPECT_EQ(get(*batch, ESPS_SPECULAR_COLOR).color, 0xFF405060u);
        matrix4 texture;
        batch->getParameterMatrix(batchRenderer.getParameterIDBySemantic(ESPS_TEXTURE_MATRIX), 0, texture);
        EXPECT_TRUE(texture.isIdentity());

        // A new render state reaches both techniques.
        RenderState culled;
        culled.set(RenderState::kCullFace, 2);
        // The returned material isn't needed; the call itself brings the passes up to date. If the
        // twin's pass were left out, a change of technique would draw with the old render state.
        policy->getBatchMaterial(*CMaterial::allocate(renderer(*fixed, culled), "lamp2"), 0);
        EXPECT_TRUE(batchRenderer.getPass(0, 0)->renderState == culled);
        EXPECT_TRUE(batchRenderer.getPass(1, 0)->renderState == culled);
    }
}

TEST_F(FixedGLBatchingPolicyTest, DrawsJoinABatchWhenOnlyWhatTheVerticesCarryDiffers) {
    // One change per case, so a wrong answer points to a single property.
    enum EChange { kNone, kTextureMatrix, kDiffuse, kAmbient, kSpecular, kRenderState, kNoMaterial };
    struct Case {
        Vertex vertex;
        EChange change;
        bool batchable;
    };
    const Case cases[] = {
        // Unlit: the diffuse colour travels in the vertex colours.
        {vertexState(0, false), kNone, true},
        {vertexState(0, false), kTextureMatrix, true},
        {vertexState(0, false), kDiffuse, true},
        {vertexState(0, false), kRenderState, false},
        {vertexState(0, false), kNoMaterial, false},
        // Lit without colour material: the material colours light the batch.
        {vertexState(1, false), kTextureMatrix, true},
        {vertexState(1, false), kDiffuse, false},
        {vertexState(1, false), kAmbient, false},
        {vertexState(1, false), kSpecular, false},
        {vertexState(1, false), kRenderState, false},
        // Lit with colour material: the vertex colours stand for the diffuse colour.
        {vertexState(1, true), kTextureMatrix, true},
        {vertexState(1, true), kDiffuse, true},
        {vertexState(1, true), kSpecular, false},
        {vertexState(1, true), kNoMaterial, false},
    };
    for (const Case& c : cases) {
        const Ptr<IShader> fixed = shader(c.vertex);
        const Ptr<CBatchingPolicy> policy = shaders.createBatchInfo(*fixed);
        // Both materials share this renderer except in the render state case, so that nothing but
        // the chosen change separates them.
        const Ptr<CMaterialRenderer> plain = renderer(*fixed);
        const Ptr<CMaterial> first = CMaterial::allocate(plain, "a");
        // Before getBatchMaterial has run there is nothing to compare with, and the answer is no
        // even for a material that would match. Callers must create the batch material first.
        EXPECT_FALSE(policy->isBatchable(first.get(), 0)) << "no batch yet";
        ASSERT_TRUE(policy->getBatchMaterial(*first, 0));

        RenderState blended;
        blended.set(RenderState::kBlendEnable, 1);
        // The render state belongs to the renderer's pass and not to the material, so this change
        // needs a second renderer.
        Ptr<CMaterial> second = CMaterial::allocate(c.change == kRenderState ? renderer(*fixed, blended) : plain, "b");
        switch (c.change) {
        case kTextureMatrix:
            vantor::testing::setTextureMatrix(*second, scaled(3.0f));
            break;
        case kDiffuse:
            set(*second, ESPS_DIFFUSE_COLOR, SColor(0xFF0000FF));
            break;
        case kAmbient:
            set(*second, ESPS_AMBIENT_COLOR, SColor(0xFF00FF00));
            break;
        case kSpecular:
            set(*second, ESPS_SPECULAR_COLOR, SColor(0xFFFF0000));
            break;
        case kNoMaterial:
            // A null material is a legal question and gets the answer no, for lit and unlit
            // shaders alike.
            second = nullptr;
            break;
        default:
            break;
        }
        // Compares the second material with the batch filled from the first. Example: with one
        // light and colour material, another diffuse colour still joins, but another specular
        // colour doesn't, as the vertices carry no specular colour.
        EXPECT_EQ(policy->isBatchable(second.get(), 0), c.batchable) << c.vertex.bits << " change " << c.change;
    }
}

} // namespace
} // namespace fixed_gl_batching_policy_tests
