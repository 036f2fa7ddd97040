/*
 * Checks how a CBatchingPolicy, built for one shader, lays out batched vertices and derives the
 * material a batch is drawn with. Asking for a batch material makes or reuses the policy's own
 * material and brings it in line with the source; isBatchable then tells whether another material
 * could join that batch. The order of these calls therefore matters: the tests first ask for a
 * batch material and then compare others against it. A null driver stands beneath, so nothing is
 * rendered.
 */
#include "BatchTestScene.h"

#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/video/CBatchingPolicy.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor::video;
using vantor::Ptr;
using vantor::core::matrix4;
using RenderState = detail::renderpass::SRenderState;

struct BatchingPolicyTest : ::testing::Test {
    // The engine and the driver are already up here, as their member initialisers run before this
    // body. The shader has to exist before the renderer and the policy made from it.
    BatchingPolicyTest() {
        shader = new vantor::testing::BatchTestShader(driver.get());
        renderer = vantor::testing::makeBatchTestRenderer(*driver, shader.get(), "source");
        policy = new CBatchingPolicy(shader.get());
    }
    // Each call allocates a new material of the one shared renderer. The scale goes into a single
    // element of the texture matrix, so two materials of the same diffuse colour can differ in
    // nothing else.
    Ptr<CMaterial> material(vantor::video::SColor diffuse, float textureScale = 1.0f) const {
        Ptr<CMaterial> made = CMaterial::allocate(renderer, "brick");
        vantor::testing::setDiffuse(*made, diffuse);
        matrix4 texture;
        texture[0] = textureScale;
        vantor::testing::setTextureMatrix(*made, texture);
        return made;
    }

    vantor::testing::EngineStartup engine;
    Ptr<IVideoDriver> driver{new CNullDriver(nullptr, {64, 64})};
    Ptr<IShader> shader;
    Ptr<CMaterialRenderer> renderer;
    Ptr<CBatchingPolicy> policy;
};

TEST_F(BatchingPolicyTest, LaysOutTheAppendBufferInTheShaderOrder) {
    Ptr<vantor::scene::CAppendMeshBuffer> buffer(
        new vantor::scene::CAppendMeshBuffer(1024, 256, driver.get(), EBU_CLIENT_MEMORY, 0xFFFFFFFF, EIT_16BIT));
    policy->prepareAppendMeshBuffer(*buffer);

    const CVertexStreams& streams = *buffer->getVertexStreams();
    EXPECT_EQ(buffer->getVertexStride(), 24u);
    // Attributes are packed in the order the shader declares them: 12 bytes of position, 8 of
    // texture coordinates from 12, 4 of colour from 20, making the stride of 24.
    EXPECT_EQ(streams[EVA_POSITION].offset, 0u);
    EXPECT_EQ(streams[EVA_TEXCOORD0].offset, 12u);
    EXPECT_EQ(streams[EVA_COLOR0].offset, 20u);
    EXPECT_EQ(streams[EVA_COLOR0].componentType, EVAVT_UNSIGNED_BYTE);
    EXPECT_EQ(streams[EVA_COLOR0].stride, 24u);
    // In the append buffer a stream's index equals its attribute; an attribute the shader does not
    // read, such as the normal, has no stream.
    EXPECT_EQ(policy->getVertexAttributeMap()->getStreamIndex(EVA_TEXCOORD0), EVA_TEXCOORD0);
    EXPECT_EQ(policy->getVertexAttributeMap()->getStreamIndex(EVA_NORMAL), CVertexAttributeMap::kNoStream);

    // The separate layout keeps the same offsets but has no buffer bound yet. Its streams are
    // numbered by the shader's inputs, so the colour, the third, is stream 2.
    const auto [layout, map] = policy->createVertexLayout();
    const SVertexStream& color = *layout->findStream(EVA_COLOR0);
    EXPECT_EQ(color.offset, 20u);
    EXPECT_EQ(color.stride, 24u);
    EXPECT_FALSE(color.buffer);
    EXPECT_EQ(map->getStreamIndex(EVA_COLOR0), 2u);
}

