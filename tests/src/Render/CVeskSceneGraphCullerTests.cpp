// The game's culling: the box tests by culling type against the current view frusta, the camera or neither,
// and the culler's walk over the scene graph.
#include "Render/FrustumCulling.h"
#include "SceneFrameTestScene.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::scene::SViewFrustum;
using vesk::test::FrameScene;
using vesk::test::FrameTestNode;

// A frustum whose box spans -10 .. 10 on every axis and whose planes leave everything below y = 100 inside,
// but for plane `tight`, which leaves only y <= 0 inside.
SViewFrustum TestFrustum(std::optional<int> tight = std::nullopt) {
    SViewFrustum frustum;
    frustum.boundingBox = aabbox3df({-10, -10, -10}, {10, 10, 10});
    for (vantor::core::plane3df& plane : frustum.planes) {
        plane = vantor::core::plane3df(0, 1, 0, -100);
    }
    if (tight) {
        frustum.planes[*tight] = vantor::core::plane3df(0, 1, 0, 0);
    }
    return frustum;
}

const aabbox3df kInside({-1, -1, -1}, {1, 1, 1});
// Above y = 0: outside a tight plane only.
const aabbox3df kAboveZero({-1, 1, -1}, {1, 2, 1});
// Touching the frustum box's face x = 10.
const aabbox3df kTouching({10, -1, -1}, {12, 1, 1});
const aabbox3df kFarAway({50, 50, 50}, {60, 60, 60});
// In front of the test camera (at the origin looking down +z) and behind it.
const aabbox3df kInView({-1, -1, 9}, {1, 1, 11});
const aabbox3df kBehind({-1, -1, -11}, {1, 1, -9});

TEST(VeskCulling, TheCameraStyleTestChecksTheBoxThenPlanesTwoThreeAndZeroOnly) {
    const struct {
        std::optional<int> tight;
        aabbox3df box;
        bool camera;
        bool all;
    } cases[] = {
        {std::nullopt, kInside, true, true},    {std::nullopt, kTouching, true, true},
        {std::nullopt, kFarAway, false, false}, {0, kAboveZero, false, false},
        {2, kAboveZero, false, false},          {3, kAboveZero, false, false},
        {1, kAboveZero, true, false},           {4, kAboveZero, true, false},
        {5, kAboveZero, true, false},           {1, kInside, true, true},
    };
    for (const auto& c : cases) {
        const SViewFrustum frustum = TestFrustum(c.tight);
        EXPECT_EQ(IsBoxInFrustum(frustum, c.box), c.camera) << "tight plane " << c.tight.value_or(-1);
        EXPECT_EQ(IsBoxInFrustumPlanes(frustum, c.box), c.all) << "tight plane " << c.tight.value_or(-1);
    }
    EXPECT_FALSE(IsBoxInFrustum(TestFrustum(), aabbox3df::empty()));
}

TEST(VeskCulling, CullingTypesTestTheCurrentFrustaTheCameraOrNothing) {
    enum EFrusta { NONE, EMPTY, ONE, TIGHT_ONE_LAST, TWO_FIRST_TIGHT };
    const struct {
        EFrusta frusta;
        bool camera;
        uint32_t type;
        aabbox3df box;
        bool culled;
    } cases[] = {
        // Type 0 and types without a test never cull.
        {EMPTY, true, 0, kFarAway, false},
        {EMPTY, true, 4, kFarAway, false},
        {EMPTY, true, 6, kFarAway, false},
        {EMPTY, true, 8, kFarAway, false},
        // An empty frustum array culls types 1, 2, 3 and 5; type 7 follows the camera.
        {EMPTY, true, 1, kInView, true},
        {EMPTY, true, 2, kInView, true},
        {EMPTY, true, 3, kInView, true},
        {EMPTY, true, 5, kInView, true},
        {EMPTY, true, 7, kInView, false},
        {EMPTY, true, 7, kBehind, true},
        {EMPTY, false, 7, kBehind, false},
        // Type 1 needs the frustum boxes only, touching counts.
        {ONE, true, 1, kTouching, false},
        {ONE, true, 1, kFarAway, true},
        {TIGHT_ONE_LAST, true, 1, kAboveZero, false},
        // Types 2 and 3 need all six planes of one frustum; type 5 the camera-style test of one.
        {TIGHT_ONE_LAST, true, 3, kAboveZero, true},
        {TIGHT_ONE_LAST, true, 5, kAboveZero, false},
        {TWO_FIRST_TIGHT, true, 3, kAboveZero, false},
        {TWO_FIRST_TIGHT, true, 2, kAboveZero, false},
        // Without current frusta: the camera, or nothing without one.
        {NONE, true, 1, kInView, false},
        {NONE, true, 1, kBehind, true},
        {NONE, true, 2, kBehind, true},
        {NONE, true, 3, kBehind, true},
        {NONE, true, 5, kBehind, true},
        {NONE, false, 1, kBehind, false},
        {NONE, false, 2, kBehind, false},
        {NONE, false, 5, kBehind, false},
    };
    for (const auto& c : cases) {
        FrameScene scene;
        scene.camera->recalculateViewMatrix();
        if (!c.camera) {
            scene.manager->setActiveCamera(nullptr);
        }
        std::vector<SViewFrustum> frusta;
        if (c.frusta == ONE) {
            frusta = {TestFrustum()};
        } else if (c.frusta == TIGHT_ONE_LAST) {
            frusta = {TestFrustum(1)};
        } else if (c.frusta == TWO_FIRST_TIGHT) {
            frusta = {TestFrustum(1), TestFrustum()};
        }
        scene.manager->SetCurrentZone(c.frusta == NONE ? nullptr : &frusta);
        EXPECT_EQ(scene.manager->IsBoxCulled(c.box, c.type), c.culled)
            << "frusta " << c.frusta << ", camera " << c.camera << ", type " << c.type;
    }
}

