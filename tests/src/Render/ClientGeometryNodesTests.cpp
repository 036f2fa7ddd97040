// The game's drawn nodes on client-memory geometry: tracers (spans, fade, scroll, camera-facing ribbon), streaks,
// the premultiplied quad and the HUD's rectangle batch, and what their draws ask of the driver.
#include "Render/CHudQuadBatchSceneNode.h"
#include "Render/CLaserBeamSceneNode.h"
#include "Render/CProjectileStreakSceneNode.h"
#include "Render/CTracerSceneNode.h"
#include "Render/CUnlitQuadSceneNode.h"

#include "tests/support/MathExpectations.h"

#include "vantor/core/startup.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CPrimitiveStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using PassState = vantor::video::detail::renderpass::SRenderState;

// A null driver that records each draw: its index and vertex counts and the pass state it ran with.
class DrawLogDriver : public vantor::video::CNullDriver {
public:
    DrawLogDriver() : CNullDriver(nullptr, {100, 100}) {}
    struct SDraw {
        uint32_t indices;
        uint32_t vertices;
        PassState state;
    };
    void draw(const vantor::video::CVertexStreams* streams, const vantor::video::CPrimitiveStream& primitives,
              vantor::video::CDriverBinding** /*binding*/) override {
        draws.push_back({primitives.count, streams != nullptr ? streams->getVertexCount() : 0,
                         getRequestedPassState()});
        drawnEnd.push_back(primitives.endVertex);
    }
    std::vector<SDraw> draws;
    std::vector<uint32_t> drawnEnd;
};

struct ClientNodesTest : ::testing::Test {
    ClientNodesTest() {
        vantor::core::startup();
        driver = new DrawLogDriver;
        manager = new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller);
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
    }
    ~ClientNodesTest() override {
        manager->getRootSceneNode()->removeAll();
        manager = nullptr;
        driver = nullptr;
        vantor::core::shutdown();
    }
    vantor::scene::ISceneNode* Root() { return manager->getRootSceneNode(); }
    Ptr<vantor::scene::ISceneNode> RootPtr() { return Ptr<vantor::scene::ISceneNode>(Root()); }

    Ptr<DrawLogDriver> driver;
    Ptr<vantor::scene::CSceneManager> manager;
    Ptr<vantor::scene::CCameraSceneNode> camera{new vantor::scene::CCameraSceneNode(1, {0, 0, 10}, {0, 0, 0})};
};

std::vector<uint32_t> Alphas(const CClientGeometrySceneNode& node) {
    std::vector<uint32_t> alphas;
    for (const SClientVertex& vertex : node.GetVertices()) {
        alphas.push_back(vertex.color >> 24);
    }
    return alphas;
}

// Head and tail are half the length each below 5.12 (no body), else 2.56 with a body texture span of
// (L − 5.12) / 128; the box runs from the node to the shot's end, widened by w on every side.
TEST_F(ClientNodesTest, TracerSpansFollowTheShotLength) {
    const Ptr<CTracerSceneNode> tracer(new CTracerSceneNode(RootPtr()));
    EXPECT_EQ(tracer->getParent(), Root());
    EXPECT_EQ(tracer->getType(), vantor::scene::makeTypeCode('v', 'q', 'r', 'g'));
    EXPECT_EQ(tracer->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7, 8, 9, 10, 9, 10, 11}));
    const struct {
        float length, endSpan, bodySpan;
    } cases[] = {{4.0f, 2.0f, 0.0f}, {300.0f, 2.56f, (300.0f - 5.12f) / 128.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(CTracerSceneNode::EndSpan(c.length), c.endSpan);
        tracer->SetTexture(nullptr, 0.5f, 0.0f);
        tracer->SetDirection({0, c.length, 0});
        EXPECT_FLOAT_EQ(tracer->GetLength(), c.length);
        EXPECT_FLOAT_EQ(tracer->GetVertices()[6].u, c.bodySpan) << c.length;
        EXPECT_FLOAT_EQ(tracer->GetVertices()[7].v, 1.0f);
        EXPECT_EQ(tracer->getBoundingBox().MinEdge, vector3df(-0.5f, -0.5f, -0.5f));
        EXPECT_EQ(tracer->getBoundingBox().MaxEdge, vector3df(0.5f, c.length + 0.5f, 0.5f));
    }
    tracer->remove();
}

