// Damage in a multiplayer session, seen through a session that records what the health component tells
// it: armour and protection, the reports of hits and deaths, the last-standing mode and the carried flag.
#include "Player/CHealthComponent.h"

#include "Level/CZone.h"
#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Level/CGameObjectPool.h"
#include "Objects/CFlagComponent.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CProjectileComponent.h"
#include "Player/PlayerComponent.h"

#include "HealthTestWorld.h"
#include "tests/src/Multiplayer/FlagMessageDecoder.h"
#include "tests/src/Objects/TestComponent.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Stands in for the real session and notes what the health component reports. The hit and death
// reports are only recorded and go no further, while the fall of all players is recorded and then
// carried out by the base class, because tests check the players' state afterwards.
class RecordingSession : public GameMpManager {
public:
    // The flag chooses between a server and a client transport. The local player's id is 0, so
    // slot 0 is this device's participant and the other slots are remote ones.
    RecordingSession(bool server, int32_t gameMode) {
        m_transport = std::make_unique<Comms>(server);
        m_myPlayerId = 0;
        SetGameMode(gameMode);
    }
    void MP_SendDamageMessageFromAttacker(CGameObject* victim, const TDamageInfo& damage) override {
        damageReports.emplace_back(victim, damage.amount);
    }
    void MP_ServerObjectKilled(CGameObject* victim, const TDamageInfo& /*damage*/) override {
        deathReports.push_back(victim);
    }
    void KillAllStandingPlayers(int32_t reason) override {
        allStandingKilled.push_back(reason);
        // Without the base call no player would be marked dead, and the test of the last standing
        // player reads those marks.
        GameMpManager::KillAllStandingPlayers(reason);
    }

    // Victim and amount of each reported hit, in order. The pointers are for comparison and do not
    // keep the objects alive.
    std::vector<std::pair<CGameObject*, float>> damageReports;
    std::vector<CGameObject*> deathReports;
    std::vector<int32_t> allStandingKilled;
};

// Adds a session to the health world. Each test starts the session before it makes participants,
// since a participant is entered into one of the session's slots.
class HealthSessionTest : public tests::HealthWorldTest {
protected:
    // The new session is constructed before the assignment destroys an old one, so a test that
    // starts several resets the old one first.
    void StartSession(bool server, int32_t gameMode) { session = std::make_unique<RecordingSession>(server, gameMode); }
    // The flag states (message 41) the session wrote into its broadcast packet.
    std::vector<tests::DecodedFlagState> SentFlagStates() const {
        // Decodes the whole broadcast packet on each call, so the last entry is the newest state
        // and a growing count shows that another one was written.
        return tests::DecodeFlagStates(*session, session->GetBroadcastPacket());
    }
    void TearDown() override {
        // The objects go first, then the session, and the base class's world last. The flag tests
        // do the same by hand, because their zones are locals that are gone before this runs.
        objects.clear();
        session.reset();
        HealthWorldTest::TearDown();
    }
    // A participant's object with health, in the session's slot.
    CHealthComponent& MakeParticipant(int32_t slot, IComponent* (*playerBehaviour)(CGameObject*) = nullptr) {
        CGameObject& object = MakeObject();
        // Without a behaviour the object is neither a local nor a remote player, which is enough
        // for tests of armour, protection and flags.
        if (playerBehaviour != nullptr) {
            object.AddComponent(playerBehaviour(&object));
        }
        CHealthComponent& health = MakeHealthy(HealthData(), &object);
        MpPlayer& player = session->GetPlayer(slot);
        // The slot keeps a plain pointer. Making another participant for the same slot replaces
        // it, as the table of armour cases does on each pass.
        player.gameObject = &object;
        player.active = true;
        return health;
    }
    static IComponent* LocalPlayer(CGameObject* owner) { return new PlayerComponent(owner); }
    static IComponent* RemotePlayer(CGameObject* owner) { return new RemotePlayerComponent(owner); }
    // Deals a hit that is not forced to be fatal. With skipDown a fatal hit kills outright instead
    // of knocking the player down.
    void Apply(CHealthComponent& health, float amount, int32_t kind = 0, bool skipDown = false) {
        TDamageInfo damage = Hit(amount, kind);
        health.TakeDamage(&damage, false, skipDown);
    }

