// The weapon manager's first-person view: the weapon trails the view by a bounded lag, the arms pull back from
// walls, the body-driven clips play in the right states, a clip can wait for the weapon to be put away, and the
// multiplayer bio-armour counter runs down.
#include "Player/CWeaponManager.h"

#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"

#include "Scene/NodeSearch.h"

#include "WeaponManagerTestWorld.h"
#include "tools/bdae/MeshDatabase.h"
#include "vantor/scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;

// This is a template id. WeaponOf takes it as it is, while SwitchTo wants an inventory index,
// hence IndexOf(kGun) in the calls below.
constexpr int32_t kGun = 10;

// Used by the bio-armour test. The other tests here run without a session and so in single player.
class ViewSession : public GameMpManager {
public:
    ViewSession() {
        m_transport = std::make_unique<Comms>(false, true);
        SetGameMode(7);
        SetMatchRunning(true);
    }
};

// The angle in degrees between two rotations.
float AngleBetween(const quaternion& a, const quaternion& b) {
    // q and -q describe the same rotation, so the sign of the dot product is dropped. Rounding can
    // lift the value just above 1, where acos gives NaN, so it is capped.
    const float dot = std::min(std::fabs(a.dotProduct(b)), 1.0f);
    // The dot product is the cosine of half the angle. Rotations 20 degrees apart give about
    // 0.985, acos makes that 10 degrees, and doubling gives 20.
    return 2.0f * std::acos(dot) * 57.29578f;
}

// Builds a turn about the Z axis. A quaternion stores the half angle, so 20 degrees become sin 10
// and cos 10, about 0.174 in Z and 0.985 in W.
quaternion Yaw(float degrees) {
    const float half = degrees * 0.017453292f * 0.5f;
    return quaternion(0.0f, 0.0f, std::sin(half), std::cos(half));
}

class WeaponViewTest : public tests::WeaponManagerWorldTest {
protected:
    void TearDown() override {
        // The manager goes while the scene manager is still set. The pointer is cleared after
        // that, because the scene is a member and dies with the fixture.
        manager.reset();
        SetSceneManager(nullptr);
        tests::WeaponManagerWorldTest::TearDown();
    }
    // One drawn gun, and with arms an arms scene with "dummy_body"; the gun may carry probe nodes.
    void MakeGun(bool arms = false, const CComponentWeapon& gun = Weapon("gun")) {
        CComponentWeaponManager data = Data({Record(kGun, true, true)}, 1);
        if (arms) {
            // The scene manager, the arms file and its name in the data all have to be in place
            // before MakeManager builds the manager from them.
            SetSceneManager(&scene);
            tools::SMeshDatabaseSource source;
            tools::SNodeSource body;
            body.id = "dummy_body";
            source.nodes.push_back(body);
            WriteData("arms.bdae", tools::WriteMeshDatabase(source));
            data.sceneFile = "arms.bdae";
        }
        BuildLibrary({{kGun, gun}}, data);
        MakeManager();
        manager->SwitchTo(IndexOf(kGun));
        // Lets the drawing of the gun finish, so each test starts from the idle state.
        RunUntilState(CWeaponComponent::kStateIdle);
    }
    void RunUntilState(int id) {
        // Steps 10 ms at a time for at most 1000 ms, so a state that never comes fails the test
        // and does not hang it.
        for (int t = 0; t < 1000 && WeaponOf(kGun).GetStateId() != id; t += 10) {
            Frame(10);
        }
        // A fatal check inside a helper returns from the helper alone. The calling test goes on,
        // so its later checks may fail as well.
        ASSERT_EQ(WeaponOf(kGun).GetStateId(), id);
    }
    // Calls Update directly, because the lag tests must choose the view rotation and the moving
    // flag. The target and the turn are outputs that these tests do not look at.
    void ViewFrame(int elapsedMs, const quaternion& view, bool moving) {
        vector3df target;
        int turn = 0;
        manager->Update(elapsedMs, vector3df(0.0f, 0.0f, 1.0f), view, target, turn, moving);
    }
    std::string StateName() { return WeaponOf(kGun).GetCurrentStateName(); }

    vantor::scene::CSceneManager scene{nullptr, nullptr, nullptr};
};

