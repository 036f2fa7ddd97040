// The sun's lens flare: the five rays of the occlusion test one frame in four, the target strength and the
// glow's visibility they give, the eased strength and the factors of the sun's distance to the screen edge.
#include "Objects/CLensFlareComponent.h"

#include "Events/GlobalEventManager.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentLensFlareParams.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/scene/CCameraSceneNode.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using vantor::core::vector2df;
using vantor::core::vector3df;

// A lens flare whose rays hit the level as often as the test says, and which records them.
class ScriptedFlare : public CLensFlareComponent {
public:
    using CLensFlareComponent::CLensFlareComponent;
    int hitsToGive = 0;
    mutable std::vector<vector3df> rays;

protected:
    bool CastRay(const vector3df& /*start*/, const vector3df& offset) const override {
        rays.push_back(offset);
        return static_cast<int>(rays.size()) <= hitsToGive;
    }
};

class CLensFlareComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        record.strengthRate = 2.0f;
        sunGlow->setName("sunGlow");
        root->addChild(sunGlow);
        object.AttachSceneNode(root);
        flare = new ScriptedFlare(&object);
        flare->SetData(&record);
        object.AddComponent(flare);
        flare->Init();
    }
    void Test(int hits, int32_t frame = 0) {
        flare->hitsToGive = hits;
        flare->rays.clear();
        flare->TestOcclusion(frame, vector3df(), vector3df(0.0f, 1.0f, 0.0f));
    }

    GlobalEventManager global;
    CLevel level;
    CComponentLensFlareParams record;
    vantor::Ptr<vantor::scene::ISceneNode> root{new vantor::scene::CEmptySceneNode(0)};
    vantor::Ptr<vantor::scene::ISceneNode> sunGlow{new vantor::scene::CEmptySceneNode(0)};
    CGameObject object{1};
    ScriptedFlare* flare = nullptr;
};

TEST_F(CLensFlareComponentTest, InitFindsTheGlowAndMayLackTheFlare) {
    EXPECT_EQ(flare->GetSunGlow(), sunGlow);
    EXPECT_FALSE(flare->GetLensFlare());
    EXPECT_FLOAT_EQ(flare->GetStrength(), 0.0f);
    EXPECT_FLOAT_EQ(flare->GetTargetStrength(), 1.0f);
}

TEST_F(CLensFlareComponentTest, BlockedRaysSetTheTargetAndHideTheGlowFromThree) {
    const struct {
        int hits;
        float target;
        bool glowVisible;
    } cases[] = {{0, 1.0f, true}, {2, 0.6f, true}, {3, 0.4f, false}, {5, 0.0f, false}, {1, 0.8f, true}};
    for (const auto& c : cases) {
        Test(c.hits);
        EXPECT_EQ(flare->rays.size(), 5u);
        EXPECT_FLOAT_EQ(flare->GetTargetStrength(), c.target) << c.hits;
        EXPECT_EQ(sunGlow->isVisible(), c.glowVisible) << c.hits;
    }
}

TEST_F(CLensFlareComponentTest, RaysSpreadAFewDegreesAroundTheSun) {
    Test(0);
    ASSERT_EQ(flare->rays.size(), 5u);
    for (const vector3df& ray : flare->rays) {
        EXPECT_NEAR(ray.getLength(), CLensFlareComponent::kRayLength, 0.01f);
        const float degrees = std::acos(ray.Y / ray.getLength()) * 57.29578f;
        EXPECT_LT(degrees, 3.0f);
    }
    EXPECT_EQ(flare->rays[2], vector3df(0.0f, CLensFlareComponent::kRayLength, 0.0f)); // the middle ray: straight
    EXPECT_NE(flare->rays[0], flare->rays[4]);
}

TEST_F(CLensFlareComponentTest, OnlyOneFrameInFourTestsTheOtherFramesKeepTheTarget) {
    Test(2, 8);
    for (const int32_t frame : {10, 12, 14}) {
        Test(5, frame);
        EXPECT_TRUE(flare->rays.empty());
        EXPECT_FLOAT_EQ(flare->GetTargetStrength(), 0.6f);
    }
    Test(5, 16);
    EXPECT_FLOAT_EQ(flare->GetTargetStrength(), 0.0f);
}

TEST_F(CLensFlareComponentTest, StrengthEasesAtTheRateWithoutPassingTheTarget) {
    flare->StepStrength(250);
    EXPECT_FLOAT_EQ(flare->GetStrength(), 0.5f);
    flare->StepStrength(400);
    EXPECT_FLOAT_EQ(flare->GetStrength(), 1.0f);
    Test(5); // all blocked: a strength of 1 falls to 0 in 500 ms at rate 2
    flare->StepStrength(250);
    EXPECT_FLOAT_EQ(flare->GetStrength(), 0.5f);
    flare->StepStrength(250);
    EXPECT_FLOAT_EQ(flare->GetStrength(), 0.0f);
    flare->StepStrength(250);
    EXPECT_FLOAT_EQ(flare->GetStrength(), 0.0f);
}

