// Damage zones: who they reach (volume, team mask, activity, death), how much (per second, template
// factors), healing, rotated volumes, the event to the zone's objects, the sound and the server's reports.
#include "Objects/CDamageComponent.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentBuiltinBox.h"
#include "Objects/Records/CComponentBuiltinCylinder.h"
#include "Objects/Records/CComponentDamage.h"
#include "Player/CHealthComponent.h"
#include "Sound/CSoundManager.h"

#include "ZoneWorldFixture.h"
#include "tests/src/Multiplayer/DeathMessageDecoder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using vantor::core::vector3df;

// The template that targets get unless a test says otherwise; the damage factor cases use it and
// its neighbour to tell a matching factor from a foreign one.
constexpr int32_t kTargetTemplate = 3;

// Knows the sound "burn" as id 4; records what starts and stops, and plays while told to.
class DamageZoneSounds : public CSoundManager {
public:
    // Any other name gives -1, so an id of 4 proves that the name in the record was looked up.
    int32_t GetSoundId(const std::string& name) const override { return name == "burn" ? 4 : -1; }
    // Reports a flag that the test sets by hand. PlaySound does not raise it, so a second start is
    // recorded unless the test says that the sound is running.
    bool IsSoundIdPlaying(int32_t /*soundId*/) const override { return playing; }
    int64_t PlaySound(int32_t soundId, int loop) override {
        started.emplace_back(soundId, loop);
        return CSoundManager::kNoEmitter;
    }
    void StopSoundAll(int32_t soundId, int /*fadeMs*/) override { stopped.push_back(soundId); }

    bool playing = false;
    std::vector<std::pair<int32_t, int>> started;
    std::vector<int32_t> stopped;
};

// No test passes a session to a component; one made as a local is in effect for as long as its
// scope lasts. The flag makes this device the server or a client.
class DamageZoneSession : public GameMpManager {
public:
    // This device is participant 0.
    explicit DamageZoneSession(bool server) {
        m_transport = std::make_unique<Comms>(server);
        m_myPlayerId = 0;
    }
};

enum class ZoneShape { None, Box, Cylinder };

// Tests either call Update, where the zone finds the player by itself, or ApplyTo, which offers
// one chosen object for a given number of milliseconds. A target must be active, alive, on a
// matching team and inside the volume to be changed.
class CDamageComponentTest : public tests::ZoneWorldTest {
protected:
    void SetUp() override {
        ZoneWorldTest::SetUp();
        zone->AddActiveRef();
    }
    void TearDown() override {
        // The player is one of the objects that the fixture owns, so the level must drop its
        // pointer before they are torn down.
        level.SetPlayer(nullptr);
        ZoneWorldTest::TearDown();
    }
    // Returned by value, so a test can change single fields before handing it to MakeZone, which
    // keeps a copy of its own.
    static CComponentDamage Record(int32_t perSecond = 10) {
        CComponentDamage record;
        record.id = 100;
        record.scale = {1.0f, 1.0f, 1.0f};
        record.active = true;
        record.damagePerSecond = perSecond;
        record.damageKind = 2;
        record.soundName = "burn";
        return record;
    }
    // A zone object at the origin: a 4 x 4 x 2 box from the origin up, or a cylinder of radius 2, height 2.
    CDamageComponent& MakeZone(const CComponentDamage& record, ZoneShape shape = ZoneShape::Box) {
        // Adds the number of objects already in the zone, so that zones made in a loop from the
        // same record get different ids.
        CGameObject& object = AddZoneObject(record.id + static_cast<int32_t>(zone->GetObjects().size()), 5);
        if (shape == ZoneShape::Box) {
            CComponentBuiltinBox box;
            box.sizeX = 4.0f;
            box.sizeY = 4.0f;
            box.height = 2.0f;
            // The box is a local, so the component gets a pointer to a kept copy.
            AddComponent(object, CComponentBuiltinBox::kTypeId, &Keep(box));
        } else if (shape == ZoneShape::Cylinder) {
            CComponentBuiltinCylinder cylinder;
            cylinder.radius = 2.0f;
            cylinder.height = 2.0f;
            AddComponent(object, CComponentBuiltinCylinder::kTypeId, &Keep(cylinder));
        }
        auto* damage = AddComponent<CDamageComponent>(object, CDamageComponent::kTypeId, &Keep(record));
        // Comes last because setting up the damage component needs the shape already on the
        // object; without one it ends up with no volume.
        object.Init(zone);
        return *damage;
    }
    // An active object owned by the test with 100 of 100 health.
    CGameObject& MakeTarget(const vector3df& at = {0.0f, 0.0f, 1.0f}, uint8_t team = 0,
                            int32_t templateId = kTargetTemplate) {
        CGameObject& object = MakeObject(templateId);
        object.SetPosition(at);
        object.SetActive(true);
        object.SetTeam(team);
        auto* health = new CHealthComponent(&object);
        health->SetMaxHealth(100.0f);
        health->SetHealth(100.0f);
        object.AddComponent(health);
        return object;
    }
    // The level's player, at the point inside the zones.
    CGameObject& MakeLocalPlayer(const vector3df& at = {0.0f, 0.0f, 1.0f}) {
        CGameObject& player = MakeTarget(at);
        MakePlayer(player);
        return player;
    }

