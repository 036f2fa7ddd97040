// The player hit, killed and brought back: the sprint's damage factor, the hurt sounds, the session's respawn
// timing, going down and dying in game mode 7, the checkpoint record and the checkpoint save.
#include "Data/CDataStream.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Player/CHealthComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Sound/CSoundManager.h"
#include "GameThread/GameTime.h"
#include "platform/app/RunLoopClock.h"

#include "tests/src/Navigation/StaticWorld.h"
#include "tests/src/Player/HealthTestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

// Knows the names it was given (id = position + 1) and records what plays and what the emitters are told.
class NamedSounds : public CSoundManager {
public:
    int32_t GetSoundId(const std::string& name) const override {
        const auto found = ids.find(name);
        return found != ids.end() ? found->second : -1;
    }
    CustomEmitterHandle PlaySound(int32_t soundId, int loop) override {
        played.push_back(soundId);
        return {soundId, loop};
    }
    void SendSoundEvent(int32_t /*soundId*/, const CustomEmitterHandle& /*emitter*/, const char* event) override {
        events.emplace_back(event);
    }
    void SetMusicStateById(int32_t /*soundId*/, const CustomEmitterHandle& /*emitter*/,
                           const std::string& state) override {
        musicStates.push_back(state);
    }
    int64_t PlaySoundByName(const std::string& name, int /*loop*/, int /*fadeInMs*/) override {
        byName.push_back(name);
        return 1;
    }
    std::map<std::string, int32_t> ids;
    std::vector<int32_t> played;
    std::vector<std::string> events;
    std::vector<std::string> musicStates;
    std::vector<std::string> byName;
};

class Session : public GameMpManager {
public:
    Session(bool server, int32_t gameMode) {
        m_transport = std::make_unique<Comms>(server);
        m_myPlayerId = 0;
        SetGameMode(gameMode);
    }
    int Count(uint8_t type) const {
        int count = 0;
        for (const auto& [sent, index] : GetPlayerMessages()) {
            count += sent == type ? 1 : 0;
        }
        return count;
    }
};

class SavingHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return false; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override {
        ++saves;
        return saveWorks;
    }
    int saves = 0;
    bool saveWorks = true;
};

class PlayerDeathTest : public tests::StaticWorld<tests::HealthWorldTest> {
protected:
    void SetUp() override {
        StaticWorld::SetUp();
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        data.MoverTuning1 = 1.0f;
        data.MoverTuning2 = 1.0f;
        data.MoverTuning3 = 1.0f;
        data.MoverTuning6 = 40.0f;
        data.MoverTuning7 = 60.0f;
        data.MoverVector = {0.0f, 0.0f, -20.0f};
        data.SprintTime = 1.0f;
        data.SprintRecovery = 1.0f;
        data.JumpDamageFactor = 0.5f;
        sounds.ids = {{"hurt_a", 1}, {"hurt_b", 2}, {"qev_breathing_system", 9}};
    }
    void TearDown() override {
        SetLevelHost(nullptr);
        objects.clear();
        session.reset();
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
        StaticWorld::TearDown();
    }
    static void AdvanceMs(int milliseconds) { platform::app::RunLoopClock::advance(milliseconds / 1000.0); }

    PlayerComponent& MakePlayer() {
        BuildWorld(40.0f, 3, {});
        CGameObject& object = MakeObject(15);
        player = AddComponent<PlayerComponent>(object, COMPONENT_PLAYER, &Keep(data));
        player->config = &control;
        player->CreateData(nullptr);
        health = &MakeHealthy(HealthData(100.0f), &object);
        global.Update();
        return *player;
    }
    void Hit(float amount, int32_t kind = 0) {
        TDamageInfo damage;
        damage.amount = amount;
        damage.kind = kind;
        health->TakeDamage(&damage, false, false);
    }
    // The player in slot 0 and another active participant in slot 1, standing near it.
    void Join(bool server, int32_t gameMode) {
        session = std::make_unique<Session>(server, gameMode);
        MpPlayer& local = session->GetPlayer(0);
        local.gameObject = player->GetOwner();
        local.active = true;
        other = &MakeObject(16);
        MpPlayer& remote = session->GetPlayer(1);
        remote.gameObject = other;
        remote.active = true;
    }