    std::unique_ptr<RecordingSession> session;
};

TEST_F(HealthSessionTest, ArmourAndProtectionComeBeforeHealthAndHitsAreReported) {
    struct Case {
        const char* name;
        // May be empty, as in the case that needs nothing but its damage kind, so it is tested
        // before the call.
        std::function<void(CHealthComponent&, MpPlayer&)> prepare;
        int32_t kind;
        float health;
        float armour;
        int reports;
    };
    const std::vector<Case> cases = {
        {"armour equal to the amount takes it all", [](CHealthComponent&, MpPlayer& p) { p.armour = 20.0f; }, 0, 100.0f,
         0.0f, 1},
        {"armour below the amount takes its share", [](CHealthComponent&, MpPlayer& p) { p.armour = 5.0f; }, 0, 85.0f,
         0.0f, 1},
        {"armour above the amount keeps the rest", [](CHealthComponent&, MpPlayer& p) { p.armour = 50.0f; }, 0, 100.0f,
         30.0f, 1},
        {"a protected player takes nothing", [](CHealthComponent&, MpPlayer& p) { p.protectionTimeMs = 10; }, 0, 100.0f,
         0.0f, 0},
        {"kind 14 is never reported", nullptr, TDamageInfo::kKindNotReported, 80.0f, 0.0f, 0},
        {"an announced death is not reported", [](CHealthComponent& health, MpPlayer&) { health.SetSessionDead(true); },
         0, 80.0f, 0.0f, 0},
        {"the protection killchain",
         [](CHealthComponent& health, MpPlayer&) {
             auto* killchains = new CMPKillchainsComponent(health.GetOwner());
             killchains->SetKillchainActive(CMPKillchainsComponent::kProtection, true);
             health.GetOwner()->AddComponent(killchains);
         },
         0, 100.0f, 0.0f, 0},
    };
    // Every hit is 20 against 100 health. Armour of 5 leaves 15 to take, hence 85, and armour of
    // 50 keeps 30. A hit that armour swallows whole is still reported, whereas one stopped by
    // protection is not.
    StartSession(true, 1);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        session->damageReports.clear();
        CHealthComponent& health = MakeParticipant(1);
        MpPlayer& player = session->GetPlayer(1);
        // All cases share slot 1 of one session, so what the case before left in the player must
        // be cleared.
        player.armour = 0.0f;
        player.protectionTimeMs = 0;
        if (test.prepare) {
            test.prepare(health, player);
        }
        Apply(health, 20.0f, test.kind);
        EXPECT_EQ(health.GetHealth(), test.health);
        EXPECT_EQ(player.armour, test.armour);
        EXPECT_EQ(static_cast<int>(session->damageReports.size()), test.reports);
    }
}

TEST_F(HealthSessionTest, TheTimedPerkProtectsUntilItRunsOut) {
    StartSession(false, 1);
    CHealthComponent& health = MakeParticipant(1);
    CComponentMPLoadout& rules = Keep(CComponentMPLoadout{});
    // The perk's time in milliseconds: the update by 300 below uses it up exactly.
    rules.values1[0] = 300.0f;
    auto* loadout = new CMPLoadoutComponent(health.GetOwner());
    loadout->SetData(&rules);
    loadout->SetPerk(1, CMPLoadoutComponent::kTimedPerk);
    // The timer is reset only after the rules and the perk are in place.
    loadout->ResetPerkTimer();
    health.GetOwner()->AddComponent(loadout);
    Apply(health, 20.0f);
    EXPECT_EQ(health.GetHealth(), 100.0f);
    health.GetOwner()->Update(300);
    // The same hit now costs its 20, which shows that the perk and not the client session had
    // stopped the first one.
    Apply(health, 20.0f);
    EXPECT_EQ(health.GetHealth(), 80.0f);
    EXPECT_TRUE(session->damageReports.empty()) << "a client reports nothing";
}

