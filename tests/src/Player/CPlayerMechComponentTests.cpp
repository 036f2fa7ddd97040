// The player in a mech: entering and leaving, the cockpit's walk, look, aim and fire, and the share of hits
// the mech keeps.
#include "Physics/CPlayerMechComponent.h"

#include "AI/CActorsCollisionComponent.h"
#include "Data/CDataStream.h"
#include "Level/CZone.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CCharacterController.h"
#include "Objects/CBreakableComponent.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentBreakable.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Objects/Records/CComponentPlayerMechComponent.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "WeaponTestWorld.h"

#include "tests/src/Level/NullLevelUi.h"

#include "tests/src/Navigation/StaticWorld.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using vantor::core::vector3df;
using Box = std::pair<vector3df, vector3df>;

// A session, hosted unless told otherwise (the mech's health drives the gauge there); this device's participant
// is 0, playing the object when one is given.
class MechSession : public GameMpManager {
public:
    explicit MechSession(bool host = true, CGameObject* me = nullptr) {
        m_transport = std::make_unique<Comms>(host);
        m_myPlayerId = 0;
        MpPlayer& mine = GetPlayer(0);
        mine.active = true;
        mine.gameObject = me;
    }
};

// A camera node of the kind a cockpit model carries.
class CockpitCameraNode : public vantor::scene::CCameraSceneNode {
public:
    CockpitCameraNode() : CCameraSceneNode(-1, {}, {0.0f, 1.0f, 0.0f}) {}
    uint32_t getType() const override { return vantor::scene::makeTypeCode('d', 'a', 'e', 'c'); }
};

class PlayerMechCockpitTest : public tests::WeaponWorldTest {
protected:
    static constexpr int32_t kCockpit = 820;
    static constexpr float kEyeHeight = 8.0f;
    // Walking speed: 0.01 units per ms.
    static constexpr float kMoveSpeed = 0.01f;

