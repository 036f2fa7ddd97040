// The player base: hurt clips and direction, regeneration, the low-health warning, voices, objectives and
// the guide path.
#include "Data/CDataStream.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Objects/Records/CComponentPlayerBaseComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerBaseComponent.h"
#include "Sound/CSoundManager.h"

#include "tests/src/Player/HealthTestWorld.h"
#include "tests/src/Player/PlayerLifeTestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using vantor::core::vector3df;

// Knows a few sound names; records what plays and answers which ids still play.
class PlayerBaseSound : public CSoundManager {
public:
    // A name missing from ids gives -1, which is how the record's third hurt voice, "unknown",
    // stands for a sound that cannot be resolved.
    int32_t GetSoundId(const std::string& name) const override {
        const auto found = ids.find(name);
        return found != ids.end() ? found->second : -1;
    }
    // Returns the number of sounds played so far as the handle, so the first play gives 1 and no
    // handle is ever 0 or negative.
    int64_t PlaySound(int32_t soundId, int /*loop*/) override {
        played.push_back(soundId);
        return static_cast<int64_t>(played.size());
    }
    bool IsSoundIdPlaying(int32_t soundId) const override { return playing.count(soundId) != 0; }
    void StopSoundAll(int32_t soundId, int /*fadeMs*/) override { stopped.push_back(soundId); }

    // The tests compare these ids as bare numbers: 1 is the sound at the end of regeneration, 2
    // the low-health warning, 10 and 11 the hurt voices, 20 the death voice.
    std::map<std::string, int32_t> ids{{"sfx_mc_health_regen_end", 1}, {"sfx_shield_low", 2}, {"hurt_a", 10},
                                       {"hurt_b", 11},                 {"death_a", 20}};
    std::vector<int32_t> played;
    std::vector<int32_t> stopped;
    std::set<int32_t> playing;
};

// Keeps the state names it is asked to play in order, so a test can tell from the size of clips
// whether a hit played one. ironSight is the answer given to whoever asks about the sights.
class PlayerBaseWeapons : public CWeaponManager {
public:
    void PlayCameraAnimation(const char* stateName) override { clips.emplace_back(stateName); }
    bool IsAimingThroughSights() const override { return ironSight; }
    std::vector<std::string> clips;
    bool ironSight = false;
};

class PlayerBaseTest : public tests::HealthWorldTest {
protected:
    // The expected numbers of the tests derive from these values: 10 health per second after a 500
    // ms pause, 300 ms between two hurt clips, and heavy hits told from light ones by a damage of
    // 20.
    void SetUp() override {
        HealthWorldTest::SetUp();
        record.bloodDamagePercent = 40.0f;
        record.regenRate = 10.0f;
        record.regenDelay = 500.0f;
        record.cameraHurtInterval = 300.0f;
        record.heavyHitDamage = 20.0f;
        record.hurtVoices = {{"hurt_a"}, {"hurt_b"}, {"unknown"}};
        record.deathVoices = {{"death_a"}};
    }
    // Each call makes a new object with a new base and 100 health and points player and base at
    // them. The earlier pair is not removed, so a test that still needs it must keep its own
    // pointer first.
    PlayerBaseComponent& MakeBase(const CComponentPlayerBaseComponent& data) {
        player = &MakeObject(15);
        base = AddComponent<PlayerBaseComponent>(*player, PlayerBaseComponent::kTypeId, &Keep(data));
        MakeHealthy(HealthData(100.0f), player);
        return *base;
    }
    // The default amount of 5 stays below the record's heavy damage of 20, so only a test that
    // passes more, such as 25, gets a "_heavy" clip.
    TDamageInfo HitFrom(const vector3df& point, float amount = 5.0f) {
        TDamageInfo damage = Hit(amount);
        damage.hitPoint = point;
        return damage;
    }

    PlayerBaseSound sound;
    PlayerBaseWeapons weapons;
    CComponentPlayerBaseComponent record;
    CGameObject* player = nullptr;
    PlayerBaseComponent* base = nullptr;
};

