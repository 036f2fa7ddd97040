// Bullet hits in a session: the host decides every hit on a player, a client's copy of a shot changes nothing on a
// player, and a client's report of its hit (message 109) becomes the host's damage.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"

#include "GameThread/GameTime.h"
#include "HealthTestWorld.h"
#include "tests/src/Multiplayer/ScriptedLink.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Players 0 (the host's, device 0), 1 and 2 (devices 1 and 2); this device is the host or player 1's client.
class HitSession : public GameMpManager {
public:
    // The transport has to know its role before players are added. Player ids equal their device
    // numbers, so a message from device 1 is a message from player 1.
    explicit HitSession(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = hosting ? 0 : 1;
        for (int32_t player = 0; player < 3; ++player) {
            AddPlayerDetails("p", player, player, nullptr);
            SetPlayerStatusActive(player);
        }
    }
};

class BulletHitSessionTest : public tests::HealthWorldTest {
protected:
    // Puts a new object with 100 health into the slot of a player the session already added, so
    // the id has to be 0, 1 or 2. Hits find their player through this link; an object that was not
    // joined, like the crate below, is treated as a plain object.
    CHealthComponent& Join(GameMpManager& session, int32_t id) {
        CHealthComponent& health = MakeHealthy(HealthData());
        session.GetPlayer(id).gameObject = health.GetOwner();
        session.GetPlayer(id).active = true;
        return health;
    }
    static TDamageInfo Bullet(CGameObject* source, float amount) {
        TDamageInfo damage;
        damage.amount = amount;
        // The kind travels in the high half of the fourth byte of message 109, which is why the
        // byte vectors below hold 2 << 4.
        damage.kind = 2;
        damage.source = source;
        damage.shotDirection = {0, 1, 0};
        return damage;
    }
};

TEST_F(BulletHitSessionTest, AClientsCopyOfAShotDoesNothingToAPlayer) {
    HitSession client(false);
    CHealthComponent& shooter = Join(client, 1);
    CHealthComponent& other = Join(client, 2);
    CHealthComponent& crate = MakeHealthy(HealthData());
    // The shooter is this client's own player, and even so neither health nor the outgoing packet
    // may change.
    client.MP_BulletHit(other.GetOwner(), Bullet(shooter.GetOwner(), 30.0f));
    EXPECT_FLOAT_EQ(other.GetHealth(), 100.0f);
    EXPECT_TRUE(client.GetBroadcastPacket().empty()) << "online, the host's own copy decides";
    client.MP_BulletHit(crate.GetOwner(), Bullet(shooter.GetOwner(), 30.0f));
    EXPECT_FLOAT_EQ(crate.GetHealth(), 70.0f) << "an object that is no player takes the hit where it lands";
}

TEST_F(BulletHitSessionTest, TheHostAppliesHitsAndOneHitKillsInModesFiveAndSix) {
    HitSession host(true);
    CHealthComponent& shooter = Join(host, 1);
    CHealthComponent& victim = Join(host, 2);
    host.MP_BulletHit(victim.GetOwner(), Bullet(shooter.GetOwner(), 30.0f));
    EXPECT_FLOAT_EQ(victim.GetHealth(), 70.0f);
    host.SetGameMode(6);
    // The bullet carries an amount of 1 while the victim still has 70, so a death shows that the
    // amount was replaced.
    host.MP_BulletHit(victim.GetOwner(), Bullet(shooter.GetOwner(), 1.0f));
    EXPECT_TRUE(victim.GetOwner()->IsDead()) << "mode 6 deals the victim's current health";

    // A fresh session starts with no game mode set and an empty packet, so the bytes compared
    // below come from the beam hit alone.
    HitSession beam(true);
    CHealthComponent& beamer = Join(beam, 1);
    CHealthComponent& target = Join(beam, 2);
    TDamageInfo lock = Bullet(beamer.GetOwner(), 1.0f);
    lock.weaponId = GameMpManager::kBeamWeaponId;
    beam.MP_ServerApplyHit(target.GetOwner(), lock);
    // After the message type come the attacker's id and then the target's.
    EXPECT_EQ(beam.GetBroadcastPacket(), (Bytes{58, 1, 2}));
}

