// The drop ship: it turns towards its awareness target with a yaw that speeds up and brakes, banks while it
// speeds up and levels out when straight, fires spread pooled shots on its attack animation's track events while
// the target is in front, and takes the level script's commands.
#include "AI/CAwarenessComponent.h"
#include "AI/CDropShipAIComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Objects/Records/CComponentDropShipAI.h"
#include "Objects/Records/CComponentStateSet.h"

#include "tests/src/Player/ProjectileTestWorld.h"
#include "tests/vantor/CapturingLogSink.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tests {
namespace {

using vantor::core::vector3df;

constexpr float kPi = 3.14159265f;
constexpr int kFrameMs = 33;
constexpr int32_t kShipId = 90;
constexpr int32_t kTargetId = 91;
// The muzzle hangs 2 below the ship's origin.
const vector3df kMuzzleOffset(0.0f, 0.0f, -2.0f);

// The animation: the "Movement" and "Attack" layers under the mixer "AttackMixer".
constexpr const char* kShipTree =
    R"(<root name="AttackMixer" type="mixer"><animator name="Movement"/><animator name="Attack"/></root>)";
// The state tree: the mixer's record, both layers idle.
constexpr const char* kShipStateTree = R"(<statetree><node name="AttackMixer"/>
  <animator name="Movement" state="Idle"/><animator name="Attack" state="Idle"/></statetree>)";

// Records the sounds played by name.
class NamedSoundRecorder : public CSoundManager {
public:
    void PlaySound3DByName(const std::string& name, const vector3df& position, int loop, int /*fadeInMs*/) override {
        played.push_back(name);
        positions.push_back(position);
        loops.push_back(loop);
    }
    std::vector<std::string> played;
    std::vector<vector3df> positions;
    std::vector<int> loops;
};

// Degrees between two directions.
float AngleBetween(vector3df a, vector3df b) {
    a.normalize();
    b.normalize();
    return std::acos(std::clamp(a.dotProduct(b), -1.0f, 1.0f)) * 180.0f / kPi;
}

class DropShipTest : public ProjectileWorldTest {
protected:
    void SetUp() override {
        ProjectileWorldTest::SetUp();
        SetRandomSeed(20261217u);
        BuildLibrary(Bullet());
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
    }
    void TearDown() override {
        for (auto& object : objects) {
            if (object != nullptr) {
                object->SetZone(nullptr);
            }
        }
        ProjectileWorldTest::TearDown();
    }

