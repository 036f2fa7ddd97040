// The game camera: follow, look-to, shake, wobble and the listener, on a small node tree.
#include "GameThread/GameThreadState.h"
#include "Math/GameRandom.h"
#include "Player/CGameCamera.h"
#include "Sound/CSoundManager.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using vantor::Ptr;
using vantor::core::quaternion;
using vantor::core::vector3df;
using vantor::scene::CCameraSceneNode;
using vantor::scene::CEmptySceneNode;
using vantor::scene::ISceneNode;

// Gives each test a camera with a small tree to follow. FollowNode receives the camera node, and
// the camera takes that node's grandparent as the rig, which shake and wobble move. Following and
// looking act on the separate node named own.
class GameCameraTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        SetSceneManager(&scene);
        // The wobble's phase and direction are static, shared by all cameras, so they are reset
        // here and again in TearDown to keep tests independent of their order.
        CGameCamera::ResetWobbleForTests();
        SetRandomSeed(1234u);
        // root -> rig -> arm -> camera node; the camera object's own node stands apart.
        rig = new CEmptySceneNode(1);
        arm = new CEmptySceneNode(2);
        node = new CCameraSceneNode(3, {0, 0, 0}, {0, 1, 0});
        root->addChild(rig);
        rig->addChild(arm);
        arm->addChild(node);
        rig->setPosition({1.0f, 2.0f, 3.0f});
        own = new CEmptySceneNode(4);
        camera.SetSceneNode(own);
        other = new CCameraSceneNode(5, {0, 0, 0}, {0, 1, 0});
        root->addChild(other);
        // Tests read absolute positions at once, and the rig's new position reaches the nodes
        // below it through this update.
        root->updateAbsolutePositionTree(true);
    }
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // fixture goes away.
        SetSceneManager(nullptr);
        CGameCamera::ResetWobbleForTests();
        ComponentWorldTest::TearDown();
    }

    vantor::scene::CSceneManager scene{nullptr, nullptr, nullptr};
    Ptr<ISceneNode> root{new CEmptySceneNode(0)};
    Ptr<ISceneNode> rig;
    Ptr<ISceneNode> arm;
    Ptr<CCameraSceneNode> node;
    Ptr<CCameraSceneNode> other;
    Ptr<ISceneNode> own;
    CGameCamera camera;
};

TEST_F(GameCameraTest, ExplosionShakeFallsOffWithDistance) {
    camera.FollowNode(node, false, false);
    struct Case {
        float distance;
        int32_t duration;
        float strength;
    };
    // The numbers fit a straight fall from full effect at 4 to nothing at 50: at 27 the factor is
    // (50 - 27) / 46 = 0.5, which halves 800 to 400 and 1.4 to 0.7.
    for (const Case c : {Case{3.0f, 800, 1.4f}, Case{4.0f, 800, 1.4f}, Case{27.0f, 400, 0.7f}}) {
        camera.ResetView();
        camera.ShakeFromExplosion(node->getAbsolutePosition() + vector3df(c.distance, 0, 0), 2.0f);
        EXPECT_EQ(camera.GetShakeDuration(), c.duration) << c.distance;
        EXPECT_EQ(camera.GetShakeRemaining(), c.duration) << c.distance;
        EXPECT_FLOAT_EQ(camera.GetShakeStrength(), c.strength) << c.distance;
    }
    camera.ResetView();
    camera.ShakeFromExplosion(node->getAbsolutePosition() + vector3df(50.5f, 0, 0), 2.0f);
    // Past the range nothing starts, so the 0 left by ResetView stays.
    EXPECT_EQ(camera.GetShakeRemaining(), 0);

    // Without a rig the request is refused.
    CGameCamera bare;
    bare.ShakeFromExplosion(node->getAbsolutePosition(), 1.0f);
    // -1 is the value of a camera that has not had a shake, unlike the 0 of one that was reset or
    // has finished.
    EXPECT_EQ(bare.GetShakeRemaining(), -1);
}