TEST(CLensFlareEdgeFactorsTest, DistanceToTheNearestEdge) {
    const struct {
        bool inFront;
        vector2df screen;
        float width;
        float height;
        float f1;
        float f2;
    } cases[] = {
        {true, {240.0f, 50.0f}, 480.0f, 320.0f, 0.5f, 0.15625f},    // 50 pixels from the top
        {true, {430.0f, 160.0f}, 480.0f, 320.0f, 0.5f, 0.15625f},   // 50 pixels from the right
        {true, {512.0f, 320.0f}, 1024.0f, 768.0f, 1.0f, 1.0f},      // 320 pixels from the top
        {true, {512.0f, 384.0f}, 1024.0f, 768.0f, 1.0f, 1.0f},      // the centre of a large screen
        {true, {240.0f, 160.0f}, 480.0f, 320.0f, 1.0f, 0.5f},       // the centre of a small one
        {true, {-30.0f, 160.0f}, 480.0f, 320.0f, 0.0f, 0.0f},       // off screen
        {false, {240.0f, 160.0f}, 480.0f, 320.0f, 0.0f, 0.0f},      // behind the camera
    };
    for (const auto& c : cases) {
        float f1 = -1.0f;
        float f2 = -1.0f;
        CLensFlareComponent::EdgeFactors(c.inFront, c.screen, c.width, c.height, f1, f2);
        EXPECT_FLOAT_EQ(f1, c.f1) << c.screen.X << "," << c.screen.Y;
        EXPECT_FLOAT_EQ(f2, c.f2) << c.screen.X << "," << c.screen.Y;
    }
}

TEST_F(CLensFlareComponentTest, WithoutAnActiveCameraTheUpdateDoesNothing) {
    record.glowScale = 3.0f;
    sunGlow->setScale(vector3df(7.0f, 7.0f, 7.0f));
    flare->Update(100);
    EXPECT_FLOAT_EQ(flare->GetStrength(), 0.0f);
    EXPECT_EQ(sunGlow->getScale(), vector3df(7.0f, 7.0f, 7.0f));
    EXPECT_TRUE(flare->rays.empty());
}

// A flare element: a billboard of a scene database.
class BillboardNode : public vantor::scene::CEmptySceneNode {
public:
    BillboardNode() : CEmptySceneNode(0) {}
    uint32_t getType() const override { return vantor::collada::ESNT_COLLADA_BILLBOARD; }
};

TEST_F(CLensFlareComponentTest, AFrameFollowsTheCameraAndPlacesTheFlareInFrontOfIt) {
    record.glowScale = 3.0f;
    record.flareDistance = 10.0f;
    record.elementScaleFull = 1.0f;
    record.elementScaleZero = 0.25f;
    const vantor::Ptr<vantor::scene::ISceneNode> lensFlare(new vantor::scene::CEmptySceneNode(0));
    lensFlare->setName("lensFlare");
    root->addChild(lensFlare);
    const vantor::Ptr<vantor::scene::ISceneNode> element(new BillboardNode);
    lensFlare->addChild(element);
    sunGlow->setPosition(vector3df(0.0f, 1000.0f, 0.0f));
    flare->Init();
    ASSERT_EQ(flare->GetLensFlare(), lensFlare);

    const vantor::Ptr<CVeskSceneManager> scene(new CVeskSceneManager(nullptr, nullptr, new CVeskSceneGraphCuller));
    const vantor::Ptr<vantor::scene::CCameraSceneNode> camera(
        new vantor::scene::CCameraSceneNode(1, vector3df(5.0f, 0.0f, 0.0f), vector3df(5.0f, 1.0f, 0.0f)));
    camera->updateAbsolutePositionTree(true);
    camera->onRegisterSceneNodeInternal(nullptr);
    scene->setActiveCamera(camera);
    SetSceneManager(scene.get());
    flare->Update(100);
    SetSceneManager(nullptr);

    EXPECT_EQ(root->getPosition(), vector3df(5.0f, 0.0f, 0.0f)); // the sun's object stands at the camera
    EXPECT_EQ(flare->rays.size(), 5u);                            // frame 0 tests
    EXPECT_FLOAT_EQ(flare->GetStrength(), 0.2f);
    // Without a render target the sun is on no screen: no glow, the flare's elements at their zero scale.
    EXPECT_EQ(sunGlow->getScale(), vector3df(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(element->getScale(), vector3df(0.25f, 0.25f, 0.25f));
    const vector3df placed = lensFlare->getPosition();
    EXPECT_NEAR(placed.X, 0.0f, 1e-4f);
    EXPECT_NEAR(placed.Y, 10.0f, 1e-4f); // the flare distance along the view
    EXPECT_NEAR(placed.Z, 0.0f, 1e-4f);
}

} // namespace
