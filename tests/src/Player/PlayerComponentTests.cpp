// The player on foot: walking, looking, landing, fall damage and deadly ground, through the control events.
#include "AI/CMachineGunAIComponent.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "HUD/CControlScheme.h"
#include "HUD/CHud.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "Level/CPhysicsBody.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CBreakableComponent.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/CJumpPadComponent.h"
#include "Objects/CMotionOnPathComponent.h"
#include "Objects/IInteractButton.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentBreakable.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Objects/Records/CComponentJumpPad.h"
#include "Objects/Records/CComponentMachineGunAI.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Objects/Records/CComponentPlayerMechComponent.h"
#include "Objects/Records/CComponentSkin_Config.h"
#include "Physics/CPhysicsWorld.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Physics/CPlayerRideComponents.h"
#include "Physics/CVehicleCarComponent.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Player/CGameCamera.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Screens/CGameSettings.h"
#include "Script/CScriptManager.h"

#include "tests/src/Navigation/StaticWorld.h"
#include "tests/src/Player/HealthTestWorld.h"
#include "tests/src/Player/IconRecorder.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <btBulletCollisionCommon.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include "tests/src/Player/MechCockpitLevel.h"
#include "tests/src/Multiplayer/VehicleMessageDecoder.h"

#include <gtest/gtest.h>

#include <lua.hpp>

namespace {

using vantor::core::vector3df;

// The actor-sounds component (type 90): records the sound requests (message 9) as id and value.
class SoundProbe : public IComponent {
public:
    explicit SoundProbe(CGameObject* owner) : IComponent(owner) {}
    void Update(int /*elapsedMs*/) override {}
    // Answers with the type number the player uses for its actor-sounds component, so that the
    // probe stands in for it.
    int32_t GetTypeId() const override { return PlayerComponent::kActorSoundsTypeId; }
    void OnMessage(int message, void* parameter) override {
        // A message without a parameter is ignored. Otherwise the parameter is read as two 32-bit
        // integers in a row, the sound's id and then its value.
        if (message == PlayerComponent::kSoundMessage && parameter != nullptr) {
            const auto* block = static_cast<const int32_t*>(parameter);
            sounds.emplace_back(block[0], block[1]);
        }
    }
    // Counts the requests for one id over the whole recording; a test that wants a fresh count
    // clears the list first.
    int Count(int32_t id) const {
        int count = 0;
        for (const auto& [soundId, value] : sounds) {
            count += soundId == id ? 1 : 0;
        }
        return count;
    }
    std::vector<std::pair<int32_t, int32_t>> sounds;
};

// Yaw difference folded into -180..180.
float YawDelta(float a, float b) {
    // Adding 540 keeps the dividend positive for angles within a turn or so of each other, since
    // fmod keeps the sign. For 10 and 350: 200 - 180 = 20; for 350 and 10: 880 mod 360 = 160,
    // minus 180 = -20. Exactly half a turn comes out as -180.
    float d = std::fmod(a - b + 540.0f, 360.0f) - 180.0f;
    return d;
}

// Base of the fixtures below. A test changes data before it calls MakeWalker, which hands it to
// the component; control is handed over by address, so changes to it still count afterwards. Tests
// then post events and run Frames.
class PlayerOnFootTest : public tests::StaticWorld<tests::HealthWorldTest> {
protected:
    void SetUp() override {
        // The base sets its world up first; the values after it are round numbers that let the
        // tests work out distances, times and damage by hand.
        StaticWorld::SetUp();
        data.MoverTuning1 = 1.0f;  // ground blend
        data.MoverTuning2 = 1.0f;  // air decay
        data.MoverTuning3 = 1.0f;  // jump air blend
        data.MoverTuning6 = 40.0f; // maximum speed
        data.MoverTuning7 = 60.0f; // maximum fall speed
        data.MoverVector = {0.0f, 0.0f, -20.0f};
        // Damage counts the height above the minimum only: a fall of 6 units costs (6 - 4) x 7 =
        // 14.
        data.FallDamagePerUnit = 7.0f;
        data.FallDamageMinHeight = 4.0f;
        // The three landing heights grade a landing 0, 1 or 2; a drop below the first one gets no
        // grade, which the tests see as -1.
        data.LandingMinHeight = 1.0f;
        data.LandingMediumHeight = 2.0f;
        data.LandingHardHeight = 3.0f;
        data.JumpSpeed = 10.0f;
        data.JumpTime = 0.5f;
        control.maxPitch = 60;
        control.lookStickTurnScale = 2;
        control.moveStickStrafeScale = 1.0f;
        control.moveStickForwardScale = 1.0f;
        // A sprint lasts 1 s. Recovery takes twice as long as the use did, and a new sprint has to
        // wait until less than 0.5 s is used.
        data.SprintTime = 1.0f;
        data.SprintReserve = 0.5f;
        data.SprintRecovery = 2.0f;
        data.SprintBoostGain = 10.0f;
        data.SprintBoostMax = 5.0f;
        data.SprintBoostDecay = 10.0f;
        // The footstep interval runs from 600 ms when hardly moving down to 200 ms at full forward
        // input.
        data.StepIntervalMin = 200;
        data.StepIntervalMax = 600;
        data.RunPercent = 50;
        data.TargetViewAngle = 60.0f;
    }
    // The player standing at the point on the world's floor of the surface, with the boxes around.
    PlayerComponent& MakeWalker(const vector3df& feet, int8_t floorSurface = 3,
                                const std::vector<std::pair<vector3df, vector3df>>& boxes = {}) {
        // The order matters: the world stands before the player is put into it, and the object has
        // its position before the component is made, so the mover starts at the feet.
        BuildWorld(40.0f, floorSurface, boxes);
        CGameObject& object = MakeObject(15);
        object.SetPosition(feet);
        walker = AddComponent<PlayerComponent>(object, COMPONENT_PLAYER, &Keep(data));
        // Set before CreateData, so that the control settings are already there when the player
        // sets itself up.
        walker->config = &control;
        // A borrowed pointer for reading the recording; nothing in the fixture deletes the probe.
        sounds = new SoundProbe(&object);
        object.AddComponent(sounds);
        walker->CreateData(nullptr);
        MakeHealthy(HealthData(100.0f), &object);
        global.Update();
        // Five frames, 165 ms, let the mover settle on the floor. Tests that need a falling player
        // pass a higher starting point and go on from there.
        Frames(5);
        return *walker;
    }
    // The global update comes first, so that events posted by the test reach the player ahead of
    // its own frame. Each frame is 33 ms, which most of the expected times and distances are built
    // from.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            global.Update();
            walker->Update(33);
        }
    }
    // Posts a stick position as the controls would; tests push the stick forward with y = -1.
    void Post(int32_t id, float x, float y) {
        EvStickMove event(id);
        event.x = x;
        event.y = y;
        global.PostEvent(event);
    }
    CGameObject& Owner() { return *walker->GetOwner(); }

    CComponentPlayerComponent data;
    CComponentPlayerControl control;
    // The player that Frames and Owner work on. MakeWalker points it at the newest player, and a
    // test that destroys this player has to point it elsewhere.
    PlayerComponent* walker = nullptr;
    SoundProbe* sounds = nullptr;
};

// The first player object moves on the physics world's player mover; a second one that exists at the same time
// (as at a restart) moves on its own, and once the first is gone the next takes the world's mover again.
TEST_F(PlayerOnFootTest, PlayersAtOnceMoveOnMoversOfTheirOwn) {
    PlayerComponent& first = MakeWalker({0.0f, 0.0f, 0.0f});
    CCharacterController* worldMover = physics.GetCharacterController(CPhysicsWorld::kPlayerController);
    ASSERT_NE(worldMover, nullptr);
    EXPECT_EQ(&first.GetMover(), worldMover);

    // Goes through the steps of MakeWalker without building a world, and leaves walker alone, so
    // Frames keeps driving the first player.
    const auto makeAnother = [this](const vector3df& feet) -> PlayerComponent& {
        CGameObject& object = MakeObject(15);
        object.SetPosition(feet);
        auto* player = AddComponent<PlayerComponent>(object, COMPONENT_PLAYER, &Keep(data));
        player->config = &control;
        player->CreateData(nullptr);
        MakeHealthy(HealthData(100.0f), &object);
        return *player;
    };
    PlayerComponent& second = makeAnother({5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(second.IsMoverBound());
    EXPECT_NE(&second.GetMover(), worldMover);
    Frames(3);
    // Frames moves only the walker, so the second player gets its frame by hand.
    second.Update(33);
    // Were the two sharing one mover, both would end up at the same place; five units apart shows
    // that each keeps its own.
    EXPECT_NEAR(first.GetMover().GetPosition().X, 0.0f, 1e-3f);
    EXPECT_NEAR(second.GetMover().GetPosition().X, 5.0f, 1e-3f);

    CGameObject* firstOwner = first.GetOwner();
    // Erasing the owning pointer destroys the object together with its player component. The loop
    // stops at once, because the erase invalidates the iterator.
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        if (it->get() == firstOwner) {
            objects.erase(it);
            break;
        }
    }
    // The walker would otherwise still point at the destroyed component.
    walker = &second;
    // Made while the second player is still alive: the world's mover goes to the next player
    // created, not to one that already has a mover.
    PlayerComponent& third = makeAnother({-5.0f, 0.0f, 0.0f});
    EXPECT_EQ(&third.GetMover(), worldMover);
    EXPECT_NEAR(third.GetMover().GetPosition().X, -5.0f, 1e-3f) << "fresh, bound to its own owner";
}

TEST_F(PlayerOnFootTest, FullStickWalksTwentyUnitsASecondUntilTheWall) {
    MakeWalker({0.0f, 0.0f, 0.0f}, 3, {{{-10.0f, 30.0f, 0.0f}, {10.0f, 31.0f, 4.0f}}});
    ASSERT_TRUE(walker->IsMoverBound());
    // The distance is measured along the player's own forward axis, so the check holds whichever
    // way the player faces at the start.
    const vector3df forward = Owner().GetForwardAxis();
    const vector3df start = Owner().GetPosition();
    Post(EVENT_STICK_MOVE_4, 0.0f, -1.0f);
    Frames(30);
    const float travelled = (Owner().GetPosition() - start).dotProduct(forward);
    // 30 frames of 33 ms are 0.99 s, so 20 units a second give 19.8. The tolerance of 0.7 is
    // roughly one frame's walk.
    EXPECT_NEAR(travelled, 20.0f * 0.99f, 0.7f);
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementGround);
    global.PostEvent(EvStickReleased(EVENT_STICK_RELEASED_2));
    // Three frames are allowed for coming to a stop; over the next five the position must not
    // change.
    Frames(3);
    const vector3df stopped = Owner().GetPosition();
    Frames(5);
    EXPECT_NEAR(Owner().GetPosition().getDistanceFrom(stopped), 0.0f, 1e-3f);
    // The wall stands across the Y axis, so this part only makes sense for a player facing along
    // it. Another 60 frames would carry the player some 40 units, well past the wall at 30.
    if (std::fabs(forward.Y) > 0.9f) {
        Post(EVENT_STICK_MOVE_4, 0.0f, -1.0f);
        Frames(60);
        EXPECT_LT(std::fabs(Owner().GetPosition().Y), 30.0f);
    }
}

TEST_F(PlayerOnFootTest, TheLookStickTurnsByRateAndPitchStopsAtTheLimit) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    const float yaw = Owner().GetRotation().Z;
    // Half a stick times the turn scale of 2 gives the rate of 1.
    Post(EVENT_STICK_MOVE, 0.5f, 0.0f); // rate 1
    Frames(1);
    // A rate of 1 turns 0.02 degrees a millisecond, so 33 ms give 0.66 degrees. Turning right
    // lowers the yaw.
    EXPECT_NEAR(Owner().GetRotation().Z, yaw - 1.0f * 33.0f * 0.02f, 1e-3f);
    global.PostEvent(EvStickReleased(EVENT_STICK_RELEASED));
    control.lookStickPitchAsRate = true;
    Post(EVENT_STICK_MOVE, 0.0f, -1.0f); // pitch rate +2 per frame
    // 60 frames at 2 degrees would reach 120, twice the limit, so the pitch must end at exactly
    // maxPitch.
    Frames(60);
    EXPECT_FLOAT_EQ(Owner().GetRotation().X, 60.0f);
}