    void TearDown() override {
        level.SetPlayer(nullptr);
        WeaponWorldTest::TearDown();
    }
    // The level's flag, and the library of the cockpit (the fixture's weapon and states, a pistol of two
    // modes, the second automatic) and of the shield (a "Normal" clip of 1001 ms).
    void MakeLevel(bool mechAllowed) {
        auto properties = std::make_unique<CComponentLevelProperties>();
        properties->mechAllowed = mechAllowed;
        level.SetLevelProperties(std::move(properties));
        std::vector<tests::SClipBounds> bounds;
        for (const SStateRow& row : Rows()) {
            bounds.push_back({row.name, 0, row.length});
        }
        WriteData("cockpit.bdae", tools::WriteAnimationDatabase(tests::ClipAnimation(bounds)));
        WriteData("shield.bdae", tools::WriteAnimationDatabase(tests::ClipAnimation({{"Normal", 0, 1001}})));
        CComponentWeapon gun = Pistol();
        gun.FireModes.push_back(gun.FireModes[0]);
        gun.FireModes[1].Automatic = true;
        CObjectLibraryWriter writer;
        writer.AddTemplate(kShot).Add(Bullet(), true);
        writer.AddTemplate(kCockpit)
            .Add(tests::AnimatedData("cockpit.bdae"), true)
            .Add(WeaponStates(), true)
            .Add(gun, true);
        CComponentStateSet shieldStates = States({"Normal"});
        writer.AddTemplate(CPlayerMechComponent::kShieldTemplateId)
            .Add(tests::AnimatedData("shield.bdae"), true)
            .Add(shieldStates, true);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    // The static level: a floor 120 wide at height 0 and solid boxes; the boxes of shootThrough are glass.
    void MakeWorld(const std::vector<Box>& boxes, const std::vector<Box>& glass = {}) {
        std::vector<SColTriGroup> groups{MakeFloorGroup("floor", 60.0f, 0.0f, 3)};
        for (const auto& [lo, hi] : boxes) {
            SColTriGroup group;
            group.name = "box";
            tests::AddBox(group, lo, hi, 3);
            groups.push_back(group);
        }
        for (const auto& [lo, hi] : glass) {
            SColTriGroup group;
            group.name = "glass";
            tests::AddBox(group, lo, hi, CPhysicsWorld::kShootThroughMaterialA);
            group.shootThroughCount = static_cast<int32_t>(group.triangles.size());
            groups.push_back(group);
        }
        WriteData("props/mechworld.col", WriteCollisionMesh(groups));
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = "props/mechworld.bdae";
        record.isStatic = true;
        CGameObject& world = MakeObject(2);
        AddComponent<CCollisionComponent>(world, COMPONENT_COLLISION, &record);
        world.Init(nullptr);
        world.LoadSceneNode();
    }
    // The player (health 100) with its mech behaviour, and a mech of health 300 of 400 at the origin.
    void MakePilot(bool mechAllowed = true, const std::vector<Box>& boxes = {}, const std::vector<Box>& glass = {}) {
        MakeLevel(mechAllowed);
        MakeWorld(boxes, glass);
        data.cockpitTemplateId = kCockpit;
        data.spreadMax = 1.0f;
        data.spreadRiseRate = 10.0f;
        data.spreadFallStep = 5.0f;
        data.damageTakenFactor = 0.25f;
        // Ground blend, air decay, jump blend, brake, kept, maximum speed, fall speed, kept, gravity.
        data.controllerParams = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 40.0f, 60.0f, 0.0f, 0.0f, 0.0f, -20.0f};
        data.moveSpeed = kMoveSpeed;
        control.maxPitch = 60;
        control.moveStickStrafeScale = 1.0f;
        control.moveStickForwardScale = 1.0f;
        CGameObject& object = MakeObject(15);
        object.SetPosition({0.0f, -30.0f, 0.0f});
        MakeHealthy(HealthData(100.0f), &object);
        pilot = new CPlayerMechComponent(&object);
        pilot->SetData(&data);
        pilot->config = &control;
        object.AddComponent(pilot);
        player = &object;
        MakePlayer(object);
        pilot->Init();
        if (CGameObject* cockpit = pilot->GetCockpit()) {
            cockpitCamera = new CockpitCameraNode;
            cockpitCamera->setPosition({0.0f, 0.0f, kEyeHeight});
            cockpit->GetSceneNode()->addChild(cockpitCamera);
        }
        mech = &MakeObject(7007);
        CComponentHealth mechHealth = HealthData(400.0f);
        MakeHealthy(mechHealth, mech);
        mech->SetHealth(300.0f);
        mech->SetPosition({0.0f, 0.0f, 0.0f});
        // The camera follows a node of the player's view before.
        playerView = new CockpitCameraNode;
        camera->FollowNode(playerView, false, false);
    }
    void Enter() {
        pilot->EnterMech(mech);
        pilot->SetEnabled(true);
    }
    void Frames(int count, int ms = 33) {
        for (int i = 0; i < count; ++i) {
            pilot->Update(ms);
        }
    }

    CComponentPlayerMechComponent data;
    CComponentPlayerControl control;
    CPlayerMechComponent* pilot = nullptr;
    CGameObject* player = nullptr;
    CGameObject* mech = nullptr;
    vantor::Ptr<vantor::scene::ISceneNode> cockpitCamera;
    vantor::Ptr<vantor::scene::ISceneNode> playerView;
};