    // A ship turning at most 60 degrees per second, speeding up and braking by 90, a cone of 10 degrees, banks
    // of up to 15 degrees at 30 per second, a shot every 0.5 s with a spread of 2 to 6 degrees.
    static CComponentDropShipAI ShipData() {
        CComponentDropShipAI data;
        data.projectileTemplateId = kShot;
        data.muzzleNodeName = "muzzle";
        data.maxTurnSpeed = 60.0f;
        data.turnAcceleration = 90.0f;
        data.attackConeAngle = 10.0f;
        data.maxBankAngle = 15.0f;
        data.bankSpeed = 30.0f;
        data.fireInterval = 0.5f;
        data.spreadMin = 2.0f;
        data.spreadMax = 6.0f;
        data.fireSoundName = "ship_fire";
        return data;
    }
    // The states: Idle, Attack (a loop of 300 ms with a track event at 100 ms), RotateLeft, RotateRight and Death.
    static CComponentStateSet ShipStates() {
        CComponentStateSet table;
        for (const char* name : {"Idle", "Attack", "RotateLeft", "RotateRight", "Death"}) {
            CContainerState state;
            state.name = name;
            state.loop = true;
            state.repeatMin = 1;
            CContainerStateAnimation variant;
            variant.clip = name;
            variant.speed = 1.0f;
            if (std::string(name) == "Attack") {
                CContainerTrackEvent fire;
                fire.start = 100;
                fire.end = 101;
                fire.id = 1;
                CContainerTracks_GameEvent track;
                track.events.push_back(fire);
                variant.gameEventTracks.push_back(track);
            }
            state.animations.push_back(variant);
            table.states.push_back(state);
        }
        table.stateTreeFile = "ship.statetree";
        return table;
    }
    // The ship at the origin facing +Y, with its animation, states, awareness and the behaviour under test.
    CDropShipAIComponent& MakeShip(const CComponentDropShipAI& data = ShipData(), bool withMuzzle = true) {
        CGameObject& object = MakeObject(5);
        object.SetId(kShipId);
        object.SetZone(&zone);
        object.SetTargetKindMask(1u << 1);
        if (withMuzzle) {
            const vantor::Ptr<vantor::scene::ISceneNode> muzzle(new vantor::scene::CEmptySceneNode(0));
            muzzle->setName("muzzle");
            muzzle->setPosition(kMuzzleOffset);
            object.GetSceneNode()->addChild(muzzle);
        }
        WriteData("ship.bdae", tools::WriteAnimationDatabase(ClipAnimation(
                                   {{"Idle", 0, 1000}, {"Attack", 0, 300}, {"RotateLeft", 0, 1000}, {"RotateRight", 0, 1000},
                                   {"Death", 0, 1000}})));
        WriteData("ship.bdae.xml", kShipTree);
        WriteData("ship.statetree", kShipStateTree);
        CComponentAnimated animated = AnimatedData("ship.bdae");
        animated.treeFile = "ship.bdae.xml";
        animation = AddComponent<CAnimationComponent>(object, COMPONENT_ANIMATED, &Keep(animated));
        states = AddComponent<CStatesSetComponent>(object, COMPONENT_STATE_SET, &Keep(ShipStates()));
        awareness = AddComponent<CAwarenessComponent>(object, COMPONENT_AWARENESS, nullptr);
        auto* ship = AddComponent<CDropShipAIComponent>(object, CDropShipAIComponent::kTypeId, &Keep(data));
        object.Init(nullptr);
        object.SetActive(true);
        // The ship's own choices are under test: the awareness keeps what it is told.
        awareness->SetEnabled(false);
        level.PreUpdate();
        return *ship;
    }
    // A target of the player's kind at the position.
    CGameObject& MakeTarget(const vector3df& position) {
        CGameObject& target = MakeObject(6);
        target.SetId(kTargetId);
        target.SetTargetClass(1);
        target.SetPosition(position);
        target.SetZone(&zone);
        level.PreUpdate();
        return target;
    }
    void Frames(const CDropShipAIComponent& ship, int count) {
        for (int i = 0; i < count; ++i) {
            ship.GetOwner()->Update(kFrameMs);
        }
    }
    std::string Movement(const CDropShipAIComponent& ship) const { return StateName(ship.GetMovementLayer()); }
    std::string Attack(const CDropShipAIComponent& ship) const { return StateName(ship.GetAttackLayer()); }
    std::string StateName(int layer) const {
        const CContainerState* state = states->GetCurrentStateData(layer);
        return state != nullptr ? std::string(state->name.c_str()) : std::string("(none)");
    }
    static float Heading(const CDropShipAIComponent& ship) { return ship.GetOwner()->GetRotation().Z; }
    static float Bank(const CDropShipAIComponent& ship) { return ship.GetOwner()->GetRotation().Y; }
    // The shots in flight, newest last.
    std::vector<CProjectileComponent*> Shots() const {
        std::vector<CProjectileComponent*> shots;
        const CGameObjectPool* pool = level.FindObjectPool(kShot);
        for (int32_t i = 0; pool != nullptr && i < pool->GetCapacity(); ++i) {
            CGameObject* object = pool->GetObject(i);
            if (object->IsTakenFromPool()) {
                shots.push_back(static_cast<CProjectileComponent*>(object->GetComponent(COMPONENT_PROJECTILE)));
            }
        }
        return shots;
    }
    static std::vector<paramData> Id(int32_t id) {
        paramData param;
        param.intValue = id;
        param.floatValue = static_cast<float>(id);
        return {param};
    }
    // The ship's own warnings and errors.
    int WarningLines() const {
        int count = 0;
        for (const auto& message : log->messages) {
            count += message.level >= vantor::ELL_WARNING && message.text.find("drop ship") != std::string::npos;
        }
        return count;
    }