// FadeOut(16) on a fresh tracer: the four end vertices (alpha 15) drop to 0 and are counted, the others to 239;
// an alpha equal to the step becomes 0 uncounted; once all twelve start below the step the call answers false.
// SetDirection brings the colours back.
TEST_F(ClientNodesTest, TracerFadesVertexByVertex) {
    const Ptr<CTracerSceneNode> tracer(new CTracerSceneNode(RootPtr()));
    tracer->SetDirection({0, 10, 0});
    EXPECT_TRUE(tracer->FadeOut(16));
    const std::vector<uint32_t> faded{0, 0, 239, 239, 239, 239, 239, 239, 239, 239, 0, 0};
    EXPECT_EQ(Alphas(*tracer), faded);
    EXPECT_EQ(tracer->GetVertices()[2].color & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_TRUE(tracer->FadeOut(239));
    EXPECT_EQ(Alphas(*tracer), std::vector<uint32_t>(12, 0));
    EXPECT_FALSE(tracer->FadeOut(1));

    tracer->SetDirection({0, 10, 0});
    const std::vector<uint32_t> full{15, 15, 255, 255, 255, 255, 255, 255, 255, 255, 15, 15};
    EXPECT_EQ(Alphas(*tracer), full);
    tracer->remove();
}

// The texture offset comes from this frame's time alone: equal frames give equal offsets; the u of each pair
// is the offset plus its span's.
TEST_F(ClientNodesTest, TracerScrollsByTheFramesTime) {
    const Ptr<CTracerSceneNode> tracer(new CTracerSceneNode(RootPtr()));
    tracer->SetDirection({0, 300, 0});
    tracer->onAnimate(160.0f);
    EXPECT_FLOAT_EQ(tracer->GetTextureOffset(), 0.25f);
    tracer->onAnimate(160.0f);
    EXPECT_FLOAT_EQ(tracer->GetTextureOffset(), 0.25f);
    const float c = CTracerSceneNode::BodyTextureSpan(300.0f);
    const float expected[12] = {0.25f, 0.25f, 0.27f, 0.27f, 0.25f, 0.25f, 0.25f + c, 0.25f + c,
                                0.25f, 0.25f, 0.27f, 0.27f};
    for (int i = 0; i < 12; ++i) {
        EXPECT_FLOAT_EQ(tracer->GetVertices()[i].u, expected[i]) << i;
    }
    tracer->remove();
}

// Drawn, the ribbon lies in world space along the shot, w to each side across the view, with back-face culling
// off for the draw only; without an active camera nothing is drawn.
TEST_F(ClientNodesTest, TracerRibbonFacesTheCameraAndDrawsUnculled) {
    const Ptr<CTracerSceneNode> tracer(new CTracerSceneNode(RootPtr()));
    tracer->setPosition({1, 0, 0});
    tracer->SetTexture(nullptr, 0.5f, 0.0f);
    tracer->SetDirection({0, 20, 0});
    camera->setPosition({1, 0, 10});
    manager->getRootSceneNode()->updateAbsolutePositionTree(true);
    PassState before = driver->getRequestedPassState();
    before.set(PassState::kCullEnable, 1);
    driver->setRequestedPassState(before);

    tracer->renderInternal(nullptr);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].indices, 18u);
    EXPECT_EQ(driver->drawnEnd[0], 12u);
    EXPECT_EQ(driver->draws[0].state.get(PassState::kCullEnable), 0u);
    EXPECT_EQ(driver->getRequestedPassState().get(PassState::kCullEnable), 1u);
    // The shot runs along +y; the camera looks from +z, so the ribbon spreads along x.
    const std::vector<SClientVertex>& v = tracer->GetVertices();
    vesk::test::expectNear(v[0].position, {0.5f, 0, 0});
    vesk::test::expectNear(v[1].position, {1.5f, 0, 0});
    vesk::test::expectNear(v[2].position, {0.5f, 2.56f, 0});
    vesk::test::expectNear(v[7].position, {1.5f, 17.44f, 0});
    vesk::test::expectNear(v[11].position, {1.5f, 20, 0});

    manager->setActiveCamera(nullptr);
    tracer->renderInternal(nullptr);
    EXPECT_EQ(driver->draws.size(), 1u);
    tracer->remove();
}

