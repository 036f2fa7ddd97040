// A session player's record acting on its avatar: the damage over time and the timed effect its loadout
// times, perk 12's health for what it drives, the effect timers' end, the power-up's end and the flags byte.
#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/Records/CComponentMPLoadout.h"
#include "Objects/Records/CComponentMPUnlockTableKillchains.h"
#include "Physics/CPlayerMechComponent.h"
#include "Player/PlayerComponent.h"

#include "HealthTestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ReportingSession : public GameMpManager {
public:
    explicit ReportingSession(bool server) {
        m_transport = std::make_unique<Comms>(server);
        m_myPlayerId = 0;
    }
    void MP_SendDamageMessageFromAttacker(CGameObject* victim, const TDamageInfo& damage) override {
        damageReports.emplace_back(victim, damage.amount);
    }

    // Messages laid end to end as a peer's datagram brings them, then handled as the frame does.
    void Receive(const std::vector<uint8_t>& messages) {
        ParseGameMessages(messages.data(), messages.size(), 0);
        HandleincomingMessages();
    }

    std::vector<std::pair<CGameObject*, float>> damageReports;
};

class MpPlayerAvatarTest : public tests::HealthWorldTest {
protected:
    void TearDown() override {
        objects.clear();
        session.reset();
        HealthWorldTest::TearDown();
    }
    // A participant's avatar with health and a loadout reading the test's rules.
    MpPlayer& MakeParticipant(int32_t slot) {
        CGameObject& object = MakeObject();
        MakeHealthy(HealthData(), &object);
        loadout = new CMPLoadoutComponent(&object);
        loadout->SetData(&rules);
        object.AddComponent(loadout);
        MpPlayer& player = session->GetPlayer(slot);
        player.gameObject = &object;
        player.active = true;
        return player;
    }
    // A new behaviour of the avatar.
    template <class B> static B& Add(MpPlayer& player) {
        auto* behaviour = new B(player.gameObject);
        player.gameObject->AddComponent(behaviour);
        return *behaviour;
    }

    std::unique_ptr<ReportingSession> session = std::make_unique<ReportingSession>(true);
    CComponentMPLoadout rules;
    CMPLoadoutComponent* loadout = nullptr;
};

// The damage over time hurts the avatar each frame while its time is not negative (so once more at 0), is never
// reported by the server, and is credited to the source; the timed effect runs out the same way.
TEST_F(MpPlayerAvatarTest, DamageOverTimeHurtsUnreportedWhileItRunsAndCreditsItsSource) {
    rules.damageOverTimeDurationMs = 1000;
    rules.damageOverTimeRate = 10.0f;
    rules.values2[CComponentMPLoadout::kTimedEffectDurationValue] = 700;
    MpPlayer& player = MakeParticipant(1);
    CGameObject& attacker = MakeObject();
    std::vector<CGameObject*> sources;
    Listen(*dynamic_cast<CHealthComponent*>(player.gameObject->GetComponent(COMPONENT_HEALTH))).react =
        [&sources](int message, void* parameter) {
            if (message == CHealthComponent::kMessageHit) {
                sources.push_back(static_cast<TDamageInfo*>(parameter)->source);
            }
        };
    player.StartDamageOverTime(&attacker);
    player.StartTimedEffect();
    EXPECT_EQ(player.damageOverTimeRemainingMs, 1000);
    const struct {
        int32_t remainingMs;
        float health;
        bool timedEffect;
    } frames[] = {{500, 95.0f, true}, {0, 90.0f, false}, {-500, 85.0f, false}, {-500, 85.0f, false}};
    for (const auto& frame : frames) {
        player.UpdateEffects(500);
        EXPECT_EQ(player.damageOverTimeRemainingMs, frame.remainingMs);
        EXPECT_FLOAT_EQ(player.gameObject->GetHealth(), frame.health) << frame.remainingMs;
        EXPECT_EQ(player.HasTimedEffect(), frame.timedEffect) << frame.remainingMs;
    }
    EXPECT_TRUE(session->damageReports.empty());
    EXPECT_EQ(sources, std::vector<CGameObject*>(3, &attacker));
}

