// Drawing emitters: the corners and texture coordinates of every render type, atlas cells, fade, the one draw
// per emitter through the shared quad indices, mesh particles and registration.
#include "lumet/CEmitterInstance.h"

#include "Device/DeviceOptions.h"

#include "tests/src/lumet/EmitterTestScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using lumet::CEmitterInstance;
using vantor::Ptr;
using vantor::core::vector3df;
using Vertex = vesk::test::SParticleDraw::SVertex;

// Fixture for the drawing tests. gtest builds a fresh one per test, so each starts with its own
// scene. OneParticle prepares a node and Draw renders it, answering what the test driver recorded.
class EmitterDrawTest : public ::testing::Test {
protected:
    // A still, unturned 2 x 1 particle at the origin of the given render type, with the frame (0, 0, 1, 1).
    Ptr<CEmitterInstance> OneParticle(int32_t renderType) {
        const Ptr<CEmitterInstance> node = world.Add();
        node->SetRenderType(renderType);
        node->SetSizeX(2.0f);
        node->SetSizeY(1.0f);
        node->SetVelocity({});
        node->SetAlignToMotion(false);
        // Equal bounds leave no choice of rate. The first step of a cycle bears one particle, and
        // at one a second the next is not due within the short steps used here.
        node->SetRateMin(1);
        node->SetRateMax(1);
        node->Update(0.001f);
        EXPECT_EQ(node->GetParticleCount(), 1);
        return node;
    }
    // The node's draw as the frame asks for it.
    const vesk::test::SParticleDraw* Draw(CEmitterInstance& node) {
        // Clearing here means a pointer from an earlier Draw must not be used after the next call,
        // because it points into this list.
        world.driver->draws.clear();
        // The argument is a made-up non-null pointer that addresses no object, so the test relies
        // on render not reading through it.
        node.render(reinterpret_cast<void*>(uintptr_t{1}));
        // Null tells the caller that the node drew nothing, which some tests expect.
        return world.driver->draws.empty() ? nullptr : &world.driver->draws.back();
    }
    static void ExpectCorner(const Vertex& v, const vector3df& at, float u, float w) {
        EXPECT_NEAR(v.x, at.X, 1e-5f);
        EXPECT_NEAR(v.y, at.Y, 1e-5f);
        EXPECT_NEAR(v.z, at.Z, 1e-5f);
        EXPECT_NEAR(v.u, u, 1e-6f);
        EXPECT_NEAR(v.v, w, 1e-6f);
    }

    vesk::test::EmitterScene world;
};

TEST_F(EmitterDrawTest, ACameraFacingQuadHasTheCornersAndCoordinatesOfItsFrame) {
    const Ptr<CEmitterInstance> node = OneParticle(1);
    for (const float startAngle : {0.0f, 0.0000005f}) { // a start angle this small turns nothing
        // The record is changed in place with no Update after it, so the particle keeps its
        // position and age between the two draws.
        node->GetParticles()[0].startAngle = startAngle;
        const vesk::test::SParticleDraw* draw = Draw(*node);
        ASSERT_NE(draw, nullptr);
        EXPECT_TRUE(draw->indexed);
        EXPECT_EQ(draw->count, 6u);
        ASSERT_EQ(draw->vertices.size(), 4u);
        // Half the width is 1 and half the height 0.5, so the corners lie at x = -1 or 1 and y =
        // -0.5 or 0.5. u runs against x: the left side has 1 and the right side 0.
        ExpectCorner(draw->vertices[0], {-1.0f, -0.5f, 0.0f}, 1.0f, 0.0f);
        ExpectCorner(draw->vertices[1], {-1.0f, 0.5f, 0.0f}, 1.0f, 1.0f);
        ExpectCorner(draw->vertices[2], {1.0f, 0.5f, 0.0f}, 0.0f, 1.0f);
        ExpectCorner(draw->vertices[3], {1.0f, -0.5f, 0.0f}, 0.0f, 0.0f);
        EXPECT_EQ(draw->vertices[0].colour[3], node->GetParticles()[0].colour[3]);
    }
}

TEST_F(EmitterDrawTest, AFixedQuadTurnsByItsAnglesInTheNodesSpace) {
    const Ptr<CEmitterInstance> node = OneParticle(0);
    // The angle is set after the birth and still turns the quad, so it is taken from the node at
    // the draw and not stored in the record.
    node->SetAngleZ(90.0f);
    const vesk::test::SParticleDraw* draw = Draw(*node);
    ASSERT_NE(draw, nullptr);
    // Width along +y, height along -x.
    ExpectCorner(draw->vertices[0], {0.5f, -1.0f, 0.0f}, 1.0f, 0.0f);
    // A quarter turn takes (x, y) to (-y, x): the unturned corner (1, 0.5) lands on (-0.5, 1). The
    // texture coordinates stay with their corner.
    ExpectCorner(draw->vertices[2], {-0.5f, 1.0f, 0.0f}, 0.0f, 1.0f);
}

