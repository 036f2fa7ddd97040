#include "Objects/CFlagComponent.h"

#include "AI/CActorsCollisionComponent.h"
#include "Level/CZone.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentFlag.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "tests/src/Multiplayer/FlagMessageDecoder.h"

#include "ComponentWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;

// The host of a capture-the-flag match whose player is in slot 0; a flag taken gains 20, returned 30.
class MatchHost : public GameMpManager {
public:
    MatchHost() {
        m_transport = std::make_unique<Comms>(true);
        m_myPlayerId = 0;
        SetGameMode(3);
        SetMatchRunning(true);
        CComponentMPXPGain gains;
        gains.xp[12] = 20;
        gains.xp[13] = 30;
        LoadXpGainTable(&gains);
    }
    std::vector<tests::DecodedFlagState> SentFlagStates() const { return tests::DecodeFlagStates(*this, GetBroadcastPacket()); }
};

class CFlagComponentTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        home.SetId(12);
        level.GetZoneManager()->AddZone(&home);
        // Slot 0: this device's player of team 1; slot 1: a player of team 2; both with a capsule of radius
        // 0.5, far away.
        for (int32_t slot = 0; slot < 2; ++slot) {
            CGameObject& object = MakeObject(42);
            CComponentActorsCollision& capsule = Keep(CComponentActorsCollision{});
            capsule.radiusScale = 0.5f;
            capsule.heightScale = 2.0f;
            AddComponent(object, COMPONENT_ACTORS_COLLISION, &capsule)->Init();
            object.SetPosition({100.0f, 0.0f, 0.0f});
            MpPlayer& player = host.GetPlayer(slot);
            player.active = true;
            player.gameObject = &object;
            player.team = slot + 1;
            players[slot] = &object;
        }
    }
    void TearDown() override {
        for (auto& object : objects) {
            object->SetZone(nullptr);
        }
        ComponentWorldTest::TearDown();
    }
    // The flag of team 2 at the origin of its home zone, with a pick-up radius of 1.
    CFlagComponent* MakeFlag() {
        CComponentFlag& record = Keep(CComponentFlag{});
        record.pickUpRadius = 1.0f;
        record.team = 2;
        flag = &MakeObject(102);
        flag->SetId(55);
        flag->SetZone(&home);
        auto* component = AddComponent<CFlagComponent>(*flag, CFlagComponent::kTypeId, &record);
        flag->Init(&home);
        return component;
    }

    MatchHost host;
    // The level's from SetUp on.
    CZone& home = *new CZone;
    CGameObject* players[2] = {};
    CGameObject* flag = nullptr;
};

TEST_F(CFlagComponentTest, InitRecordsTheHomeAndHidesTheFlagOutsideCaptureTheFlag) {
    CFlagComponent* component = MakeFlag();
    EXPECT_TRUE(flag->IsActive());
    EXPECT_EQ(level.GetFlagRecord(2).objectId, 55);
    EXPECT_EQ(component->GetHomeZoneId(), 12);
    EXPECT_EQ(component->GetCarrier(), -1);
    host.SetGameMode(1);
    MakeFlag();
    EXPECT_FALSE(flag->IsActive());
}