    // Never handed to a component: the base class makes it the sound manager that the zones use.
    DamageZoneSounds sounds;
};

TEST_F(CDamageComponentTest, OnlyAZoneWithABoxOrCylinderSendsItsEventAtOnceAndHurts) {
    struct Case {
        const char* name;
        ZoneShape shape;
        size_t events;
        float health;
    };
    const Case cases[] = {
        {"no shape", ZoneShape::None, 0, 100.0f},
        {"box", ZoneShape::Box, 1, 99.67f},
        {"cylinder", ZoneShape::Cylinder, 1, 99.67f},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh player at full health. Zones from earlier cases stay, but only
        // the new one is updated, so losses do not add up.
        CGameObject& player = MakeLocalPlayer();
        CDamageComponent& damage = MakeZone(Record(), c.shape);
        tests::EventLog log;
        zone->AddReceiver(EVENT_DAMAGE_ZONE, &log);
        // The qualified call runs just the event dispatch of the base class, not a whole zone
        // update.
        zone->EventManager::Update();

        // 10 per second over 33 ms is 0.33, which leaves 99.67 of 100 health.
        damage.Update(33);
        // Delivered during the update, not at the zone's next dispatch.
        EXPECT_EQ(log.ids.size(), c.events) << c.name;
        if (c.events > 0 && !log.ids.empty()) {
            EXPECT_EQ(log.As<EvDamageZone>(0).damageComponent, &damage) << c.name;
        }
        EXPECT_NEAR(player.GetHealth(), c.health, 1e-4f) << c.name;
        EXPECT_EQ(damage.GetVolume() != nullptr, c.shape != ZoneShape::None) << c.name;
        // The log is local to this pass, so it is removed, and the dispatcher run once more,
        // before it goes out of scope.
        zone->RemoveReceiver(EVENT_DAMAGE_ZONE, &log);
        zone->EventManager::Update();
    }
}

// The zone has a box and the player stands inside it, so being disabled is the only thing that
// keeps it from acting.
TEST_F(CDamageComponentTest, ADisabledZoneSendsAndHurtsNothing) {
    CGameObject& player = MakeLocalPlayer();
    CDamageComponent& damage = MakeZone(Record());
    tests::EventLog log;
    zone->AddReceiver(EVENT_DAMAGE_ZONE, &log);
    zone->EventManager::Update();
    damage.SetEnabled(false);
    damage.Update(33);
    EXPECT_TRUE(log.ids.empty());
    EXPECT_EQ(player.GetHealth(), 100.0f);
    zone->RemoveReceiver(EVENT_DAMAGE_ZONE, &log);
    zone->EventManager::Update();
}