// Player 1's report of its hit with the gun it holds (25 a hit) on the host's player over a local connection.
TEST_F(BulletHitSessionTest, AReportedHitBecomesTheHostsDamageOutsideTheSpawnGrace) {
    constexpr int32_t kGun = 9;
    CComponentWeapon gun;
    gun.PelletCount = 1;
    gun.Damage = 25.0f;
    gun.Range = 100.0f;
    gun.FireModes = {CContainerMultiFire{}};
    CObjectLibraryWriter writer;
    writer.AddTemplate(kGun).Add(gun, true);
    const std::unique_ptr<CGameObjectManager> library = writer.BuildManager();
    // The gun's template lives in this test's own library, so the level has to look there while
    // hits are resolved. The library is a local that dies with the test, and the last line puts
    // the level's own one back before that.
    level.SetObjectManager(library.get());
    HitSession host(true);
    host.GetComms()->SetConnectionType(Comms::kConnectionWiFi);
    CHealthComponent& victim = Join(host, 0);
    CGameObject* shooter = Join(host, 1).GetOwner();
    Join(host, 2);
    auto* loadout = new CMPLoadoutComponent(shooter);
    // The shooter has to hold the gun that the report names; the other four slots stay at -1.
    loadout->ApplyLoadout(std::array<int32_t, 5>{kGun, -1, -1, -1, -1});
    shooter->AddComponent(loadout);
    // Each hit after a shot of the gun (24: length 00 16, time 0, shooter 1, origin and direction, the gun's
    // index 0 in the weapon types, no flags) from the same device.
    host.AddWeaponType(kGun);
    // The length 00 16 is 22 and counts the whole message, its type byte included.
    const Bytes shot = {24, 0x00, 0x16, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0, 0};
    const auto fire = [&] { host.HandleFireMessage(shot.data(), shot.size(), 1); };
    // Twelve bytes: the type, target player 0, damage 25, the kind byte, then two 32-bit
    // big-endian values, the second being the gun's template id.
    Bytes message = {109, 0, 25, 2 << 4 | 12, 0, 0, 0, 3, 0, 0, 0, kGun};
    fire();
    ASSERT_TRUE(host.HandlePlayerHitMessage(message.data(), message.size(), 1));
    EXPECT_FLOAT_EQ(victim.GetHealth(), 75.0f);

    // The last-standing mode spares a player who spawned less than 1000 ms ago: 999 ms is ignored, 1000 is not.
    tests::SteppedClock clock;
    clock.Advance(20000);
    host.SetGameMode(2);
    // Spawn times count from the match start. With the start 10000 ms back, a spawn at 9001 is 999
    // ms old and one at 9000 is 1000 ms old.
    host.SetMatchStartTime(GetTimeMs() - 10000);
    host.GetPlayer(0).spawnTimeMs = 10000 - 999;
    fire();
    EXPECT_FALSE(host.HandlePlayerHitMessage(message.data(), message.size(), 1));
    EXPECT_FLOAT_EQ(victim.GetHealth(), 75.0f);
    host.GetPlayer(0).spawnTimeMs = 10000 - 1000;
    // The refused report is preceded by its own shot, and so is this one, so the spawn time is
    // what differs between the two attempts.
    fire();
    EXPECT_TRUE(host.HandlePlayerHitMessage(message.data(), message.size(), 1));
    EXPECT_FLOAT_EQ(victim.GetHealth(), 50.0f);
    EXPECT_TRUE(GameMpManager::IsInSpawnHitGrace(999));
    EXPECT_FALSE(GameMpManager::IsInSpawnHitGrace(1000));

    // The session has players 0 to 2, so 77 matches nobody.
    message[1] = 77;
    EXPECT_FALSE(host.HandlePlayerHitMessage(message.data(), message.size(), 1)) << "an unknown target";
    // One byte short of the twelve that the message needs.
    EXPECT_FALSE(host.HandlePlayerHitMessage(message.data(), 11, 1)) << "cut short";
    HitSession client(false);
    EXPECT_FALSE(client.HandlePlayerHitMessage(message.data(), message.size(), 0)) << "the host's alone";
    level.SetObjectManager(level.GetObjectLibrary());
}