// The streak's quad trails from −d to the origin in the node's space, w across the view; its box holds the quad:
// −d to the origin, widened by w.
TEST_F(ClientNodesTest, StreakTrailsBehindTheNode) {
    const Ptr<CProjectileStreakSceneNode> streak(new CProjectileStreakSceneNode(RootPtr()));
    EXPECT_EQ(streak->getType(), vantor::scene::makeTypeCode('v', 'q', 'b', 'l'));
    streak->SetTexture(nullptr, 0.25f, 3.0f);
    streak->SetDirection({0, 4, 0});
    EXPECT_EQ(streak->getBoundingBox().MinEdge, vector3df(-0.25f, -4.25f, -0.25f));
    EXPECT_EQ(streak->getBoundingBox().MaxEdge, vector3df(0.25f, 0.25f, 0.25f));
    manager->getRootSceneNode()->updateAbsolutePositionTree(true);
    streak->renderInternal(nullptr);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].indices, 6u);
    const std::vector<SClientVertex>& v = streak->GetVertices();
    vesk::test::expectNear(v[0].position, {-0.25f, -4, 0});
    vesk::test::expectNear(v[1].position, {0.25f, -4, 0});
    vesk::test::expectNear(v[2].position, {0.25f, 0, 0});
    vesk::test::expectNear(v[3].position, {-0.25f, 0, 0});
    streak->remove();
}

// Whether the box holds the point, up to the rounding of the floats that placed it.
bool Holds(const vantor::core::aabbox3df& box, const vector3df& p) {
    const float slack = 1e-4f * (1.0f + std::fabs(p.X) + std::fabs(p.Y) + std::fabs(p.Z));
    return p.X >= box.MinEdge.X - slack && p.X <= box.MaxEdge.X + slack && p.Y >= box.MinEdge.Y - slack &&
           p.Y <= box.MaxEdge.Y + slack && p.Z >= box.MinEdge.Z - slack && p.Z <= box.MaxEdge.Z + slack;
}

// Whatever the shot's direction, the node's place and turn and the camera's place, every vertex a tracer or a
// streak draws lies inside its box (moved into the world as the culler moves it), so a node on screen is
// never culled.
TEST_F(ClientNodesTest, TracerAndStreakBoxesHoldEveryVertexTheyDraw) {
    const Ptr<CTracerSceneNode> tracer(new CTracerSceneNode(RootPtr()));
    const Ptr<CProjectileStreakSceneNode> streak(new CProjectileStreakSceneNode(RootPtr()));
    std::mt19937 random(139);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto point = [&](float scale) { return vector3df(unit(random), unit(random), unit(random)) * scale; };
    for (int n = 0; n < 200; ++n) {
        const vector3df direction = point(n % 2 == 0 ? 40.0f : 3.0f);
        const float halfWidth = 0.05f + std::fabs(unit(random));
        const vector3df place = point(20.0f);
        const vector3df turn = point(180.0f);
        camera->setPosition(point(60.0f));
        for (vantor::scene::ISceneNode* node : {static_cast<vantor::scene::ISceneNode*>(tracer.get()),
                                                static_cast<vantor::scene::ISceneNode*>(streak.get())}) {
            node->setPosition(place);
            node->setRotation(vantor::core::quaternion::fromEulerRadians(turn.X, turn.Y, turn.Z));
        }
        tracer->SetTexture(nullptr, halfWidth, 0.0f);
        tracer->SetDirection(direction);
        streak->SetTexture(nullptr, halfWidth, 0.0f);
        streak->SetDirection(direction);
        manager->getRootSceneNode()->updateAbsolutePositionTree(true);
        tracer->renderInternal(nullptr);
        streak->renderInternal(nullptr);
        // The tracer draws in world space, the streak in its node's space.
        const vantor::core::aabbox3df tracerBox =
            tracer->getAbsoluteTransformation().getTransformedBoxEx(tracer->getBoundingBox());
        for (const SClientVertex& vertex : tracer->GetVertices()) {
            EXPECT_TRUE(Holds(tracerBox, vertex.position)) << n;
        }
        for (const SClientVertex& vertex : streak->GetVertices()) {
            EXPECT_TRUE(Holds(streak->getBoundingBox(), vertex.position)) << n;
        }
    }
    tracer->remove();
    streak->remove();
}