TEST_F(GameCameraTest, ShakeJittersBothWaysFadesAndReturnsTheRig) {
    camera.FollowNode(node, false, false);
    const vector3df start = rig->getPosition();
    camera.Shake(1000, 1.0f);
    bool negative = false;
    bool positive = false;
    for (int step = 0; step < 9; ++step) {
        camera.UpdateShake(100);
        const vector3df offset = camera.GetShakeOffset();
        for (const float v : {offset.X, offset.Y, offset.Z}) {
            // Strength 1 gives h = 0.01: each axis is -h, 0 or +h (less in the fading quarter).
            EXPECT_LE(std::fabs(v), 0.01f + 1e-6f);
            // Seven steps leave 300 of 1000 ms, still outside the last quarter of 250. The eighth
            // leaves 200, where the fading allows smaller values.
            if (step < 7) {
                EXPECT_TRUE(v == 0.0f || std::fabs(std::fabs(v) - 0.01f) < 1e-6f) << v;
            }
            negative = negative || v < 0.0f;
            positive = positive || v > 0.0f;
        }
        const quaternion r = camera.GetShakeRotation();
        // The angle is 2 acos |W|. The absolute value is taken because q and -q are the same
        // rotation, and the clamp keeps rounding above 1 from making acos return NaN.
        const float degrees = 2.0f * std::acos(std::clamp(std::fabs(r.W), 0.0f, 1.0f)) * 180.0f /
                              std::numbers::pi_v<float>;
        EXPECT_LE(degrees, 2.0f + 1e-3f);
        EXPECT_NEAR(r.getLengthSQ(), 1.0f, 1e-5f);
    }
    // Both signs have to appear among 27 values, which relies on the fixed seed from SetUp.
    EXPECT_TRUE(negative);
    EXPECT_TRUE(positive);
    // The tenth step uses up the 1000 ms and has to take the last offset back out of the rig.
    camera.UpdateShake(100);
    EXPECT_EQ(camera.GetShakeRemaining(), 0);
    EXPECT_EQ(rig->getPosition(), start);
    EXPECT_TRUE(rig->getRotation().isIdentity() || std::fabs(rig->getRotation().W - 1.0f) < 1e-6f);
}

TEST_F(GameCameraTest, AMoveByOthersDuringAShakeIsKept) {
    camera.FollowNode(node, false, false);
    camera.Shake(1000, 1.0f);
    camera.UpdateShake(10);
    // This replaces the position including the first step's offset. The next step has to build on
    // the new place; subtracting the old offset or restoring the old base would give a different
    // sum.
    rig->setPosition({5.0f, 5.0f, 5.0f});
    camera.UpdateShake(10);
    EXPECT_EQ(rig->getPosition(), vector3df(5.0f, 5.0f, 5.0f) + camera.GetShakeOffset());
}

TEST_F(GameCameraTest, FollowBlendHalvesTheOffsetAndKeepsUnitRotations) {
    CGameObject& target = MakeObject();
    target.SetPosition({10.0f, 0.0f, 0.0f});
    target.SetRotation(10.0f, 20.0f, 30.0f);
    // The blend starts from the active camera, so that has to be set, moved and have its absolute
    // position updated before FollowNode reads it.
    scene.setActiveCamera(other);
    other->setPosition({10.0f, 8.0f, 0.0f});
    root->updateAbsolutePositionTree(true);
    camera.SetTarget(&target);
    camera.FollowNode(node, false, true);
    const vector3df offset = camera.GetFollowOffset();
    EXPECT_EQ(offset, vector3df(10.0f, 8.0f, 0.0f) - node->getAbsolutePosition());
    for (int frame = 1; frame <= 3; ++frame) {
        camera.Update(33);
        // The starting offset is (10, 8, 0) - (1, 2, 3) = (9, 6, -3). It halves each frame, so
        // frame 1 stands at (14.5, 3, -1.5) and frame 3 is an eighth of the offset away from the
        // target.
        const vector3df expected = target.GetPosition() + offset * std::pow(0.5f, static_cast<float>(frame));
        EXPECT_NEAR(own->getPosition().getDistanceFrom(expected), 0.0f, 1e-4f) << frame;
        EXPECT_NEAR(own->getRotation().getLengthSQ(), 1.0f, 1e-4f);
    }
    EXPECT_EQ(camera.GetTarget(), &target);
}