    NamedSounds sounds;
    CComponentPlayerComponent data;
    CComponentPlayerControl control;
    PlayerComponent* player = nullptr;
    CHealthComponent* health = nullptr;
    CGameObject* other = nullptr;
    std::unique_ptr<Session> session;
};

TEST_F(PlayerDeathTest, TheSprintFactorIsTakenOnceBeforeTheHealthEvenAfterTwoRespawns) {
    data.SprintDamageFactor = 0.5f;
    MakePlayer();
    tests::HealthListener& listener = Listen(*health);
    player->Respawn();
    player->Respawn();
    ASSERT_EQ(health->GetHitListeners().GetCount(), 2) << "the player and the probe, once each";

    player->flicked = true;
    Hit(50.0f);
    EXPECT_FLOAT_EQ(health->GetHealth(), 75.0f);
    std::vector<float> hits;
    for (const auto& [message, value] : listener.heard) {
        if (message == CHealthComponent::kMessageHit) {
            hits.push_back(value);
        }
    }
    EXPECT_EQ(hits, std::vector<float>{25.0f});

    player->flicked = false;
    Hit(50.0f);
    EXPECT_FLOAT_EQ(health->GetHealth(), 25.0f) << "without the sprint the damage is whole";
}

TEST_F(PlayerDeathTest, HurtSoundsComeByKindAndAnEmptyListPlaysNothing) {
    CContainerMeleeHitSound two;
    two.DamageKind = 3;
    two.Sounds.resize(2);
    two.Sounds[0].SoundName = "hurt_a";
    two.Sounds[1].SoundName = "hurt_b";
    CContainerMeleeHitSound empty;
    empty.DamageKind = 5;
    CContainerMeleeHitSound unknown;
    unknown.DamageKind = 6;
    unknown.Sounds.resize(1);
    unknown.Sounds[0].SoundName = "no_such_sound";
    data.MeleeHitSounds = {two, empty, unknown};
    MakePlayer();

    for (int i = 0; i < 20; ++i) {
        const int32_t id = player->PickHurtSound(3);
        EXPECT_TRUE(id == 1 || id == 2) << id;
    }
    EXPECT_EQ(player->PickHurtSound(4), -1) << "a kind without an entry";
    EXPECT_EQ(player->PickHurtSound(5), -1) << "a kind with an empty list";
    EXPECT_EQ(player->PickHurtSound(6), -1) << "a list of unknown names";

    sounds.played.clear();
    player->PlayHurtSound(5);
    player->PlayHurtSound(4);
    EXPECT_TRUE(sounds.played.empty());
    player->PlayHurtSound(3);
    ASSERT_EQ(sounds.played.size(), 1u);
}

TEST_F(PlayerDeathTest, AClientAsksOncePerDeathAtTheLeadTime) {
    MakePlayer();
    Join(false, 1);
    session->SetRespawnLeadTime(300);
    session->GetPlayer(0).dead = true;
    player->Update(33);
    ASSERT_TRUE(player->IsDeathSeen());
    EXPECT_EQ(session->GetPlayer(0).respawnCountdownMs, 5000);

    AdvanceMs(4700);
    player->Update(33);
    EXPECT_EQ(session->Count(GameMpManager::kMessageRequestRespawn), 0) << "not before the lead time";
    AdvanceMs(1);
    player->Update(33);
    EXPECT_EQ(session->Count(GameMpManager::kMessageRequestRespawn), 1);
    EXPECT_EQ(session->Count(GameMpManager::kMessageLoadout), 1);
    AdvanceMs(2000);
    player->Update(33);
    EXPECT_EQ(session->Count(GameMpManager::kMessageRequestRespawn), 1) << "once per death";
    EXPECT_EQ(session->GetPlayer(0).respawnCountdownMs, 0) << "the countdown never goes below 0";
}

