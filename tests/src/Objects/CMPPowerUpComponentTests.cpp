// The multiplayer power-up (type 120): what it gives (health, armour overflow, a refused full-health pick-up),
// who takes it when two players touch it, its messages 37 and 40, and its return after its respawn seconds.
#include "Multiplayer/CMPPowerUpComponent.h"

#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Objects/Records/CComponentMPPowerUp.h"
#include "Player/CHealthComponent.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include "ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
// Messages carry this id as four bytes, high byte first: 500 is 0x01F4, hence the bytes 0, 0,
// 0x01, 0xF4 in the expected packets below.
constexpr int32_t kPowerUpId = 500;

class CMPPowerUpTest : public tests::ComponentWorldTest {
protected:
    // The world is set up and the multiplayer components are registered before the session exists.
    // Its players then point at bodies that the world's fixture made.
    void SetUp() override {
        ComponentWorldTest::SetUp();
        RegisterMultiplayerComponents();
        session = std::make_unique<tests::HostedSession>(true);
        session->SetMatchRunning(true);
        // Players 1 and 2 play on devices 1 and 2; every player starts far away with 40 of 100 health.
        for (int32_t id = 0; id < 3; ++id) {
            if (id > 0) {
                session->AddPlayerDetails("player", id, id, nullptr);
                session->SetPlayerStatusActive(id);
            }
            CGameObject& body = MakeObject(7);
            body.SetActive(true);
            // A distance of 100 against a pick-up radius of 2 keeps every body out of reach until
            // a test moves it.
            body.SetPosition({100.0f, 0.0f, 0.0f});
            auto* health = new CHealthComponent(&body);
            body.AddComponent(health);
            health->SetMaxHealth(100.0f);
            health->SetHealth(40.0f);
            MpPlayer& player = session->GetPlayer(id);
            player.playerIndex = id;
            player.active = true;
            player.gameObject = &body;
        }
    }
    // The session goes first, because its players hold raw pointers to bodies that belong to the
    // world.
    void TearDown() override {
        session.reset();
        ComponentWorldTest::TearDown();
    }
    // Builds a started power-up with id 500. The amount travels in value5 and the respawn seconds
    // in returns, where 0 means it does not come back. The record goes through Keep because the
    // component is given only its address.
    CMPPowerUpComponent& MakePowerUp(int32_t kind, int32_t amount, int32_t respawnSeconds) {
        CComponentMPPowerUp& record = Keep(CComponentMPPowerUp{});
        record.kind = kind;
        record.pickUpRadius = 2;
        record.returns = respawnSeconds;
        record.value5 = amount;
        CGameObject& object = MakeObject(120);
        object.SetId(kPowerUpId);
        object.SetActive(true);
        auto* powerUp = AddComponent<CMPPowerUpComponent>(object, CMPPowerUpComponent::kTypeId, &record);
        powerUp->Init();
        return *powerUp;
    }
    CGameObject& Body(int32_t id) { return *session->GetPlayer(id).gameObject; }

    std::unique_ptr<tests::HostedSession> session;
};

TEST_F(CMPPowerUpTest, ItGivesHealthAndOverflowsIntoArmourButAFullPlayerRefusesHealth) {
    struct Case {
        const char* name;
        int32_t kind;
        float health;
        bool taken;
        float healthAfter;
        float armourAfter;
    };
    const Case cases[] = {
        {"health at full health", 3, 100.0f, false, 100.0f, 7.0f},
        {"health, capped", 3, 90.0f, true, 100.0f, 7.0f},
        {"armour overflow", 2, 90.0f, true, 100.0f, 15.0f},
        {"armour, all into health", 2, 60.0f, true, 85.0f, 0.0f},
        {"armour at full health", 2, 100.0f, true, 100.0f, 25.0f},
        {"sound only", 5, 50.0f, true, 50.0f, 7.0f},
    };
    // Kind 2 fills health first and sets armour to what is left over, replacing the old 7: 90 + 25
    // gives 100 health and 15 armour, while 60 + 25 gives 85 and 0. Kind 3 drops the excess and
    // leaves armour alone. Kind 5 changes neither value but still counts as taken.
    for (const Case& c : cases) {
        CMPPowerUpComponent& powerUp = MakePowerUp(c.kind, 25, 0);
        Body(1).SetHealth(c.health);
        // No overflow in the table comes to 7, so a kept armour value can be told from one that
        // was set.
        session->GetPlayer(1).armour = 7.0f;
        EXPECT_EQ(powerUp.ApplyToPlayer(1), c.taken) << c.name;
        EXPECT_EQ(Body(1).GetHealth(), c.healthAfter) << c.name;
        EXPECT_EQ(session->GetPlayer(1).armour, c.armourAfter) << c.name;
    }
}