TEST_F(BulletHitSessionTest, TheReportCarriesTheHitsFieldsBigEndian) {
    HitSession client(false);
    CHealthComponent& target = Join(client, 0);
    TDamageInfo damage = Bullet(nullptr, 300.0f);
    client.MP_SendPlayerHitMessage(target.GetOwner(), damage, 3, 0x01020304);
    // The damage has one byte, so 300 is capped at 255 instead of wrapping to 44. The last two
    // arguments follow as 32-bit values, highest byte first.
    EXPECT_EQ(client.GetBroadcastPacket(), (Bytes{109, 0, 255, 2 << 4 | 12, 0, 0, 0, 3, 1, 2, 3, 4}));
}

// The host's perks of a hit: the attacker's extra damage (perk 1) when its roll comes up, the victim's dodge
// (perk 14), and the same seed giving the same damage twice.
TEST_F(BulletHitSessionTest, PerksChangeTheHostsDamageAndTheirRollsFollowTheSeed) {
    // One rules record serves every run of the lambda. It is declared outside, so it outlives the
    // sessions that are given its address.
    CComponentMPLoadout rules;
    rules.values1[4] = 50.0f;
    rules.values1[5] = 50.0f;
    rules.values2[3] = 100;
    // Plays six hits of 10 in a new session and returns the health left after each. Perk 0 stands
    // for no perk, as the plain run shows.
    const auto hitWithPerks = [&](int32_t attackerPerk, int32_t victimPerk, uint32_t seed) {
        HitSession host(true);
        CHealthComponent& shooter = Join(host, 1);
        CHealthComponent& victim = Join(host, 2);
        host.SetManagerData(GameMpManager::kLoadoutTemplate, CComponentMPLoadout::kTypeId, &rules);
        for (auto [health, perk] : {std::pair{&shooter, attackerPerk}, std::pair{&victim, victimPerk}}) {
            auto* loadout = new CMPLoadoutComponent(health->GetOwner());
            loadout->SetPerk(0, perk);
            health->GetOwner()->AddComponent(loadout);
        }
        // Seeding comes after the setup and right before the hits, so random numbers drawn while
        // building the players cannot shift the rolls.
        SetRandomSeed(seed);
        std::vector<float> health;
        for (int hit = 0; hit < 6; ++hit) {
            host.MP_BulletHit(victim.GetOwner(), Bullet(shooter.GetOwner(), 10.0f));
            health.push_back(victim.GetHealth());
            // Healing after the reading makes each entry the result of a single hit: 90 for a
            // plain one, 85 when the extra half makes it 15.
            victim.SetHealth(100.0f);
        }
        return health;
    };
    const std::vector<float> plain = hitWithPerks(0, 0, 7u);
    EXPECT_EQ(plain, std::vector<float>(6, 90.0f));
    const std::vector<float> boosted = hitWithPerks(1, 0, 7u);
    EXPECT_EQ(boosted, hitWithPerks(1, 0, 7u)) << "the same seed, the same damage";
    EXPECT_TRUE(std::all_of(boosted.begin(), boosted.end(), [](float h) { return h == 90.0f || h == 85.0f; }));
    // Both outcomes have to turn up within six rolls of seed 7. Another seed, or a change in how
    // many random numbers a hit draws, can upset this check and the next.
    EXPECT_NE(std::count(boosted.begin(), boosted.end(), 85.0f), 0) << "a roll below 50 adds half";
    EXPECT_NE(std::count(boosted.begin(), boosted.end(), 90.0f), 0);
    EXPECT_EQ(hitWithPerks(0, 14, 7u), std::vector<float>(6, 100.0f)) << "a victim that dodges every hit";
}

} // namespace
