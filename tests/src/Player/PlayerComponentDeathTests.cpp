// The player hit, killed and brought back: the sprint's damage factor, the hurt sounds, the session's respawn
// timing, going down and dying in game mode 7, the checkpoint record and the checkpoint save.
#include "Data/CDataStream.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponManager.h"

#include "tests/src/Player/PlayerLifeTestWorld.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

using PlayerDeathTest = tests::PlayerLifeTest;
using tests::SavingHost;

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