TEST_F(HealthSessionTest, TheServerShrinksShotsAtVehiclesAndReportsDeaths) {
    StartSession(true, 1);
    CHealthComponent& car = MakeHealthy(HealthData());
    car.GetOwner()->AddComponent(new TestComponent(car.GetOwner(), COMPONENT_VEHICLE_CAR));
    CGameObject& shot = MakeObject();
    auto* projectile = new CProjectileComponent(&shot);
    // Against a vehicle the shot keeps a quarter of its damage: 25 percent of 40 is 10, so the car
    // drops from 100 to 90.
    projectile->SetVehicleDamagePercent(25.0f);
    shot.AddComponent(projectile);
    TDamageInfo damage = Hit(40.0f);
    damage.projectileObject = &shot;
    car.TakeDamage(&damage, false, false);
    EXPECT_EQ(car.GetHealth(), 90.0f);

    // The second argument makes the hit fatal whatever its amount. By its damage alone the car
    // would have kept 80.
    car.TakeDamage(&damage, true, false);
    EXPECT_EQ(session->deathReports, std::vector<CGameObject*>{car.GetOwner()});
    EXPECT_EQ(car.GetState(), CHealthComponent::STATE_DEAD);
}

TEST_F(HealthSessionTest, InTheReviveModeAFatalHitKnocksDownWhileAnotherPlayerStands) {
    StartSession(true, 7);
    CHealthComponent& local = MakeParticipant(0, &HealthSessionTest::LocalPlayer);
    CHealthComponent& remote = MakeParticipant(1, &HealthSessionTest::RemotePlayer);
    level.SetPlayer(nullptr);

    // The hit exceeds the 100 health, but the remote player still stands, so the local one is
    // downed with 1 health and no death is reported.
    Apply(local, 150.0f);
    EXPECT_TRUE(session->GetPlayer(0).downed);
    EXPECT_EQ(local.GetHealth(), 1.0f);
    EXPECT_FALSE(local.IsDead());
    EXPECT_EQ(static_cast<PlayerComponent*>(local.GetOwner()->GetComponent(COMPONENT_PLAYER))->GetMovementState(),
              PlayerComponent::kMovementDowned);
    EXPECT_TRUE(session->deathReports.empty());

    // The downed player's health does not change, yet the hit still raises its event, so the count
    // is compared with the one before.
    const int hitsBefore = CountEvents(EVENT_TARGET_HIT);
    Apply(local, 30.0f);
    EXPECT_EQ(local.GetHealth(), 1.0f) << "a downed player's hits are given back";
    EXPECT_EQ(CountEvents(EVENT_TARGET_HIT), hitsBefore + 1);

    Apply(remote, 40.0f, 0, true);
    EXPECT_EQ(remote.GetHealth(), 60.0f);
    // Takes the last 60 health. The local player is already down, so this is the last one
    // standing, but skipDown passes over both the knock-down and the end of all players.
    Apply(remote, 60.0f, 0, true);
    EXPECT_FALSE(session->GetPlayer(1).downed) << "skipDown keeps the hit from knocking down";
    EXPECT_TRUE(session->allStandingKilled.empty());
    EXPECT_EQ(session->deathReports, std::vector<CGameObject*>{remote.GetOwner()});
    EXPECT_TRUE(remote.IsDead());
}