    vantor::testing::ScopedCapturingLogSink log;
    NamedSoundRecorder namedSounds;
    CZone& zone = *new CZone;
    CAnimationComponent* animation = nullptr;
    CStatesSetComponent* states = nullptr;
    CAwarenessComponent* awareness = nullptr;
};

// Target position -> the turn it starts and where it ends: the remaining angle is taken once when the turn
// starts and only shrinks; the bank stays within its limit and is exactly 0 once the ship is straight again.
TEST_F(DropShipTest, TheShipTurnsTowardsItsTargetAndLevelsOut) {
    const struct {
        const char* name;
        vector3df target;
        const char* turn;
        float startAngle;
        float endHeading;
    } cases[] = {
        {"exactly behind", {0.0f, -50.0f, 0.0f}, "RotateRight", 180.0f, -180.0f},
        {"on the left", {-50.0f, 0.0f, 0.0f}, "RotateLeft", 90.0f, 90.0f},
        {"on the right, ahead", {50.0f, 50.0f, 0.0f}, "RotateRight", 45.0f, -45.0f},
        {"inside the cone", {5.0f, 50.0f, 0.0f}, "Idle", 0.0f, 0.0f},
        {"at the ship itself", {0.0f, 0.0f, 0.0f}, "Idle", 0.0f, 0.0f},
        {"right below the ship", {0.0f, 0.0f, -20.0f}, "Idle", 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        objects.clear();
        CDropShipAIComponent& ship = MakeShip();
        CGameObject& target = MakeTarget(c.target);
        awareness->BecomeAware(&target);
        Frames(ship, 1);
        ASSERT_EQ(Movement(ship), c.turn);
        if (std::string(c.turn) != "Idle") {
            EXPECT_NEAR(ship.GetRemainingTurn(), c.startAngle, 0.01f);
        }
        float remaining = ship.GetRemainingTurn();
        float largestBank = 0.0f;
        int frames = 0;
        for (; Movement(ship) != "Idle" && frames < 300; ++frames) {
            Frames(ship, 1);
            if (Movement(ship) != "Idle") {
                EXPECT_LT(ship.GetRemainingTurn(), remaining) << "frame " << frames;
            }
            remaining = ship.GetRemainingTurn();
            largestBank = std::max(largestBank, std::fabs(Bank(ship)));
            ASSERT_LE(std::fabs(Bank(ship)), ShipData().maxBankAngle) << "frame " << frames;
        }
        ASSERT_LT(frames, 300) << "the turn ends";
        EXPECT_FALSE(std::isnan(Heading(ship)));
        EXPECT_NEAR(WrapDegrees(Heading(ship) - c.endHeading), 0.0f, ShipData().attackConeAngle);
        if (std::string(c.turn) != "Idle") {
            EXPECT_GT(largestBank, 0.0f) << "it banks while it speeds up";
            EXPECT_EQ(ship.GetYawSpeed(), 0.0f);
        }
        // Straight again (the target is in front, so no new turn starts): the bank levels out to exactly 0.
        Frames(ship, 40);
        EXPECT_EQ(Movement(ship), "Idle");
        EXPECT_EQ(Bank(ship), 0.0f);
    }
}

// A turn to the left banks to the negative side, one to the right to the positive side, each reaching the limit
// when the turn is long enough.
TEST_F(DropShipTest, TheBankLeansIntoTheTurnUpToItsLimit) {
    for (const float x : {-50.0f, 50.0f}) {
        SCOPED_TRACE(x);
        objects.clear();
        CComponentDropShipAI data = ShipData();
        data.turnAcceleration = 20.0f;
        CDropShipAIComponent& ship = MakeShip(data);
        CGameObject& target = MakeTarget({x, -10.0f, 0.0f});
        awareness->BecomeAware(&target);
        float extreme = 0.0f;
        for (int frame = 0; frame < 60; ++frame) {
            Frames(ship, 1);
            extreme = x < 0.0f ? std::min(extreme, Bank(ship)) : std::max(extreme, Bank(ship));
        }
        EXPECT_EQ(extreme, x < 0.0f ? -data.maxBankAngle : data.maxBankAngle);
    }
}

// Spread amplitude range -> the shot's turn away from the straight line: sideways by the first angle, upwards by
// the second, each within the amplitude; with equal bounds the amplitude is exactly the lower one.
TEST_F(DropShipTest, ShotsLeaveTheMuzzleSpreadWithinTheAmplitude) {
    CComponentDropShipAI equal = ShipData();
    equal.spreadMax = equal.spreadMin = 4.0f;
    CDropShipAIComponent& ship = MakeShip(equal);
    CGameObject& target = MakeTarget({0.0f, 100.0f, -2.0f});
    awareness->BecomeAware(&target);
    for (int shot = 0; shot < 20; ++shot) {
        SCOPED_TRACE(shot);
        // The draws the shot takes: no draw for an amplitude range of 0, then the two angles.
        const uint32_t seed = GetRandomSeed();
        const float sideways = 4.0f * (2.0f * static_cast<float>(RandomInt(100)) / 100.0f - 1.0f);
        const float upwards = 4.0f * (2.0f * static_cast<float>(RandomInt(100)) / 100.0f - 1.0f);
        SetRandomSeed(seed);
        Command(*ship.GetOwner(), "fire");
        const std::vector<CProjectileComponent*> shots = Shots();
        ASSERT_FALSE(shots.empty());
        CProjectileComponent& fired = *shots.back();
        EXPECT_EQ(fired.GetStartPoint(), kMuzzleOffset);
        vector3df direction = fired.GetAimPoint() - fired.GetStartPoint();
        direction.normalize();
        // Straight ahead along +Y: turned about the vertical by the first angle, then about the side axis (X) by
        // the second; the sign of each turn follows the draw's.
        const float a = sideways * kPi / 180.0f;
        const float b = upwards * kPi / 180.0f;
        EXPECT_NEAR(std::fabs(direction.X), std::fabs(std::sin(a)), 1e-4f);
        EXPECT_NEAR(direction.Y, std::cos(a) * std::cos(b), 1e-4f);
        EXPECT_NEAR(std::fabs(direction.Z), std::cos(a) * std::fabs(std::sin(b)), 1e-4f);
        fired.GetOwner()->ReturnToPool();
    }
}

// In the cone the attack row's track event sends one pooled shot per event at the target, with the fire sound
// at the ship; outside it (the ship may not turn) nothing is fired.
TEST_F(DropShipTest, TheAttackFiresOnItsTrackEventsOnlyAtATargetInFront) {
    for (const bool inFront : {true, false}) {
        SCOPED_TRACE(inFront ? "in front" : "behind");
        objects.clear();
        namedSounds.played.clear();
        CDropShipAIComponent& ship = MakeShip();
        CGameObject& target = MakeTarget(inFront ? vector3df(2.0f, 60.0f, 0.0f) : vector3df(0.0f, -60.0f, 0.0f));
        Command(*ship.GetOwner(), "disable_rotation");
        awareness->BecomeAware(&target);
        Frames(ship, 1);
        EXPECT_EQ(Attack(ship), inFront ? "Attack" : "Idle");
        // Attack rows of 300 ms with the event at 100 ms: three events in 900 ms.
        Frames(ship, 900 / kFrameMs);
        const std::vector<CProjectileComponent*> shots = Shots();
        ASSERT_EQ(shots.size(), inFront ? 3u : 0u);
        EXPECT_EQ(namedSounds.played.size(), shots.size());
        for (CProjectileComponent* shot : shots) {
            EXPECT_EQ(shot->GetShooter(), ship.GetOwner());
            EXPECT_EQ(shot->GetHomingTarget(), &target);
            EXPECT_LE(AngleBetween(shot->GetAimPoint() - shot->GetStartPoint(), target.GetPosition() - kMuzzleOffset),
                      ShipData().spreadMax * 1.5f);
        }
        if (inFront) {
            EXPECT_EQ(namedSounds.played[0], "ship_fire");
            EXPECT_EQ(namedSounds.loops[0], -1);
            EXPECT_GT(ship.GetFireCooldown(), 0) << "each shot adds the fire interval";
        }
        EXPECT_EQ(Movement(ship), "Idle") << "turning is disabled";
        EXPECT_EQ(Heading(ship), 0.0f);
        for (CProjectileComponent* shot : shots) {
            shot->GetOwner()->ReturnToPool();
        }
    }
}

// Any other movement state (the ship's death) stops the attack and starts neither attacks nor turns.
TEST_F(DropShipTest, AnotherMovementStateStopsTheAttackAndTheTurns) {
    CDropShipAIComponent& ship = MakeShip();
    CGameObject& target = MakeTarget({0.0f, 60.0f, 0.0f});
    awareness->BecomeAware(&target);
    Frames(ship, 1);
    ASSERT_EQ(Attack(ship), "Attack");
    // The target also leaves the cone as the ship dies: no turn replaces the death.
    states->SetStateByName(ship.GetMovementLayer(), "Death");
    target.SetPosition({0.0f, -60.0f, 0.0f});
    Frames(ship, 1);
    EXPECT_EQ(Movement(ship), "Death");
    EXPECT_EQ(Attack(ship), "Idle");
    const size_t shotsBefore = Shots().size();
    Frames(ship, 30);
    EXPECT_EQ(Attack(ship), "Idle");
    EXPECT_EQ(Movement(ship), "Death");
    EXPECT_EQ(Shots().size(), shotsBefore);
    EXPECT_EQ(Heading(ship), 0.0f);
    EXPECT_EQ(states->GetMixerWeight(states->FindMixer("AttackMixer")), 0.0f);
}

TEST_F(DropShipTest, ScriptCommandsSetTheTargetFireAtOnceAndStopTurns) {
    CDropShipAIComponent& ship = MakeShip();
    CGameObject& target = MakeTarget({0.0f, -40.0f, 0.0f});
    CGameObject& object = *ship.GetOwner();

    // An unknown id: no target, one line.
    Command(object, "setTarget", Id(12345));
    Frames(ship, 1);
    EXPECT_EQ(ship.GetScriptTarget(), nullptr);
    EXPECT_EQ(awareness->GetTarget(), nullptr);
    EXPECT_EQ(WarningLines(), 1);

    // "fire" without a target fires nothing; with one, one shot at once.
    Command(object, "fire");
    EXPECT_TRUE(Shots().empty());
    Command(object, "setTarget", Id(kTargetId));
    EXPECT_EQ(ship.GetScriptTarget(), &target);
    Command(object, "disable_rotation");
    Frames(ship, 1);
    EXPECT_EQ(awareness->GetTarget(), &target);
    EXPECT_EQ(Movement(ship), "Idle") << "turning is disabled: no turn starts";
    Command(object, "fire");
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(namedSounds.played.size(), 1u);
    Frames(ship, 30);
    EXPECT_EQ(Movement(ship), "Idle");
    EXPECT_EQ(Heading(ship), 0.0f);
    EXPECT_EQ(WarningLines(), 1);

    // A fresh scene node allows turns again.
    ship.OnNodesChanged();
    EXPECT_FALSE(ship.IsRotationDisabled());
    EXPECT_EQ(ship.GetScriptTarget(), nullptr);
}

// A script target that goes back to its pool while the ship turns towards it is dropped: the awareness forgets
// it, the turn runs out and no shot follows a stale object.
TEST_F(DropShipTest, ATargetReturnedToItsPoolMidTurnIsDropped) {
    CDropShipAIComponent& ship = MakeShip();
    CGameObject* dummy = level.AcquireObject(kDummy);
    ASSERT_NE(dummy, nullptr);
    dummy->SetId(kTargetId);
    dummy->SetTargetClass(1);
    dummy->SetPosition({40.0f, 0.0f, 0.0f});
    dummy->SetZone(&zone);
    level.PreUpdate();
    Command(*ship.GetOwner(), "setTarget", Id(dummy->GetId()));
    Frames(ship, 2);
    ASSERT_EQ(Movement(ship), "RotateRight");
    ASSERT_EQ(awareness->GetTarget(), dummy);
    dummy->ReturnToPool();
    Frames(ship, 1);
    EXPECT_EQ(ship.GetScriptTarget(), nullptr);
    EXPECT_EQ(awareness->GetTarget(), nullptr);
    Command(*ship.GetOwner(), "fire");
    Frames(ship, 80);
    EXPECT_EQ(Movement(ship), "Idle");
    EXPECT_TRUE(Shots().empty());
    EXPECT_EQ(Bank(ship), 0.0f);
}

// What cannot fire: no muzzle node, or a projectile template the library lacks. Nothing is fired and each is told
// once however often the ship tries.
TEST_F(DropShipTest, WithoutMuzzleOrProjectilesNothingFiresAndItIsToldOnce) {
    CComponentDropShipAI noPool = ShipData();
    noPool.projectileTemplateId = 4444;
    for (const bool withMuzzle : {false, true}) {
        SCOPED_TRACE(withMuzzle ? "no projectiles" : "no muzzle");
        objects.clear();
        log->messages.clear();
        CDropShipAIComponent& ship = MakeShip(withMuzzle ? noPool : ShipData(), withMuzzle);
        CGameObject& target = MakeTarget({0.0f, 50.0f, 0.0f});
        awareness->BecomeAware(&target);
        for (int i = 0; i < 3; ++i) {
            Command(*ship.GetOwner(), "fire");
        }
        EXPECT_TRUE(Shots().empty());
        EXPECT_TRUE(namedSounds.played.empty());
        EXPECT_EQ(WarningLines(), 1);
    }
}

// A record cut short in the level's own data is refused with a line: the ship keeps no data, gives its pool no
// user and stays inert.
TEST_F(DropShipTest, ARecordCutShortLeavesTheShipInert) {
    CDataStream whole(64);
    ShipData().Write(whole);
    const auto poolUsers = [this] {
        int32_t users = 0;
        for (const auto& pool : level.GetObjectPools()) {
            users += pool.users;
        }
        return users;
    };
    // length -> read or refused
    const struct {
        int length;
        bool read;
    } cases[] = {{whole.GetSize(), true}, {whole.GetSize() - 3, false}, {6, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        objects.clear();
        log->messages.clear();
        CDataStream stream(whole.GetData(), c.length, false);
        CGameObject& object = MakeObject(5);
        CGameObject& target = MakeTarget({0.0f, -40.0f, 0.0f});
        WriteData("ship.statetree", kShipStateTree);
        states = AddComponent<CStatesSetComponent>(object, COMPONENT_STATE_SET, &Keep(ShipStates()));
        awareness = AddComponent<CAwarenessComponent>(object, COMPONENT_AWARENESS, nullptr);
        IComponent* component = CreateComponent(CDropShipAIComponent::kTypeId, &object, nullptr);
        ASSERT_NE(component, nullptr);
        const int32_t usersBefore = poolUsers();
        component->CreateData(&stream);
        object.AddComponent(component);
        auto& ship = *static_cast<CDropShipAIComponent*>(component);
        EXPECT_EQ(ship.GetShipData() != nullptr, c.read);
        EXPECT_EQ(WarningLines(), c.read ? 0 : 1);
        EXPECT_EQ(poolUsers(), usersBefore + (c.read ? 1 : 0)) << "the projectile pool gains a user";
        if (c.read) {
            EXPECT_EQ(ship.GetShipData()->fireSoundName, "ship_fire");
            continue;
        }
        object.Init(nullptr);
        awareness->SetEnabled(false);
        awareness->BecomeAware(&target);
        Command(object, "fire");
        object.Update(kFrameMs);
        EXPECT_EQ(Heading(ship), 0.0f);
        EXPECT_TRUE(Shots().empty());
    }
}

} // namespace
} // namespace tests