// Angles are in degrees and the front sector wraps around 0, so 330 and 34.9 are both front. Head
// shots divide the circle differently: 200 gives left, while a body hit at 180 gives back. A heavy
// head shot gets no "_heavy" ending, and the sights only add a prefix.
TEST(PlayerBaseNames, HurtStatesByAngleHeavinessHeadShotAndSights) {
    struct Case {
        float angle;
        bool head;
        bool heavy;
        bool sight;
        const char* name;
    };
    for (const Case c : {Case{0, false, false, false, "Hurt_front"}, Case{90, false, false, false, "Hurt_right"},
                         Case{180, false, false, false, "Hurt_back"}, Case{270, false, false, false, "Hurt_left"},
                         Case{330, false, true, false, "Hurt_front_heavy"},
                         Case{34.9f, false, false, true, "IronSight_Hurt_front"},
                         Case{0, true, true, false, "HeadShot_up"}, Case{90, true, false, false, "HeadShot_right"},
                         Case{200, true, false, true, "IronSight_HeadShot_left"}}) {
        EXPECT_EQ(PlayerBaseComponent::HurtStateName(c.angle, c.head, c.heavy, c.sight), c.name) << c.angle;
    }
}

// "unknown" resolves to no id and is left out, so the lists hold only playable ids, in the
// record's order.
TEST_F(PlayerBaseTest, InitDisablesAndResolvesKnownVoices) {
    MakeBase(record);
    EXPECT_FALSE(base->IsEnabled());
    EXPECT_EQ(base->GetHurtVoiceIds(), (std::vector<int32_t>{10, 11}));
    EXPECT_EQ(base->GetDeathVoiceIds(), (std::vector<int32_t>{20}));
    EXPECT_EQ(base->GetRegenDelayMs(), 500);
}

TEST_F(PlayerBaseTest, HitsPlayTheSideClipAndShowTheDirection) {
    MakeBase(record);
    // Hit points are built from the player's own axes, so the expected angles hold whichever way
    // the new object faces.
    const vector3df forward = player->GetForwardAxis();
    const vector3df right = player->GetRightAxis();
    base->UpdateTimers(1); // the cooldown starts at 0: one frame makes it negative
    base->PlayHitReaction(HitFrom(player->GetPosition() + forward * 5.0f, 25.0f));
    ASSERT_EQ(weapons.clips.size(), 1u);
    EXPECT_EQ(weapons.clips[0], "Hurt_front_heavy");
    EXPECT_NEAR(base->GetLastHitAngle(), 0.0f, 1e-3f);
    // The clip that just played starts the cooldown again from the record's 300 ms.
    EXPECT_EQ(base->GetCameraHurtCooldownMs(), 300);

    // Within the cooldown no clip plays, but the direction still shows.
    base->PlayHitReaction(HitFrom(player->GetPosition() - forward * 5.0f));
    EXPECT_EQ(weapons.clips.size(), 1u);
    EXPECT_NEAR(base->GetLastHitAngle(), 180.0f, 1e-3f);

    // 300 - 301 = -1, so the cooldown is over. The zero hit point below therefore plays no clip
    // because of the point itself, not because of the cooldown.
    base->UpdateTimers(301);
    const float side = base->HitAngle(player->GetPosition() + right * 5.0f);
    // Either side is accepted: the test fixes that the hit is a quarter turn from the front, not
    // which way the angle grows.
    EXPECT_TRUE(std::fabs(side - 90.0f) < 1e-3f || std::fabs(side - 270.0f) < 1e-3f);

    // A zero hit point: no clip, the indicator at 0.
    base->PlayHitReaction(HitFrom(vector3df()));
    EXPECT_EQ(weapons.clips.size(), 1u);
    EXPECT_FLOAT_EQ(base->GetLastHitAngle(), 0.0f);
    // A hit at the player's own position has no direction and counts as from the front.
    player->SetPosition({3.0f, 4.0f, 0.0f});
    // X and Y match and only the height differs, 7 against 0, so height alone gives no direction.
    EXPECT_FLOAT_EQ(base->HitAngle({3.0f, 4.0f, 7.0f}), 0.0f);
}