// The loss is damage per second * ms / 1000 * factor, where the factor is 1 if no record names the
// target's template. With 10 per second over 1000 ms and a factor of 0.5 it is 5; the later factor
// of 0 for the same template changes nothing.
TEST_F(CDamageComponentTest, AmountIsPerSecondTimesTheFirstFactorOfTheTargetsTemplate) {
    struct Case {
        const char* name;
        int32_t perSecond;
        int ms;
        std::vector<CContainerDamageFactor> factors;
        float loss;
    };
    const Case cases[] = {
        {"10 per second over 33 ms", 10, 33, {}, 0.33f},
        {"a whole second", 25, 1000, {}, 25.0f},
        {"factor 0 makes the template immune", 10, 33, {{kTargetTemplate, 0.0f}}, 0.0f},
        {"the second record of a template is ignored",
         10,
         1000,
         {{kTargetTemplate, 0.5f}, {kTargetTemplate, 0.0f}},
         5.0f},
        {"another template's factor does not apply", 10, 1000, {{kTargetTemplate + 1, 0.0f}}, 10.0f},
    };
    for (const Case& c : cases) {
        CComponentDamage record = Record(c.perSecond);
        record.damageFactors = c.factors;
        CDamageComponent& damage = MakeZone(record);
        CGameObject& target = MakeTarget();
        damage.ApplyTo(&target, c.ms);
        EXPECT_NEAR(100.0f - target.GetHealth(), c.loss, 1e-4f) << c.name;
    }
}

// Bit n of the mask stands for team n, so 0b10 reaches team 1 alone. A mask of 0 does not mean
// nobody: it reaches every team. For the byte 0x81 the low 7 bits give 1, so it counts as team 1.
TEST_F(CDamageComponentTest, TheTeamMaskChoosesTheTeamsItHurts) {
    struct Case {
        int32_t mask;
        uint8_t team;
        bool hurt;
    };
    const Case cases[] = {
        {0b10, 1, true},
        {0b10, 0, false},
        {0b10, 2, false},
        // Only the low 7 bits of the team byte name the team.
        {0b10, 0x81, true},
        {0, 0, true},
        {0, 5, true},
    };
    for (const Case& c : cases) {
        CComponentDamage record = Record();
        record.teamMask = c.mask;
        CDamageComponent& damage = MakeZone(record);
        CGameObject& target = MakeTarget({0.0f, 0.0f, 1.0f}, c.team);
        damage.ApplyTo(&target, 1000);
        EXPECT_EQ(target.GetHealth() < 100.0f, c.hurt) << "mask " << c.mask << " team " << int(c.team);
    }
}

TEST_F(CDamageComponentTest, HealingStopsAtTheMaximumAndTheDeadOrInactiveAreUntouched) {
    CComponentDamage heal = Record();
    heal.heal = true;
    CDamageComponent& healing = MakeZone(heal);
    CDamageComponent& hurting = MakeZone(Record());

    CGameObject& wounded = MakeTarget();
    wounded.SetHealth(95.0f);
    // 10 per second over 300 ms adds 3, from 95 to 98. The full second below would add 10 and
    // reach 108, so it is held at the maximum of 100.
    healing.ApplyTo(&wounded, 300);
    EXPECT_FLOAT_EQ(wounded.GetHealth(), 98.0f);
    healing.ApplyTo(&wounded, 1000);
    EXPECT_EQ(wounded.GetHealth(), 100.0f);

    CGameObject& dead = MakeTarget();
    dead.SetHealth(0.0f);
    ASSERT_TRUE(dead.IsDead());
    // Healing must not bring the dead back, so their health stays at 0 whichever zone is applied.
    healing.ApplyTo(&dead, 1000);
    hurting.ApplyTo(&dead, 1000);
    EXPECT_EQ(dead.GetHealth(), 0.0f);

    CGameObject& inactive = MakeTarget();
    inactive.SetActive(false);
    hurting.ApplyTo(&inactive, 1000);
    EXPECT_EQ(inactive.GetHealth(), 100.0f);
}