TEST_F(PlayerOnFootTest, LandingsGradeByHeightAndFallDamageIsArmedAgainLater) {
    struct Case {
        float height;
        int32_t strength;
        float damage;
    };
    // Drops from a standing start at the height (the minimum heights are 1, 2 and 3; damage from 4 at 7 a unit).
    MakeWalker({0.0f, 0.0f, 0.0f});
    // The pairs sit on both sides of each limit: 0.9 is below the first grade, 3.9 is a hard
    // landing that still costs nothing, and 6.0 costs (6 - 4) x 7 = 14.
    for (const Case c : {Case{0.9f, -1, 0.0f}, Case{1.5f, 0, 0.0f}, Case{2.5f, 1, 0.0f}, Case{3.5f, 2, 0.0f},
                         Case{3.9f, 2, 0.0f}, Case{6.0f, 2, 14.0f}}) {
        // Health is refilled for each drop, so that a case measures its own damage only.
        Owner().SetHealth(100.0f);
        Owner().SetPosition({0.0f, 0.0f, c.height});
        // 60 frames are just under two seconds, which is time enough to land from the highest
        // drop.
        Frames(60);
        EXPECT_NEAR(walker->GetLastFallHeight(), c.height, 0.06f);
        EXPECT_EQ(walker->GetLastLandingStrength(), c.strength) << c.height;
        EXPECT_NEAR(Owner().GetHealth(), 100.0f - c.damage, 0.5f) << c.height;
    }
}

// The level places the player at its start after it has come into the world: the first landing, wherever the
// player stood when it was made, does no harm.
TEST_F(PlayerOnFootTest, TheFirstLandingAfterComingIntoTheWorldDoesNoHarm) {
    // From 10 units an ordinary landing would cost (10 - 4) x 7 = 42, so full health shows that
    // this one was spared.
    MakeWalker({0.0f, 0.0f, 10.0f});
    Frames(60);
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementGround);
    EXPECT_FLOAT_EQ(Owner().GetHealth(), 100.0f);
    // Still negative: the first landing is not even recorded as a fall.
    EXPECT_LT(walker->GetLastFallHeight(), 0.0f);
}

TEST_F(PlayerOnFootTest, FallDamageSwitchedBackOnSparesTheNextLanding) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    walker->SetFallDamage(false);
    // Switching back on does not arm the damage at once. The next landing, here from 10 units, is
    // free and arms it, and the same drop after that hurts.
    walker->SetFallDamage(true);
    Owner().SetPosition({0.0f, 0.0f, 10.0f});
    Frames(60);
    EXPECT_FLOAT_EQ(Owner().GetHealth(), 100.0f);
    EXPECT_TRUE(walker->IsFallDamageArmed());
    Owner().SetPosition({0.0f, 0.0f, 10.0f});
    Frames(60);
    EXPECT_LT(Owner().GetHealth(), 100.0f);
}

TEST_F(PlayerOnFootTest, DeadlyGroundKills) {
    // The settling frames in MakeWalker already touch the floor, so no further frames are needed
    // for the player to die.
    MakeWalker({0.0f, 0.0f, 0.0f}, PlayerComponent::kDeadlyGroundKind);
    EXPECT_TRUE(Owner().IsDead());
}

TEST_F(PlayerOnFootTest, JumpRisesFromTheGroundOnly) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    walker->Jump();
    // Five frames are 0.165 s, at most 1.65 units of rise at a jump speed of 10, so 0.5 is passed
    // with room to spare.
    Frames(5);
    EXPECT_GT(Owner().GetPosition().Z, 0.5f);
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementAirborne);
    Frames(60);
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementGround);
}

TEST_F(PlayerOnFootTest, DataCreatesTheWeaponManagerAndThePowers) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    ASSERT_NE(walker->GetWeaponManager(), nullptr);
    // The manager is also reachable through the static Get, which must return the one this player
    // created.
    EXPECT_EQ(CWeaponManager::Get(), walker->GetWeaponManager());
    ASSERT_NE(walker->GetSpecialPowers(), nullptr);
    EXPECT_EQ(walker->GetSpecialPowers()->GetOwner(), &Owner());
    CComponentSkin_Config skin;
    skin.SkinName = "marine";
    skin.SkinList.resize(2);
    skin.SkinList[1].SkinEntry = "arms_b";
    walker->SetSkinConfig(skin);
    // Changing the caller's record afterwards must not reach the player, which keeps a copy that
    // includes the list of skins.
    skin.SkinName = "changed";
    ASSERT_NE(walker->GetSkinConfig(), nullptr);
    EXPECT_EQ(walker->GetSkinConfig()->SkinName, "marine");
    ASSERT_EQ(walker->GetSkinConfig()->SkinList.size(), 2u);
    EXPECT_EQ(walker->GetSkinConfig()->SkinList[1].SkinEntry, "arms_b");
}

TEST_F(PlayerOnFootTest, SprintStopsAtItsTimeAndRestartsOnlyBelowTheReserve) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    // The request stays on for the whole test, so starting and stopping depend on the used time
    // alone.
    walker->sprintRequested = true;
    // Sprint time 1 s, reserve 0.5 s, recovery 2 s (half the frame time comes back per frame).
    int frames = 0;
    int32_t usedBefore = 0;
    // The used time grows while sprinting and falls while recovering, so the first drop marks the
    // stop. The limit of 100 frames ends the loop if the sprint does not stop.
    while (frames < 100) {
        usedBefore = walker->GetSprintUsed();
        Frames(1);
        ++frames;
        if (walker->GetSprintUsed() < usedBefore) {
            break; // stopped: recovering
        }
    }
    // Frames of 33 ms would step from 990 to 1023; the used time is held at exactly 1000, the full
    // second.
    EXPECT_EQ(usedBefore, 1000);
    // The boost is still running out when the sprint ends; it does not vanish with it.
    EXPECT_GT(walker->GetSprintBoost(), 0.0f);
    // Still requested: no restart while the used time is at or above the reserve's limit.
    bool restarted = false;
    for (int i = 0; i < 100 && !restarted; ++i) {
        usedBefore = walker->GetSprintUsed();
        Frames(1);
        restarted = walker->GetSprintUsed() > usedBefore;
        if (!restarted) {
            EXPECT_GE(usedBefore, 500) << i;
            // Half of 33 ms in whole milliseconds is 16. From 1000 that leads through 504, where a
            // restart is still refused, to 488, where it is allowed.
            EXPECT_EQ(walker->GetSprintUsed(), usedBefore - 16);
        }
    }
    EXPECT_TRUE(restarted);
    EXPECT_LT(usedBefore, 500);
    // The fraction is what remains, not what is used: 488 used plus one new frame of 33 makes 521,
    // so about 0.48 is left.
    EXPECT_NEAR(walker->GetSprintFraction(), 1.0f - walker->GetSprintUsed() / 1000.0f, 1e-6f);
}

TEST_F(PlayerOnFootTest, SprintingRunsAheadOnTheBoostAndAsksForItsSoundEvery300Ms) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    walker->sprintRequested = true;
    const vector3df start = Owner().GetPosition();
    Frames(20); // 660 ms
    // 0.66 s at a gain of 10 a second would be 6.6; the boost stops at its maximum of 5.
    EXPECT_FLOAT_EQ(walker->GetSprintBoost(), 5.0f);
    EXPECT_GT((Owner().GetPosition() - start).dotProduct(Owner().GetForwardAxis()), 0.5f);
    // The rush began in the first frame; the sound at most once per 300 ms after that.
    EXPECT_EQ(sounds->Count(PlayerComponent::kSprintSound), 2);
}

TEST_F(PlayerOnFootTest, TheQuickTurnReversesTheYawIn500MsKeepsThePitchAndIgnoresASecondTap) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    // The first number is the pitch and the last the yaw, so half a turn leads from 30 to 210
    // while the pitch stays at 20.
    Owner().SetRotation(20.0f, 0.0f, 30.0f);
    global.PostEvent(EvGeneric(EVENT_DOUBLE_TAP));
    Frames(1);
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementScriptedTurn);
    // A second tap during the turn. If it counted, the player would turn back towards 30 degrees.
    global.PostEvent(EvGeneric(EVENT_DOUBLE_TAP));
    Frames(13); // 462 ms: not yet there
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementScriptedTurn);
    // Compared through YawDelta, because 210 and -150 are the same direction and either may be
    // stored.
    EXPECT_GT(std::fabs(YawDelta(Owner().GetRotation().Z, 210.0f)), 1.0f);
    Frames(2); // 528 ms
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementGround);
    EXPECT_NEAR(YawDelta(Owner().GetRotation().Z, 210.0f), 0.0f, 0.05f);
    EXPECT_NEAR(Owner().GetRotation().X, 20.0f, 0.05f);
    // Twenty more frames, longer than a whole turn, would show a second turn that had merely been
    // put off.
    Frames(20);
    EXPECT_NEAR(YawDelta(Owner().GetRotation().Z, 210.0f), 0.0f, 0.05f);
}

TEST_F(PlayerOnFootTest, ATurnOfZeroMsEndsAtOnce) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    const vector3df eye = walker->GetEyePoint();
    // The point lies straight along -x at eye height. With a duration of zero the turn has no time
    // to divide by, and must reach its end in the first frame.
    walker->LookAtPoint(eye + vector3df(-10.0f, 0.0f, 0.0f), 0);
    Frames(1);
    EXPECT_FALSE(walker->IsTurning());
    EXPECT_NEAR(Owner().GetForwardAxis().X, -1.0f, 1e-3f);
}

TEST_F(PlayerOnFootTest, FootstepsComeAtAnIntervalByTheForwardShare) {
    struct Case {
        float forwardScale;
        float forward;
        int32_t interval;
        int32_t running;
    };
    // 600 - 400 x |forward| / scale; a scale of 0 gives the longest interval.
    for (const Case c : {Case{1.0f, 1.0f, 200, 1}, Case{1.0f, 0.25f, 500, 0}, Case{0.0f, 0.5f, 600, 1}}) {
        control.moveStickForwardScale = c.forwardScale;
        // Each case gets a new world and a new player, because the forward scale is changed first.
        MakeWalker({0.0f, 0.0f, 0.0f});
        // Settling onto the floor may have stepped already: the next step comes after its interval.
        sounds->sounds.clear();
        // Written straight into the component, so no stick event takes part and the value stays
        // until it is cleared.
        walker->forward = c.forward;
        // Stops at the first step, because the timer is compared with the full interval and would
        // already have run down a frame later. 40 frames are 1.32 s, more than twice the longest
        // interval.
        for (int i = 0; i < 40 && sounds->Count(PlayerComponent::kFootstepSound) == 0; ++i) {
            Frames(1);
        }
        ASSERT_EQ(sounds->Count(PlayerComponent::kFootstepSound), 1) << c.forward;
        EXPECT_TRUE(walker->IsMovingOnGround());
        EXPECT_EQ(walker->GetFootstepTimer(), c.interval) << c.forward;
        EXPECT_EQ(sounds->sounds.back().second, c.running) << c.forward;
        // Standing still resets the timer to 0 rather than letting the rest of the interval run
        // on.
        walker->forward = 0.0f;
        Frames(3);
        EXPECT_EQ(walker->GetFootstepTimer(), 0);
        // The player of this case is switched off before the next one is made.
        Owner().SetActive(false);
        Owner().GetComponent(COMPONENT_PLAYER)->SetEnabled(false);
    }
}