TEST_F(PlayerMechCockpitTest, EnteringAndLeavingSwapHealthCameraAndMoverAndTwiceIsANoOp) {
    MakePilot();
    ASSERT_NE(pilot->GetCockpit(), nullptr);
    ASSERT_NE(pilot->GetCockpitWeapon(), nullptr);
    ASSERT_NE(pilot->GetShield(), nullptr);
    CCharacterController* mover = pilot->GetMover();
    ASSERT_EQ(mover, physics.GetCharacterController(CPhysicsWorld::kPlayerMechController));
    EXPECT_FLOAT_EQ(mover->GetRadius(), 3.0f);
    EXPECT_FALSE(pilot->GetCockpit()->IsActive());

    struct Step {
        const char* name;
        bool enter;
    };
    for (const Step& step : {Step{"enter", true}, Step{"enter twice", true}}) {
        SCOPED_TRACE(step.name);
        if (step.enter) {
            Enter();
        }
        EXPECT_TRUE(pilot->IsEnabled());
        EXPECT_FLOAT_EQ(player->GetMaxHealth(), 400.0f);
        EXPECT_FLOAT_EQ(player->GetHealth(), 300.0f);
        EXPECT_EQ(player->GetPosition(), vector3df(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(camera->GetCameraNode().get(), cockpitCamera.get());
        EXPECT_TRUE(pilot->GetCockpit()->IsActive());
        EXPECT_TRUE(pilot->GetShield()->IsActive());
        EXPECT_FALSE(mech->IsActive()) << "outside a session the mech leaves play while piloted";
        EXPECT_EQ(mover->GetMode(), 1);
    }
    // The owner's health drives the gauge: 300 of 400 is three quarters of the 1001 ms clip's last frame.
    Frames(1);
    auto* gauge = dynamic_cast<CAnimationComponent*>(pilot->GetShield()->GetComponent(COMPONENT_ANIMATED));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->GetLayerTime(0), 750);
    // The mover carries the owner, the mech and the cockpit.
    EXPECT_EQ(player->GetPosition(), mover->GetPosition());
    EXPECT_EQ(mech->GetPosition(), mover->GetPosition());
    EXPECT_EQ(pilot->GetCockpit()->GetPosition(), mover->GetPosition());

    player->SetHealth(200.0f);
    for (int leave = 0; leave < 2; ++leave) {
        SCOPED_TRACE(leave == 0 ? "leave" : "leave twice");
        pilot->SetEnabled(false);
        EXPECT_FALSE(pilot->IsEnabled());
        EXPECT_FLOAT_EQ(player->GetMaxHealth(), 100.0f);
        EXPECT_FLOAT_EQ(player->GetHealth(), 100.0f);
        EXPECT_FLOAT_EQ(mech->GetHealth(), 200.0f) << "the mech keeps what was left of it";
        EXPECT_EQ(camera->GetCameraNode().get(), playerView.get());
        EXPECT_FALSE(pilot->GetCockpit()->IsActive());
        EXPECT_TRUE(mech->IsActive());
        EXPECT_EQ(mover->GetMode(), 0);
    }
}

// In a session the gauge reads the mech's health, and the mech stays in play (hidden) while piloted.
TEST_F(PlayerMechCockpitTest, InASessionTheGaugeReadsTheMechsHealth) {
    MakePilot();
    MechSession session;
    Enter();
    player->SetHealth(50.0f);
    mech->SetHealth(100.0f);
    Frames(1);
    auto* gauge = dynamic_cast<CAnimationComponent*>(pilot->GetShield()->GetComponent(COMPONENT_ANIMATED));
    EXPECT_EQ(gauge->GetLayerTime(0), 250);
    EXPECT_TRUE(mech->IsActive());
    EXPECT_FALSE(mech->IsVisible());
    mech->SetId(77);
    testing::internal::CaptureStdout();
    pilot->SetEnabled(false);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("[mech] left mech 77\n"), std::string::npos) << printed;
    EXPECT_TRUE(mech->IsVisible());
    EXPECT_EQ(pilot->GetMech(), nullptr) << "a session forgets the mech on leaving";
}

TEST_F(PlayerMechCockpitTest, ALevelWithoutTheMechFlagBuildsNothingAndRefusesEntering) {
    MakePilot(false);
    EXPECT_EQ(pilot->GetCockpit(), nullptr);
    EXPECT_EQ(pilot->GetShield(), nullptr);
    EXPECT_EQ(pilot->GetMover(), nullptr);
    Enter();
    EXPECT_FALSE(pilot->IsEnabled());
    EXPECT_FLOAT_EQ(player->GetMaxHealth(), 100.0f);
    EXPECT_TRUE(mech->IsActive());
    EXPECT_EQ(camera->GetCameraNode().get(), playerView.get());
}

// The health component takes the whole hit first; the mech gives back all but its share, unless the player
// is invulnerable. Death plays the cockpit weapon's "Death" and waits for its "DeathEnd".
TEST_F(PlayerMechCockpitTest, AHitCostsTheMechItsShareAndDeathWaitsForTheWeapon) {
    MakePilot();
    Enter();
    auto* health = dynamic_cast<CHealthComponent*>(player->GetComponent(COMPONENT_HEALTH));
    TDamageInfo hit = Hit(100.0f);
    health->TakeDamage(&hit, false, false);
    EXPECT_FLOAT_EQ(player->GetHealth(), 275.0f);

    host.invulnerable = true;
    const float before = player->GetHealth();
    health->TakeDamage(&hit, false, false);
    EXPECT_FLOAT_EQ(player->GetHealth(), before - 100.0f) << "only the health's own handling applies";
    host.invulnerable = false;

    EXPECT_FALSE(pilot->IsDeathEnd());
    TDamageInfo lethal = Hit(10000.0f);
    health->TakeDamage(&lethal, true, false);
    EXPECT_EQ(pilot->GetCockpitWeapon()->GetCurrentStateName(), "Death");
    EXPECT_FALSE(pilot->GetCockpitWeapon()->IsEnabled());
    EXPECT_FALSE(pilot->IsDeathEnd());
}

