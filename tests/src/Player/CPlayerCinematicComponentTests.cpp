// The player's cinematic look-around: the ellipse of the yaw and pitch limits, the drift back to centre, the
// hand-over of the view and of the on-screen controls, level camera mode and the notices it passes on.
#include "Player/CPlayerCinematicComponent.h"

#include "Objects/Records/CComponentPlayerCinematicComponent.h"
#include "Player/CGameCamera.h"
#include "Player/IPlayerHost.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::CCameraSceneNode;
using vantor::scene::CEmptySceneNode;
using vantor::scene::ISceneNode;

// Stands in for the player component (type 42) and records the messages it hears.
class CinematicMessageLog : public IComponent {
public:
    explicit CinematicMessageLog(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    void OnMessage(int message, void* /*parameter*/) override { heard.push_back(message); }
    // Answering with the player component's type id lets the component under test find this log at
    // Init and pass its notices here.
    int32_t GetTypeId() const override { return CPlayerCinematicComponent::kPlayerComponentTypeId; }
    std::vector<int> heard;
};

// A host with a level interface that records what is asked of it.
class CinematicControlsHost : public IPlayerHost {
public:
    int32_t GetGameTime() const override { return 0; }
    float GetBulletTimeScale() const override { return 1.0f; }
    int32_t GetDifficulty() const override { return 0; }
    bool AreAllWeaponsAvailable() const override { return false; }
    // Tests flip this between switching on and off, to show that the controls are touched only
    // while a level interface exists.
    bool HasLevelInterface() const override { return hasInterface; }
    // The calls are joined into one string, so a single comparison checks which calls came, how
    // often and in what order.
    void PushControlsState() override { calls += "push "; }
    void PopControlsState() override { calls += "pop "; }
    void ShowControls(bool show) override { calls += show ? "show " : "hide "; }
    void EnableRotateControl(bool enable) override { calls += enable ? "rotate " : "norotate "; }

    bool hasInterface = true;
    std::string calls;
};

// The fixture builds two branches under one root, the player's own view and the cinematic camera,
// and lets the game camera follow the first. The message log is attached before the component's
// Init, because Init is where the player component is looked up.
class CPlayerCinematicComponentTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        SetSceneManager(&scene);
        SetPlayerHost(&host);
        // The limits are the half axes of the look ellipse: 30 degrees of yaw and 10 of pitch. The
        // expected values below follow from these two numbers.
        record.yawLimit = 30.0f;
        record.pitchLimit = 10.0f;
        // root -> rig -> arm -> player view node; root -> cinematic -> camera node (and its target).
        const Ptr<ISceneNode> rig(new CEmptySceneNode(1));
        const Ptr<ISceneNode> arm(new CEmptySceneNode(2));
        root->addChild(rig);
        rig->addChild(arm);
        arm->addChild(playerView);
        root->addChild(cinematic);
        cinematic->addChild(cameraNode);
        root->updateAbsolutePositionTree(true);
        camera.FollowNode(playerView, false, false);

        player = &MakeObject(15);
        log = new CinematicMessageLog(player);
        player->AddComponent(log);
        component = new CPlayerCinematicComponent(player);
        component->SetData(&record);
        player->AddComponent(component);
        component->Init();
        component->SetCamera(&camera);
    }
    void TearDown() override {
        // Both globals point at members of this fixture, so they are cleared before it is
        // destroyed.
        SetPlayerHost(nullptr);
        SetSceneManager(nullptr);
        ComponentWorldTest::TearDown();
    }
    void Enable() {
        // The camera node is set before switching on, since the switch is what hands the view over
        // to it.
        component->SetCameraNode(cameraNode);
        component->SetEnabled(true);
    }
    // An absolute yaw request and a pitch delta of the look control, applied by one frame.
    void Request(float yaw, float pitchDelta) {
        // The yaw is a target that counts while the valid flag is set, whereas the pitch is a
        // change added to the present angle. The pitch change is therefore zeroed after the frame,
        // or later updates would add it again.
        component->targetYaw = yaw;
        component->lookTargetsValid = true;
        component->pitchRate = pitchDelta;
        component->Update(16);
        component->pitchRate = 0.0f;
    }

    vantor::scene::CSceneManager scene{nullptr, nullptr, nullptr};
    CinematicControlsHost host;
    CComponentPlayerCinematicComponent record;
    Ptr<ISceneNode> root{new CEmptySceneNode(0)};
    Ptr<CCameraSceneNode> playerView{new CCameraSceneNode(3, {0, 0, 0}, {0, 1, 0})};
    Ptr<ISceneNode> cinematic{new CEmptySceneNode(4)};
    Ptr<CCameraSceneNode> cameraNode{new CCameraSceneNode(5, {0, 0, 0}, {0, 1, 0})};
    CGameCamera camera;
    CGameObject* player = nullptr;
    CinematicMessageLog* log = nullptr;
    CPlayerCinematicComponent* component = nullptr;
};