TEST_F(PlayerOnFootTest, ACinematicTakesTheControlsAndGivesBackTheStateBefore) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    // Goes through states 0 to 9 to show that only kMovementCinematic counts as a cinematic.
    for (int32_t state = 0; state <= 9; ++state) {
        walker->SetMovementState(state);
        EXPECT_EQ(walker->IsInCinematic(), state == PlayerComponent::kMovementCinematic) << state;
    }
    walker->SetMovementState(PlayerComponent::kMovementGround);
    walker->forward = 1.0f;
    walker->EnterCinematic(false);
    EXPECT_TRUE(walker->IsInCinematic());
    // Entering clears the input that was held; otherwise the player would walk on through the
    // cinematic.
    EXPECT_EQ(walker->forward, 0.0f);
    const vector3df still = Owner().GetPosition();
    Post(EVENT_STICK_MOVE_4, 0.0f, -1.0f); // no longer heard
    Frames(10);
    // Compared exactly: neither the input from before nor the stick event posted meanwhile may
    // move the player at all.
    EXPECT_EQ(Owner().GetPosition(), still);
    // Brings back the ground state that was set before entering, and the player listens to the
    // sticks again, as the next event shows.
    walker->LeaveCinematic();
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementGround);
    Post(EVENT_STICK_MOVE_4, 0.0f, -1.0f);
    Frames(10);
    EXPECT_GT(Owner().GetPosition().getDistanceFrom(still), 1.0f);
}

TEST_F(PlayerOnFootTest, IsAimedAtTakesA4DegreeConeWidenedByTheRadiusWithNothingBetween) {
    struct Case {
        vector3df offset; // from the eye, the view along +forward
        float radius;
        bool aimed;
    };
    // The wall crosses the +x side only. The first group of cases looks along the other axis and
    // does not meet it.
    MakeWalker({0.0f, 0.0f, 0.0f}, 3, {{{12.5f, -3.0f, 0.0f}, {13.0f, 3.0f, 6.0f}}});
    // Lifted clear of the floor (the test object's eye is at its feet); only the query runs from here.
    Owner().SetPosition({0.0f, 0.0f, 2.0f});
    Owner().SetRotation(0.0f, 0.0f, 0.0f);
    const vector3df eye = walker->GetEyePoint();
    const vector3df f = Owner().GetForwardAxis();
    const vector3df side = Owner().GetRightAxis();
    // If the forward axis ever pointed at the wall, the cases below would fail for the wrong
    // reason, so the test stops here instead.
    ASSERT_LT(std::fabs(f.X), 0.01f); // the wall (x 12.5 to 13) stays off these rays
    // Apex moved back 3 + radius / sin 4 degrees; the point must lie within tan 4 degrees of the axis.
    for (const Case c : {Case{f * 10.0f, 0.0f, true}, Case{f * 10.0f + side * 2.0f, 0.0f, false},
                         Case{f * 10.0f + side * 2.0f, 1.0f, false}, Case{f * 10.0f + side * 2.0f, 1.2f, true},
                         Case{f * 44.0f, 0.0f, true}, Case{f * 46.0f, 0.0f, false}, Case{f * -5.0f, 5.0f, false}}) {
        EXPECT_EQ(walker->IsAimedAt(eye + c.offset, c.radius), c.aimed) << c.offset.X << " " << c.offset.Y;
    }
    // Facing the wall: a point behind it is hidden, one in front of it is not.
    const vector3df wallward(1.0f, 0.0f, 0.0f);
    // A positive yaw turns left, so a player whose right side is +x needs -90 to face the wall,
    // and otherwise +90.
    Owner().SetRotation(0.0f, 0.0f, Owner().GetRightAxis().X > 0.5f ? -90.0f : 90.0f);
    ASSERT_GT(Owner().GetForwardAxis().dotProduct(wallward), 0.99f);
    // The wall begins 12.5 units away: a point at 20 lies behind it, one at 5 in front.
    EXPECT_FALSE(walker->IsAimedAt(eye + wallward * 20.0f, 0.0f));
    EXPECT_TRUE(walker->IsAimedAt(eye + wallward * 5.0f, 0.0f));
}

TEST_F(PlayerOnFootTest, AJumpPadThrowsThePlayerOnAParabolaThatLandsAtItsWaypoint) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    MakePlayer(Owner());
    // The waypoint's id, 301, is what the pad's targetId refers to. It lies 10 units ahead, and
    // that distance sets the launch speed.
    level.GetZoneManager()->AddWaypoint(new CWayPointObject{301, {0.0f, 10.0f, 0.0f}});
    CGameObject& padObject = MakeObject(40);
    CComponentJumpPad& record = Keep(CComponentJumpPad{});
    record.range = 1.0f;
    record.angle = 45;
    record.targetId = 301;
    auto* pad = AddComponent<CJumpPadComponent>(padObject, CJumpPadComponent::kTypeId, &record);
    pad->Init();
    // Taken before the pad's update, so that the apex and the landing height are measured from
    // where the player stood.
    const vector3df start = Owner().GetPosition();
    pad->Update(33);
    ASSERT_EQ(walker->GetMovementState(), PlayerComponent::kMovementLaunched);

    // Flight time 2 v sin 45 / 9.8 with v = sqrt(98): about 1.43 s, 43 frames of 33 ms.
    float highest = start.Z;
    int frames = 0;
    // Runs until the launched state ends by itself; the limit of 100 frames keeps a flight that
    // does not land from hanging the test.
    while (walker->GetMovementState() == PlayerComponent::kMovementLaunched && frames < 100) {
        Frames(1);
        highest = std::max(highest, Owner().GetPosition().Z);
        ++frames;
    }
    // 1.43 s in frames of 33 ms is 43.3 frames; two either way allow for the steps at take-off and
    // landing.
    EXPECT_NEAR(frames, 43, 2);
    // v sin 45 is 7, and 49 / 19.6 = 2.5 units.
    EXPECT_NEAR(highest - start.Z, 2.5f, 0.2f) << "the apex of v sin 45 squared over 2 g";
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementGround);
    EXPECT_NEAR(Owner().GetPosition().Y, 10.0f, 0.4f);
    EXPECT_NEAR(Owner().GetPosition().X, 0.0f, 1e-3f);
    EXPECT_NEAR(Owner().GetPosition().Z, start.Z, 0.05f);
    level.SetPlayer(nullptr);
}

TEST_F(PlayerOnFootTest, MoveToStopsAtAWallAndReportsGroundOnlyWhereThePlayerStands) {
    MakeWalker({0.0f, 0.0f, 0.0f}, 3, {{{-10.0f, 5.0f, 0.0f}, {10.0f, 6.0f, 4.0f}}});
    const vector3df start = Owner().GetPosition();
    // The result is true while nothing is under the feet at the end of the move and false once the
    // player stands on the floor.
    EXPECT_TRUE(walker->MoveTo(start + vector3df(0.0f, 0.0f, 2.0f), true, false, false)) << "in the air";
    EXPECT_NEAR(Owner().GetPosition().Z, start.Z + 2.0f, 1e-3f);
    // The target lies below the floor, so the move has to end at the floor's height and not at the
    // target.
    EXPECT_FALSE(walker->MoveTo(start + vector3df(0.0f, 0.0f, -1.0f), true, false, false)) << "down onto the floor";
    EXPECT_NEAR(Owner().GetPosition().Z, start.Z, 0.05f);
    // The target is 10 units ahead, beyond the wall that begins at 5, so a check of the end point
    // alone would let the player through.
    walker->MoveTo(start + vector3df(0.0f, 10.0f, 0.0f), true, false, false);
    EXPECT_LT(Owner().GetPosition().Y, 5.0f) << "the wall stops the move";
}

// The debug switch without collision: the move goes to the target as it is, through the wall.
TEST_F(PlayerOnFootTest, WithoutCollisionMoveToGoesThroughTheWall) {
    MakeWalker({0.0f, 0.0f, 0.0f}, 3, {{{-10.0f, 5.0f, 0.0f}, {10.0f, 6.0f, 4.0f}}});
    host.noCollision = true;
    const vector3df target = Owner().GetPosition() + vector3df(0.0f, 10.0f, 0.0f);
    walker->MoveTo(target, true, false, false);
    // Compared exactly, since without collision nothing may correct the target.
    EXPECT_EQ(Owner().GetPosition(), target);
    host.noCollision = false;
}

// MoveTo's passes over the zone's actors: one in the way pushes the end of the move out of its capsule; rammed,
// it takes a hit of its whole health and dies, and the move goes through. Actors get their health before their
// capsule, which (as when an object is built) then leaves the world at their death.
class PlayerMovePassesTest : public PlayerOnFootTest {
protected:
    // The objects leave the zone before the base takes the test apart, so the zone does not go on
    // listing objects that are gone.
    void TearDown() override {
        for (CGameObject* object : inZone) {
            object->SetZone(nullptr);
        }
        // SetZone only asks for the change; ApplyPendingObjects carries it out, which is why the
        // two go together throughout these tests.
        zone.ApplyPendingObjects();
        PlayerOnFootTest::TearDown();
    }
    // Init follows at once, so the capsule exists when this returns. That is why MakeHealthy has
    // to be called for an actor before this.
    void GiveCapsule(CGameObject& object, float radius, float height) {
        CComponentActorsCollision collision;
        collision.radiusScale = radius;
        collision.heightScale = height;
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &Keep(collision))->Init();
    }
    // Remembers the object for TearDown; one put into the zone without this would have to be taken
    // out by the test itself.
    void PutInZone(CGameObject& object) {
        object.SetZone(&zone);
        zone.ApplyPendingObjects();
        inZone.push_back(&object);
    }
    CZone zone;
    std::vector<CGameObject*> inZone;
};

TEST_F(PlayerMovePassesTest, AnActorInTheWayPushesTheMoveOutAndARammedOneDies) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    GiveCapsule(Owner(), 0.5f, 1.5f);
    PutInZone(Owner());
    CGameObject& actor = MakeObject(30);
    // Exactly at the end of the move, so the player cannot arrive without overlapping it.
    actor.SetPosition({0.0f, 3.0f, Owner().GetPosition().Z});
    MakeHealthy(HealthData(40.0f), &actor);
    GiveCapsule(actor, 0.5f, 2.0f);
    actor.SetActive(true);
    PutInZone(actor);
    const vector3df start = Owner().GetPosition();

    // The third argument is what makes a move ram. It is false here, so the actor survives and the
    // player is pushed aside.
    walker->MoveTo(start + vector3df(0.0f, 3.0f, 0.0f), true, false, false);
    const vector3df end = Owner().GetPosition();
    // Measured in the plane only, as the capsules stand upright. Two radii of 0.5 ask for at least
    // 1.0, and the upper bound of 1.1 shows that the player is pushed no farther than needed.
    const float apart = std::hypot(end.X - actor.GetPosition().X, end.Y - actor.GetPosition().Y);
    EXPECT_GE(apart, 1.0f) << "out of both capsules";
    EXPECT_LT(apart, 1.1f);
    EXPECT_FALSE(actor.IsDead());

    // A dead actor is passed by; a living one rammed dies of one hit of its whole health.
    walker->MoveTo(start + vector3df(0.0f, 3.0f, 0.0f), true, true, false);
    EXPECT_TRUE(actor.IsDead());
    EXPECT_NEAR(Owner().GetPosition().Y, 3.0f, 0.05f) << "the rammed actor no longer stands in the way";
}

// Ramming an actor that hurts on contact hurts the player by that much; one without contact damage does not.
TEST_F(PlayerMovePassesTest, ARammedActorWithContactDamageHurtsThePlayer) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    GiveCapsule(Owner(), 0.5f, 1.5f);
    PutInZone(Owner());
    const vector3df start = Owner().GetPosition();
    // Builds an actor in the order the fixture asks for, health before capsule, and sets the
    // contact damage the player is to suffer.
    const auto makeActor = [&](float y, float contact) -> CGameObject& {
        CGameObject& actor = MakeObject(30);
        actor.SetPosition({0.0f, y, start.Z});
        MakeHealthy(HealthData(40.0f), &actor);
        GiveCapsule(actor, 0.5f, 2.0f);
        actor.SetActive(true);
        actor.SetContactDamage(contact);
        PutInZone(actor);
        return actor;
    };
    CGameObject& harmless = makeActor(3.0f, 0.0f);
    CGameObject& spiked = makeActor(6.0f, 15.0f);

    // No contact damage, so the player's health must stay untouched although the actor dies.
    walker->MoveTo(start + vector3df(0.0f, 3.0f, 0.0f), true, true, false);
    EXPECT_TRUE(harmless.IsDead());
    EXPECT_FLOAT_EQ(Owner().GetHealth(), 100.0f);
    // The second move passes the place of the first actor, which is dead and no longer counts. The
    // spiked one costs 15, leaving 85.
    walker->MoveTo(start + vector3df(0.0f, 6.0f, 0.0f), true, true, false);
    EXPECT_TRUE(spiked.IsDead());
    EXPECT_FLOAT_EQ(Owner().GetHealth(), 85.0f);
}