// Game mode 2 downs nobody; there a player is dead once the session announced it.
TEST_F(HealthSessionTest, InGameMode2AFatalHitKillsAndTheSessionAnnouncesTheDeath) {
    StartSession(true, 2);
    CHealthComponent& local = MakeParticipant(0, &HealthSessionTest::LocalPlayer);
    CHealthComponent& remote = MakeParticipant(1, &HealthSessionTest::RemotePlayer);
    level.SetPlayer(nullptr);
    Apply(remote, 150.0f);
    EXPECT_FALSE(session->GetPlayer(1).downed);
    EXPECT_TRUE(session->allStandingKilled.empty());
    // The server reports the death at once, although the component does not count as dead before
    // the announcement.
    EXPECT_EQ(session->deathReports, std::vector<CGameObject*>{remote.GetOwner()});
    EXPECT_FALSE(remote.IsDead()) << "in this mode a player is dead once the session announced it";
    remote.SetSessionDead(true);
    EXPECT_TRUE(remote.IsDead());
    EXPECT_FALSE(local.IsDead());
}

TEST_F(HealthSessionTest, TheFallOfTheLastStandingPlayerEndsThemAll) {
    StartSession(true, 7);
    CHealthComponent& first = MakeParticipant(0, &HealthSessionTest::RemotePlayer);
    CHealthComponent& second = MakeParticipant(1, &HealthSessionTest::RemotePlayer);
    Apply(first, 100.0f);
    EXPECT_TRUE(session->GetPlayer(0).downed);
    EXPECT_EQ(first.GetHealth(), 1.0f);
    // With the first player down nobody else stands, so this hit downs no one: the session ends
    // all players, and the first one's downed mark gives way to dead.
    Apply(second, 100.0f);
    EXPECT_EQ(session->allStandingKilled, std::vector<int32_t>{1});
    EXPECT_TRUE(session->GetPlayer(1).dead);
    EXPECT_TRUE(session->GetPlayer(0).dead);
    EXPECT_FALSE(session->GetPlayer(0).downed);
}

TEST_F(HealthSessionTest, ACarriedFlagFallsWhereItsCarrierDiedOrGoesHome) {
    for (const bool announced : {false, true}) {
        SCOPED_TRACE(announced ? "death announced: home" : "no ground: home");
        StartSession(true, 3);
        // Lives for one pass of the loop, so the level must forget it before the pass ends.
        CZone zone;
        zone.SetId(9);
        level.GetZoneManager()->AddZone(&zone);
        CGameObject& flag = MakeObject(5);
        flag.SetId(55);
        // Set before Init, this is the home to which the flag returns.
        flag.SetPosition({10.0f, 0.0f, 0.0f});
        auto* flagBehaviour = AddComponent<CFlagComponent>(flag, CFlagComponent::kTypeId, nullptr);
        flag.SetZone(&zone);
        zone.ApplyPendingObjects();
        flag.Init(&zone);
        CHealthComponent& carrier = MakeParticipant(1);
        flagBehaviour->PickUp(1);
        ASSERT_EQ(session->GetPlayer(1).carriedFlagId, 55);
        // Moves the flag off its home, since otherwise a return could not be told from staying
        // put.
        flag.SetPosition({3.0f, 3.0f, 0.0f});
        carrier.SetSessionDead(announced);
        // The carrier and the local player share a team, which decides the voice line checked at
        // the end.
        session->GetPlayer(1).team = 2;
        session->GetPlayer(0).team = 2;
        carrier.Kill();
        EXPECT_EQ(session->GetPlayer(1).carriedFlagId, 0);
        EXPECT_EQ(flagBehaviour->GetCarrier(), -1);
        EXPECT_TRUE(flag.IsActive());
        EXPECT_EQ(flag.GetPosition(), vantor::core::vector3df(10.0f, 0.0f, 0.0f));
        const std::vector<tests::DecodedFlagState> states = SentFlagStates();
        ASSERT_FALSE(states.empty());
        const tests::DecodedFlagState& state = states.back();
        EXPECT_EQ(state.flagId, 55);
        EXPECT_EQ(state.playerIndex, 1);
        EXPECT_EQ(state.state, 0);
        // Kill names no source, so the state carries 255 in place of a player's slot.
        EXPECT_EQ(state.killer, 255);
        EXPECT_EQ(session->GetVoiceQueue().back().first, GameMpManager::VOICE_FLAG_DROPPED_BY_OWN_TEAM);

        // The flag leaves the zone and the level forgets it while it still exists. Only then do
        // the objects go, and the session after them.
        flag.SetZone(nullptr);
        zone.ApplyPendingObjects();
        level.GetZoneManager()->ForgetZone(&zone);
        objects.clear();
        session.reset();
    }
}