TEST_F(PlayerBaseTest, LowHealthWarnsOnlyStrictlyBelowThirtyPercent) {
    struct Case {
        float health;
        bool warns;
    };
    for (const Case c : {Case{29.0f, true}, Case{30.0f, false}, Case{31.0f, false}}) {
        // A new base for each health value keeps cooldowns and the last overlay of one case out of
        // the next.
        MakeBase(record);
        sound.played.clear();
        player->SetHealth(c.health);
        // The reaction takes no health itself; the hit's damage of 1 is not subtracted, so the
        // overlay for 29 health is exactly 0.29.
        base->PlayHitReaction(Hit(1.0f));
        // The emptiness check must come first, because back() on an empty vector is undefined. The
        // warning has to be the last sound of the reaction.
        EXPECT_EQ(!sound.played.empty() && sound.played.back() == 2, c.warns) << c.health;
        EXPECT_EQ(base->IsLowHealth(), c.warns) << c.health;
        // The blood overlay shows at or below 60 % with its health fraction.
        EXPECT_FLOAT_EQ(base->GetLastHurtOverlay(), c.health / 100.0f);
    }
    // 90 % lies above the 60 % limit, so the hit counts as light and the overlay value is -1,
    // meaning none.
    player->SetHealth(90.0f);
    base->PlayHitReaction(Hit(1.0f));
    EXPECT_TRUE(base->GetLastLightHit());
    EXPECT_FLOAT_EQ(base->GetLastHurtOverlay(), -1.0f);
}

TEST_F(PlayerBaseTest, RegenerationWaitsThenFillsToTheMaximumWithOneEndSound) {
    MakeBase(record);
    player->SetHealth(50.0f);
    // 500 - 400 leaves 100 ms of the pause, so no health comes back yet.
    base->UpdateTimers(400);
    EXPECT_FLOAT_EQ(player->GetHealth(), 50.0f);
    base->UpdateTimers(200); // the pause ran out during this frame: 10 per second over 200 ms
    EXPECT_FLOAT_EQ(player->GetHealth(), 52.0f);
    // Ten seconds would add 100 to the 52, but health stops at the maximum of 100. Reaching it
    // plays the end sound and sets the pause back to 500 ms.
    base->UpdateTimers(10000);
    EXPECT_FLOAT_EQ(player->GetHealth(), 100.0f);
    EXPECT_EQ(std::count(sound.played.begin(), sound.played.end(), 1), 1);
    EXPECT_EQ(base->GetRegenDelayMs(), 500);
    // At the maximum nothing more plays.
    base->UpdateTimers(1000);
    EXPECT_EQ(std::count(sound.played.begin(), sound.played.end(), 1), 1);
}

// Only two voices resolve, so not repeating the last one means that 10 and 11 take turns. Forcing
// skips the pause between lines but not this rule.
TEST_F(PlayerBaseTest, HurtVoicesNeverRepeatBackToBack) {
    MakeBase(record);
    for (int i = 0; i < 20; ++i) {
        const int32_t last = base->GetLastHurtVoice();
        base->PlayHurtVoice(true);
        EXPECT_NE(base->GetLastHurtVoice(), last);
    }
    // Without force the pause after a line holds.
    const size_t count = sound.played.size();
    base->PlayHurtVoice(false);
    EXPECT_EQ(sound.played.size(), count);

    // With a single voice the rule against repeats has to give way, or the player would fall
    // silent after the first line. Clearing the list in each pass shows that every call plays
    // exactly one sound.
    CComponentPlayerBaseComponent single = record;
    single.hurtVoices = {{"hurt_b"}};
    MakeBase(single);
    for (int i = 0; i < 3; ++i) {
        sound.played.clear();
        base->PlayHurtVoice(true);
        EXPECT_EQ(sound.played, std::vector<int32_t>{11});
    }
    CComponentPlayerBaseComponent none = record;
    none.hurtVoices.clear();
    none.deathVoices.clear();
    MakeBase(none);
    sound.played.clear();
    base->PlayHurtVoice(true);
    base->PlayDeathVoice();
    EXPECT_TRUE(sound.played.empty());
}