// Two actors at the end of a ramming move: the first rammed dies of a hit of kind 8 and the passes end there,
// so the second is left standing.
TEST_F(PlayerMovePassesTest, RammingKillsOneActorWithKind8AndEndsThePasses) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    GiveCapsule(Owner(), 0.5f, 1.5f);
    PutInZone(Owner());
    const vector3df start = Owner().GetPosition();
    // Collects the kind of each deadly hit over both actors, so its length also tells how many of
    // them died.
    std::vector<int32_t> kinds;
    std::vector<CGameObject*> actors;
    // Both stand 0.3 beside the end point, well within the 1.0 that the two capsules need, so
    // either could be rammed.
    for (const float x : {-0.3f, 0.3f}) {
        CGameObject& actor = MakeObject(30);
        actor.SetPosition({x, 3.0f, start.Z});
        CHealthComponent& health = MakeHealthy(HealthData(40.0f), &actor);
        GiveCapsule(actor, 0.5f, 2.0f);
        // The reaction runs inside MoveTo and writes to the local list, so the list has to live as
        // long as the move does.
        Listen(health).react = [&kinds](int message, void* parameter) {
            if (message == CHealthComponent::kMessageDied && parameter != nullptr) {
                kinds.push_back(static_cast<TDamageInfo*>(parameter)->kind);
            }
        };
        actor.SetActive(true);
        PutInZone(actor);
        actors.push_back(&actor);
    }
    walker->MoveTo(start + vector3df(0.0f, 3.0f, 0.0f), true, true, false);
    EXPECT_EQ(kinds, std::vector<int32_t>{8});
    // Which of the two dies depends on the order of the passes, so the test only asks that their
    // fates differ.
    EXPECT_NE(actors[0]->IsDead(), actors[1]->IsDead()) << "one rammed, the other left standing";
}

// A breakable object (no actor capsule, a hit sphere) on the way breaks with one hit of its whole health of
// kind 8 and the move goes on through it; one beside the way stays whole.
TEST_F(PlayerMovePassesTest, ABreakableOnTheWayBreaksAndTheMovePassesThrough) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    GiveCapsule(Owner(), 0.5f, 1.5f);
    PutInZone(Owner());
    const vector3df start = Owner().GetPosition();
    CComponentBreakable& record = Keep(CComponentBreakable{});
    record.health = 100;
    record.capsules.push_back({999.0f, 0, 0.0f, 0.5f, {0.0f, 0.0f, 1.0f}, {}, ""});
    // Builds a crate and puts it into the zone. Its component gets the record before it is added,
    // and one update of no time runs before the crate enters the zone.
    const auto makeCrate = [&](const vector3df& at) -> CGameObject& {
        CGameObject& crate = MakeObject(31);
        crate.SetPosition(at);
        auto* breakable = new CBreakableComponent(&crate);
        breakable->SetData(&record);
        crate.AddComponent(breakable);
        MakeHealthy(HealthData(60.0f), &crate);
        breakable->Update(0);
        PutInZone(crate);
        return crate;
    };
    CGameObject& onTheWay = makeCrate(start + vector3df(0.0f, 2.0f, 0.0f));
    CGameObject& beside = makeCrate(start + vector3df(5.0f, 2.0f, 0.0f));
    tests::HealthListener& heard = Listen(*dynamic_cast<CHealthComponent*>(onTheWay.GetComponent(COMPONENT_HEALTH)));
    // As in the ramming test, the kind is read from the damage block that comes with the death
    // message.
    std::vector<int32_t> kinds;
    heard.react = [&kinds](int message, void* parameter) {
        if (message == CHealthComponent::kMessageDied && parameter != nullptr) {
            kinds.push_back(static_cast<TDamageInfo*>(parameter)->kind);
        }
    };

    // The ram switch is off: unlike an actor, a breakable breaks on an ordinary move as well.
    walker->MoveTo(start + vector3df(0.0f, 2.0f, 0.0f), true, false, false);
    EXPECT_TRUE(onTheWay.IsDead());
    ASSERT_EQ(kinds, std::vector<int32_t>{8});
    // 60 is the health component's amount, not the 100 in the breakable's record, so the hit has
    // to be sized by the health itself.
    const std::pair<int, float> death{CHealthComponent::kMessageDied, 60.0f};
    EXPECT_NE(std::find(heard.heard.begin(), heard.heard.end(), death), heard.heard.end())
        << "its whole health at once";
    EXPECT_FALSE(beside.IsDead());
    // The crate stood exactly at the target. Had it pushed like an actor, the player would have
    // ended short of it or beside it.
    EXPECT_NEAR(Owner().GetPosition().Y, start.Y + 2.0f, 0.05f) << "a breakable pushes nothing out";
}

// An interactive object of the player's zone: found by the per-frame range test, used through the use
// button in station mode, left when the player walks away.
class PlayerInteractTest : public PlayerOnFootTest {
protected:
    // Only the latest console is taken out here. A test that makes several removes the others
    // itself, and one that has already removed its console sets the pointer to null.
    void TearDown() override {
        if (console != nullptr) {
            console->SetZone(nullptr);
            zone.ApplyPendingObjects();
        }
        PlayerOnFootTest::TearDown();
    }
    // A console at the point, whose use volume is a capsule of radius 1 from its feet to 2 above them.
    CInteractiveComponent* MakeConsole(const vector3df& at, bool stationUse, bool toolUse = false,
                                       int32_t templateId = 3) {
        // A length of 2 centred at height 1 covers the heights from 0 to 2.
        config.capsules.resize(1);
        config.capsules[0].length = 2.0f;
        config.capsules[0].radius = 1.0f;
        config.capsules[0].position = {0.0f, 0.0f, 1.0f};
        config.stationUse = stationUse;
        config.toolUse = toolUse;
        console = &MakeObject(templateId);
        // The id is part of the script function's name, Obj91_OnEnter, so the two must change
        // together.
        console->SetId(91);
        console->SetPosition(at);
        // No scene is being drawn that would refresh the absolute transforms, so this is done by
        // hand after every move.
        console->GetSceneNode()->updateAbsolutePositionTree(true);
        CComponentInteractive& record = Keep(CComponentInteractive{});
        // Enabled from the start and repeatable, so a test can use the console without switching
        // it on first.
        record.enabledAtStart = true;
        record.repeatable = true;
        // Loading the script sets the counter back to 0, and each use adds one; Uses reads it.
        record.script = "uses = 0\nfunction Obj91_OnEnter() uses = uses + 1 end\n";
        auto* interactive = AddComponent<CInteractiveComponent>(*console, CInteractiveComponent::kTypeId, &record);
        // The configuration is passed by address, so a test can change config afterwards and the
        // console follows.
        interactive->SetConfiguration(&config, false, nullptr);
        console->Init(nullptr);
        console->SetActive(true);
        console->SetZone(&zone);
        zone.ApplyPendingObjects();
        return interactive;
    }
    // Reads the script's counter. The value is popped again to leave the Lua stack as it was, and
    // a counter that does not exist reads as 0.
    static int Uses() {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, "uses");
        const int uses = static_cast<int>(lua_tointeger(state, -1));
        lua_pop(state, 1);
        return uses;
    }
    void MoveConsole(CInteractiveComponent& interactive, const vector3df& at) {
        console->SetPosition(at);
        console->GetSceneNode()->updateAbsolutePositionTree(true);
        // An update of no time lets the component follow its node without moving anything else on.
        interactive.Update(0);
    }

    CZone zone;
    CComponentInteractive_Global config;
    CGameObject* console = nullptr;
};

TEST_F(PlayerInteractTest, TheObjectInRangeOffersItsUseAndTheStationModeUsesItAtTheAttachPoint) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    MakePlayer(Owner());
    Owner().SetZone(&zone);
    // Ten units away, far outside the use volume of radius 1, so nothing may be offered yet.
    CInteractiveComponent* interactive = MakeConsole({10.0f, 0.0f, 0.0f}, true);
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), nullptr);
    // 0.8 is inside the radius of 1, yet far enough from the player for the walk to the console to
    // be measured.
    MoveConsole(*interactive, {0.8f, 0.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), console);
    EXPECT_TRUE(level.IsUseButtonShown());

    // The use button: the player walks to the console over 500 ms, then the console is used.
    walker->PressInteractive();
    // The press only starts the walk; the script must not have run yet.
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementInteraction);
    EXPECT_EQ(Uses(), 0);
    // 8 frames are 264 of the 500 ms, which puts the player at about 0.8 x 0.53 = 0.42, between
    // the two bounds.
    Frames(8);
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementInteraction);
    const vector3df halfway = Owner().GetPosition();
    EXPECT_GT(halfway.X, 0.3f);
    EXPECT_LT(halfway.X, 0.6f);
    // 16 frames in all, 528 ms: the walk is over, the console has been used once, and the player
    // has its ordinary state back.
    Frames(8);
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementGround);
    EXPECT_EQ(Uses(), 1);

    // Walking away leaves range; releasing forgets the object.
    MoveConsole(*interactive, {10.0f, 0.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), nullptr);
    EXPECT_FALSE(level.IsUseButtonShown());
    MoveConsole(*interactive, {0.8f, 0.0f, 0.0f});
    Frames(1);
    // Released while still in reach. The checks follow without another frame, as the next range
    // test would offer the console again.
    walker->ReleaseInteractObject();
    EXPECT_EQ(walker->GetInteractObject(), nullptr);
    EXPECT_FALSE(level.IsUseButtonShown());
}

TEST_F(PlayerInteractTest, SwitchToCarWithoutAnIdDrivesTheObjectInRange) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    RegisterVehicleComponents();
    auto* drive = AddComponent<CPlayerCarComponent>(Owner(), CPlayerCarComponent::kTypeId, nullptr);
    // Starts switched off, as the player is on foot; SwitchToCar has to turn it on and the walker
    // off.
    drive->SetEnabled(false);
    MakePlayer(Owner());
    Owner().SetZone(&zone);
    // The car is an ordinary interactive object here, since the script call takes whatever the
    // range test found.
    MakeConsole({0.8f, 0.0f, 0.0f}, true);
    Frames(1);
    ASSERT_EQ(walker->GetInteractObject(), console);
    const std::string text = "SwitchToCar()";
    // Runs the text as a script; 0 means that it loaded and ran without an error.
    ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(text.data(), text.size(), "test", true), 0);
    EXPECT_EQ(drive->GetCar(), console);
    EXPECT_TRUE(drive->IsEnabled());
    EXPECT_FALSE(walker->IsEnabled());
}

TEST_F(PlayerInteractTest, AnObjectUsedWithTheItemIsNotOfferedWithoutIt) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    MakePlayer(Owner());
    Owner().SetZone(&zone);
    // The last argument makes the console need the item, which this player does not have.
    CInteractiveComponent* interactive = MakeConsole({0.8f, 0.0f, 0.0f}, false, true);
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), nullptr);
    // Switched off, an ordinary one is not offered either.
    config.toolUse = false;
    interactive->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), nullptr);
    // Switched on again, the same console is offered, which shows that being disabled was the only
    // thing in the way.
    interactive->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), console);
}

TEST_F(PlayerInteractTest, SomeObjectsAreOfferedOnlyInSight) {
    struct Case {
        int32_t templateId;
        bool offered;
    };
    // Both consoles stand behind the same wall and within reach; only the object with template
    // 4528 also asks for a clear view.
    for (const Case c : {Case{3, true}, Case{4528, false}}) {
        // A wall between the player and the console.
        MakeWalker({0.0f, 0.0f, 0.0f}, 3, {{{0.6f, -2.0f, -1.0f}, {0.7f, 2.0f, 3.0f}}});
        MakePlayer(Owner());
        Owner().SetZone(&zone);
        MakeConsole({0.9f, 0.0f, 0.0f}, false, false, c.templateId);
        Frames(1);
        EXPECT_EQ(walker->GetInteractObject() == console, c.offered) << c.templateId;
        // Taken out by hand so that the next case has only its own console in the zone, and
        // cleared so that TearDown does not remove it twice.
        console->SetZone(nullptr);
        zone.ApplyPendingObjects();
        console = nullptr;
    }
}