TEST_F(HealthSessionTest, ADeathDropsTheCarriedFlagOnceThoughItsClipEndsLater) {
    StartSession(true, 3);
    CZone zone;
    zone.SetId(9);
    level.GetZoneManager()->AddZone(&zone);
    CGameObject& flag = MakeObject(5);
    flag.SetId(57);
    auto* flagBehaviour = AddComponent<CFlagComponent>(flag, CFlagComponent::kTypeId, nullptr);
    flag.SetZone(&zone);
    zone.ApplyPendingObjects();
    flag.Init(&zone);
    CGameObject& body = MakeObject();
    AddAnimation(body, {{"die", 300}});
    CComponentHealth data = HealthData();
    data.deathAnimations = {{"die", 1.0f}};
    CHealthComponent& carrier = MakeHealthy(data, &body);
    // The slot is filled by hand because MakeParticipant would give the body health data without a
    // death clip.
    session->GetPlayer(1).gameObject = &body;
    session->GetPlayer(1).active = true;
    flagBehaviour->PickUp(1);
    // Counted after the pickup, so that only what the death itself writes makes a difference.
    const size_t statesBefore = SentFlagStates().size();

    Apply(carrier, 200.0f);
    EXPECT_EQ(carrier.GetState(), CHealthComponent::STATE_DYING);
    EXPECT_EQ(SentFlagStates().size(), statesBefore + 1) << "dropped as the death starts";
    session->GetPlayer(1).carriedFlagId = 57; // as if it had been picked up again
    body.Update(300);
    EXPECT_EQ(carrier.GetState(), CHealthComponent::STATE_DEAD);
    // Neither the clip's end nor a further kill of the dead carrier may write another flag state.
    carrier.Kill();
    EXPECT_EQ(SentFlagStates().size(), statesBefore + 1) << "not again at the clip's end";

    flag.SetZone(nullptr);
    zone.ApplyPendingObjects();
    level.GetZoneManager()->ForgetZone(&zone);
    objects.clear();
    // The session's players point at the objects just destroyed: it goes before the zones, which tell it
    // they are leaving.
    session.reset();
}

TEST_F(HealthSessionTest, ACarriedFlagLandsOnTheGroundInItsCarriersZone) {
    StartSession(true, 3);
    MakeFloor(0.0f);
    CZone home;
    home.SetId(1);
    CZone field;
    field.SetId(2);
    level.GetZoneManager()->AddZone(&home);
    level.GetZoneManager()->AddZone(&field);
    CGameObject& flag = MakeObject(5);
    flag.SetId(56);
    flag.SetPosition({10.0f, 0.0f, 0.0f});
    auto* flagBehaviour = AddComponent<CFlagComponent>(flag, CFlagComponent::kTypeId, nullptr);
    flag.SetZone(&home);
    home.ApplyPendingObjects();
    flag.Init(&home);
    CHealthComponent& carrier = MakeParticipant(1);
    // Two units above the floor, so the flag has to be put down on the ground below and not where
    // its carrier stood.
    carrier.GetOwner()->SetPosition({0.5f, 0.5f, 2.0f});
    carrier.GetOwner()->SetZone(&field);
    CGameObject& killer = MakeObject();
    MakeParticipant(3);
    // Slot 3 now stands for the killer's object, which lets the session turn the damage's source
    // into player 3 for the flag state.
    session->GetPlayer(3).gameObject = &killer;
    flagBehaviour->PickUp(1);

    TDamageInfo damage = Hit(500.0f);
    damage.source = &killer;
    carrier.TakeDamage(&damage, false, false);
    EXPECT_EQ(flag.GetZone(), &field);
    EXPECT_NEAR(flag.GetPosition().Z, 0.0f, 1e-4f);
    EXPECT_EQ(flag.GetPosition().X, 0.5f);
    EXPECT_EQ(flagBehaviour->GetCarrier(), -1);
    EXPECT_TRUE(flag.IsActive());
    EXPECT_EQ(session->GetPlayer(1).carriedFlagId, 0);
    EXPECT_EQ(SentFlagStates().back().killer, 3);
    EXPECT_EQ(SentFlagStates().back().zoneId, 2);

    // Both the flag and the carrier lie in the field zone by now and must leave it before the
    // zones are forgotten.
    flag.SetZone(nullptr);
    carrier.GetOwner()->SetZone(nullptr);
    home.ApplyPendingObjects();
    field.ApplyPendingObjects();
    level.GetZoneManager()->ForgetZone(&home);
    level.GetZoneManager()->ForgetZone(&field);
    objects.clear();
    session.reset(); // before the zones, as above
}