// Each step of 25 degrees is far above the 7.2 degrees allowed while moving, so a weapon that
// trailed here would be caught at once.
TEST_F(WeaponViewTest, StandingStillTheWeaponTurnsWithTheViewEveryFrame) {
    MakeGun();
    for (int i = 1; i <= 10; ++i) {
        const quaternion view = Yaw(25.0f * static_cast<float>(i));
        ViewFrame(33, view, false);
        EXPECT_EQ(manager->GetLagRotation(), view) << i;
        EXPECT_EQ(manager->GetLagFactor(), 0.0f);
    }
}

TEST_F(WeaponViewTest, TurningWhileMovingTheWeaponTrailsByAtMostTheLimitAndCatchesUp) {
    MakeGun();
    CWeaponComponent& gun = WeaponOf(kGun);
    struct Case {
        bool aiming;
        float limit;
    };
    // The limit is 7.2 degrees from the hip and 1.2 when aiming. The order matters: the gun goes
    // into the sights for the second case and stays there.
    for (const Case c : {Case{false, 7.2f}, Case{true, 1.2f}}) {
        if (c.aiming) {
            gun.Aim();
            RunUntilState(CWeaponComponent::kStateIdle);
            ASSERT_TRUE(gun.IsAiming());
        }
        // A frame standing still puts the weapon straight onto the view, so both cases start at
        // yaw 0 with no lag left over from the one before.
        ViewFrame(33, Yaw(0.0f), false);
        float yaw = 0.0f;
        float largest = 0.0f;
        for (int i = 0; i < 20; ++i) {
            const quaternion before = manager->GetLagRotation();
            // 20 degrees a frame is more than either limit, so the weapon cannot keep up and the
            // cap has to act.
            yaw += 20.0f;
            const quaternion view = Yaw(yaw);
            ViewFrame(33, view, true);
            const quaternion lagged = manager->GetLagRotation();
            // The two parts must add up to the whole way, which holds for a point on the arc but
            // not beside it. From 0 to a view at 20 degrees, a weapon 7.2 behind is at 12.8, and
            // 12.8 + 7.2 = 20.
            const float behind = AngleBetween(lagged, view);
            largest = std::max(largest, behind);
            EXPECT_LE(behind, c.limit + 0.01f) << "aiming " << c.aiming << " frame " << i;
            // It trails: it lies on the arc between where it was and the view.
            EXPECT_NEAR(AngleBetween(before, lagged) + behind, AngleBetween(before, view), 0.05f);
        }
        // The upper bound alone would also pass for a weapon that never trails, so the largest lag
        // has to come close to the limit.
        EXPECT_GT(largest, c.limit - 0.01f) << "a fast turn reaches the limit";
        const quaternion still = Yaw(yaw);
        // The moving flag stays set, so the weapon gets there by catching up and not by the snap
        // of standing still. 60 frames of 33 ms give it about 2 seconds.
        for (int i = 0; i < 60; ++i) {
            ViewFrame(33, still, true);
        }
        EXPECT_LT(AngleBetween(manager->GetLagRotation(), still), 0.01f) << "caught up once the turn stopped";
        // The weapon object turns with the lagged rotation; its sway hears the lag.
        const vector3df forward = WeaponOf(kGun).GetOwner()->GetForwardAxis();
        // At yaw 0 the forward axis is +Y, and a turn about Z takes it to (-sin, cos). After 20
        // steps the yaw is 400 degrees, the same direction as 40.
        EXPECT_NEAR(forward.X, -std::sin(yaw * 0.017453292f), 0.01f);
        EXPECT_NEAR(forward.Y, std::cos(yaw * 0.017453292f), 0.01f);
    }
}