TEST_F(CMPPowerUpTest, TheEarlierPlayerOfTheTableTakesItAndAFullOneLeavesItLying) {
    CMPPowerUpComponent& powerUp = MakePowerUp(3, 25, 0);
    CGameObject& object = *powerUp.GetOwner();
    // Player 1 at full health touches it: it stays.
    Body(1).SetHealth(100.0f);
    Body(1).SetPosition({1.0f, 0.0f, 0.0f});
    object.Update(16);
    EXPECT_TRUE(object.IsActive());
    // A refused pick-up sends nothing, not even to the player who touched it.
    EXPECT_TRUE(session->GetPlayerPacket(1).empty());
    // Players 1 and 2 both in reach, 1 hurt: the earlier takes it.
    Body(1).SetHealth(50.0f);
    // Both bodies are now at distance 1, so the order in the player table decides and not the
    // distance.
    Body(2).SetPosition({-1.0f, 0.0f, 0.0f});
    object.Update(16);
    EXPECT_FALSE(object.IsActive());
    EXPECT_EQ(Body(1).GetHealth(), 75.0f);
    EXPECT_EQ(Body(2).GetHealth(), 40.0f);
    // Message 40 {500, gone}, then 37 {player 1, object 500, index 0}, to every other player.
    const Bytes sent = {40, 0, 0, 0x01, 0xF4, 0, 37, 1, 0, 0, 0x01, 0xF4, 0};
    // Player 1 gets the same bytes as player 2 although player 1 took it, so the taker is not left
    // out.
    EXPECT_EQ(session->GetPlayerPacket(1), sent);
    EXPECT_EQ(session->GetPlayerPacket(2), sent);
    // Respawn seconds 0: never listed, gone for the match.
    EXPECT_TRUE(level.GetPowerUpRespawns().empty());
    session->UpdatePowerUpRespawns();
    EXPECT_FALSE(object.IsActive());
}

TEST_F(CMPPowerUpTest, ATakenPowerUpWithRespawnSecondsComesBackAndSaysSo) {
    // Kind 2, amount 25, back after 2 seconds.
    CMPPowerUpComponent& powerUp = MakePowerUp(2, 25, 2);
    CGameObject& object = *powerUp.GetOwner();
    // The level finds the waiting object through its zone.
    CZone& zone = *new CZone;
    level.GetZoneManager()->AddZone(&zone);
    object.SetZone(&zone);
    // Done before the pick-up, so that the zone already holds the object when the respawn looks
    // for it.
    zone.ApplyPendingObjects();
    Body(2).SetPosition({0.5f, 0.0f, 0.0f});
    object.Update(16);
    ASSERT_FALSE(object.IsActive());
    ASSERT_EQ(level.GetPowerUpRespawns().size(), 1u);
    // Drops the messages of the pick-up, so the packet compared at the end holds only what the
    // return sends.
    session->ResetPlayerPackets();
    session->UpdatePowerUpRespawns();
    EXPECT_FALSE(object.IsActive()) << "two seconds have not passed";
    // Moves the noted time back instead of waiting: 2001 ms is just past the 2 seconds.
    level.GetPowerUpRespawns()[0].timeMs -= 2001;
    session->UpdatePowerUpRespawns();
    EXPECT_TRUE(object.IsActive());
    EXPECT_TRUE(level.GetPowerUpRespawns().empty());
    // The last byte of message 40 is 1 for back, where the pick-up sent 0. No message 37 goes with
    // it, as no player took anything.
    EXPECT_EQ(session->GetPlayerPacket(1), (Bytes{40, 0, 0, 0x01, 0xF4, 1}));
    object.SetZone(nullptr);
}

TEST_F(CMPPowerUpTest, AReceivedTakeAppliesItToThatPlayerOnThisDevice) {
    CMPPowerUpComponent& powerUp = MakePowerUp(2, 25, 0);
    // Object ids are found through the level's zones.
    CZone& zone = *new CZone;
    level.GetZoneManager()->AddZone(&zone);
    powerUp.GetOwner()->SetZone(&zone);
    zone.ApplyPendingObjects();
    Body(2).SetHealth(90.0f);
    // Player 2 takes object 500. That body still stands 100 away, so a received take is applied
    // without a check of reach; 90 + 25 again gives 100 health and 15 armour.
    const Bytes taken = {37, 2, 0, 0, 0x01, 0xF4, 0};
    EXPECT_TRUE(session->HandlePowerUpTakenMessage(taken.data(), taken.size()));
    EXPECT_EQ(Body(2).GetHealth(), 100.0f);
    EXPECT_EQ(session->GetPlayer(2).armour, 15.0f);
    EXPECT_FALSE(powerUp.GetOwner()->IsActive());
    // 0x01F5 is 501, an id no object here has, so the handler returns false.
    const Bytes unknown = {37, 2, 0, 0, 0x01, 0xF5, 0};
    EXPECT_FALSE(session->HandlePowerUpTakenMessage(unknown.data(), unknown.size()));
    powerUp.GetOwner()->SetZone(nullptr);
}

} // namespace