TEST_F(CDamageComponentTest, RotatedVolumesTestInTheirOwnSpace) {
    struct Case {
        const char* name;
        vector3df rotation;
        ZoneShape shape;
        vector3df at;
        bool hurt;
    };
    // A quarter turn about x lays the volume's height along -y: (0, -1.5, -1) is inside locally though below
    // the unrotated volume, (0, 1.5, 1) outside though the unrotated box holds it.
    const Case cases[] = {
        {"unrotated box", {}, ZoneShape::Box, {1, 1, 1}, true},
        {"rotated box, inside locally", {90, 0, 0}, ZoneShape::Box, {0, -1.5f, -1}, true},
        {"rotated box, outside locally", {90, 0, 0}, ZoneShape::Box, {0, 1.5f, 1}, false},
        {"rotated cylinder, inside locally", {90, 0, 0}, ZoneShape::Cylinder, {0, -1.5f, -1}, true},
        {"rotated cylinder, outside locally", {90, 0, 0}, ZoneShape::Cylinder, {0, 1.5f, 1}, false},
        {"cylinder turned about its axis", {0, 0, 45}, ZoneShape::Cylinder, {1, 1, 1}, true},
        {"cylinder turned about its axis, outside", {0, 0, 45}, ZoneShape::Cylinder, {2, 2, 1}, false},
    };
    // In the last two cases the turn is about the cylinder's own axis, so only the distance from
    // it counts: (1, 1) is about 1.41 away and inside the radius of 2, while (2, 2) is about 2.83
    // away and outside, although a square around the cylinder would hold it.
    for (const Case& c : cases) {
        CComponentDamage record = Record();
        // The rotation comes from the record; the object itself is not turned.
        record.rotation = c.rotation;
        CDamageComponent& damage = MakeZone(record, c.shape);
        CGameObject& target = MakeTarget(c.at);
        damage.ApplyTo(&target, 1000);
        EXPECT_EQ(target.GetHealth() < 100.0f, c.hurt) << c.name;
    }
}

TEST_F(CDamageComponentTest, TheVolumeStaysWhereTheFirstSetUpPlacedIt) {
    CDamageComponent& damage = MakeZone(Record());
    damage.GetOwner()->SetPosition({50.0f, 0.0f, 0.0f});
    // Setting up again after the move must not rebuild the volume at the new place, so the target
    // at the origin loses 10 and the one beside the owner nothing.
    damage.Init();
    CGameObject& atStart = MakeTarget({0.0f, 0.0f, 1.0f});
    CGameObject& atOwner = MakeTarget({50.0f, 0.0f, 1.0f});
    damage.ApplyTo(&atStart, 1000);
    damage.ApplyTo(&atOwner, 1000);
    EXPECT_EQ(atStart.GetHealth(), 90.0f);
    EXPECT_EQ(atOwner.GetHealth(), 100.0f);
}

TEST_F(CDamageComponentTest, OnlyTheLocalPlayerHearsTheSoundAndOnlyWhileItIsSilent) {
    CGameObject& player = MakeLocalPlayer();
    CDamageComponent& damage = MakeZone(Record());
    EXPECT_EQ(damage.GetSoundId(), 4);
    CGameObject& other = MakeTarget();
    // This target is inside the zone too, but it is not the level's player, so no sound starts.
    damage.ApplyTo(&other, 33);
    EXPECT_TRUE(sounds.started.empty());

    damage.ApplyTo(&player, 33);
    ASSERT_EQ(sounds.started.size(), 1u);
    EXPECT_EQ(sounds.started[0], std::make_pair(4, -1)) << "the sound's own loop setting";
    // Stands for the sound still running, so the next hit must not start it again.
    sounds.playing = true;
    damage.ApplyTo(&player, 33);
    EXPECT_EQ(sounds.started.size(), 1u);
}