// At X = 8 the distance to the point is 2, equal to the radius, and the guide stays; at 8.01 it is
// 1.99 and the point is reached. This point has no successor, so the guide then ends. An id
// without a waypoint, 99, also gives no guide.
TEST_F(PlayerBaseTest, GuideAdvancesOnlyStrictlyInsideTheRadius) {
    CWayPointObject& point = *new CWayPointObject(31, {10.0f, 0.0f, 0.0f});
    point.SetRadius(2.0f);
    level.GetZoneManager()->AddWaypoint(&point); // the level's from now on
    MakeBase(record);
    base->EnablePath(31, 4, true);
    EXPECT_EQ(base->GetGuideWaypoint(), &point);
    player->SetPosition({8.0f, 0.0f, 0.0f});
    base->UpdateTimers(10);
    EXPECT_EQ(base->GetGuideWaypoint(), &point);
    player->SetPosition({8.01f, 0.0f, 0.0f});
    base->UpdateTimers(10);
    EXPECT_EQ(base->GetGuideWaypoint(), nullptr);
    base->EnablePath(99, -1, false);
    EXPECT_EQ(base->GetGuideWaypoint(), nullptr);
}

// In a session the host moves the guide on when any active player reaches it, and tells the clients (82).
TEST_F(PlayerBaseTest, TheHostMovesTheSessionsGuideForEveryPlayerAndTheClientFollows) {
    CZone& zone = *new CZone;
    level.GetZoneManager()->AddZone(&zone);
    auto* first = new CWayPointObject(31, {10.0f, 0.0f, 0.0f});
    auto* last = new CWayPointObject(32, {50.0f, 0.0f, 0.0f});
    // Links 31 to 32 by id; 32 has no next id and so ends the chain.
    first->SetNextId(32);
    for (CWayPointObject* point : {first, last}) {
        point->SetRadius(2.0f);
        zone.AddWaypoint(point);
    }
    first->Init(&zone);
    MakeBase(record);
    CGameObject& mate = MakeObject(16);
    mate.SetActive(true);
    {
        tests::Session host(true, 1);
        host.GetPlayer(0).gameObject = player;
        host.GetPlayer(0).active = true;
        host.GetPlayer(1).gameObject = &mate;
        host.GetPlayer(1).active = true;
        base->EnablePath(31, 4, true);
        // One unit from the first point and inside its radius of 2, while the local player has not
        // moved there.
        mate.SetPosition({9.0f, 0.0f, 0.0f});
        base->UpdateTimers(10);
        EXPECT_EQ(base->GetGuideWaypoint(), last) << "another player reached it";
        // Moving on drops the text 4 and the flag that EnablePath set for the first point.
        EXPECT_EQ(base->GetGuideTextId(), -1);
        EXPECT_FALSE(base->GetGuideFlag());
        mate.SetPosition({50.0f, 0.0f, 0.0f});
        mate.SetActive(false);
        base->UpdateTimers(10);
        EXPECT_EQ(base->GetGuideWaypoint(), last) << "an inactive object reaches nothing";
        mate.SetActive(true);
        base->UpdateTimers(10);
        EXPECT_EQ(base->GetGuideWaypoint(), nullptr) << "the end of the chain";
        // A further frame without a guide must send nothing, which the exact packet below checks.
        base->UpdateTimers(10);
        // Each message is 82 and a four-byte id, highest byte first: 32 for the second point, then
        // 0 for no guide.
        EXPECT_EQ(host.GetBroadcastPacket(), (std::vector<uint8_t>{82, 0, 0, 0, 32, 82, 0, 0, 0, 0}));
        // The objects live on after this session, so its records let go of them before the block
        // ends.
        host.GetPlayer(0).gameObject = nullptr;
        host.GetPlayer(1).gameObject = nullptr;
    }
    tests::Session client(false, 1);
    client.GetPlayer(0).gameObject = player;
    client.GetPlayer(0).active = true;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool handled;
        const CWayPointObject* guide;
    };
    // The cases run in order on the same base, so each starts from the guide the last one left.
    // The cut message has four bytes instead of five and leaves the first point in place; 1, 31
    // reads as 256 + 31 = 287, which no waypoint has, and clears the guide though the message
    // counts as handled.
    for (const Case& c : {Case{"a known point", {82, 0, 0, 0, 31}, true, first},
                          Case{"cut short", {82, 0, 0, 32}, false, first},
                          Case{"an unknown point", {82, 0, 0, 1, 31}, true, nullptr},
                          Case{"back on the chain", {82, 0, 0, 0, 32}, true, last},
                          Case{"none", {82, 0, 0, 0, 0}, true, nullptr}}) {
        EXPECT_EQ(client.HandleGuidePointMessage(c.bytes.data(), c.bytes.size()), c.handled) << c.name;
        EXPECT_EQ(base->GetGuideWaypoint(), c.guide) << c.name;
    }
    mate.SetPosition({10.0f, 0.0f, 0.0f});
    base->EnablePath(31, -1, false);
    base->UpdateTimers(10);
    EXPECT_EQ(base->GetGuideWaypoint(), first) << "a client waits for the host";
    client.GetPlayer(0).gameObject = nullptr;
}