TEST_F(PlayerDeathTest, TheServerRespawnsOnTheFirstFrameAfterTheDelay) {
    MakePlayer();
    Join(true, 1);
    Hit(200.0f);
    ASSERT_TRUE(player->GetOwner()->IsDead());
    player->Update(33);
    ASSERT_TRUE(player->IsDeathSeen());
    AdvanceMs(5000);
    player->Update(33);
    EXPECT_TRUE(player->GetOwner()->IsDead()) << "exactly 5000 ms is not past the delay";
    AdvanceMs(1);
    player->Update(33);
    EXPECT_FALSE(player->GetOwner()->IsDead());
    EXPECT_FLOAT_EQ(health->GetHealth(), 100.0f);
    EXPECT_FALSE(player->IsDeathSeen());
    EXPECT_FALSE(session->GetPlayer(0).dead);
    EXPECT_EQ(session->Count(GameMpManager::kMessageTeamAndClass), 1);
    EXPECT_EQ(player->GetKiller(), nullptr);
}

TEST_F(PlayerDeathTest, InGameMode7ADownedPlayerDiesOnceTenSecondsHavePassedAndIsARevivePartner) {
    MakePlayer();
    Join(true, 7);
    player->Down();
    EXPECT_EQ(player->GetMovementState(), PlayerComponent::kMovementDowned);
    EXPECT_FLOAT_EQ(health->GetHealth(), 1.0f);
    ASSERT_TRUE(session->GetPlayer(0).downed);

    AdvanceMs(10000);
    player->Update(33);
    EXPECT_FALSE(player->GetOwner()->IsDead()) << "10,000 ms is not more than 10,000";
    AdvanceMs(1);
    player->Update(33);
    EXPECT_TRUE(player->GetOwner()->IsDead());
    EXPECT_EQ(session->GetSentDeadMessages().size(), 1u);
    player->Update(33);
    EXPECT_EQ(session->GetSentDeadMessages().size(), 1u) << "the downed player dies once";
}

TEST_F(PlayerDeathTest, TheLastPlayerInReachDecidesTheReviveCandidate) {
    MakePlayer();
    Join(true, 7);
    CGameObject& third = MakeObject(17);
    MpPlayer& thirdPlayer = session->GetPlayer(2);
    thirdPlayer.gameObject = &third;
    thirdPlayer.active = true;
    player->GetOwner()->SetPosition({0.0f, 0.0f, 0.0f});
    other->SetPosition({3.0f, 0.0f, 0.0f});
    third.SetPosition({0.0f, 4.9f, 0.0f});

    session->GetPlayer(1).downed = true;
    player->UpdateMpDeath();
    EXPECT_EQ(player->GetReviveCandidate(), nullptr) << "the standing player later in order decides";
    thirdPlayer.downed = true;
    player->UpdateMpDeath();
    EXPECT_EQ(player->GetReviveCandidate(), &third);
    third.SetPosition({0.0f, 5.0f, 0.0f});
    player->UpdateMpDeath();
    EXPECT_EQ(player->GetReviveCandidate(), other) << "5 units is out of reach";

    player->ThrowMedBox();
    EXPECT_FALSE(session->GetPlayer(1).downed);
    EXPECT_EQ(session->Count(GameMpManager::kMessageReviveDone), 1);
}