// On the session's server a killed player leaves the pickup its current weapon names; a weapon that names
// none leaves nothing.
TEST_F(HealthSessionTest, AKilledPlayerLeavesThePickupOfItsWeapon) {
    constexpr int32_t kRifle = 55;
    constexpr int32_t kPistol = 56;
    constexpr int32_t kRifleAmmo = 301;
    CObjectLibraryWriter writer;
    CComponentWeapon rifle;
    rifle.DropTemplate = kRifleAmmo;
    writer.AddTemplate(kRifle).Add(rifle, false);
    // A weapon record left at its defaults names no pickup.
    writer.AddTemplate(kPistol).Add(CComponentWeapon{}, false);
    CComponentPowerUp ammo;
    ammo.weaponId = kRifle;
    writer.AddTemplate(kRifleAmmo).Add(ammo, false);
    const std::unique_ptr<CGameObjectManager> library = writer.BuildManager();
    // The level gets a plain pointer to a library that this test owns, so it must be given back
    // its own before the test ends.
    level.SetObjectManager(library.get());
    StartSession(true, 1);
    const auto armed = [this](int32_t slot, int32_t weaponId) -> CHealthComponent& {
        CHealthComponent& health = MakeParticipant(slot, &HealthSessionTest::RemotePlayer);
        // The cast succeeds because each participant made here has the remote player behaviour.
        dynamic_cast<RemotePlayerComponent*>(health.GetOwner()->GetComponent(COMPONENT_REMOTE_PLAYER))
            ->SetCurrentWeaponId(weaponId);
        return health;
    };
    CHealthComponent& pistolHolder = armed(2, kPistol);
    CHealthComponent& rifleHolder = armed(1, kRifle);
    // The pistol's holder dies first, while the list of drops is still empty, so a wrong drop
    // could not hide behind the rifle's.
    pistolHolder.Kill();
    EXPECT_TRUE(level.GetDroppedObjects().empty());
    rifleHolder.Kill();
    ASSERT_EQ(level.GetDroppedObjects().size(), 1u);
    const CGameObject* drop = nullptr;
    for (const CObjectPoolManager::TGmObjPool& entry : level.GetObjectPools()) {
        // An entry may have no pool, and pools without an object in use are passed over.
        if (entry.pool && entry.pool->GetInUseCount() > 0) {
            EXPECT_EQ(entry.pool->GetTemplateId(), kRifleAmmo);
            drop = entry.pool->GetObject(0);
        }
    }
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->GetId(), level.GetDroppedObjects()[0].objectId);
    EXPECT_TRUE(drop->IsActive());

    objects.clear();
    session.reset();
    // The pooled drop was made from this test's library, so the pools go before the level switches
    // back and the library is destroyed.
    level.DestroyPools();
    level.SetObjectManager(level.GetObjectLibrary());
}

} // namespace