TEST_F(CPlayerCinematicComponentTest, StartsAndInitsSwitchedOff) {
    EXPECT_FALSE(component->IsEnabled());
    // Init must leave the on-screen controls alone: an early push here would save a state that no
    // one gives back.
    EXPECT_EQ(host.calls, "");
}

TEST_F(CPlayerCinematicComponentTest, ARequestOutsideTheEllipseLandsOnItAndStays) {
    Enable();
    // Both angles sit at their limits, so the normalized point (1, 1) has length sqrt(2). Dividing
    // by it gives a yaw of about 21.21 and a pitch of about 7.07.
    Request(30.0f, 10.0f);
    EXPECT_FLOAT_EQ(component->GetYaw(), 30.0f / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(component->GetPitch(), 10.0f / std::sqrt(2.0f));
    EXPECT_FLOAT_EQ(component->GetPublishedPitch(), 10.0f); // the clamped, unscaled angle
    component->touchPressed = true; // held: no drift
    for (int i = 0; i < 10; ++i) {
        component->Update(16);
    }
    EXPECT_NEAR(component->GetYaw(), 30.0f / std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(component->GetPitch(), 10.0f / std::sqrt(2.0f), 1e-4f);
    // The yaw of 100 is first cut to 30, which together with the pitch still held lies outside the
    // ellipse again. The check asks just that the sum of squares is 1, so it does not depend on
    // how far each angle gave way.
    Request(100.0f, 0.0f); // clamped to the limit, then fitted
    const float yaw = component->GetYaw() / 30.0f;
    const float pitch = component->GetPitch() / 10.0f;
    EXPECT_NEAR(yaw * yaw + pitch * pitch, 1.0f, 1e-5f);
}

TEST_F(CPlayerCinematicComponentTest, AZeroLimitHoldsItsAngleAtZero) {
    // The record is changed after SetData and still takes effect, so the limit is not fixed at the
    // time the record is handed over.
    record.pitchLimit = 0.0f;
    Enable();
    Request(20.0f, 5.0f);
    EXPECT_FLOAT_EQ(component->GetYaw(), 20.0f);
    EXPECT_FLOAT_EQ(component->GetPitch(), 0.0f);
    // Fitting to the ellipse divides by the limits, and 0 / 0 would be NaN and spread to the yaw
    // too. The yaw of 20 is within its 30 and passes unchanged.
    EXPECT_FALSE(std::isnan(component->GetYaw()));
}

TEST_F(CPlayerCinematicComponentTest, TwoSecondsUntouchedTheViewDriftsBackAndStays) {
    Enable();
    // The request is made under a held touch, so the idle time that starts the drift runs from the
    // release.
    component->touchPressed = true;
    Request(15.0f, 0.0f);
    component->touchPressed = false;
    int frames = 0;
    // The exact comparison works because an idle view is not written to until the drift begins.
    // The cap of 100 frames ends the loop if the drift never starts.
    while (component->GetYaw() == 15.0f && frames < 100) {
        component->Update(100);
        ++frames;
    }
    EXPECT_EQ(frames, 20); // the first frame past two seconds moves it
    // At 10 degrees per second a 100 ms frame moves 1 degree. The frame that ended the loop took
    // the first one, so 14 more bring 15 down to 0.
    for (int i = 0; i < 14; ++i) {
        component->Update(100);
    }
    EXPECT_FLOAT_EQ(component->GetYaw(), 0.0f); // 15 degrees at 10 per second
    // One more frame would reach -1 if the drift did not stop at the centre.
    component->Update(100);
    EXPECT_FLOAT_EQ(component->GetYaw(), 0.0f);
}

TEST_F(CPlayerCinematicComponentTest, TheViewGoesToTheCinematicCameraAndComesBack) {
    Enable();
    EXPECT_EQ(camera.GetCameraNode(), cameraNode);
    EXPECT_EQ(host.calls, "push hide rotate ");
    // Subscriptions take effect in the event manager's Update, so it runs before the receiver is
    // looked up, both here and after switching off.
    global.Update();
    EXPECT_TRUE(global.HasReceiver(0, component)); // the look control's input
    Request(20.0f, 0.0f);
    EXPECT_FALSE(cameraNode->getRotation().isIdentity()); // without a target the camera node turns
    component->SetEnabled(false);
    // The view returns to the node the camera followed before the mode was switched on.
    EXPECT_EQ(camera.GetCameraNode(), playerView);
    EXPECT_EQ(host.calls, "push hide rotate pop ");
    global.Update();
    EXPECT_FALSE(global.HasReceiver(0, component));
    component->SetEnabled(false); // no change, nothing more
    EXPECT_EQ(host.calls, "push hide rotate pop ");
}

TEST_F(CPlayerCinematicComponentTest, APopFollowsOnlyItsOwnPush) {
    // No interface exists at switch-on, so nothing is pushed. When one appears before switch-off,
    // a pop would take away a state saved by someone else.
    host.hasInterface = false;
    Enable();
    host.hasInterface = true;
    component->SetEnabled(false);
    EXPECT_EQ(host.calls, "");
}

TEST_F(CPlayerCinematicComponentTest, TheTargetSwingsAroundTheCameraFromWhereTheAnimationPutIt) {
    // The target is a sibling of the camera node and is recognized by its name, so it has to be in
    // the tree before Enable looks for it.
    const Ptr<ISceneNode> target(new CEmptySceneNode(6));
    target->setName("Camera001_Target");
    cinematic->addChild(target);
    cameraNode->setPosition({1.0f, 0.0f, 0.0f});
    target->setPosition({1.0f, 10.0f, 0.0f});
    Enable();
    ASSERT_EQ(component->GetCameraTarget(), target);
    Request(30.0f, 0.0f);
    const vector3df swung = target->getPosition();
    // The target starts 10 units along Y from the camera. Swinging it by 30 degrees keeps that
    // distance, moves it 5 units in X and leaves about 8.66 in Y; the sign of X is left open.
    EXPECT_NEAR((swung - cameraNode->getPosition()).getLength(), 10.0f, 1e-4f);
    EXPECT_NEAR(swung.Z, 0.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(swung.X - 1.0f), 5.0f, 1e-3f); // sin 30 degrees of 10
    component->touchPressed = true;
    // The swing starts from the position the animation gave, not from the last swung one.
    // Otherwise the same 30 degrees would add up to 60 on this frame. The held touch keeps the
    // drift out of the comparison.
    component->Update(16); // the same angles again: not turned twice
    EXPECT_NEAR((target->getPosition() - swung).getLength(), 0.0f, 1e-4f);
    // A position other than the one the component last wrote is taken as a new animation pose, so
    // the distance becomes 20.
    target->setPosition({1.0f, 20.0f, 0.0f}); // the animation moved it: swung from there
    component->Update(16);
    EXPECT_NEAR((target->getPosition() - cameraNode->getPosition()).getLength(), 20.0f, 1e-3f);
}

TEST_F(CPlayerCinematicComponentTest, LevelCameraModeFoldsTheLookIntoThePlayersRotation) {
    player->SetRotation(0.0f, 0.0f, 40.0f);
    // The mode is chosen before switching on, and the camera node is the player's own view rather
    // than a cinematic one.
    component->SetLevelCameraMode(true);
    component->SetCameraNode(playerView);
    component->SetEnabled(true);
    Request(20.0f, 5.0f);
    const float yaw = component->GetYaw();
    const float pitch = component->GetPitch();
    // In this mode the look is an offset on the game camera, with pitch in X and yaw in Z, the
    // same axes as the player's rotation.
    EXPECT_EQ(camera.GetRotationOffset(), vector3df(pitch, 0.0f, yaw));
    component->SetEnabled(false);
    // Switching off moves the offset into the player's rotation and clears it in the camera. With
    // a yaw of 20 the player goes from 40 to 60, and the view direction carries on without a jump.
    EXPECT_NEAR(player->GetRotation().X, pitch, 1e-4f);
    EXPECT_NEAR(player->GetRotation().Z, 40.0f + yaw, 1e-4f);
    EXPECT_EQ(camera.GetRotationOffset(), vector3df());
    // The mode lasts for one use: whoever wants it again has to set it before the next switch-on.
    EXPECT_FALSE(component->IsLevelCameraMode());
}

TEST_F(CPlayerCinematicComponentTest, OnlyHitAndDeathNoticesReachThePlayerComponent) {
    for (int message = 0; message < 30; ++message) {
        component->OnMessage(message, nullptr);
    }
    // The codes arrive unchanged and in order, and the other 27 of the 30 are dropped.
    EXPECT_EQ(log->heard, (std::vector<int>{11, 13, 14}));
    component->Reset();
    component->OnMessage(14, nullptr); // no player component until the next Init: dropped
    EXPECT_EQ(log->heard.size(), 3u);
    component->Init();
    component->OnMessage(13, nullptr);
    EXPECT_EQ(log->heard.size(), 4u);
}

TEST_F(CPlayerCinematicComponentTest, StopControlCentresAndFreezesTheLook) {
    Enable();
    Request(20.0f, 0.0f);
    component->StopControl();
    EXPECT_FLOAT_EQ(component->GetYaw(), 0.0f);
    // While control is stopped a fresh request has no effect, so the yaw stays at the centre.
    Request(25.0f, 0.0f);
    EXPECT_FLOAT_EQ(component->GetYaw(), 0.0f);
    component->StartControl();
    // Without this clearing, the request made during the stop would turn the view as soon as
    // control starts again.
    EXPECT_FALSE(component->lookTargetsValid); // the pending input is cleared
    Request(25.0f, 0.0f);
    EXPECT_FLOAT_EQ(component->GetYaw(), 25.0f);
}

} // namespace
