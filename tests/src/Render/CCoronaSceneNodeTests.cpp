// Coronas: the line of sight from the camera through the frame's host, the fade in over 200 ms and out over
// 50 ms with the children shown or hidden, the scale by camera distance and the point-sized world box.
#include "Render/CCoronaSceneNode.h"
#include "Render/ISceneFrameHost.h"

#include "tests/support/MathExpectations.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;

// A frame host whose world blocks every line or none; it logs the lines asked.
class SightHost : public ISceneFrameHost {
public:
    bool IsLineOfSightBlocked(const vector3df& from, const vector3df& to) override {
        lines.push_back({from, to});
        return blocked;
    }

    bool blocked = false;
    std::vector<std::pair<vector3df, vector3df>> lines;
};

struct CoronaTest : ::testing::Test {
    CoronaTest() {
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
        manager->getRootSceneNode()->addChild(corona);
        corona->addChild(glow);
        corona->setPosition({0, 0, 10});
        manager->getRootSceneNode()->updateAbsolutePositionTree(true);
        SetSceneFrameHost(&host);
    }
    ~CoronaTest() override {
        SetSceneFrameHost(nullptr);
        manager->getRootSceneNode()->removeAll();
    }

    // One frame: the visibility test when the corona passed culling, then the animation step.
    void Frame(float elapsedMs, bool inView = true) {
        if (inView) {
            corona->onRegisterSceneNodeInternal(nullptr);
        }
        corona->onAnimate(elapsedMs);
    }
    // Fades the corona out completely (blocked for a long frame).
    void FadeOut() {
        host.blocked = true;
        Frame(100.0f);
        host.blocked = false;
        ASSERT_EQ(corona->GetFade(), 0);
    }

    SightHost host;
    Ptr<vantor::scene::CSceneManager> manager{
        new vantor::scene::CSceneManager(nullptr, nullptr, new vantor::scene::CSceneGraphCuller)};
    Ptr<vantor::scene::CCameraSceneNode> camera{new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1})};
    Ptr<CCoronaSceneNode> corona{
        new CCoronaSceneNode(vantor::collada::CColladaDatabase(Ptr<vantor::collada::CResFile>()), {})};
    Ptr<vantor::scene::ISceneNode> glow{new vantor::scene::CEmptySceneNode(-1)};
};

// Occluded, the fade drops by four times the elapsed time and the children are hidden at 0; seen again it rises
// by the elapsed time up to 200, the children shown from the first step above 0. The line tested runs from the
// camera to the corona.
TEST_F(CoronaTest, FadesOutWhenBlockedAndInWhenSeen) {
    EXPECT_EQ(corona->GetFade(), 200);
    host.blocked = true;
    Frame(25.0f);
    EXPECT_EQ(corona->GetFade(), 100);
    EXPECT_TRUE(glow->isVisible());
    EXPECT_TRUE(corona->IsOccluded());
    Frame(25.0f);
    EXPECT_EQ(corona->GetFade(), 0);
    EXPECT_FALSE(glow->isVisible());
    ASSERT_FALSE(host.lines.empty());
    EXPECT_EQ(host.lines.back().first, vector3df(0, 0, 0));
    EXPECT_EQ(host.lines.back().second, vector3df(0, 0, 10));

    host.blocked = false;
    const int expected[] = {100, 200, 200};
    for (const int fade : expected) {
        Frame(100.0f);
        EXPECT_EQ(corona->GetFade(), fade);
        EXPECT_TRUE(glow->isVisible());
    }
    // A frame of 100 ms blocked takes it from full to nothing at once.
    host.blocked = true;
    Frame(100.0f);
    EXPECT_EQ(corona->GetFade(), 0);
}

// The fade moves by whole milliseconds, truncated: a 0.6 ms frame leaves it, 1.5 ms adds one.
TEST_F(CoronaTest, ShortFramesTruncate) {
    FadeOut();
    Frame(0.6f);
    EXPECT_EQ(corona->GetFade(), 0);
    EXPECT_FALSE(glow->isVisible());
    Frame(1.5f);
    EXPECT_EQ(corona->GetFade(), 1);
}

// A corona that no visibility test reached (culled, outside the view) fades out like a blocked one; so does one
// without a frame host (no level: nothing tells the line is free), which does not crash.
TEST_F(CoronaTest, CulledOrWithoutALevelItFadesOut) {
    // A new corona counts as tested and seen for its first step.
    Frame(25.0f, false);
    EXPECT_EQ(corona->GetFade(), 200);
    Frame(25.0f, false);
    EXPECT_EQ(corona->GetFade(), 100);
    Frame(0.0f);
    Frame(50.0f);
    EXPECT_EQ(corona->GetFade(), 150);

    SetSceneFrameHost(nullptr);
    Frame(50.0f);
    EXPECT_TRUE(corona->IsOccluded());
    EXPECT_EQ(corona->GetFade(), 0);
    EXPECT_FALSE(glow->isVisible());
}

// At full fade the scale is the built scale times max(min(distance, 50) / 25, 0.5); half the fade halves it.
TEST_F(CoronaTest, ScalesWithCameraDistanceAndFade) {
    const struct {
        float distance, scale;
    } cases[] = {{10.0f, 0.5f}, {40.0f, 1.6f}, {100.0f, 2.0f}};
    for (const auto& c : cases) {
        corona->setPosition({0, c.distance, 0});
        corona->updateAbsolutePosition();
        Frame(16.0f);
        EXPECT_FLOAT_EQ(corona->getScale().X, c.scale) << c.distance;
        EXPECT_FLOAT_EQ(corona->getScale().Z, c.scale) << c.distance;
    }
    host.blocked = true;
    Frame(25.0f);
    EXPECT_FLOAT_EQ(corona->getScale().Y, 1.0f);
}

// Without an active camera the children show at the current fade, the scale stays and the corona counts as
// occluded from then on.
TEST_F(CoronaTest, WithoutACameraTheScaleStays) {
    corona->setScale({3, 3, 3});
    manager->setActiveCamera(nullptr);
    Frame(16.0f);
    EXPECT_TRUE(corona->IsOccluded());
    EXPECT_TRUE(glow->isVisible());
    EXPECT_EQ(corona->getScale(), vector3df(3, 3, 3));
    EXPECT_TRUE(host.lines.empty());
}

// The world box is 0.01 to each side of the absolute position, whatever the children; the own box is empty.
TEST_F(CoronaTest, WorldBoxIsAPointBox) {
    corona->setPosition({5, -2, 7});
    corona->setScale({4, 4, 4});
    corona->updateAbsolutePosition();
    const vantor::core::aabbox3df& box = corona->getTransformedBoundingBox();
    vesk::test::expectNear(box.MinEdge, vector3df(4.99f, -2.01f, 6.99f), 1e-5f);
    vesk::test::expectNear(box.MaxEdge, vector3df(5.01f, -1.99f, 7.01f), 1e-5f);
    EXPECT_TRUE(corona->getBoundingBox().isEmpty());
    EXPECT_EQ(corona->getAutomaticCulling(), vantor::scene::EAC_FRUSTUM_BOX);
}

} // namespace