TEST_F(BatchingPolicyTest, MakesOneBatchMaterialWithNeutralTextureMatrices) {
    // Counted after the fixture has made the source renderer, so the one added below is the
    // policy's own. Two requests add only one, which shows that the second reuses it.
    const uint16_t renderersBefore = driver->getMaterialRendererManager()->getMaterialRendererCount();
    const Ptr<CMaterial> source = material(SColor(0xFF00FF00), 4.0f);
    const Ptr<CMaterial> first = policy->getBatchMaterial(*source, 0);
    const Ptr<CMaterial> second = policy->getBatchMaterial(*source, 0);

    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(driver->getMaterialRendererManager()->getMaterialRendererCount(), renderersBefore + 1);
    EXPECT_NE(policy->getBatchRendererID(), CBatchingPolicy::kNoRenderer);
    // A result of 0 from rfind at position 0 means that the name starts with the source's name and
    // an underscore.
    EXPECT_EQ(std::string(first->getName()).rfind("brick_", 0), 0u);
    matrix4 texture;
    first->getParameterMatrix(first->getMaterialRenderer()->getParameterIDBySemantic(ESPS_TEXTURE_MATRIX), 0, texture);
    // The source's scale of 4 is not taken over, while its diffuse colour below is.
    EXPECT_TRUE(texture.isIdentity());
    SColor diffuse;
    first->getParameterCvtColor(first->getMaterialRenderer()->getParameterIDBySemantic(ESPS_DIFFUSE_COLOR), 0, diffuse);
    EXPECT_EQ(diffuse.color, 0xFF00FF00u);
}

TEST_F(BatchingPolicyTest, BatchesMaterialsThatDifferOnlyInTheirTextureMatrices) {
    EXPECT_FALSE(policy->isBatchable(nullptr, 0));
    // White becomes the colour later materials are compared with. A scale of 3 instead of 1 is
    // ignored, whereas another diffuse colour is refused even at the same scale.
    policy->getBatchMaterial(*material(SColor(0xFFFFFFFF), 1.0f), 0);

    EXPECT_TRUE(policy->isBatchable(material(SColor(0xFFFFFFFF), 3.0f).get(), 0));
    EXPECT_FALSE(policy->isBatchable(material(SColor(0xFF0000FF), 1.0f).get(), 0));
    const Ptr<IShader> otherShader = new vantor::testing::BatchTestShader(driver.get(), "other");
    const Ptr<CMaterial> other =
        CMaterial::allocate(vantor::testing::makeBatchTestRenderer(*driver, otherShader.get(), "other"), "o");
    EXPECT_FALSE(policy->isBatchable(other.get(), 0));
}

TEST_F(BatchingPolicyTest, KeepsDrawsOfAnotherRenderStateApartAndTakesItOver) {
    policy->getBatchMaterial(*material(SColor(0xFFFFFFFF)), 0);
    RenderState blended;
    blended.set(RenderState::kBlendEnable, 1);
    const Ptr<CMaterial> source =
        CMaterial::allocate(vantor::testing::makeBatchTestRenderer(*driver, shader.get(), "blended", blended), "b");

    // Asked before the next call, which takes over the blended state. The shader is the same as
    // before, so sharing it is not enough to join a batch.
    EXPECT_FALSE(policy->isBatchable(source.get(), 0));
    const Ptr<CMaterial> batch = policy->getBatchMaterial(*source, 0);

    EXPECT_TRUE(batch->getMaterialRenderer()->getPass(0, 0)->renderState == blended);
}

TEST_F(BatchingPolicyTest, TheBatchMaterialTakesEachSourcesLightingObject) {
    // Empty, since only its identity and its reference count are looked at.
    struct SLighting : vantor::IReferenceCounted {};
    const Ptr<SLighting> first(new SLighting), second(new SLighting);
    const Ptr<CMaterial> lit = material(SColor(0xFFFFFFFF));
    lit->setAttachedObject(first);
    const Ptr<CMaterial> batch = policy->getBatchMaterial(*lit, 0);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->getAttachedObject(), first);

    lit->setAttachedObject(second);
    // The result is ignored on purpose: the batch material already held must itself change to the
    // second object.
    policy->getBatchMaterial(*lit, 0);
    EXPECT_EQ(batch->getAttachedObject(), second);
    // Only the test's own pointer is left, as both the source and the batch material have moved on
    // to the second object.
    EXPECT_EQ(first->getReferenceCount(), 1) << "the batch let the previous one go";
}

} // namespace