TEST_F(WeaponViewTest, TheArmsPullBackByTheDeepestProbeInsideAWall) {
    CComponentWeapon data = Weapon("gun");
    data.ProbeNodeA = "probeA";
    data.ProbeNodeB = "probeB";
    MakeGun(true, data);
    // The probes hang under the weapon's own root node, so they belong to the weapon's scene graph
    // and can be found by name there.
    vantor::scene::ISceneNode* root = FindNodeByName("root", WeaponOf(kGun).GetOwner()->GetSceneNode().get()).get();
    ASSERT_NE(root, nullptr);
    const vantor::Ptr<vantor::scene::ISceneNode> probeA(new vantor::scene::CEmptySceneNode(-1));
    const vantor::Ptr<vantor::scene::ISceneNode> probeB(new vantor::scene::CEmptySceneNode(-1));
    probeA->setName("probeA");
    probeB->setName("probeB");
    root->addChild(probeA);
    root->addChild(probeB);
    // The probe nodes were added after the weapon was set up, so the component has to be told
    // before it can use them.
    WeaponOf(kGun).OnNodesChanged();
    // A floor at height 0 is the wall; the eye is at height 1 and the probes hang below it.
    MakeFloor(0.0f);
    ASSERT_TRUE(manager->GetDummyBody());
    struct Case {
        float a;
        float b;
        float pull;
    };
    // The pull is the greater depth below height 0. Probes at -0.2 and -0.4 give 0.4, and a probe
    // at 0.5 is outside and adds nothing. The last case has both outside, so the arms must come
    // all the way back instead of keeping the pull of the frame before.
    for (const Case c : {Case{-0.3f, 0.5f, 0.3f}, Case{0.5f, -0.5f, 0.5f}, Case{-0.2f, -0.4f, 0.4f},
                         Case{0.5f, 0.5f, 0.0f}}) {
        probeA->setPosition(vector3df(0.0f, 0.0f, c.a));
        probeB->setPosition(vector3df(0.0f, 0.0f, c.b));
        Frame(10, vector3df(0.0f, 0.0f, 1.0f));
        const vector3df at = manager->GetDummyBody()->getPosition();
        // The arms move back along their own negative Y axis, and the other two axes stay at 0.
        EXPECT_NEAR(at.Y, -c.pull, 1e-4f) << c.a << " " << c.b;
        EXPECT_EQ(at.X, 0.0f);
        EXPECT_EQ(at.Z, 0.0f);
    }
}

TEST_F(WeaponViewTest, LandingAndJumpClipsPlayOnlyInTheirStates) {
    MakeGun();
    CWeaponComponent& gun = WeaponOf(kGun);
    // The position in this list is the height class handed to the manager, so 0 to 2 are valid and
    // 3 is the first value without a clip.
    const char* const landings[] = {"Landing", "LandingMed", "LandingHi"};
    for (int height = 0; height < 3; ++height) {
        // The landing clip before has to run out first, since landing plays from the idle state.
        RunUntilState(CWeaponComponent::kStateIdle);
        manager->PlayLandingAnimation(height);
        EXPECT_EQ(StateName(), landings[height]);
    }
    RunUntilState(CWeaponComponent::kStateIdle);
    manager->PlayLandingAnimation(3);
    EXPECT_EQ(StateName(), "Idle") << "height class 3 plays nothing";
    SetStateId(kGun, CWeaponComponent::kStateWalk);
    manager->PlayLandingAnimation(0);
    EXPECT_EQ(StateName(), "Walk") << "no landing clip outside state 3";
    manager->PlayJumpAnimation();
    EXPECT_EQ(StateName(), "Jump") << "jumping plays from state 4 too";
    // State 15 is the reload, which a jump must not cut short. An interaction does replace it, as
    // the check further down shows.
    SetStateId(kGun, 15);
    manager->PlayJumpAnimation();
    EXPECT_EQ(StateName(), "Reload");
    manager->PlayInteract();
    EXPECT_EQ(StateName(), "Interact");

    RunUntilState(CWeaponComponent::kStateIdle);
    gun.Aim();
    RunUntilState(CWeaponComponent::kStateIdle);
    ASSERT_TRUE(gun.IsAiming());
    manager->PlayLandingAnimation(0);
    // In the sights, height class 0 picks another clip than the plain "Landing" from the hip.
    EXPECT_EQ(StateName(), "LandingAim");
}