// Spread rises 10 per s while a mode fires and falls 5 per s of a release frame, within [0, 1]; a release in a
// 0 ms frame leaves it alone.
TEST_F(PlayerMechCockpitTest, SpreadStaysWithinItsBoundsAndAZeroMsReleaseChangesNothing) {
    MakePilot();
    Enter();
    CWeaponComponent* gun = pilot->GetCockpitWeapon();
    struct Case {
        const char* name;
        float start;
        bool tap;
        bool release;
        int ms;
        float expected;
    };
    const Case cases[] = {
        {"tap", 0.0f, true, false, 50, 0.5f},
        {"tap at the ceiling", 0.9f, true, false, 50, 1.0f},
        {"release", 0.5f, false, true, 50, 0.25f},
        {"release at the floor", 0.1f, false, true, 100, 0.0f},
        {"release in a 0 ms frame", 0.5f, false, true, 0, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to an idle weapon with a full clip between cases.
        gun->ResetWeapon();
        gun->RefillAllClips();
        gun->SetSpread(c.start);
        pilot->firePressed = c.tap;
        pilot->fireReleased = c.release;
        pilot->Update(c.ms);
        EXPECT_NEAR(gun->GetSpread(), c.expected, 1e-5f);
        EXPECT_FALSE(pilot->firePressed);
        EXPECT_FALSE(pilot->fireReleased);
    }
}

// Full forward stick walks at the data's speed (within 2 %); a wall stops the 3.0-radius capsule; the pitch
// stays within 20 degrees although the control data allows 60; a stick radius of 0 moves nothing.
TEST_F(PlayerMechCockpitTest, TheMechWalksAtItsSpeedStopsAtWallsAndPitchesAtMostTwentyDegrees) {
    MakePilot(true, {{{-20.0f, 20.0f, 0.0f}, {20.0f, 22.0f, 20.0f}}});
    Enter();
    Frames(10);
    pilot->forwardAxis = 1.0f;
    const float startY = player->GetPosition().Y;
    Frames(30);
    const float walked = player->GetPosition().Y - startY;
    const float expected = kMoveSpeed * 1000.0f * 0.99f;
    EXPECT_NEAR(walked, expected, expected * 0.02f);
    EXPECT_EQ(pilot->GetControlMode(), CPlayerMechComponent::MODE_GROUNDED);

    Frames(100);
    EXPECT_LE(player->GetPosition().Y, 20.0f - 3.0f + 0.05f);
    EXPECT_GT(player->GetPosition().Y, 20.0f - 3.0f - 0.5f);

    pilot->forwardAxis = 0.0f;
    for (const float rate : {5.0f, -5.0f}) {
        pilot->pitchRate = rate;
        Frames(20);
        EXPECT_FLOAT_EQ(player->GetRotation().X, rate > 0.0f ? 20.0f : -20.0f);
        EXPECT_FLOAT_EQ(pilot->GetCockpit()->GetRotation().X, player->GetRotation().X);
    }
    pilot->pitchRate = 0.0f;

    control.moveStickStrafeScale = 0.0f;
    pilot->forwardAxis = 1.0f;
    const vector3df before = player->GetPosition();
    Frames(10);
    EXPECT_NEAR(player->GetPosition().Y, before.Y, 1e-3f);
}

// A look-at reaches its point once its time has passed, halfway through it is on its way.
TEST_F(PlayerMechCockpitTest, LookAtReachesItsPointAfterItsDuration) {
    MakePilot();
    Enter();
    Frames(5);
    const vector3df eye = player->GetPosition() + vector3df(0.0f, 0.0f, player->GetCollisionHeight());
    const vector3df target = eye + vector3df(10.0f, 0.0f, 0.0f);
    pilot->LookAt(target, 300);
    Frames(5, 30);
    vector3df ahead = player->GetForwardAxis();
    EXPECT_GT(ahead.X, 0.1f);
    EXPECT_GT(ahead.Y, 0.1f);
    Frames(6, 30);
    ahead = player->GetForwardAxis();
    ahead.normalize();
    EXPECT_NEAR(ahead.X, 1.0f, 1e-3f);
    EXPECT_NEAR(player->GetRotation().Z, -90.0f, 0.1f);
    EXPECT_FLOAT_EQ(pilot->GetCockpit()->GetRotation().Z, player->GetRotation().Z);
}

// The aim ray from the cockpit camera stops on glass (shoot-through triangles) within the weapon's 500 units.
TEST_F(PlayerMechCockpitTest, TheAimStopsOnGlass) {
    MakePilot(true, {}, {{{-5.0f, 40.0f, 0.0f}, {5.0f, 41.0f, 20.0f}}});
    Enter();
    Frames(1, 0);
    EXPECT_NEAR(pilot->GetAimEnd().Y, 40.0f, 0.01f);
    EXPECT_NEAR(pilot->GetAimDistanceSq(), 1600.0f, 1.0f);
    EXPECT_FALSE(pilot->IsOutOfRange());
    pilot->DrawRangeLabel();
    EXPECT_EQ(pilot->GetCockpitWeapon()->GetRangeLabel(), "40");
    EXPECT_EQ(pilot->GetCockpitWeapon()->GetAimPoint(), pilot->GetAimEnd());
}

// A wall beyond the weapon's range is flagged out of range and the range label turns red; in a cut-scene the
// label is left alone.
TEST_F(PlayerMechCockpitTest, AWallBeyondRangeIsFlaggedAndTheLabelSaysSo) {
    MakePilot(true, {{{-5.0f, 600.0f, 0.0f}, {5.0f, 601.0f, 20.0f}}});
    Enter();
    Frames(1, 0);
    EXPECT_NEAR(pilot->GetAimEnd().Y, 600.0f, 0.01f);
    EXPECT_TRUE(pilot->IsOutOfRange());
    pilot->DrawRangeLabel();
    EXPECT_EQ(pilot->GetCockpitWeapon()->GetRangeLabel(), "#FF0000#600##");
    pilot->EnterCutsceneMode();
    pilot->GetCockpitWeapon()->UpdateRangeLabel(THitRecord(), false, 0.0f);
    pilot->DrawRangeLabel();
    EXPECT_EQ(pilot->GetCockpitWeapon()->GetRangeLabel(), "");
    pilot->RestoreControlMode();
    EXPECT_EQ(pilot->GetControlMode(), CPlayerMechComponent::MODE_AIRBORNE);
}

// The saved weapon index and health come back from a whole record; a record cut short, or bytes of another
// record (an empty block of an older save), are refused whole.
TEST_F(PlayerMechCockpitTest, ASavedStateComesBackWholeOrNotAtAll) {
    MakePilot();
    CDataStream saved(64);
    pilot->SaveState(saved);
    const std::string whole(reinterpret_cast<const char*>(saved.GetData()), static_cast<size_t>(saved.GetPosition()));
    ASSERT_EQ(whole.size(), 16u);
    EXPECT_EQ(whole.substr(0, 8), std::string("Mech\xFF\xFF\xFF\xFF", 8)) << "the marker, then weapon index -1";
    struct Case {
        const char* name;
        std::string bytes;
        int32_t expected;
    };
    std::string seven = whole;
    seven[7] = 7;
    seven[6] = seven[5] = seven[4] = 0;
    // Refused records leave the value before them.
    const Case cases[] = {
        {"cut short", seven.substr(0, 12), -1},
        {"another record", std::string("\x00\x00\x00\x2A", 4) + seven.substr(4), -1},
        {"whole, weapon 7", seven, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataStream stream(64);
        stream.WriteBytes(c.bytes.data(), static_cast<int>(c.bytes.size()));
        stream.SetPosition(0);
        ASSERT_EQ(stream.GetSize(), static_cast<int>(c.bytes.size()));
        pilot->LoadState(stream);
        EXPECT_EQ(pilot->GetSavedWeapon(), c.expected);
        EXPECT_FALSE(pilot->IsEnabled());
    }
}

// The mech object destroyed while piloted: the frame and the leaving run without it.
TEST_F(PlayerMechCockpitTest, TheMechDestroyedWhilePilotedLeavesNothingDangling) {
    MakePilot();
    Enter();
    for (auto& owned : objects) {
        if (owned.get() == mech) {
            owned.reset();
        }
    }
    mech = nullptr;
    Frames(3);
    EXPECT_EQ(pilot->GetMech(), nullptr);
    pilot->SetEnabled(false);
    EXPECT_FALSE(pilot->IsEnabled());
    EXPECT_EQ(camera->GetCameraNode().get(), playerView.get());
}

// MoveTo in a zone: the mech has a capsule of radius 2 (its path capsule 3.4 wide), characters a capsule of
// radius 1, breakables a sphere of radius 1 a unit above their feet. All stand a little above the floor.
class PlayerMechPathTest : public PlayerMechCockpitTest {
protected:
    static constexpr float kFeet = 0.1f;

    void TearDown() override {
        // The objects are the test's: they leave the zone before it goes.
        for (CGameObject* object : inZone) {
            object->SetZone(nullptr);
        }
        if (zone != nullptr) {
            zone->ApplyPendingObjects();
        }
        zone.reset();
        PlayerMechCockpitTest::TearDown();
    }
    void MakePath(const std::vector<Box>& boxes = {}) {
        MakePilot(true, boxes);
        zone = std::make_unique<CZone>();
        AddCapsule(*mech, 2.0f, 6.0f);
        mech->SetPosition({0.0f, 0.0f, kFeet});
        Place(*mech);
        pilot->EnterMech(mech);
    }
    void AddCapsule(CGameObject& object, float radius, float height) {
        CComponentActorsCollision& record = Keep(CComponentActorsCollision{});
        record.radiusScale = radius;
        record.heightScale = height;
        AddComponent<CActorsCollisionComponent>(object, COMPONENT_ACTORS_COLLISION, &record);
    }
    void Place(CGameObject& object) {
        object.SetActive(true);
        object.SetZone(zone.get());
        zone->ApplyPendingObjects();
        inZone.push_back(&object);
    }
    CGameObject& Character(const vector3df& feet) {
        CGameObject& object = MakeObject(80);
        MakeHealthy(HealthData(100.0f), &object);
        AddCapsule(object, 1.0f, 2.0f);
        object.SetPosition(feet);
        Place(object);
        return object;
    }
    CBreakableComponent& Breakable(const vector3df& feet) {
        CGameObject& object = MakeObject(81);
        CComponentBreakable& record = Keep(CComponentBreakable{});
        record.health = 100;
        record.capsules.push_back({10.0f, 0, 0.0f, 1.0f, {0.0f, 0.0f, 1.0f}, {}, ""});
        auto* breakable = AddComponent<CBreakableComponent>(object, COMPONENT_BREAKABLE, &record);
        object.SetPosition(feet);
        object.Init(nullptr);
        Place(object);
        breakable->Update(0);
        return *breakable;
    }

    std::unique_ptr<CZone> zone;
    std::vector<CGameObject*> inZone;
};

// The sweep: open floor reaches the target; a wall stops the mech's box short of it, its normal tilted up to 45
// degrees; a character on the path sends the mech beside it (radii plus one unit away, on the path's side);
// a breakable on the path breaks and one beside it does not. Owner, mech and cockpit end together.
TEST_F(PlayerMechPathTest, MoveToSweepsTheBoxPushesCharactersAsideAndBreaksWhatIsInTheWay) {
    MakePath({{{-20.0f, 20.0f, 0.0f}, {20.0f, 22.0f, 20.0f}}});
    CGameObject& walker = Character({0.5f, 10.0f, kFeet});
    CBreakableComponent& inTheWay = Breakable({-1.0f, 4.0f, kFeet});
    CBreakableComponent& beside = Breakable({-9.0f, 4.0f, kFeet});
    walker.SetActive(false);

    struct Case {
        const char* name;
        vector3df target;
        bool walkerActive;
        vector3df expected;
        bool hit;
        float tolerance;
    };
    // The walker at x 0.5 is 5.4 from where the mech stops: 1 + 3.4 + 1, on the side away from the path.
    const Case cases[] = {
        {"open floor", {0.0f, 8.0f, kFeet}, false, {0.0f, 8.0f, kFeet}, false, 0.01f},
        {"back", {0.0f, 0.0f, kFeet}, false, {0.0f, 0.0f, kFeet}, false, 0.01f},
        {"character in the way", {0.0f, 16.0f, kFeet}, true, {-4.9f, 10.0f, kFeet}, false, 0.01f},
        {"wall", {-4.9f, 40.0f, kFeet}, false, {-4.9f, 18.0f, kFeet}, true, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walker.SetActive(c.walkerActive);
        EXPECT_EQ(pilot->MoveTo(c.target), c.hit);
        const vector3df at = mech->GetPosition();
        EXPECT_NEAR(at.X, c.expected.X, c.tolerance);
        EXPECT_NEAR(at.Y, c.expected.Y, c.tolerance);
        EXPECT_NEAR(at.Z, c.expected.Z, 0.05f);
        EXPECT_EQ(player->GetPosition(), at);
        EXPECT_EQ(pilot->GetCockpit()->GetPosition(), at);
        EXPECT_EQ(pilot->GetLastMechPosition(), at);
        EXPECT_GE(pilot->GetGroundNormal().Z, 0.70710677f - 1e-4f);
    }
    // The wall faces -y: its normal tilted 45 degrees up.
    EXPECT_NEAR(pilot->GetGroundNormal().Y, -0.70710677f, 1e-3f);
    EXPECT_EQ(walker.GetPosition(), vector3df(0.5f, 10.0f, kFeet)) << "the character is not moved";
    EXPECT_FLOAT_EQ(inTheWay.GetHealth(), 0.0f);
    EXPECT_FLOAT_EQ(beside.GetHealth(), 100.0f);
}

TEST(MechGroundNormalTest, NormalsSteeperThanFortyFiveDegreesTiltToExactlyFortyFive) {
    const float h = 0.70710677f;
    const struct {
        vector3df normal;
        vector3df expected;
    } cases[] = {
        {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},       {{0.6f, 0.0f, 0.8f}, {0.6f, 0.0f, 0.8f}},
        {{0.0f, -1.0f, 0.0f}, {0.0f, -h, h}},           {{0.6f, 0.8f, 0.0f}, {0.6f * h, 0.8f * h, h}},
        {{3.0f, 4.0f, -1.0f}, {0.6f * h, 0.8f * h, h}}, {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        const vector3df got = ClampGroundNormal(c.normal);
        EXPECT_NEAR(got.X, c.expected.X, 1e-5f);
        EXPECT_NEAR(got.Y, c.expected.Y, 1e-5f);
        EXPECT_NEAR(got.Z, c.expected.Z, 1e-5f);
    }
}

// In a session a character the mech walks into is crushed when it is another side's player: the host kills it
// with the pilot as the source, a client sends message 146 (the pilot, the victim); a team mate, a non-player and
// a game outside a session take nothing.
TEST_F(PlayerMechPathTest, InASessionAnEnemyPlayerOnThePathIsCrushed) {
    MakePath();
    struct Case {
        const char* name;
        bool session;
        bool host;
        bool player;
        bool sameTeam;
        bool dies;
        bool message;
    };
    const Case cases[] = {
        {"host, enemy", true, true, true, false, true, false},
        {"client, enemy", true, false, true, false, false, true},
        {"host, team mate", true, true, true, true, false, false},
        {"host, not a player", true, true, false, false, false, false},
        {"no session", false, true, true, false, false, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mech->SetPosition({0.0f, 0.0f, kFeet});
        // Each case has its own character, off to the side of the ones before.
        CGameObject& victim = Character({0.5f, 6.0f + 1.0f * static_cast<float>(index), kFeet});
        for (CGameObject* other : inZone) {
            if (other != mech && other != &victim) {
                other->SetActive(false);
            }
        }
        ++index;
        std::unique_ptr<MechSession> session;
        if (c.session) {
            session = std::make_unique<MechSession>(c.host, player);
            session->SetGameMode(1);
            session->GetPlayer(0).team = 1;
            MpPlayer& other = session->GetPlayer(3);
            other.active = true;
            other.team = c.sameTeam ? 1 : 2;
            other.gameObject = c.player ? &victim : nullptr;
        }
        pilot->MoveTo({0.0f, 12.0f, kFeet});
        EXPECT_EQ(victim.IsDead(), c.dies) << victim.GetHealth();
        if (c.dies) {
            EXPECT_LE(victim.GetHealth(), 0.0f);
        }
        const size_t sent = session != nullptr ? session->GetValueMessages().size() : 0u;
        ASSERT_EQ(sent, c.message ? 1u : 0u);
        if (c.message) {
            const GameMpManager::SValueMessage& crush = session->GetValueMessages()[0];
            EXPECT_EQ(crush.type, GameMpManager::kMessageCrush);
            EXPECT_EQ(crush.playerIndex, 0);
            EXPECT_EQ(crush.value, 3);
        }
    }
}

// The interface calls a mech's cut-scene makes: the view switches and the action button.
class MechViewLog : public leveltest::NullLevelUi {
public:
    explicit MechViewLog(std::vector<std::string>& log) : m_log(log) {}
    void SetInterfaceMode(int32_t mode) override { m_log.push_back("view " + std::to_string(mode)); }
    void ShowUseButton(bool shown) override { m_log.push_back(shown ? "action shown" : "action hidden"); }

private:
    std::vector<std::string>& m_log;
};

// A cut-scene started while piloting holds the mech in mode 3 and its end brings the mode before back; the
// interface switches to the second view and back only when the cut-scene's start asked for it. Leaving always
// ends on the first view. A mech whose script has no leaving action shows no action button.
TEST_F(PlayerMechCockpitTest, ACutsceneHoldsTheMechAndSwitchesViewsOnlyWhenItsStartAsks) {
    MakePilot();
    std::vector<std::string> log;
    level.SetUi(std::make_unique<MechViewLog>(log));
    Enter();
    EXPECT_EQ(log, std::vector<std::string>{"action hidden"});
    Frames(5);
    const int32_t walking = pilot->GetControlMode();
    ASSERT_NE(walking, CPlayerMechComponent::MODE_CUTSCENE);
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag ? "interface flag set" : "interface flag clear");
        log.clear();
        level.BeginCutscene({}, 1, flag);
        EXPECT_EQ(pilot->GetControlMode(), CPlayerMechComponent::MODE_CUTSCENE);
        Frames(3);
        EXPECT_EQ(pilot->GetControlMode(), CPlayerMechComponent::MODE_CUTSCENE) << "the walk does not end it";
        level.SkipCutscene();
        EXPECT_EQ(pilot->GetControlMode(), walking);
        const std::vector<std::string> expected =
            flag ? std::vector<std::string>{"view 1", "view 0"} : std::vector<std::string>{};
        EXPECT_EQ(log, expected);
    }
    log.clear();
    pilot->SetEnabled(false);
    EXPECT_EQ(log, std::vector<std::string>{"view 0"});
    level.SetUi(nullptr);
}

// The action button shows on entering only where the mech's script has an action for leaving it
// ("Obj<id>_OnExit"): not for a mech without an interactive component, nor for one whose script lacks it.
TEST_F(PlayerMechCockpitTest, TheActionButtonShowsWhereTheMechsScriptHasALeavingAction) {
    MakePilot();
    std::vector<std::string> log;
    level.SetUi(std::make_unique<MechViewLog>(log));
    mech->SetId(7007);
    CComponentInteractive& data = Keep(CComponentInteractive{});
    data.enabledAtStart = true;
    CInteractiveComponent* interactive = nullptr;
    struct Case {
        const char* name;
        bool interactive;
        const char* script;
        const char* expected;
    };
    for (const Case& c : {Case{"no interactive component", false, "", "action hidden"},
                          Case{"no leaving action", true, "function Obj7007_OnEnter() end", "action hidden"},
                          Case{"a leaving action", true, "function Obj7007_OnExit() end", "action shown"}}) {
        SCOPED_TRACE(c.name);
        if (c.interactive) {
            if (interactive == nullptr) {
                interactive = AddComponent<CInteractiveComponent>(*mech, CInteractiveComponent::kTypeId, &data);
            }
            data.script = c.script;
            interactive->OnNodesChanged();
        }
        log.clear();
        Enter();
        EXPECT_EQ(log, std::vector<std::string>{c.expected});
        pilot->SetEnabled(false);
    }
    level.SetUi(nullptr);
}

} // namespace