TEST_F(GameCameraTest, LookToNeedsAtLeastOneMillisecond) {
    camera.FollowNode(node, false, false);
    const quaternion before = own->getRotation();
    // A duration of 0 still switches the mode but leaves the rotation alone.
    camera.LookTo({0.0f, 0.0f, 10.0f}, 0);
    camera.Update(33);
    EXPECT_EQ(own->getRotation(), before);
    EXPECT_EQ(camera.GetMode(), CGameCamera::kModeLookTo);

    camera.LookTo({10.0f, 0.0f, 0.0f}, 1);
    camera.Update(1);
    // Looking along +x: the camera's +y axis turns onto +x.
    vantor::core::matrix4 m;
    m.setRotationFromQuaternion(own->getRotation());
    const vector3df forward = m.rotateVect({0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(forward.X, 1.0f, 1e-4f);
    EXPECT_NEAR(forward.Y, 0.0f, 1e-4f);
}

TEST_F(GameCameraTest, ASecondWobbleContinuesPhaseAndDirection) {
    camera.FollowNode(node, false, false);
    camera.StartWobble(0.1f, 0.2f, 1.0f);
    camera.UpdateWobble(500);
    // 500 ms make a quarter turn, so a full turn takes 2000 ms.
    EXPECT_NEAR(CGameCamera::GetWobblePhase(), std::numbers::pi_v<float> / 2.0f, 1e-4f);
    camera.StopWobble();
    EXPECT_EQ(rig->getPosition(), vector3df(1.0f, 2.0f, 3.0f));
    // The phase carries on from pi / 2. Adding a full turn would give 5 pi / 2, so it is held at 2
    // pi, and the following 500 ms run backward to 1.5 pi.
    camera.StartWobble(0.1f, 0.2f, 1.0f);
    camera.UpdateWobble(2000);
    // Past 2 pi the phase stops there and the direction turns.
    EXPECT_NEAR(CGameCamera::GetWobblePhase(), 2.0f * std::numbers::pi_v<float>, 1e-4f);
    EXPECT_EQ(CGameCamera::GetWobbleDirection(), -1);
    camera.UpdateWobble(500);
    EXPECT_NEAR(CGameCamera::GetWobblePhase(), 1.5f * std::numbers::pi_v<float>, 1e-4f);
}

TEST_F(GameCameraTest, StepsWithoutWhatTheyNeedDoNothing) {
    // No target, no camera node, no active camera: nothing breaks.
    camera.Update(33);
    camera.ResetView();
    camera.UpdateListener();
    Ptr<ISceneNode> lonely(new CCameraSceneNode(9, {0, 0, 0}, {0, 1, 0}));
    // A node without parents has no grandparent to serve as rig, so the shake below is refused.
    camera.FollowNode(lonely, false, false);
    EXPECT_FALSE(camera.GetRigNode());
    camera.Shake(100, 1.0f);
    EXPECT_EQ(camera.GetShakeRemaining(), -1);
}

TEST_F(GameCameraTest, HoldAndSwitchToPlayerSetTheHoldFlag) {
    camera.FollowNode(node, false, false);
    camera.Hold();
    EXPECT_TRUE(camera.IsHeld());
    EXPECT_EQ(camera.GetMode(), CGameCamera::kModeHold);
    camera.SwitchToPlayer();
    EXPECT_FALSE(camera.IsHeld());
    EXPECT_EQ(camera.GetMode(), CGameCamera::kModeFollow);
    camera.CopyClipPlanes(other.get());
    EXPECT_FLOAT_EQ(other->getZFar(), 2000.0f);
    EXPECT_FLOAT_EQ(other->getZNear(), 0.1f);
}

TEST_F(GameCameraTest, ListenerStandsAtTheActiveCamera) {
    CSoundManager sound;
    camera.FollowNode(node, false, false);
    rig->setPosition({4.0f, 5.0f, 6.0f});
    // The camera is not handed the sound manager, so that has to exist before this call. The test
    // does not update the tree after moving the rig, so the listener must get the fresh position,
    // not (1, 2, 3).
    camera.Update(0);
    EXPECT_EQ(sound.GetListenerPosition(), node->getAbsolutePosition());
    EXPECT_EQ(sound.GetListenerPosition(), vector3df(4.0f, 5.0f, 6.0f));
    EXPECT_NEAR(sound.GetListenerForward().Y, 1.0f, 1e-5f);
}

TEST(GameCameraMath, LookAtRotationHasUnitRows) {
    for (const vector3df d : {vector3df(1, 0, 0), vector3df(3, 4, 5), vector3df(0, -2, 1)}) {
        const vantor::core::matrix4 m = CGameCamera::LookAtRotation(d);
        for (int row = 0; row < 3; ++row) {
            // The matrix stores four floats a row, and the second row, from index 4, holds the
            // viewing direction: (3, 4, 5) gives about 0.424 at m[4] and 0.707 at m[6].
            const vector3df r(m[row * 4], m[row * 4 + 1], m[row * 4 + 2]);
            EXPECT_NEAR(r.getLength(), 1.0f, 1e-5f) << row;
        }
        vector3df unit = d;
        unit.normalize();
        EXPECT_NEAR(m[4], unit.X, 1e-6f);
        EXPECT_NEAR(m[6], unit.Z, 1e-6f);
    }
}

} // namespace