// SetQuad lays the rectangle out in the x-z plane at the position: r = (0, 0, 2, 1), t = (0, 0, 1, 1), p = (10, 5, 3).
TEST_F(ClientNodesTest, UnlitQuadLaysItsRectangleOut) {
    const Ptr<CUnlitQuadSceneNode> quad(new CUnlitQuadSceneNode(RootPtr()));
    EXPECT_EQ(quad->getType(), 0x79677176u);
    EXPECT_EQ(quad->GetColor(), 0u);
    quad->SetQuad(nullptr, {0, 0, 2, 1}, {0, 0, 1, 1}, {10, 5, 3});
    const vector3df positions[4] = {{10, 5, 2}, {12, 5, 2}, {12, 5, 3}, {10, 5, 3}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad->GetVertexData()[i].position, positions[i]) << i;
        EXPECT_EQ(quad->GetVertexData()[i].u, uvs[i][0]) << i;
        EXPECT_EQ(quad->GetVertexData()[i].v, uvs[i][1]) << i;
        EXPECT_EQ(quad->GetVertexData()[i].color, 0xFFFFFFFFu) << i;
    }
    EXPECT_EQ(quad->getBoundingBox().MinEdge, vector3df(10, 5, 2));
    EXPECT_EQ(quad->getBoundingBox().MaxEdge, vector3df(12, 5, 3));
    EXPECT_EQ(quad->GetPosition(), vector3df(10, 5, 3));
    EXPECT_EQ(quad->GetIndexData()[5], 3u);
    quad->SetColor(0x80FF0000);
    EXPECT_EQ(quad->GetColor(), 0x80FF0000u);
    EXPECT_EQ(quad->GetVertexData()[3].color, 0x80FF0000u);
    quad->remove();
}

// The quad's depth-test switch holds for its own draw only: the driver's state is as found afterwards.
TEST_F(ClientNodesTest, UnlitQuadSwitchesTheDepthTestForItsDrawOnly) {
    const Ptr<CUnlitQuadSceneNode> quad(new CUnlitQuadSceneNode(RootPtr()));
    quad->SetQuad(nullptr, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0});
    for (const bool depthTest : {false, true}) {
        PassState found = driver->getRequestedPassState();
        found.set(PassState::kDepthTestEnable, depthTest ? 0 : 1);
        driver->setRequestedPassState(found);
        quad->SetDepthTest(depthTest);
        quad->renderInternal(nullptr);
        ASSERT_FALSE(driver->draws.empty());
        EXPECT_EQ(driver->draws.back().state.get(PassState::kDepthTestEnable), depthTest ? 1u : 0u);
        EXPECT_EQ(driver->draws.back().indices, 6u);
        EXPECT_EQ(driver->getRequestedPassState().get(PassState::kDepthTestEnable), depthTest ? 0u : 1u);
    }
    quad->remove();
}