TEST_F(PlayerDeathTest, TheCheckpointRecordIsPinnedAndReadBack) {
    MakePlayer();
    level.SetCheckpointNumber(7);
    player->SetSprintAllowed(false);
    player->SetJumpLimit(2.5f);
    EXPECT_FLOAT_EQ(player->GetJumpDamageFactor(), 0.5f) << "copied from the data";

    // The weapons' and the powers' records lead.
    CDataStream weapons(64);
    player->GetWeaponManager()->SaveState(weapons);
    player->GetSpecialPowers()->SaveState(weapons);
    CDataStream stream(256);
    player->SaveState(stream);
    const int head = weapons.GetPosition();
    const std::vector<uint8_t> tail = {0, 0, 0, 7,    0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0xFF, 0xFF, 0xFF,
                                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0,    0x40, 0x20, 0,    0,    0x3F, 0,    0,    0};
    ASSERT_EQ(stream.GetPosition(), head + static_cast<int>(tail.size()));
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.GetData());
    EXPECT_EQ(std::vector<uint8_t>(bytes + head, bytes + stream.GetPosition()), tail);

    // Read back into changed values: a spawn point id without a spawn point leaves the player where it is.
    player->SetSprintAllowed(true);
    player->SetJumpLimit(0.0f);
    player->SetJumpDamageFactor(1.0f);
    level.SetCheckpointNumber(1);
    player->GetOwner()->SetPosition({3.0f, 4.0f, 0.0f});
    stream.SetPosition(0);
    player->LoadState(stream);
    EXPECT_EQ(stream.GetPosition(), head + static_cast<int>(tail.size()));
    EXPECT_EQ(level.GetCheckpointNumber(), 7);
    EXPECT_FLOAT_EQ(player->GetJumpLimit(), 2.5f);
    EXPECT_FLOAT_EQ(player->GetJumpDamageFactor(), 0.5f);
    EXPECT_EQ(player->GetOwner()->GetPosition(), vector3df(3.0f, 4.0f, 0.0f));

    // A record cut short changes nothing and ends at the data's end.
    CDataStream cut(stream.GetData(), head + 5, false);
    player->SetJumpLimit(9.0f);
    player->LoadState(cut);
    EXPECT_FLOAT_EQ(player->GetJumpLimit(), 9.0f);
    EXPECT_EQ(cut.GetPosition(), cut.GetSize());
}

TEST_F(PlayerDeathTest, SavingProgressDeactivatesTheCheckpointAndASpawnPointPlacesThePlayer) {
    MakePlayer();
    SavingHost host;
    SetLevelHost(&host);
    auto* zone = new CZone;
    zone->SetId(3);
    level.GetZoneManager()->AddZone(zone);
    auto* spawnPoint = new CSpawnPointObject;
    spawnPoint->SetId(21);
    spawnPoint->SetActive(true);
    spawnPoint->SetPosition({5.0f, 6.0f, 0.0f});
    zone->AddSpawnPoint(spawnPoint);
    spawnPoint->SetZone(zone);
    player->GetOwner()->SetZone(zone);

    player->SaveProgress(nullptr);
    EXPECT_EQ(level.GetCheckpointNumber(), 21);
    EXPECT_FALSE(spawnPoint->IsActive()) << "a checkpoint saves once";
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(sounds.byName, std::vector<std::string>{PlayerComponent::kProgressSavedSound});
    player->SaveProgress(nullptr);
    EXPECT_EQ(host.saves, 1) << "no enabled checkpoint is left in the zone";

    host.saveWorks = false;
    player->SaveProgressById(99);
    EXPECT_EQ(host.saves, 2) << "an id without a spawn point still saves";
    EXPECT_EQ(sounds.byName.size(), 1u) << "a failed save plays nothing";

    level.SetCheckpointNumber(21);
    player->PlaceAtSpawnPoint();
    EXPECT_EQ(player->GetOwner()->GetPosition(), vector3df(5.0f, 6.0f, 0.0f));
    EXPECT_EQ(level.GetZoneManager()->GetCurrentZone(), zone);
    // The zone keeps its spawn points apart from its objects.
    player->GetOwner()->SetZone(nullptr);
    spawnPoint->SetZone(nullptr);
}

} // namespace