TEST_F(CFlagComponentTest, AnEnemyTakesTheFlagAndItsOwnTeamSendsItHomeFromWhereItFell) {
    CFlagComponent* component = MakeFlag();

    // The flag's own team touching it at home leaves it there.
    players[1]->SetPosition({1.0f, 0.0f, 0.0f});
    component->Update(16);
    EXPECT_EQ(component->GetCarrier(), -1);
    EXPECT_EQ(host.GetPlayer(1).score, 0) << "nothing scored";

    // Touch distance is pick-up radius plus collision radius, compared with "less than".
    players[0]->SetPosition({1.5f, 0.0f, 0.0f});
    component->Update(16);
    EXPECT_EQ(component->GetCarrier(), -1);
    players[0]->SetPosition({1.4f, 0.0f, 0.0f});
    component->Update(16);
    EXPECT_EQ(component->GetCarrier(), 0);
    EXPECT_EQ(host.GetPlayer(0).carriedFlagId, 55);
    EXPECT_FALSE(flag->IsActive());
    ASSERT_EQ(host.SentFlagStates().size(), 1u);
    EXPECT_EQ(host.SentFlagStates()[0].flagId, 55);
    EXPECT_EQ(host.SentFlagStates()[0].playerIndex, 0);
    EXPECT_EQ(host.SentFlagStates()[0].state, 1);
    EXPECT_EQ(host.SentFlagStates()[0].home, 0);
    EXPECT_EQ(host.SentFlagStates()[0].killer, 255);
    EXPECT_EQ(host.SentFlagStates()[0].zoneId, 12);
    EXPECT_EQ(host.GetPlayer(0).score, 20) << "the taker scores";
    EXPECT_EQ(level.GetLastScreenFlash().value, 1);
    // This device's own player took it: the taker's line (24), not the flag-taken warning.
    EXPECT_EQ(host.GetVoiceQueue(), (std::vector<std::pair<int32_t, int32_t>>{{24, 0}}));

    // The carrier dies: the flag falls where it was, free again (done by the carrier's health).
    flag->SetActive(true);
    flag->SetPosition({30.0f, 0.0f, 0.0f});
    component->SetCarrier(-1);
    host.GetPlayer(0).carriedFlagId = 0;
    players[1]->SetPosition({30.5f, 0.0f, 0.0f});
    component->Update(16);
    EXPECT_EQ(flag->GetPosition(), vector3df());
    EXPECT_EQ(flag->GetZone(), &home);
    EXPECT_TRUE(flag->IsActive());
    ASSERT_EQ(host.SentFlagStates().size(), 2u);
    EXPECT_EQ(host.SentFlagStates()[1].state, 0);
    EXPECT_EQ(host.SentFlagStates()[1].home, 1);
    EXPECT_EQ(host.SentFlagStates()[1].playerIndex, 1);
    EXPECT_EQ(host.GetPlayer(1).score, 30) << "the returner scores";
    EXPECT_EQ(host.GetVoiceQueue(),
              (std::vector<std::pair<int32_t, int32_t>>{{24, 0}, {GameMpManager::VOICE_FLAG_RETURNED_BY_OTHER_TEAM, 0}}));
}

TEST_F(CFlagComponentTest, OnlyTheFirstQualifyingPlayerActsAndCarriersTakeNoSecondFlag) {
    CFlagComponent* component = MakeFlag();
    host.GetPlayer(0).carriedFlagId = 9; // already carries the other flag
    players[0]->SetPosition({0.5f, 0.0f, 0.0f});
    component->Update(16);
    EXPECT_EQ(component->GetCarrier(), -1);

    host.GetPlayer(0).carriedFlagId = 0;
    // A copy first: making slot 2 can move the players, so a reference to slot 0 would dangle.
    MpPlayer second = host.GetPlayer(0);
    second.playerIndex = 2;
    host.GetPlayer(2) = second;
    component->Update(16);
    EXPECT_EQ(component->GetCarrier(), 0);
    EXPECT_EQ(host.GetPlayer(0).score, 20) << "one take, scored once";
    EXPECT_EQ(host.GetPlayer(2).score, 0);
}

TEST_F(CFlagComponentTest, TheMatchStartSendsACarriedFlagHome) {
    CFlagComponent* component = MakeFlag();
    home.ApplyPendingObjects();
    players[0]->SetPosition({0.5f, 0.0f, 0.0f});
    component->Update(16);
    ASSERT_EQ(component->GetCarrier(), 0);
    flag->SetPosition({30.0f, 0.0f, 0.0f});
    // Outside capture the flag the flags stay as they are.
    host.SetGameMode(4);
    host.ResetMatchObjectives();
    EXPECT_EQ(component->GetCarrier(), 0);
    host.SetGameMode(3);
    host.ResetMatchObjectives();
    EXPECT_EQ(component->GetCarrier(), -1);
    EXPECT_EQ(flag->GetPosition(), vector3df());
    EXPECT_TRUE(flag->IsActive());
    EXPECT_EQ(host.GetPlayer(0).carriedFlagId, 0);
}

TEST_F(CFlagComponentTest, NothingHappensOnAClientOrBeforeTheMatchRuns) {
    CFlagComponent* component = MakeFlag();
    players[0]->SetPosition({0.5f, 0.0f, 0.0f});
    host.SetMatchRunning(false);
    component->Update(16);
    EXPECT_EQ(component->GetCarrier(), -1);
    host.SetMatchRunning(true);
    component->PickUp(7); // a slot the session lacks
    EXPECT_EQ(component->GetCarrier(), -1);
    EXPECT_TRUE(host.SentFlagStates().empty());
}

} // namespace