TEST_F(PlayerInteractTest, ACarThePlayerDrivesStaysTheInteractObject) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    MakePlayer(Owner());
    Owner().SetZone(&zone);
    CInteractiveComponent* interactive = MakeConsole({0.8f, 0.0f, 0.0f}, true);
    auto* car = new CVehicleCarComponent(console);
    console->AddComponent(car);
    Frames(1);
    ASSERT_EQ(walker->GetInteractObject(), console);
    // From here on the console has this player as its driver, which must outweigh the range test.
    car->SetDriver(&Owner());
    // Out of reach, an object without a driver would be dropped in the next frame, as the last
    // check shows once the driver is gone.
    MoveConsole(*interactive, {10.0f, 0.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), console);
    car->SetDriver(nullptr);
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), nullptr);
}

// 2-D buttons of the object in reach that note their draws ("frame alpha").
class DrawnInteractButtons : public IInteractButtonMaker {
public:
    // Each button writes into the list of its maker through a reference, so the maker has to be
    // there whenever a button is drawn.
    class Button : public IInteractButton {
    public:
        Button(std::vector<std::string>& draws, int32_t frame) : m_draws(draws), m_frame(frame) {}
        void SetEnabled(bool on) override { m_enabled = on; }
        bool IsEnabled() const override { return m_enabled; }
        void SetUserValue(int32_t /*value*/) override {}
        void Update() override {}
        bool IsActivated() const override { return false; }
        // An entry is the frame and the value handed to Draw, so frame 4 at full alpha reads "4
        // 255".
        void Draw(int32_t value) override { m_draws.push_back(std::to_string(m_frame) + " " + std::to_string(value)); }

    private:
        std::vector<std::string>& m_draws;
        int32_t m_frame;
        bool m_enabled = false;
    };

    // Registers itself as the maker on construction and clears it on destruction, so the buttons
    // of later tests are not made by an object that is gone.
    DrawnInteractButtons() { SetInteractButtonMaker(this); }
    ~DrawnInteractButtons() override { SetInteractButtonMaker(nullptr); }
    int32_t GetFrameWidth(const char* /*sheet*/, int32_t /*frame*/) const override { return 40; }
    // The sheet is ignored; the frame from the setup is enough to tell the buttons apart in the
    // recording.
    std::unique_ptr<IInteractButton> Create(const char* /*sheet*/, const SInteractButtonSetup& setup) override {
        return std::make_unique<Button>(draws, setup.frame);
    }

    std::vector<std::string> draws;
};

// The level's normal interface draws the player's own layer: the enabled 2-D buttons of the object in reach,
// with the interface's alpha, once a frame.
TEST_F(PlayerInteractTest, TheLevelInterfaceDrawsTheButtonsOfTheObjectInReach) {
    // Comes before MakeConsole, because the maker has to be registered by the time the console
    // makes its buttons.
    DrawnInteractButtons buttons;
    // Two buttons that differ in their last value; only the one with true may show up among the
    // draws.
    config.buttons = {{4, 14, true}, {6, 16, false}};
    MakeWalker({0.0f, 0.0f, 0.0f});
    MakePlayer(Owner());
    Owner().SetZone(&zone);
    MakeConsole({0.8f, 0.0f, 0.0f}, true);
    Frames(1);
    ASSERT_EQ(walker->GetInteractObject(), console);
    CGameSettings settings;
    // The interface takes plain pointers; this list owns the schemes and is declared first, so
    // they outlive the view.
    std::vector<std::unique_ptr<CControlScheme>> owned;
    std::vector<CControlScheme*> schemes;
    for (int32_t index = 0; index < CControlScheme::kSchemeCount; ++index) {
        owned.push_back(CControlScheme::Create(index));
        schemes.push_back(owned.back().get());
    }
    CHud hud;
    CLevelInterfaceNormal view(&level, schemes, &hud);
    view.Draw();
    // A single entry after one Draw shows both that the second button is left out and that the
    // first is not drawn twice.
    EXPECT_EQ(buttons.draws, std::vector<std::string>{"4 255"});
    walker->ReleaseInteractObject();
    // Cleared first, so that an empty list means that this Draw added nothing.
    buttons.draws.clear();
    view.Draw();
    EXPECT_TRUE(buttons.draws.empty()) << "nothing in reach";
}

TEST_F(PlayerInteractTest, OfTwoObjectsAroundThePlayerTheEarlierInTheZoneIsOffered) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    MakePlayer(Owner());
    Owner().SetZone(&zone);
    MakeConsole({0.8f, 0.0f, 0.0f}, true);
    CGameObject* first = console;
    // The second console overwrites the console pointer, which is why the first is kept aside
    // above. At 0.5 it is nearer than the first at 0.8, so distance would choose it.
    MakeConsole({-0.5f, 0.0f, 0.0f}, true);
    CGameObject* second = console;
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), first) << "the nearer one comes later";
    // The first taken out and put back goes to the end of the zone's order.
    first->SetZone(nullptr);
    zone.ApplyPendingObjects();
    first->SetZone(&zone);
    zone.ApplyPendingObjects();
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), second);
    // TearDown takes out only the console made last, so the first one has to leave the zone here.
    first->SetZone(nullptr);
    zone.ApplyPendingObjects();
}

// The level's camera following a view node of its own.
struct FollowingCamera {
    // The level owns the camera and the struct keeps a plain pointer for the checks. The view is
    // followed before any mounting, so that it is the node to come back to.
    explicit FollowingCamera(CLevel& level) : camera(new CGameCamera()) {
        level.SetCamera(std::unique_ptr<CGameCamera>(camera));
        camera->FollowNode(view, false, false);
    }
    // Something else (the ride's view, a cutscene) takes the camera meanwhile.
    void TakeOver() { camera->FollowNode(other, false, false); }

    CGameCamera* camera;
    vantor::Ptr<vantor::scene::ISceneNode> view{new vantor::scene::CCameraSceneNode(1, {}, {0.0f, 1.0f, 0.0f})};
    vantor::Ptr<vantor::scene::ISceneNode> other{new vantor::scene::CCameraSceneNode(2, {}, {0.0f, 1.0f, 0.0f})};
};

// A box body of its own object under the player, moved by moving the object's node.
class PlayerPlatformTest : public PlayerOnFootTest {
protected:
    // The body goes first, because it belongs to the physics world and points at the platform,
    // both of which the base may take down.
    void TearDown() override {
        body.reset();
        PlayerOnFootTest::TearDown();
    }
    // The node's absolute position is brought up to date before the body reads it; in the other
    // order the body would enter the world at the wrong place.
    void MakePlatform(const vector3df& at) {
        platform = &MakeObject(40);
        platform->SetPosition(at);
        platform->GetSceneNode()->updateAbsolutePositionTree(true);
        auto object = std::make_unique<btCollisionObject>();
        // The collision object only borrows the shape. The fixture declares the shape before the
        // body, so it is destroyed after it.
        object->setCollisionShape(&shape);
        body = std::make_unique<CPhysicsBody>(physics.GetCollisionWorld(), std::move(object));
        body->SetOwner(platform);
        // Ground the mover stands on and the ground ray finds.
        body->SetGroupAndMask(2, 0xFFFF, false);
        body->ResolveNode();
        body->SyncToNode();
        body->AddToWorld();
    }
    // The platform moves by the step and announces it, then the player's frame runs.
    void Move(const vector3df& step) {
        // The node moves first and SyncToNode carries the move to the body; the player's frame
        // comes last so that it sees the new place.
        platform->SetPosition(platform->GetPosition() + step);
        platform->GetSceneNode()->updateAbsolutePositionTree(true);
        body->SyncToNode();
        Frames(1);
    }

    // Half sizes: a platform centred at height 0.25 has its top at 0.5, which is where the riding
    // player has to stand.
    btBoxShape shape{btVector3(2.0f, 2.0f, 0.25f)};
    CGameObject* platform = nullptr;
    std::unique_ptr<CPhysicsBody> body;
};

TEST_F(PlayerPlatformTest, StandingStillThePlayerIsCarriedByExactlyThePlatformsMoves) {
    // Starts high enough to be still in the air when MakeWalker returns, so the platform can be
    // put in underneath.
    MakeWalker({0.0f, 0.0f, 3.0f});
    MakePlayer(Owner());
    MakePlatform({0.0f, 0.0f, 0.25f});
    // 30 frames, about a second, for the rest of the fall and for the platform to be found.
    Frames(30);
    ASSERT_EQ(walker->GetPlatformObject(), platform);
    const vector3df start = Owner().GetPosition();
    ASSERT_NEAR(start.Z, 0.5f, 0.05f);
    const vector3df step{0.1f, 0.05f, 0.02f};
    // Ten steps of 0.1, 0.05 and 0.02 add up to 1.0, 0.5 and 0.2. The narrow tolerance leaves no
    // room for a frame lost or carried twice.
    for (int i = 0; i < 10; ++i) {
        Move(step);
    }
    const vector3df end = Owner().GetPosition();
    EXPECT_NEAR(end.X, start.X + 1.0f, 1e-3f);
    EXPECT_NEAR(end.Y, start.Y + 0.5f, 1e-3f);
    EXPECT_NEAR(end.Z, start.Z + 0.2f, 1e-3f);
    // The velocity of the last move, per second of the 33 ms frame.
    EXPECT_NEAR(walker->GetPlatformVelocity().X, 0.1f / 0.033f, 1e-2f);
}

TEST_F(PlayerPlatformTest, LeavingInTheAirKeepsThePlatformsSpeed) {
    // Two runs: the player lifted high over the moving platform, and the same lift over a still one.
    float drift[2] = {};
    // The still platform gives the drift of the jump itself; only what the moving one adds to it
    // is the speed taken along.
    for (int run = 0; run < 2; ++run) {
        MakeWalker({0.0f, 0.0f, 3.0f});
        MakePlayer(Owner());
        MakePlatform({0.0f, 0.0f, 0.25f});
        Frames(30);
        // A step of 0.1 in 33 ms is about 3 units a second. The second run goes through the same
        // calls with a step of zero.
        const vector3df step = run == 0 ? vector3df(0.1f, 0.0f, 0.0f) : vector3df();
        Move(step);
        ASSERT_EQ(walker->GetPlatformObject(), platform);
        // A jump out of the ground ray's reach: the platform still carries the player once (it was found
        // this frame), and its next move finds it gone.
        Owner().SetPosition(Owner().GetPosition() + vector3df(0.0f, 0.0f, 6.0f));
        walker->Jump();
        Frames(1);
        Move(step);
        ASSERT_EQ(walker->GetPlatformObject(), platform);
        // Measured from just before the move that finds the player gone, since that is where the
        // platform's speed is handed over.
        const float before = Owner().GetPosition().X;
        Move(step);
        EXPECT_EQ(walker->GetPlatformObject(), nullptr);
        Frames(5);
        drift[run] = Owner().GetPosition().X - before;
        // Removes the platform's body before the next run builds its world anew.
        body.reset();
    }
    // Five frames at about 3 units a second come to roughly 0.5 units, so a margin of 0.1 tells
    // the two runs apart clearly.
    EXPECT_GT(drift[0], drift[1] + 0.1f);
}