TEST_F(PlayerBaseTest, ObjectivesReplaceRemoveAndSaveWithoutVanishedObjects) {
    CWayPointObject& point = *new CWayPointObject(31, {10.0f, 0.0f, 0.0f});
    level.GetZoneManager()->AddWaypoint(&point);
    CZone& zone = *new CZone;
    level.GetZoneManager()->AddZone(&zone);
    CGameObject& kept = MakeObject(3);
    kept.SetId(77);
    zone.AddObject(&kept);
    // Puts the added object into the zone now, so that loading can find it by its id 77; object 78
    // is deliberately added to no zone.
    zone.ApplyPendingObjects();
    CGameObject& gone = MakeObject(3);
    gone.SetId(78);

    MakeBase(record);
    base->AddObjective(&kept, 5, false, "reach");
    base->AddObjective(&gone, 6, true, "destroy");
    // The same object again changes the text and the flag of its entry but keeps the entry's place
    // and its first name, so "ignored" is not stored.
    base->AddObjective(&kept, 7, true, "ignored");
    ASSERT_EQ(base->GetObjectives().size(), 2u);
    EXPECT_EQ(base->GetObjectives()[0].name, "reach");
    EXPECT_EQ(base->GetObjectives()[0].textId, 7);
    EXPECT_TRUE(base->GetObjectives()[0].flag);
    base->EnablePath(31, -1, false);

    CDataStream saved(256);
    base->SaveState(saved);
    // MakeBase is about to replace base; the first one still holds both objectives and is needed
    // for the removal below.
    PlayerBaseComponent* first = base;
    MakeBase(record);
    // Reading goes on from the stream's position, which stands at the end after saving, so it has
    // to go back to the start.
    saved.SetPosition(0);
    base->LoadState(saved);
    EXPECT_EQ(base->GetGuideWaypoint(), &point);
    ASSERT_EQ(base->GetObjectives().size(), 1u); // object 78 is in no zone
    EXPECT_EQ(base->GetObjectives()[0].object.Get(), &kept);
    EXPECT_EQ(base->GetObjectives()[0].name, "reach");

    first->RemoveObjective(&gone);
    ASSERT_EQ(first->GetObjectives().size(), 1u);
    EXPECT_EQ(first->GetObjectives()[0].textId, 7);

    // A damaged save: a count far beyond the bytes ends the list without a crash.
    CDataStream damaged(16);
    // Stands where the guide's waypoint id is read; the objective count of 1,000,000 follows, with
    // no entries behind it.
    damaged.WriteInt(-1);
    damaged.WriteInt(1000000);
    damaged.SetPosition(0);
    base->LoadState(damaged);
    // The one objective from the good save is still there.
    EXPECT_EQ(base->GetObjectives().size(), 1u);
}

} // namespace