// A batch of capacity 3: two rectangles draw 12 indices over 8 vertices and the box holds both; a fourth
// rectangle is refused; after Clear nothing is drawn, though the vertex data stays.
TEST_F(ClientNodesTest, HudBatchDrawsWhatWasAddedUpToItsCapacity) {
    const Ptr<CHudQuadBatchSceneNode> batch(new CHudQuadBatchSceneNode(RootPtr(), 3, false));
    EXPECT_EQ(batch->getType(), vantor::scene::makeTypeCode('v', 'q', 'q', 'b'));
    EXPECT_EQ(batch->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
    EXPECT_TRUE(batch->AddQuad({0, 0, 1, 1}, {0, 0, 1, 1}, {5, 0, 5}));
    EXPECT_TRUE(batch->AddQuad({0, 0, 1, 2}, {0, 0, 1, 1}, {-1, 0, 0}));
    EXPECT_EQ(batch->GetVertexCount(), 8);
    EXPECT_EQ(batch->getBoundingBox().MinEdge, vector3df(-1, 0, -2));
    EXPECT_EQ(batch->getBoundingBox().MaxEdge, vector3df(6, 0, 5));
    batch->renderInternal(nullptr);
    ASSERT_EQ(driver->draws.size(), 1u);
    EXPECT_EQ(driver->draws[0].indices, 12u);
    EXPECT_EQ(driver->drawnEnd[0], 8u);

    EXPECT_TRUE(batch->AddQuad({0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0}));
    EXPECT_FALSE(batch->AddQuad({0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0}));
    EXPECT_EQ(batch->GetVertexCount(), 12);

    batch->Clear();
    EXPECT_EQ(batch->GetVertexCount(), 0);
    EXPECT_EQ(batch->getBoundingBox().MaxEdge, vector3df(0, 0, 0));
    EXPECT_EQ(batch->GetVertices()[4].position, vector3df(-1, 0, -2));
    batch->renderInternal(nullptr);
    EXPECT_EQ(driver->draws.size(), 1u);
    EXPECT_FALSE(batch->HasTexture());
    batch->remove();
}

// The quad beam runs from the node to the target pushed this frame, its long edges half the width to each side
// across the view; the camera on the beam's axis makes it degenerate, no target keeps the last quad.
TEST_F(ClientNodesTest, LaserQuadRunsToTheTargetFacingTheCamera) {
    const Ptr<CLaserBeamSceneNode> beam(new CLaserBeamSceneNode(RootPtr(), false, "", "VQ_LaserBeam.bdae", "LaserBeam-fx"));
    EXPECT_EQ(beam->getType(), vantor::scene::makeTypeCode('n', 'l', 'r', 'y'));
    EXPECT_FALSE(beam->IsMeshMode());
    EXPECT_EQ(beam->GetIndices(), (std::vector<uint16_t>{0, 2, 1, 0, 3, 2}));
    EXPECT_EQ(beam->GetVertices()[0].u, 0.5f);
    beam->SetWidth(0.6f);
    beam->onAnimate(16.0f);
    EXPECT_EQ(beam->GetSideOffset(), vector3df(0, 0, 0)); // no target yet

    beam->SetTarget({0, 10, 0});
    manager->getRootSceneNode()->updateAbsolutePositionTree(true);
    beam->onAnimate(16.0f);
    vesk::test::expectNear(beam->GetEndPoint(), {0, 10, 0});
    vesk::test::expectNear(beam->GetSideOffset(), {0.3f, 0, 0});
    EXPECT_EQ(beam->getBoundingBox().MaxEdge, vector3df(0.3f, 10, 0));
    beam->renderInternal(nullptr);
    vesk::test::expectNear(beam->GetVertices()[3].position, {0.3f, 10, 0});
    vesk::test::expectNear(beam->GetVertices()[1].position, {-0.3f, 0, 0});

    camera->setPosition({0, -5, 0});
    manager->getRootSceneNode()->updateAbsolutePositionTree(true);
    beam->onAnimate(16.0f);
    EXPECT_EQ(beam->GetSideOffset(), vector3df(0, 0, 0));
    beam->remove();
}

// A mesh beam whose file does not build (or holds no mesh node) has nothing to aim or clip: frames pass quietly.
TEST_F(ClientNodesTest, LaserMeshWithoutAMeshNodeDrawsNothing) {
    const Ptr<CLaserBeamSceneNode> beam(new CLaserBeamSceneNode(RootPtr(), true, "missing.bdae", "", ""));
    EXPECT_TRUE(beam->IsMeshMode());
    EXPECT_EQ(beam->GetMeshNode(), nullptr);
    beam->SetTarget({0, 30, 0});
    beam->SetClipDirection({0, 1, 0});
    beam->onAnimate(16.0f);
    beam->renderInternal(nullptr);
    EXPECT_EQ(beam->getScale(), vector3df(1, 1, 1));
    EXPECT_TRUE(driver->draws.empty());
    beam->remove();
}

} // namespace