TEST_F(PlayerPlatformTest, LandingAgainTakesThePlatformsSpeedBackOnce) {
    MakeWalker({0.0f, 0.0f, 3.0f});
    MakePlayer(Owner());
    MakePlatform({0.0f, 0.0f, 0.25f});
    Frames(30);
    // Slow on purpose: about 0.6 units a second, so that after the long fall the player still
    // comes down on a platform reaching 2 units to each side.
    const vector3df step{0.02f, 0.0f, 0.0f};
    Move(step);
    ASSERT_EQ(walker->GetPlatformObject(), platform);
    // Off the platform in the air, as above: the player takes its speed along.
    Owner().SetPosition(Owner().GetPosition() + vector3df(0.0f, 0.0f, 6.0f));
    walker->Jump();
    Frames(1);
    Move(step);
    // As in the test above, the first move after the jump still carries the player and the second
    // lets it go.
    Move(step);
    ASSERT_EQ(walker->GetPlatformObject(), nullptr);
    // Down on the still platform again.
    for (int frame = 0; frame < 200 && walker->GetPlatformObject() == nullptr; ++frame) {
        Frames(1);
    }
    // Stops the test if the player missed the platform, as standing still on the floor would prove
    // nothing.
    ASSERT_EQ(walker->GetPlatformObject(), platform);
    // Time for the landing to settle before the place is noted. Speed not taken back, or taken
    // back twice, would show as a drift over the ten frames that follow.
    Frames(30);
    // Given once and taken back once: the player stands still, drifting neither way.
    const float landed = Owner().GetPosition().X;
    Frames(10);
    EXPECT_NEAR(Owner().GetPosition().X, landed, 1e-3f);
}

TEST_F(PlayerPlatformTest, APlatformDestroyedWhileRiddenLeavesThePlayerStanding) {
    MakeWalker({0.0f, 0.0f, 3.0f});
    MakePlayer(Owner());
    MakePlatform({0.0f, 0.0f, 0.25f});
    Frames(30);
    ASSERT_EQ(walker->GetPlatformObject(), platform);
    const vector3df at = Owner().GetPosition();
    // The body goes before its object, as it holds a pointer to it.
    body.reset();
    std::erase_if(objects, [this](const std::unique_ptr<CGameObject>& o) { return o.get() == platform; });
    // The player has had no frame since, so the getter itself must notice that the object is gone.
    EXPECT_EQ(walker->GetPlatformObject(), nullptr);
    // Another object's move reaches the player while it still remembers the gone one.
    CGameObject& other = MakeObject(41);
    // Built by hand, as a moving body would announce it, so that the handler compares a living
    // object with the one it remembers.
    const SPhysicsUserData record{SPhysicsUserData::KIND_GAME_OBJECT, &other};
    EvDynamicObjectMoved moved;
    moved.userData = &record;
    walker->OnPlatformMoved(moved);
    Frames(3);
    // Nothing holds it up now: the player stands on the floor below, where it was in x and y.
    EXPECT_NEAR(Owner().GetPosition().X, at.X, 1e-3f);
    EXPECT_NEAR(Owner().GetPosition().Y, at.Y, 1e-3f);
}


// A session on this device as player 0, server or client.
class TestSession : public GameMpManager {
public:
    // The flag makes this device server or client. The player id is fixed at 0, which is why tests
    // fill slot 0 for the local player.
    explicit TestSession(bool server) {
        m_transport = std::make_unique<Comms>(server);
        m_myPlayerId = 0;
    }
    // The value messages of the type, in order.
    std::vector<SValueMessage> Sent(uint8_t type) const {
        std::vector<SValueMessage> sent;
        // The rides travel as bytes; the elevators are still kept as values.
        for (const SValueMessage& message : tests::DecodeRideValues(GetBroadcastPacket())) {
            if (message.type == type) {
                sent.push_back(message);
            }
        }
        for (const SValueMessage& message : GetValueMessages()) {
            if (message.type == type) {
                sent.push_back(message);
            }
        }
        return sent;
    }
};

// The position is relative to the object. The tree is updated right away, so that absolute
// positions can be read without a frame being drawn.
vantor::Ptr<vantor::scene::ISceneNode> AddChildNode(CGameObject& object, const char* name,
                                                    const vector3df& at) {
    vantor::Ptr<vantor::scene::ISceneNode> node(new vantor::scene::CEmptySceneNode(-1));
    node->setName(name);
    node->setPosition(at);
    object.GetSceneNode()->addChild(node);
    object.GetSceneNode()->updateAbsolutePositionTree(true);
    return node;
}

// The walking player with a mounted-gun behaviour, and a gun whose pivot turns within ±60 yaw and -10..30 pitch.
class PlayerMachineGunTest : public PlayerOnFootTest {
protected:
    // The mounted-gun behaviour sits on the player's own object beside the walking one, and the
    // two take turns being enabled. The gun stands 2 units ahead with its pivot 1 above its feet.
    void MakeGunner() {
        MakeWalker({0.0f, 0.0f, 0.0f});
        mount = new CPlayerMachineGunComponent(&Owner());
        Owner().AddComponent(mount);
        mount->Init();
        gun = &MakeObject(60);
        gun->SetPosition({0.0f, 2.0f, 0.0f});
        ai = new CMachineGunAIComponent(gun);
        gun->AddComponent(ai);
        ai->SetLimits(60.0f, -10.0f, 30.0f);
        ai->SetPivotNode(AddChildNode(*gun, "pivot", {0.0f, 0.0f, 1.0f}));
    }

    CPlayerMachineGunComponent* mount = nullptr;
    CGameObject* gun = nullptr;
    CMachineGunAIComponent* ai = nullptr;
};

TEST_F(PlayerMachineGunTest, TheGunAimWrapsAndStaysWithinItsLimitsAndTurnsThePivot) {
    MakeGunner();
    struct Case {
        float yaw;
        float pitch;
        float expectYaw;
        float expectPitch;
    };
    // 400 is a whole turn too much and becomes 40. The other values pass the limits and stop at
    // them: -75 at -60, 90 at 60, 45 at 30 and -20 at -10.
    for (const Case c : {Case{400.0f, 0.0f, 40.0f, 0.0f}, Case{-75.0f, 45.0f, -60.0f, 30.0f},
                         Case{90.0f, -20.0f, 60.0f, -10.0f}}) {
        // The aim can only be changed by adding, so each case first takes off what is there to
        // start from level.
        ai->AddYaw(-ai->GetYaw());
        ai->AddPitch(-ai->GetPitch());
        ai->AddYaw(c.yaw);
        ai->AddPitch(c.pitch);
        EXPECT_FLOAT_EQ(ai->GetYaw(), c.expectYaw) << c.yaw;
        EXPECT_FLOAT_EQ(ai->GetPitch(), c.expectPitch) << c.pitch;
    }
    // A positive yaw turns the barrel (local +Y) to the left, a positive pitch raises it.
    ai->AddYaw(-ai->GetYaw() + 30.0f);
    ai->AddPitch(-ai->GetPitch() + 30.0f);
    vector3df barrel = ai->GetPivotNode()->getAbsoluteTransformation().rotateVect({0.0f, 1.0f, 0.0f});
    // Raised by 30 degrees the barrel keeps cos 30 = 0.866 of its length in the plane, and the yaw
    // of 30 splits that into -0.433 to the left and 0.75 ahead. The height is sin 30 = 0.5.
    EXPECT_NEAR(barrel.X, -0.5f * 0.8660254f, 1e-4f);
    EXPECT_NEAR(barrel.Y, 0.8660254f * 0.8660254f, 1e-4f);
    EXPECT_NEAR(barrel.Z, 0.5f, 1e-4f);
}