TEST_F(EmitterDrawTest, TrianglesAndMeshParticlesDrawWithoutIndices) {
    const Ptr<CEmitterInstance> triangle = OneParticle(4);
    const vesk::test::SParticleDraw* draw = Draw(*triangle);
    ASSERT_NE(draw, nullptr);
    EXPECT_FALSE(draw->indexed);
    EXPECT_EQ(draw->count, 3u);
    // C, C + U + R, C + U - R with the frame's three pairs (0, 0), (1, 1), (1, 0).
    ExpectCorner(draw->vertices[0], {0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    // With C at the origin, U = (0, 0.5) and R = (1, 0), C + U + R gives (1, 0.5).
    ExpectCorner(draw->vertices[1], {1.0f, 0.5f, 0.0f}, 1.0f, 1.0f);
    ExpectCorner(draw->vertices[2], {-1.0f, 0.5f, 0.0f}, 1.0f, 0.0f);

    // The particle exists, as OneParticle has checked, yet type 6 adds no entry to the driver's
    // list of particle draws.
    const Ptr<CEmitterInstance> mesh = OneParticle(6);
    EXPECT_EQ(Draw(*mesh), nullptr);
    // Values on either side of the types used here must draw nothing and not fall back to a quad.
    for (const int32_t type : {-1, 7}) {
        const Ptr<CEmitterInstance> nothing = OneParticle(type);
        EXPECT_EQ(Draw(*nothing), nullptr);
    }
}

TEST_F(EmitterDrawTest, AtlasCellsFollowTheParticlesAge) {
    const Ptr<CEmitterInstance> node = OneParticle(1);
    node->SetAtlas(true, 4, 2, 999);
    // The arguments are the frame index, then u0, v0, u1, v1. A cell is thus 0.25 wide and 0.5
    // high, and the other cells are reached by steps of that size.
    node->SetFrameRect(0, 0.0f, 0.5f, 0.25f, 0.0f); // the first of 4 x 2 cells
    const struct {
        float age;
        float u1;
        float v0;
    } cases[] = {{0.0f, 0.25f, 0.5f}, {0.5f, 0.25f, 1.0f}, {0.7f, 0.5f, 1.0f}, {1.0f, 0.25f, 0.5f}};
    for (const auto& c : cases) {
        node->GetParticles()[0].age = c.age;
        const vesk::test::SParticleDraw* draw = Draw(*node);
        ASSERT_NE(draw, nullptr);
        // Corner 0 carries u1 and v0 of the cell, and these two values are enough to tell the
        // column and the row.
        EXPECT_FLOAT_EQ(draw->vertices[0].u, c.u1) << c.age;
        EXPECT_FLOAT_EQ(draw->vertices[0].v, c.v0) << c.age;
    }
}

TEST_F(EmitterDrawTest, OneDrawShowsAtMost256QuadsThroughTheSharedIndices) {
    const Ptr<CEmitterInstance> node = world.Add();
    node->SetRateMin(400);
    node->SetRateMax(400);
    // The request is made before the first Update, whose birth already needs a block from the
    // pool.
    node->GetParticles().SetRequest(400);
    node->Update(0.1f);
    // The first step bears a single particle whatever the rate. This long one has hundreds due, so
    // the size of the block and not the rate sets the count.
    node->Update(1.0f);
    ASSERT_EQ(node->GetParticleCount(), 256); // the largest block of the pool
    const vesk::test::SParticleDraw* draw = Draw(*node);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(world.driver->draws.size(), 1u);
    // 256 quads with 4 corners each give 1024 vertices, and with 6 indices each 1536 indices.
    EXPECT_EQ(draw->vertices.size(), 1024u);
    EXPECT_EQ(draw->count, 1536u);
    // The last record's corners come first.
    EXPECT_NEAR(draw->vertices[0].z, node->GetParticles()[255].position.Z, 1e-3f);
}

TEST_F(EmitterDrawTest, AFadeBelowOneDecaysTheColoursAtEveryDraw) {
    const Ptr<CEmitterInstance> node = OneParticle(1);
    node->SetFade(0.5f);
    // Each draw starts from the result of the last one and drops the fraction: 255 * 0.5 = 127.5
    // gives 127, then 63.5 gives 63 and 31.5 gives 31.
    const std::vector<uint8_t> alphas = {127, 63, 31};
    for (const uint8_t alpha : alphas) {
        const vesk::test::SParticleDraw* draw = Draw(*node);
        ASSERT_NE(draw, nullptr);
        EXPECT_EQ(draw->vertices[3].colour[3], alpha);
        // The faded value is written back to the record, so rendering a node twice in a frame
        // would fade it twice.
        EXPECT_EQ(node->GetParticles()[0].colour[3], alpha);
    }
}

TEST_F(EmitterDrawTest, LocalParticlesFollowTheNodeUntilTheEffectIsReleased) {
    const Ptr<CEmitterInstance> node = world.Add();
    node->SetWorldSpace(false);
    node->GetFollowCurve().GetChannel(0).values[0] = 1.0f;
    node->SetVelocity({});
    node->SetAlignToMotion(false);
    node->SetRateMin(1);
    node->SetRateMax(1);
    node->Update(0.001f);
    node->setPosition({3.0f, 0.0f, 0.0f});
    // No scene traversal runs in this test, so the absolute position is brought up to date by hand
    // before the next Update.
    node->updateAbsolutePositionTree(false);
    node->Update(0.001f);
    const vesk::test::SParticleDraw* draw = Draw(*node);
    ASSERT_NE(draw, nullptr);
    // Corners 0 and 2 are opposite, so their mean is the centre of the quad whatever its size.
    EXPECT_NEAR((draw->vertices[0].x + draw->vertices[2].x) / 2, 3.0f, 1e-5f);
    node->SetReleased(true);
    node->Update(0.001f);
    draw = Draw(*node);
    ASSERT_NE(draw, nullptr);
    // The node still stands at x = 3, but once released the particle is drawn back at its
    // birthplace.
    EXPECT_NEAR((draw->vertices[0].x + draw->vertices[2].x) / 2, 0.0f, 1e-5f);
}

TEST_F(EmitterDrawTest, TheSharedQuadIndicesLiveAsLongAsTheNodesThatUseThem) {
    world.manager->GetGlobalRoot()->removeAll();
    EXPECT_EQ(CEmitterInstance::GetSharedQuadIndices(), nullptr);
    Ptr<CEmitterInstance> a = world.Add();
    Ptr<CEmitterInstance> b = world.Add();
    // A raw pointer is kept on purpose: a Ptr held by the test would keep the buffer alive and
    // spoil the checks below.
    const vantor::video::IBuffer* shared = CEmitterInstance::GetSharedQuadIndices().get();
    ASSERT_NE(shared, nullptr);
    // 256 quads * 6 indices * 2 bytes = 3072.
    EXPECT_EQ(shared->getSize(), 3072u);
    const auto* indices = reinterpret_cast<const uint16_t*>(shared->getClientData());
    ASSERT_NE(indices, nullptr);
    // The second quad repeats the pattern 0, 2, 1, 0, 3, 2 with 4 added, as its corners start at
    // vertex 4.
    EXPECT_EQ(std::vector<uint16_t>(indices + 6, indices + 12), (std::vector<uint16_t>{4, 6, 5, 4, 7, 6}));
    // Leaving the scene does not destroy the nodes, since a and b still hold them. The buffer goes
    // with the second one, not the first.
    world.manager->GetGlobalRoot()->removeAll();
    a = nullptr;
    EXPECT_EQ(CEmitterInstance::GetSharedQuadIndices().get(), shared);
    b = nullptr;
    EXPECT_EQ(CEmitterInstance::GetSharedQuadIndices(), nullptr);
    Ptr<CEmitterInstance> c = world.Add();
    EXPECT_NE(CEmitterInstance::GetSharedQuadIndices(), nullptr);
}

TEST_F(EmitterDrawTest, EmittersRegisterWhileShownWithParticlesAndRefractingOnesOnlyWhereAllowed) {
    DeviceOptions options;
    const Ptr<CEmitterInstance> node = world.Add();
    EXPECT_FALSE(node->onRegisterSceneNodeInternal(nullptr)); // no particle yet
    node->Update(0.01f);
    EXPECT_TRUE(node->onRegisterSceneNodeInternal(nullptr));
    node->setRenderingLayer(CEmitterInstance::kRefractionLayer);
    // Without a "ScreenTexture" parameter a refracting emitter registers as any other, without marks.
    EXPECT_TRUE(node->onRegisterSceneNodeInternal(nullptr));
    EXPECT_EQ(node->getGameData(), nullptr);
    // The options object is not passed to the node, yet changing it here alters the node's next
    // answer.
    options.postEffectsRefractedObjects = false;
    EXPECT_FALSE(node->onRegisterSceneNodeInternal(nullptr));
    // Such a device hides refracting emitters at their next birth.
    node->Update(0.5f);
    EXPECT_FALSE(node->isVisible());
}

} // namespace