TEST(VeskCulling, TypeTwoAsksTheOccludersWhileOcclusionCullingIsOn) {
    FrameScene scene;
    std::vector<std::string> log;
    vesk::test::LoggingFrameHost host(log);
    host.occludes = true;
    scene.camera->recalculateViewMatrix();
    const std::vector<SViewFrustum> frusta = {TestFrustum()};
    for (const bool withFrusta : {true, false}) {
        scene.manager->SetCurrentZone(withFrusta ? &frusta : nullptr);
        const aabbox3df box = withFrusta ? kInside : kInView;
        EXPECT_TRUE(scene.manager->IsBoxCulled(box, 2)) << withFrusta;
        EXPECT_FALSE(scene.manager->IsBoxCulled(box, 3)) << withFrusta;
        CVeskSceneManager::SetOcclusionCullingEnabled(false);
        EXPECT_FALSE(scene.manager->IsBoxCulled(box, 2)) << withFrusta;
        CVeskSceneManager::SetOcclusionCullingEnabled(true);
    }
}

// The walk: every node whose two visibility bits are set is tested and its children walked whatever its own
// test gave; a hidden node's subtree is neither reached nor registered. The global root makes the camera's
// frustum current for its subtree.
TEST(VeskCulling, TheWalkReachesVisibleSubtreesAndRegistersWhatTheFrustaKeep) {
    FrameScene scene;
    const Ptr<FrameTestNode> behind = scene.add("behind", -1, std::nullopt, {0, 0, -20});
    behind->setAutomaticCullingType(vantor::scene::EAC_BOX);
    const Ptr<FrameTestNode> child(new FrameTestNode("child of culled", nullptr, -1, {0, 0, 40}));
    behind->addChild(child);
    const Ptr<FrameTestNode> hidden = scene.add("hidden", -1);
    const Ptr<FrameTestNode> hiddenChild(new FrameTestNode("child of hidden", nullptr, -1));
    hidden->addChild(hiddenChild);
    hidden->setVisible(false);
    scene.manager->GetGlobalRoot()->updateAbsolutePositionTree(true);

    scene.manager->DrawAll(nullptr, false);
    EXPECT_EQ(behind->registrations, 0);
    EXPECT_EQ(child->registrations, 1);
    EXPECT_EQ(hidden->registrations, 0);
    EXPECT_EQ(hiddenChild->registrations, 0);
    EXPECT_EQ(scene.manager->GetCurrentFrusta(), &scene.manager->GetGlobalRoot()->GetFrusta());
    // Root, camera, global root, behind, its child and hidden; not the hidden node's child.
    EXPECT_EQ(scene.manager->getVisitedCount(), 6u);
    EXPECT_EQ(scene.manager->getTestedCount(), 0u);
    EXPECT_EQ(scene.manager->getCulledCount(), 0u);
}

TEST(VeskCulling, ACullOfSeveralStartsSumsTheirVisits) {
    FrameScene scene;
    const Ptr<FrameTestNode> a = scene.add("a", -1);
    const Ptr<FrameTestNode> b = scene.add("b", -1);
    b->addChild(Ptr<FrameTestNode>(new FrameTestNode("b1", nullptr, -1)));
    const Ptr<FrameTestNode> c = scene.add("c", -1);
    c->addChild(Ptr<FrameTestNode>(new FrameTestNode("c1", nullptr, -1)));
    c->addChild(Ptr<FrameTestNode>(new FrameTestNode("c2", nullptr, -1)));
    CVeskSceneGraphCuller culler;
    culler.cull(scene.manager.get(), std::vector<vantor::scene::ISceneNode*>{a.get(), b.get(), c.get()});
    EXPECT_EQ(culler.getVisitedCount(), 6u);
    EXPECT_EQ(culler.GetCamera(), scene.camera);
    culler.cull(scene.manager.get(), b.get());
    EXPECT_EQ(culler.getVisitedCount(), 2u) << "the walk stays in the start's subtree";
}

} // namespace