// Shown effects 10 and 13 last as long as the local player's loadout times the damage over time and the timed
// effect; the local player never shows them itself.
TEST_F(MpPlayerAvatarTest, ShownEffects10And13LastTheLocalLoadoutsDurations) {
    rules.damageOverTimeDurationMs = 1200;
    rules.values2[CComponentMPLoadout::kTimedEffectDurationValue] = 800;
    MpPlayer& local = MakeParticipant(0);
    MakePlayer(*local.gameObject);
    MpPlayer& other = MakeParticipant(1);
    for (const int32_t type : {10, 13}) {
        other.AddVisibleEffect(type);
        local.AddVisibleEffect(type);
    }
    ASSERT_EQ(other.visiblePerks.size(), 2u);
    EXPECT_EQ(other.visiblePerks[0].type, 10);
    EXPECT_EQ(other.visiblePerks[0].totalMs, 1200);
    EXPECT_EQ(other.visiblePerks[1].type, 13);
    EXPECT_EQ(other.visiblePerks[1].remainingMs, 800);
    EXPECT_TRUE(local.visiblePerks.empty());
}

// Perk 12 gives health to the vehicle the player occupies and to the mech it drives, each by itself, while that
// one is not above its maximum (no clamp); without the perk nothing grows.
TEST_F(MpPlayerAvatarTest, Perk12GivesHealthToTheVehicleAndTheDrivenMechUntilPastTheirMaximum) {
    rules.values1[CComponentMPLoadout::kRegenerationRateValue] = 4.0f;
    MpPlayer& player = MakeParticipant(2);
    auto* remote = &Add<RemotePlayerComponent>(player);
    CGameObject& vehicle = *MakeHealthy(HealthData()).GetOwner();
    CGameObject& mech = *MakeHealthy(HealthData()).GetOwner();
    vehicle.SetHealth(50.0f);
    player.vehicleObject = vehicle.GetHandle();
    remote->EnterMech(&mech);
    ASSERT_EQ(player.GetLinkedObject(), &mech);

    player.UpdateEffects(500);
    EXPECT_EQ(vehicle.GetHealth(), 50.0f) << "no perk 12";
    loadout->SetPerk(1, 12);
    const float expected[][2] = {{52.0f, 102.0f}, {54.0f, 102.0f}};
    for (const auto& frame : expected) {
        player.UpdateEffects(500);
        EXPECT_FLOAT_EQ(vehicle.GetHealth(), frame[0]);
        EXPECT_FLOAT_EQ(mech.GetHealth(), frame[1]);
    }
    remote->LeaveMech();
    EXPECT_EQ(player.GetLinkedObject(), nullptr);
}

// The linked object: the mech of the local player's mech behaviour before a remote player's; none without either.
TEST_F(MpPlayerAvatarTest, TheLinkedObjectIsTheMechTheAvatarDrives) {
    CGameObject& mech = MakeObject();
    MpPlayer& pilot = MakeParticipant(0);
    Add<CPlayerMechComponent>(pilot).EnterMech(&mech);
    Add<RemotePlayerComponent>(pilot);
    EXPECT_EQ(pilot.GetLinkedObject(), &mech);
    EXPECT_EQ(MakeParticipant(3).GetLinkedObject(), nullptr);
    MpPlayer nobody;
    EXPECT_EQ(nobody.GetLinkedObject(), nullptr);
}

// Running effect timers count down; the bio armour's end switches the look off on the remote player, the
// power-up's takes its object away; a timer already at 0 switches nothing.
TEST_F(MpPlayerAvatarTest, EffectTimersEndTheBioArmourAndThePowerUpObject) {
    MpPlayer& player = MakeParticipant(4);
    auto* remote = &Add<RemotePlayerComponent>(player);
    remote->SetBioArmor(true);
    remote->SetPowerUpObject(true);
    player.consumableTimers[MpPlayer::kBioArmourTimer] = 300;
    player.consumableTimers[MpPlayer::kPowerUpTimer] = 600;
    player.consumableTimers[0] = 100;
    player.UpdateTimers(300);
    EXPECT_EQ(player.consumableTimers[0], -200);
    EXPECT_FALSE(remote->IsArmourLookShown());
    EXPECT_TRUE(remote->IsKind8EffectShown());
    remote->SetBioArmor(true);
    player.UpdateTimers(300);
    EXPECT_TRUE(remote->IsArmourLookShown()) << "an ended timer stays ended";
    EXPECT_FALSE(remote->IsKind8EffectShown());
    EXPECT_EQ(player.consumableTimers[0], -200);

    player.SetBioArmour(true);
    EXPECT_TRUE(remote->IsArmourLookShown());

    MpPlayer& local = MakeParticipant(0);
    auto& localPlayer = Add<PlayerComponent>(local);
    local.SetBioArmour(true);
    ASSERT_TRUE(localPlayer.IsArmourLookShown()) << "the local player's look, in a session";
    local.consumableTimers[MpPlayer::kBioArmourTimer] = 16;
    local.UpdateTimers(16);
    EXPECT_FALSE(localPlayer.IsArmourLookShown());
}