TEST_F(WeaponViewTest, AClipQueuedBehindThePutAwayPlaysThereAndAnInterruptionDropsIt) {
    MakeGun();
    // With true the clip does not start at once. The gun starts going down, and the request waits
    // until it is put away.
    manager->PlayWeaponAnimation("ThrowMedBox", true);
    EXPECT_TRUE(manager->HasAnimationRequest());
    EXPECT_EQ(WeaponOf(kGun).GetStateId(), CWeaponComponent::kStateGetDown);
    RunUntilState(CWeaponComponent::kStatePutAway);
    EXPECT_TRUE(manager->HasAnimationRequest()) << "played by the next frame's step";
    Frame(10);
    EXPECT_FALSE(manager->HasAnimationRequest());
    EXPECT_EQ(StateName(), "ThrowMedBox");

    RunUntilState(CWeaponComponent::kStateIdle);
    manager->PlayWeaponAnimation("ThrowMedBox", true);
    ASSERT_EQ(WeaponOf(kGun).GetStateId(), CWeaponComponent::kStateGetDown);
    // Forcing a reload while the gun goes down breaks the way to the put-away state. The next
    // frame notices this and drops the request, so the clip cannot turn up later.
    SetStateId(kGun, 15);
    Frame(10);
    EXPECT_FALSE(manager->HasAnimationRequest()) << "a reload in between drops the request";
    RunUntilState(CWeaponComponent::kStateIdle);
    EXPECT_NE(StateName(), "ThrowMedBox");

    manager->PlayWeaponAnimation("ThrowMedBox", true);
    // The request is still waiting here, as no frame has run since it was made, so it is the reset
    // that clears it.
    manager->Reset();
    EXPECT_FALSE(manager->HasAnimationRequest()) << "a reset drops it";
}

TEST_F(WeaponViewTest, TheBioArmourCounterRunsDownInMultiplayerFramesTruncatedTowardZero) {
    ViewSession session;
    MakeGun();
    manager->SetBioArmor(true);
    EXPECT_EQ(manager->GetBioArmorCounter(), 30);
    std::vector<int> counts;
    for (int i = 0; i < 9; ++i) {
        Frame(33);
        counts.push_back(manager->GetBioArmorCounter());
    }
    // The counter is stored as a whole number after each frame, so the lost fraction adds up. A
    // step of 3.3, for example, gives 26.7 and so 26, which is 4 less. Below zero, truncation goes
    // the other way: 2 - 3.3 = -1.3 becomes -1, which is 3 less. The counter does not stop at
    // zero.
    EXPECT_EQ(counts, (std::vector<int>{26, 22, 18, 14, 10, 6, 2, -1, -4}));
    manager->SetBioArmor(false);
    Frame(33);
    EXPECT_EQ(manager->GetBioArmorCounter(), 0) << "switched off, the step stops";
}

TEST_F(WeaponViewTest, OutsideMultiplayerTheBioArmourStepDoesNotRun) {
    MakeGun();
    // Switching on fills the counter with no session too. It is the countdown in the frame that
    // needs a multiplayer game.
    manager->SetBioArmor(true);
    Frame(33);
    EXPECT_EQ(manager->GetBioArmorCounter(), 30);
}

TEST_F(WeaponViewTest, HidingTheWeaponsLeavesTheSightsAndShowingDrawsNothingElse) {
    MakeGun(true);
    CWeaponComponent& gun = WeaponOf(kGun);
    gun.Aim();
    RunUntilState(CWeaponComponent::kStateIdle);
    ASSERT_TRUE(gun.IsAiming());
    // Hiding takes effect within the call, with no frame in between: the gun leaves the sights,
    // and both its root and the arms body disappear.
    manager->SetWeaponsVisible(false);
    EXPECT_FALSE(gun.IsAiming());
    EXPECT_FALSE(gun.IsRootVisible());
    EXPECT_FALSE(manager->GetDummyBody()->isVisible());
    manager->SetWeaponsVisible(true);
    EXPECT_TRUE(gun.IsRootVisible());
    EXPECT_TRUE(manager->GetDummyBody()->isVisible());
    // This pair switches whole branches, the weapons node and the arms scene, while
    // SetWeaponsVisible above was checked on the gun's root and the arms body.
    manager->HideArms();
    EXPECT_FALSE(manager->GetWeaponsNode()->isVisible());
    EXPECT_FALSE(manager->GetArmsScene()->isVisible());
    manager->ShowArms();
    EXPECT_TRUE(manager->GetWeaponsNode()->isVisible());
    EXPECT_EQ(manager->PutAwayWeapon(), 0);
    EXPECT_EQ(gun.GetStateId(), CWeaponComponent::kStateGetDown);
    // The gun has to be fully away before it is taken out, so that the change to the get-up state
    // starts from a finished put-away.
    RunUntilState(CWeaponComponent::kStatePutAway);
    EXPECT_EQ(manager->TakeOutWeapon(), 1);
    EXPECT_EQ(gun.GetStateId(), 8) << "GetUp";
    EXPECT_TRUE(gun.IsRootVisible());
}

} // namespace