TEST_F(PlayerMachineGunTest, MountingTakesAFreeGunTheLookTurnsItAndLeavingGivesItBack) {
    MakeGunner();
    // A gun someone mans is not taken.
    CGameObject& other = MakeObject(1002);
    // Gives the gun to someone else first. The attempt must then change nothing: the walker stays
    // enabled and the mount stays off.
    ai->SetUser(&other);
    walker->MountMachineGun(gun, false);
    EXPECT_TRUE(walker->IsEnabled());
    EXPECT_FALSE(mount->IsEnabled());
    ai->Release();

    // With the gun free again the same call switches from the walking behaviour to the mounted one
    // and enters the player as the gun's user.
    walker->MountMachineGun(gun, false);
    EXPECT_FALSE(walker->IsEnabled());
    EXPECT_TRUE(mount->IsEnabled());
    EXPECT_EQ(mount->GetGun(), gun);
    EXPECT_EQ(ai->GetUser(), &Owner());
    EXPECT_TRUE(ai->IsTaken());

    // The look stick's rate turns the gun: 50 ms at rate 1 is one degree to the right; the pitch input raises it.
    mount->lookRate = 1.0f;
    // The target equals the present rate, so that no easing between them changes the result.
    mount->lookRateTarget = 1.0f;
    mount->pitchRate = 5.0f;
    // 50 ms x 0.02 degrees x rate 1 = 1 degree, negative because it goes to the right. The pitch
    // input of 5 is added as it is.
    mount->Update(50);
    EXPECT_FLOAT_EQ(ai->GetYaw(), -1.0f);
    EXPECT_FLOAT_EQ(ai->GetPitch(), 5.0f);
    // The aim point lies along the barrel from the player's eye (here where the ray meets the floor).
    vector3df toAim = mount->GetAimPoint() - (Owner().GetPosition() + vector3df(0.0f, 0.0f, Owner().GetCollisionHeight()));
    // Only the direction is compared, because how far away the aim point lies depends on what the
    // ray meets.
    toAim.normalize();
    const vector3df barrel = ai->GetPivotNode()->getAbsoluteTransformation().rotateVect({0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(toAim.dotProduct(barrel), 1.0f, 1e-4f);

    // Leaving steps the pitch back and hands the player over once its weapon is free (at once here).
    mount->lookRate = mount->lookRateTarget = 0.0f;
    mount->pitchRate = 0.0f;
    // Only starts the leaving. The update after it lowers the pitch from 5 to 4 and, as no weapon
    // holds it up, finishes the change in the same call.
    mount->LeaveGun();
    EXPECT_TRUE(mount->IsLeaving());
    mount->Update(33);
    EXPECT_FLOAT_EQ(ai->GetPitch(), 4.0f);
    EXPECT_FALSE(mount->IsEnabled());
    EXPECT_TRUE(walker->IsEnabled());
    EXPECT_FALSE(ai->IsTaken());
    // The gun ends with no user and the mount with no gun, so neither keeps pointing at the other.
    EXPECT_EQ(ai->GetUser(), nullptr);
    EXPECT_EQ(mount->GetGun(), nullptr);
}

TEST_F(PlayerMachineGunTest, LeavingTheGunGivesTheCameraBackTheNodeItFollowedBefore) {
    MakeGunner();
    // Set up before mounting, so that the node to give back is already being followed when the gun
    // is taken.
    FollowingCamera follow(level);
    walker->MountMachineGun(gun, false);
    ASSERT_TRUE(mount->IsEnabled());
    // Without this the camera might still be on the right node by chance; now it has to be put
    // back actively.
    follow.TakeOver();
    mount->FinishLeaving();
    EXPECT_FALSE(mount->IsEnabled());
    EXPECT_EQ(follow.camera->GetCameraNode().get(), follow.view.get());
}

TEST_F(PlayerMachineGunTest, TheGunGoneWhileMountedLetsThePlayerWalkAgain) {
    MakeGunner();
    walker->MountMachineGun(gun, false);
    ASSERT_TRUE(mount->IsEnabled());
    // Destroys the gun without telling the mount, which has to find out in its next update and
    // hand the player back.
    std::erase_if(objects, [this](const std::unique_ptr<CGameObject>& o) { return o.get() == gun; });
    mount->Update(33);
    EXPECT_FALSE(mount->IsEnabled());
    EXPECT_TRUE(walker->IsEnabled());
}

TEST_F(PlayerMachineGunTest, TheGunTakesItsNodesAndLimitsFromItsData) {
    MakeGunner();
    AddChildNode(*gun, "barrel", {0.0f, 0.5f, 1.0f});
    AddChildNode(*gun, "muzzle", {0.0f, 1.5f, 1.0f});
    CComponentMachineGunAI& record = Keep(CComponentMachineGunAI{});
    record.PivotNode = "barrel";
    record.MuzzleNode = "muzzle";
    // A name that no child node has: the node stays empty and Init goes on with the others.
    record.ExtraNode = "none here";
    record.YawLimit = 20.0f;
    record.PitchMin = -5.0f;
    record.PitchMax = 15.0f;
    ai->SetData(&record);
    // Someone is put on the gun and the aim is turned first, so that the resetting done by Init
    // can be seen.
    ai->SetUser(&Owner());
    ai->AddYaw(10.0f);
    ai->Init();
    ASSERT_TRUE(ai->GetPivotNode());
    EXPECT_STREQ(ai->GetPivotNode()->getName(), "barrel");
    ASSERT_TRUE(ai->GetMuzzleNode());
    EXPECT_STREQ(ai->GetMuzzleNode()->getName(), "muzzle");
    EXPECT_FALSE(ai->GetExtraNode());
    // Nodes changed: aim back to level, nobody on the gun.
    EXPECT_EQ(ai->GetYaw(), 0.0f);
    EXPECT_FALSE(ai->IsTaken());
    EXPECT_EQ(ai->GetUser(), nullptr);
    // The new limits apply to the sum: 50 stops at 20, -30 stops at -5, and from there adding 40
    // gives 35, which stops at 15.
    ai->AddYaw(50.0f);
    ai->AddPitch(-30.0f);
    EXPECT_EQ(ai->GetYaw(), 20.0f);
    EXPECT_EQ(ai->GetPitch(), -5.0f);
    ai->AddPitch(40.0f);
    EXPECT_EQ(ai->GetPitch(), 15.0f);
}

TEST_F(PlayerMachineGunTest, AnAssistTurnWaitsForItsDelayThenTurnsTheGunOverItsDuration) {
    MakeGunner();
    walker->MountMachineGun(gun, false);
    ASSERT_TRUE(mount->IsEnabled());
    // Offsets are counted from the eye, the point the turn is worked out from, so the angles in
    // the cases come out exact.
    const vector3df eye = Owner().GetPosition() + vector3df(0.0f, 0.0f, Owner().GetCollisionHeight());
    struct Case {
        vector3df offset;
        float yaw;
        float pitch;
    };
    // Right of the gun turns to a negative yaw, left to a positive one; straight up is a pitch of 90.
    for (const Case c : {Case{{10.0f, 10.0f, 0.0f}, -45.0f, 0.0f}, Case{{-10.0f, 10.0f, 0.0f}, 45.0f, 0.0f},
                         Case{{0.0f, 10.0f, 10.0f}, 0.0f, 45.0f}, Case{{0.0f, 0.0f, 10.0f}, 90.0f, 90.0f}}) {
        // The point, then the duration of 100 ms and the delay of 50. No update runs in between,
        // so only the end angles are worked out, and each call replaces the turn before it.
        mount->AimAt(eye + c.offset, 100, 50);
        // An acos near 1 keeps a few hundredths of a degree of float error.
        EXPECT_NEAR(mount->GetTurnEndYaw(), c.yaw, 0.05f) << c.offset.X << " " << c.offset.Z;
        EXPECT_NEAR(mount->GetTurnEndPitch(), c.pitch, 0.05f) << c.offset.X << " " << c.offset.Z;
    }
    mount->AimAt(eye + vector3df(10.0f, 10.0f, 0.0f), 100, 50);
    // 33 ms are less than the delay of 50, so the gun must not have moved.
    mount->Update(33);
    EXPECT_EQ(ai->GetYaw(), 0.0f) << "still within the delay";
    mount->Update(33);
    // The frame in which the delay runs out counts as a whole: 33 of 100 ms, which is 14.85 of the
    // 45 degrees. The next one brings 66 ms and 29.7 degrees.
    EXPECT_NEAR(ai->GetYaw(), -45.0f * 0.33f, 1e-3f);
    mount->Update(33);
    EXPECT_NEAR(ai->GetYaw(), -45.0f * 0.66f, 1e-3f);
    // 33 + 33 + 40 = 106 ms goes past the end; the turn stops at its end angle and does not
    // overshoot.
    mount->Update(40);
    EXPECT_NEAR(ai->GetYaw(), -45.0f, 1e-3f);
    EXPECT_LE(mount->GetTurnRemaining(), 0);
    // A turn that is over leaves the gun where the look puts it.
    mount->Update(33);
    EXPECT_NEAR(ai->GetYaw(), -45.0f, 1e-3f);
}

TEST_F(PlayerMachineGunTest, ARespawnOnTheGunHandsThePlayerBack) {
    MakeGunner();
    walker->MountMachineGun(gun, false);
    ASSERT_TRUE(mount->IsEnabled());
    // No update of the mount follows, so the respawn itself has to free the gun and switch the
    // walker back on.
    walker->Respawn();
    EXPECT_FALSE(mount->IsEnabled());
    EXPECT_TRUE(walker->IsEnabled());
    EXPECT_FALSE(ai->IsTaken());
    EXPECT_EQ(mount->GetGun(), nullptr);
}

TEST_F(PlayerMachineGunTest, InASessionAClientAsksAndTheServerAnnounces) {
    MakeGunner();
    {
        // The block ends the client session before the server one is made, so that the two do not
        // exist together.
        TestSession client(false);
        walker->MountMachineGun(gun, true);
        // A client only sends its request, with the gun's id; the player stays on foot until an
        // answer comes.
        ASSERT_EQ(client.Sent(GameMpManager::kMessageMachineGunRequest).size(), 1u);
        EXPECT_EQ(client.Sent(GameMpManager::kMessageMachineGunRequest)[0].value, gun->GetId());
        EXPECT_FALSE(mount->IsEnabled());
    }
    TestSession server(true);
    walker->MountMachineGun(gun, true);
    // The server decides for itself, so the player is on the gun at once and the others are told.
    EXPECT_TRUE(mount->IsEnabled());
    EXPECT_EQ(server.Sent(GameMpManager::kMessageMachineGunTaken).size(), 1u);
    // As when alone, leaving ends in the next update, and that is when the message goes out, once.
    mount->LeaveGun();
    mount->Update(33);
    EXPECT_EQ(server.Sent(GameMpManager::kMessageLeftMachineGun).size(), 1u);
}

// A mech with the player's mech behaviour to drive it, its four exit dummies around it.
class PlayerMechTest : public PlayerOnFootTest {
protected:
    // Close to the edge of the floor, which is built with a size of 40. The rear exit 5 units on
    // therefore has no ground beneath it.
    static constexpr float kMechX = 38.0f;
    // Player and mech stand at the same point, so the four exits are measured from where the
    // player goes in. The mech object also gets the remote component, which holds who controls it.
    void MakePilot(const std::vector<std::pair<vector3df, vector3df>>& boxes = {}) {
        MakeWalker({kMechX, 0.0f, 0.0f}, 3, boxes);
        pilot = new CPlayerMechComponent(&Owner());
        Owner().AddComponent(pilot);
        mechLevel.Allow(level, *pilot);
        mech = &MakeObject(7007);
        mech->SetPosition({kMechX, 0.0f, 0.0f});
        mech->GetSceneNode()->updateAbsolutePositionTree(true);
        remote = new CRemoteMechComponent(mech);
        mech->AddComponent(remote);
        AddChildNode(*mech, "dummy_exit_front", {0.0f, 3.0f, 0.0f});
        AddChildNode(*mech, "dummy_exit_left", {-3.0f, 0.0f, 0.0f});
        AddChildNode(*mech, "dummy_exit_right", {0.0f, -3.0f, 0.0f});
        // Behind the mech the floor has ended.
        AddChildNode(*mech, "dummy_exit_rear", {5.0f, 0.0f, 0.0f});
    }

    tests::MechCockpitLevel mechLevel;
    CPlayerMechComponent* pilot = nullptr;
    CGameObject* mech = nullptr;
    CRemoteMechComponent* remote = nullptr;
};

TEST_F(PlayerMechTest, EnteringHandsThePlayerToTheMechAndASessionHandsOutOnlyAFreeOne) {
    MakePilot();
    {
        TestSession client(false);
        // The session knows the mech only after this; the requests are about mechs it has been
        // given.
        client.AddMech(mech);
        walker->EnterMech(mech, true);
        ASSERT_EQ(client.Sent(GameMpManager::kMessageMechRequest).size(), 1u);
        EXPECT_EQ(client.Sent(GameMpManager::kMessageMechRequest)[0].value, 0);
        EXPECT_FALSE(pilot->IsEnabled());
    }
    {
        TestSession server(true);
        server.AddMech(mech);
        // Driven by player 3. Even the server may not take it then, and no message may say that it
        // did.
        remote->SetControllingPlayer(3);
        walker->EnterMech(mech, true);
        EXPECT_FALSE(pilot->IsEnabled());
        EXPECT_TRUE(server.Sent(GameMpManager::kMessageMechTaken).empty());
        // -1 stands for nobody in control, which is also what leaving has to put back.
        remote->SetControllingPlayer(-1);
        walker->EnterMech(mech, true);
        EXPECT_TRUE(pilot->IsEnabled());
        EXPECT_FALSE(walker->IsEnabled());
        EXPECT_EQ(pilot->GetMech(), mech);
        EXPECT_EQ(remote->GetControllingPlayer(), 0);
        // Exactly one message although entering was tried twice, because the refused attempt sent
        // none.
        EXPECT_EQ(server.Sent(GameMpManager::kMessageMechTaken).size(), 1u);
        walker->ExitMech();
        EXPECT_EQ(remote->GetControllingPlayer(), -1);
        EXPECT_FALSE(pilot->IsEnabled());
        EXPECT_TRUE(walker->IsEnabled());
    }
    // Alone, the player enters at once.
    walker->EnterMech(mech, true);
    // The second argument still asks for the session's way in, but with no session left the player
    // goes straight in.
    EXPECT_TRUE(pilot->IsEnabled());
}

TEST_F(PlayerMechTest, TheExitIsTheFirstOfFrontLeftAndRightThatIsFreeElseTheRear) {
    using Box = std::pair<vector3df, vector3df>;
    // Each wall stands between the mech and one exit without covering the others, so the walls
    // close the exits one at a time.
    const Box frontWall{{kMechX - 1.0f, 1.0f, -1.0f}, {kMechX + 1.0f, 1.5f, 4.0f}};
    const Box leftWall{{kMechX - 1.5f, -1.0f, -1.0f}, {kMechX - 1.0f, 1.0f, 4.0f}};
    const Box rightWall{{kMechX - 1.0f, -1.5f, -1.0f}, {kMechX + 1.0f, -1.0f, 4.0f}};
    struct Case {
        std::vector<Box> walls;
        vector3df expected;
    };
    const Case cases[] = {
        {{}, {kMechX, 3.0f, 0.0f}},
        {{frontWall}, {kMechX - 3.0f, 0.0f, 0.0f}},
        {{frontWall, leftWall}, {kMechX, -3.0f, 0.0f}},
        // Every way blocked and no ground under the rear: the rear dummy itself.
        {{frontWall, leftWall, rightWall}, {kMechX + 5.0f, 0.0f, 0.0f}},
    };
    // The cases add one wall after the other, so the expected exit moves from front to left to
    // right and at last to the rear.
    for (const Case& c : cases) {
        MakePilot(c.walls);
        // False skips the session's request, as this test is about the way out only.
        walker->EnterMech(mech, false);
        ASSERT_TRUE(pilot->IsEnabled());
        walker->ExitMech();
        EXPECT_TRUE(walker->IsEnabled());
        const vector3df at = Owner().GetPosition();
        EXPECT_NEAR(at.X, c.expected.X, 1e-3f) << c.walls.size();
        EXPECT_NEAR(at.Y, c.expected.Y, 1e-3f) << c.walls.size();
        EXPECT_NEAR(at.Z, c.expected.Z, 1e-3f) << c.walls.size();
        // Player and mech of this case are destroyed before MakePilot builds the next world.
        objects.clear();
    }
}

TEST_F(PlayerMechTest, InsideAMechAHitCostsOnlyTheShareTheMechKeeps) {
    MakePilot();
    CComponentPlayerMechComponent& record = Keep(CComponentPlayerMechComponent{});
    // A quarter of a hit is let through to the player inside.
    record.damageTakenFactor = 0.25f;
    pilot->SetData(&record);
    auto* health = dynamic_cast<CHealthComponent*>(Owner().GetComponent(COMPONENT_HEALTH));
    ASSERT_NE(health, nullptr);
    const TDamageInfo hit = Hit(40.0f);
    float before = Owner().GetHealth();
    health->TakeDamage(&hit, false, false);
    // Measured on foot instead of assuming the full 40, so the check stays right if something else
    // also scales the hit.
    const float onFoot = before - Owner().GetHealth();
    ASSERT_GT(onFoot, 0.0f);
    walker->EnterMech(mech, false);
    ASSERT_TRUE(pilot->IsEnabled());
    before = Owner().GetHealth();
    health->TakeDamage(&hit, false, false);
    // The same hit must now cost a quarter of the measured amount. The last part repeats it on
    // foot, so a factor left behind after the exit would show.
    EXPECT_NEAR(before - Owner().GetHealth(), onFoot * 0.25f, 1e-3f);
    // Out again, the whole hit counts.
    walker->ExitMech();
    before = Owner().GetHealth();
    health->TakeDamage(&hit, false, false);
    EXPECT_NEAR(before - Owner().GetHealth(), onFoot, 1e-3f);
}

TEST_F(PlayerMechTest, LeavingTheMechGivesTheCameraBackTheNodeItFollowedBefore) {
    MakePilot();
    FollowingCamera follow(level);
    walker->EnterMech(mech, false);
    ASSERT_TRUE(pilot->IsEnabled());
    // As with the gun, another node holds the camera when the player leaves, so it has to go back
    // to the one from before entering.
    follow.TakeOver();
    walker->ExitMech();
    EXPECT_FALSE(pilot->IsEnabled());
    EXPECT_EQ(follow.camera->GetCameraNode().get(), follow.view.get());
}

TEST_F(PlayerMechTest, ARespawnInTheMechLeavesItFree) {
    MakePilot();
    walker->EnterMech(mech, false);
    ASSERT_TRUE(pilot->IsEnabled());
    // Set by hand, since there is no session here to enter the player as the mech's driver.
    remote->SetControllingPlayer(0);
    walker->Respawn();
    EXPECT_FALSE(pilot->IsEnabled());
    EXPECT_TRUE(walker->IsEnabled());
    // A respawn does not go through ExitMech in this test, and a mech still marked as driven would
    // be refused to everyone in a session.
    EXPECT_EQ(remote->GetControllingPlayer(), -1);
}

// Players of a session around the local player (slot 0, facing +Y, team 1).
class PlayerTargetingTest : public PlayerOnFootTest {
protected:
    void MakeSession(const std::vector<std::pair<vector3df, vector3df>>& boxes = {}) {
        // Set before MakeWalker, which hands the data to the player.
        data.TargetMaxDistance = 10.0f;
        MakeWalker({0.0f, 0.0f, 0.0f}, 3, boxes);
        Owner().SetTeam(1);
        session = std::make_unique<TestSession>(true);
        // Slot 0, because TestSession says that the local player has the id 0.
        MpPlayer& me = session->GetPlayer(0);
        me.active = true;
        me.gameObject = &Owner();
    }
    // Fills a slot with a living object of the given team. The slot keeps a plain pointer, so the
    // object has to stay as long as the session uses it.
    CGameObject& AddPlayer(int32_t slot, const vector3df& at, uint8_t team) {
        CGameObject& object = MakeObject(1002);
        object.SetPosition(at);
        object.SetTeam(team);
        MpPlayer& player = session->GetPlayer(slot);
        player.active = true;
        player.gameObject = &object;
        return object;
    }
    void TearDown() override {
        // The session's slots point at the objects, so it goes before the base takes them down.
        session.reset();
        PlayerOnFootTest::TearDown();
    }

    std::unique_ptr<TestSession> session;
};

TEST_F(PlayerTargetingTest, AnEnemyExactlyAtTheLimitIsTargetedOneBeyondIsNot) {
    struct Case {
        float distance;
        bool targeted;
    };
    // The limit is 10 and belongs to the range: 10.0 is still targeted and 10.5 is not.
    for (const Case c : {Case{10.0f, true}, Case{10.5f, false}, Case{4.0f, true}}) {
        MakeSession();
        CGameObject& enemy = AddPlayer(1, Owner().GetPosition() + vector3df(0.0f, c.distance, 0.0f), 2);
        walker->UpdateTargetedEnemy();
        EXPECT_EQ(walker->GetTargetedEnemy() == &enemy, c.targeted) << c.distance;
        EXPECT_EQ(walker->GetTargetedEnemy() == nullptr, !c.targeted) << c.distance;
        // The session first and then the objects its slots point at, so that the next case starts
        // with neither.
        session.reset();
        objects.clear();
    }
}

TEST_F(PlayerTargetingTest, TheFarthestEnemyThatPassesIsKeptTeammatesWallsAndTheBackAreSkipped) {
    // The wall covers the line to the enemy at (-1.5, 9), which passes x = -1 at y = 6, and leaves
    // the lines straight ahead free.
    MakeSession({{{-2.0f, 6.0f, -1.0f}, {-1.0f, 6.5f, 4.0f}}});
    AddPlayer(1, {0.0f, 3.0f, 0.0f}, 1);   // a teammate
    CGameObject& near = AddPlayer(2, {0.0f, 5.0f, 0.0f}, 2);
    CGameObject& far = AddPlayer(3, {0.0f, 8.0f, 0.0f}, 2);
    AddPlayer(4, {0.0f, -2.0f, 0.0f}, 2);  // behind
    // About 9.1 units away and so within the limit of 10; only the wall keeps this one from being
    // the farthest target.
    AddPlayer(5, {-1.5f, 9.0f, 0.0f}, 2);  // behind the wall
    // A whole frame, to show that the search runs as part of Update; the later checks call it
    // directly.
    walker->Update(33);
    // The farthest one wins, not the nearest: 8 units over 5.
    EXPECT_EQ(walker->GetTargetedEnemy(), &far);
    // A dead player is passed over; a spectator targets nobody.
    session->GetPlayer(3).dead = true;
    // With the far enemy dead the next one that passes is taken, in the same call.
    walker->UpdateTargetedEnemy();
    EXPECT_EQ(walker->GetTargetedEnemy(), &near);
    session->GetPlayer(0).spectator = true;
    walker->UpdateTargetedEnemy();
    EXPECT_EQ(walker->GetTargetedEnemy(), nullptr);
}

// The target indicator as the HUD keeps it: shown or not, busy or not, and how often it was switched.
class IndicatorUi : public tests::IconRecorder {
public:
    using IconRecorder::IconRecorder;
    // Counts every call, also one that changes nothing, so repeated switching shows up.
    void ShowTargetIndicator(bool shown) override {
        this->shown = shown;
        ++switches;
    }
    bool IsTargetIndicatorShown() const override { return shown; }
    bool IsTargetIndicatorBusy() const override { return busy; }
    bool shown = false;
    bool busy = false;
    int switches = 0;
};

TEST_F(PlayerTargetingTest, TheTargetIndicatorShowsWhileAnEnemyIsTargetedAndStaysWhileBusy) {
    MakeSession();
    std::vector<tests::IconRecorder::SIcon> icons;
    auto owned = std::make_unique<IndicatorUi>(icons);
    // The level takes the indicator over below; the reference stays usable because only the
    // ownership moves.
    IndicatorUi& ui = *owned;
    level.SetUi(std::move(owned));
    CGameObject& enemy = AddPlayer(1, {0.0f, 5.0f, 0.0f}, 2);
    walker->UpdateTargetedEnemy();
    EXPECT_TRUE(ui.shown);
    walker->UpdateTargetedEnemy();
    EXPECT_EQ(ui.switches, 1) << "switched on once, not every frame";
    // Busy: the indicator and the target stay whatever happens meanwhile.
    ui.busy = true;
    // 50 units is far outside the limit of 10, so only the busy indicator can be what keeps this
    // target.
    enemy.SetPosition({0.0f, 50.0f, 0.0f});
    walker->UpdateTargetedEnemy();
    EXPECT_TRUE(ui.shown);
    EXPECT_EQ(walker->GetTargetedEnemy(), &enemy);
    // No longer busy, the next search lets go of the enemy and hides the indicator together with
    // it.
    ui.busy = false;
    walker->UpdateTargetedEnemy();
    EXPECT_FALSE(ui.shown);
    EXPECT_EQ(walker->GetTargetedEnemy(), nullptr);
    // A spectator sees no indicator.
    enemy.SetPosition({0.0f, 5.0f, 0.0f});
    walker->UpdateTargetedEnemy();
    ASSERT_TRUE(ui.shown);
    session->GetPlayer(0).spectator = true;
    walker->UpdateTargetedEnemy();
    EXPECT_FALSE(ui.shown);
    // The indicator was built on the local list of icons, so it leaves the level before that list
    // goes out of scope.
    level.SetUi(nullptr);
}

TEST_F(PlayerPlatformTest, InASessionRidingAnElevatorIsReportedOnceEachWay) {
    MakeWalker({0.0f, 0.0f, 3.0f});
    MakePlayer(Owner());
    MakePlatform({0.0f, 0.0f, 0.25f});
    platform->SetId(77);
    // This component makes the platform count as an elevator; the other platform tests do without
    // it.
    platform->AddComponent(new CMotionOnPathComponent(platform));
    TestSession session(true);
    Frames(30);
    ASSERT_EQ(walker->GetPlatformObject(), platform);
    // More frames on the platform, which must not send the message again.
    Frames(3);
    // Message 149 {player 0, elevator 77}, once.
    EXPECT_EQ(session.GetBroadcastPacket(), (std::vector<uint8_t>{149, 0, 0, 0, 0, 77}));
    EXPECT_TRUE(walker->IsElevatorReported());
    // The player steps off onto the floor: message 150 {player 0} follows, once.
    Owner().SetPosition({10.0f, 10.0f, 0.5f});
    Frames(3);
    EXPECT_NE(walker->GetPlatformObject(), platform);
    EXPECT_FALSE(walker->IsElevatorReported());
    // The packet still holds the first message, so the whole list is compared: the two bytes of
    // the second are simply added after it.
    EXPECT_EQ(session.GetBroadcastPacket(), (std::vector<uint8_t>{149, 0, 0, 0, 0, 77, 150, 0}));
}

TEST_F(PlayerInteractTest, InASessionADrivenMechASpectatorAndAnotherTeamsObjectShowNoUse) {
    MakeWalker({0.0f, 0.0f, 0.0f});
    MakePlayer(Owner());
    Owner().SetZone(&zone);
    Owner().SetTeam(1);
    TestSession session(true);
    session.GetPlayer(0).active = true;
    // The session finds the local player through slot 0, so its object and the active mark are
    // filled in before any check.
    session.GetPlayer(0).gameObject = &Owner();
    // Template 7007 is the one PlayerMechTest gives its mech; with the remote component added
    // below, the console counts as a mech.
    MakeConsole({0.8f, 0.0f, 0.0f}, true, false, 7007);
    auto* remote = new CRemoteMechComponent(console);
    console->AddComponent(remote);
    // Player 2 is driving, so the mech is within reach and still not offered. With -1 it is free,
    // and the next frame offers it.
    remote->SetControllingPlayer(2);
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), nullptr) << "a driven mech";
    remote->SetControllingPlayer(-1);
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), console);
    EXPECT_TRUE(level.IsUseButtonShown());
    // Forgotten on purpose, so that an empty result below comes from the spectator rule alone.
    walker->ReleaseInteractObject();

    session.GetPlayer(0).spectator = true;
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), nullptr) << "a spectator";
    session.GetPlayer(0).spectator = false;

    // A participant's object of team 2 stays current without its button; team 0 shows it.
    session.GetPlayer(3).gameObject = console;
    // The local player is in team 1, so an object of team 2 stays the current one while its button
    // is hidden.
    console->SetTeam(2);
    Frames(1);
    EXPECT_EQ(walker->GetInteractObject(), console);
    EXPECT_FALSE(level.IsUseButtonShown());
    // Released before the team changes, so that the frame after it has to find the object again
    // and show the button anew.
    walker->ReleaseInteractObject();
    console->SetTeam(0);
    Frames(1);
    EXPECT_TRUE(level.IsUseButtonShown());
}

} // namespace