TEST_F(CDamageComponentTest, TheServerReportsOncePer200MsOfPresence) {
    DamageZoneSession session(true);
    CGameObject& player = MakeLocalPlayer();
    // Ties the object to participant 0; in a session the server finds the player's running totals
    // through this link.
    session.GetPlayer(0).gameObject = &player;
    CDamageComponent& damage = MakeZone(Record());

    // Nine steps of 50 ms are 450 ms. Health drops at each step, by 4.5 in all, while reports go
    // out at 200 and 400 ms with 2.0 each. The remaining 50 ms and 0.5 wait in the participant's
    // totals for the next report.
    for (int frame = 0; frame < 9; ++frame) {
        damage.ApplyTo(&player, 50);
    }
    EXPECT_FLOAT_EQ(player.GetHealth(), 95.5f);
    const auto& messages = session.GetSentDamageMessages();
    ASSERT_EQ(messages.size(), 2u);
    for (const auto& message : messages) {
        EXPECT_FLOAT_EQ(message.amount, 2.0f);
        EXPECT_EQ(message.kind, 2);
        EXPECT_EQ(message.victim.Get(), &player);
        EXPECT_EQ(message.hitPoint, player.GetPosition());
    }
    EXPECT_EQ(session.GetPlayer(0).damageZoneTimeMs, 50);
    EXPECT_FLOAT_EQ(session.GetPlayer(0).damageZoneTotal, 0.5f);
    // The player survives, so no death may be in the packet.
    EXPECT_TRUE(tests::DecodeDeaths(session.GetBroadcastPacket()).empty());
    // The local player's sound loops.
    ASSERT_FALSE(sounds.started.empty());
    // In a session the sound is started with loop 1, whereas outside one it gets -1.
    EXPECT_EQ(sounds.started[0], std::make_pair(4, 1));
}

TEST_F(CDamageComponentTest, AServerReportsADeathInTheZoneAndTheLocalSoundStops) {
    DamageZoneSession session(true);
    CGameObject& player = MakeLocalPlayer();
    session.GetPlayer(0).gameObject = &player;
    CDamageComponent& damage = MakeZone(Record(1000));

    // At 1000 per second, 150 ms costs 150 against 100 health, so the player dies before a 200 ms
    // report is due. The second call must not add another death message, and the totals end at
    // zero.
    damage.ApplyTo(&player, 150);
    damage.ApplyTo(&player, 100);
    EXPECT_TRUE(player.IsDead());
    const std::vector<tests::DecodedDeath> deaths = tests::DecodeDeaths(session.GetBroadcastPacket());
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].victimId, 0) << "the local player";
    // A zone is no participant and no weapon, so the death names neither.
    EXPECT_EQ(deaths[0].killerId, GameMpManager::kNoNetworkId);
    EXPECT_EQ(deaths[0].weaponId, -1);
    EXPECT_EQ(session.GetPlayer(0).damageZoneTimeMs, 0);
    EXPECT_EQ(session.GetPlayer(0).damageZoneTotal, 0.0f);
    EXPECT_EQ(sounds.stopped, std::vector<int32_t>{4});
}

TEST_F(CDamageComponentTest, ClientsAndObjectsWithoutParticipantTakeNoDamageInASession) {
    {
        // The inner scope ends the client session before the server session below is made.
        DamageZoneSession client(false);
        CGameObject& player = MakeLocalPlayer();
        client.GetPlayer(0).gameObject = &player;
        CDamageComponent& damage = MakeZone(Record());
        // Would cost 5 outside a session. A client leaves the health alone and sends no report.
        damage.ApplyTo(&player, 500);
        EXPECT_EQ(player.GetHealth(), 100.0f);
        EXPECT_TRUE(client.GetSentDamageMessages().empty());
        EXPECT_EQ(sounds.started.size(), 1u) << "the client's own player still hears the zone";
    }
    DamageZoneSession server(true);
    CDamageComponent& damage = MakeZone(Record());
    // Not tied to any participant, so even the server leaves it unhurt, though the same target
    // would lose health when no session is running.
    CGameObject& crate = MakeTarget();
    damage.ApplyTo(&crate, 500);
    EXPECT_EQ(crate.GetHealth(), 100.0f);
    EXPECT_TRUE(server.GetSentDamageMessages().empty());
}

} // namespace