// The power-up ends at once and takes the protecting killchain with it.
TEST_F(MpPlayerAvatarTest, EndingThePowerUpClearsItsTimerAndTheProtection) {
    MpPlayer& player = MakeParticipant(5);
    auto* killchains = &Add<CMPKillchainsComponent>(player);
    killchains->SetKillchainActive(CMPKillchainsComponent::kProtection, true);
    player.consumableTimers[MpPlayer::kPowerUpTimer] = 5000;
    player.EndPowerUp();
    EXPECT_EQ(player.consumableTimers[MpPlayer::kPowerUpTimer], 0);
    EXPECT_FALSE(killchains->IsKillchainActive(CMPKillchainsComponent::kProtection));
}

// The flags byte is worked out once from the killchains the player owns; a client sends its own player's byte
// (message 163) before bit 7 marks it done; a host and other records send nothing.
TEST_F(MpPlayerAvatarTest, FlagsNameTheOwnedKillchainsOnceAndAClientSendsItsOwn) {
    CComponentMPUnlockTableKillchains table;
    table.killchains.resize(4);
    table.killchains[0].purchased = true;
    table.killchains[2].purchased = true;
    const struct {
        bool server;
        int32_t slot;
        std::vector<uint8_t> sent;
    } cases[] = {{false, 0, {163, 0, 0x05}}, {false, 1, {}}, {true, 0, {}}};
    for (const auto& c : cases) {
        session.reset();
        session = std::make_unique<ReportingSession>(c.server);
        session->SetManagerData(7009, 130, &table);
        MpPlayer& player = session->GetPlayer(c.slot);
        player.UpdatePlayerFlags();
        EXPECT_EQ(player.playerFlags, 0x85) << c.server << c.slot;
        EXPECT_TRUE(player.HasEffectBit(2));
        EXPECT_FALSE(player.HasEffectBit(1));
        player.UpdatePlayerFlags();
        EXPECT_EQ(session->GetBroadcastPacket(), c.sent) << c.server << c.slot;
    }
}

// Message 28 kills another player's object on the second level update after it, never the own player's; 102
// sets the own player's health (q / 65535 x 200), or its vehicle's while it rides one; 153 sets the own shot
// counters; 160 is read and dropped.
TEST_F(MpPlayerAvatarTest, SessionStateMessagesReachTheirPlayers) {
    session = std::make_unique<ReportingSession>(false);
    MpPlayer& me = MakeParticipant(0);
    MpPlayer& three = MakeParticipant(3);
    session->Receive({28, 0, 28, 3, 160, 1, 2});
    session->UpdateDelayedDeaths();
    EXPECT_FALSE(three.gameObject->IsDead()) << "one level update later";
    session->UpdateDelayedDeaths();
    EXPECT_TRUE(three.gameObject->IsDead()) << "two level updates later";
    EXPECT_FALSE(me.gameObject->IsDead());
    session->UpdateDelayedDeaths();
    EXPECT_EQ(three.delayedDeathFrames, 0);

    CGameObject& vehicle = *MakeHealthy(HealthData()).GetOwner();
    const struct {
        std::vector<uint8_t> message;
        float ownHealth;
        float vehicleHealth;
        bool riding;
    } cases[] = {{{102, 0, 0x80, 0x00}, 32768.0f / 65535.0f * 200.0f, 100.0f, false},
                 {{102, 0, 0xFF, 0xFF}, 200.0f, 100.0f, false},
                 {{102, 3, 0x40, 0x00}, 200.0f, 100.0f, false},
                 {{102, 3, 0x40, 0x00}, 200.0f, 16384.0f / 65535.0f * 200.0f, true}};
    for (const auto& c : cases) {
        me.vehicleObject = c.riding ? vehicle.GetHandle() : ObjectHandle();
        session->Receive(c.message);
        EXPECT_NEAR(me.gameObject->GetHealth(), c.ownHealth, 1e-3f) << int(c.message[1]) << c.riding;
        EXPECT_NEAR(vehicle.GetHealth(), c.vehicleHealth, 1e-3f) << int(c.message[1]) << c.riding;
    }

    session->Receive({153, 0, 0, 0, 12, 0, 0, 1, 0x2C});
    EXPECT_EQ(me.hitCount, 12);
    EXPECT_EQ(me.volleyCount, 300);
}

} // namespace
