/*
 * Tests a team's home base by moving players and flags around it, calling Update once and reading
 * what changed in the flags, the player table and the host's broadcast packet. SetUp builds a
 * world in which one step is left for a capture: slot 0 already carries the enemy flag and only
 * has to come near the base. The tests then either take that step, spoil one condition at a time,
 * or change the game mode. Packets are read back through the decoder helpers, so the bytes sent
 * are checked along with the local state.
 */
#include "Objects/CHomeBaseComponent.h"

#include "AI/CActorsCollisionComponent.h"
#include "Level/CZone.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CFlagComponent.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentFlag.h"
#include "Objects/Records/CComponentHomeBase.h"
#include "tests/src/Multiplayer/FlagMessageDecoder.h"

#include "ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vantor::core::vector3df;
using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// The host of a capture-the-flag match whose player is in slot 0.
class FlagMatchHost : public GameMpManager {
public:
    FlagMatchHost() {
        m_transport = std::make_unique<Comms>(true);
        m_myPlayerId = 0;
        // Mode 3 is the one in which the base works; the tests switch to mode 1 to stand for any
        // other.
        SetGameMode(3);
        SetMatchRunning(true);
    }
};

// Team 1's base of radius 2 at (50, 0, 0); team 1's flag (54) at home at the origin, team 2's (55) with its
// home at (20, 0, 0), carried by slot 0. Slots 0 and 2 are of team 1, slot 1 of team 2; every player has a
// capsule of radius 0.5 and stands far away.
class CHomeBaseComponentTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        // The capture test expects this id as the zone of the flag state that is sent.
        zone.SetId(12);
        level.GetZoneManager()->AddZone(&zone);
        for (int32_t slot = 0; slot < 3; ++slot) {
            CGameObject& object = MakeObject(42);
            CComponentActorsCollision& capsule = Keep(CComponentActorsCollision{});
            capsule.radiusScale = 0.5f;
            capsule.heightScale = 2.0f;
            AddComponent(object, COMPONENT_ACTORS_COLLISION, &capsule)->Init();
            // 50 units from the base, whose reach is 2 + 0.5 = 2.5, so nobody qualifies until a
            // test moves a player.
            object.SetPosition({100.0f, 0.0f, 0.0f});
            players[slot] = &object;
        }
        for (int32_t slot = 0; slot < 3; ++slot) {
            MpPlayer& player = host.GetPlayer(slot);
            player.playerIndex = slot;
            player.active = true;
            player.gameObject = players[slot];
            player.team = slot == 1 ? 2 : 1;
        }
        ownFlag = MakeFlag(54, 1, {0.0f, 0.0f, 0.0f});
        enemyFlag = MakeFlag(55, 2, {20.0f, 0.0f, 0.0f});
        zone.ApplyPendingObjects();
        enemyFlag->PickUp(0);

        // The component is handed the record's address and is used long after SetUp returns, so
        // the record must come from Keep and not be a local.
        CComponentHomeBase& record = Keep(CComponentHomeBase{});
        record.radius = 2.0f;
        record.team = 1;
        base = &MakeObject(103);
        base->SetPosition({50.0f, 0.0f, 0.0f});
        component = AddComponent<CHomeBaseComponent>(*base, CHomeBaseComponent::kTypeId, &record);
        component->Init();
    }
    void TearDown() override {
        // The objects let go of the zone before the base class takes the world down.
        for (auto& object : objects) {
            object->SetZone(nullptr);
        }
        ComponentWorldTest::TearDown();
    }
    // The position has to be set before Init, as it is the home the flag goes back to: flag 55 is
    // made at (20, 0, 0) and is there again after a capture.
    CFlagComponent* MakeFlag(int32_t id, int32_t team, const vector3df& at) {
        CComponentFlag& record = Keep(CComponentFlag{});
        record.pickUpRadius = 1.0f;
        record.team = team;
        CGameObject& flag = MakeObject(102);
        flag.SetId(id);
        flag.SetPosition(at);
        flag.SetZone(&zone);
        auto* flagComponent = AddComponent<CFlagComponent>(flag, CFlagComponent::kTypeId, &record);
        flag.Init(&zone);
        return flagComponent;
    }

    FlagMatchHost host;
    // Allocated here and handed to the level's zone manager in SetUp; the fixture itself never
    // deletes it.
    CZone& zone = *new CZone;
    CGameObject* players[3] = {};
    CFlagComponent* ownFlag = nullptr;
    CFlagComponent* enemyFlag = nullptr;
    CGameObject* base = nullptr;
    CHomeBaseComponent* component = nullptr;
};

TEST_F(CHomeBaseComponentTest, ACarrierInsideTheBaseScoresWhileItsOwnFlagIsHomeAndOnlyTheFirstCounts) {
    // The pickup in SetUp may already have left flag states in the packet, so the test counts them
    // first and looks for exactly one more.
    const size_t statesBefore = tests::DecodeFlagStates(host, host.GetBroadcastPacket()).size();
    // 2.4 from the centre, just within the reach of 2.5.
    players[0]->SetPosition({52.4f, 0.0f, 0.0f});
    // Slot 2 qualifies as well, but only the first qualifying player in table order is considered.
    host.GetPlayer(2).carriedFlagId = 55;
    players[2]->SetPosition({50.0f, 0.0f, 0.0f});
    component->Update(16);
    EXPECT_EQ(enemyFlag->GetCarrier(), -1);
    EXPECT_EQ(enemyFlag->GetOwner()->GetPosition(), vector3df(20.0f, 0.0f, 0.0f));
    EXPECT_TRUE(enemyFlag->GetOwner()->IsActive());
    EXPECT_EQ(host.GetPlayer(0).carriedFlagId, 0);
    // Slot 2 keeps its entry, which shows that the loop over players ended with slot 0.
    EXPECT_EQ(host.GetPlayer(2).carriedFlagId, 55);
    const std::vector<tests::DecodedFlagState> states = tests::DecodeFlagStates(host, host.GetBroadcastPacket());
    ASSERT_EQ(states.size(), statesBefore + 1);
    const tests::DecodedFlagState& sent = states.back();
    EXPECT_EQ(sent.flagId, 55);
    EXPECT_EQ(sent.playerIndex, 0);
    EXPECT_EQ(sent.state, 1);
    EXPECT_EQ(sent.zoneId, 12);
    EXPECT_EQ(sent.home, 1);
    EXPECT_EQ(sent.killer, 255);
    // A single capture goes out although two players stood in the base with the flag.
    EXPECT_EQ(tests::DecodeFlagCaptures(host.GetBroadcastPacket()), (Pairs{{1, 0}}));
    EXPECT_EQ(host.GetTeamScore(1), 1);
    EXPECT_EQ(host.GetPlayer(0).captures, 1);
    EXPECT_EQ(host.GetVoiceQueue().back(), std::make_pair(int32_t(GameMpManager::VOICE_FLAG_CAPTURED_BY_OWN_TEAM), 0));
}

// Each case spoils one condition and leaves the others met, so a capture can only be held back by
// the condition named. All cases share one fixture, which is why the loop must restore everything
// an arrange step may have touched.
TEST_F(CHomeBaseComponentTest, NoCaptureWhenAnyConditionFails) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        // Exactly Radius + R away is outside.
        {"at the rim", [this] { players[0]->SetPosition({52.5f, 0.0f, 0.0f}); }},
        {"own flag carried",
         [this] {
             players[0]->SetPosition({50.0f, 0.0f, 0.0f});
             // The flag still lies at its home, so only its carrier can stop the capture.
             ownFlag->SetCarrier(1);
         }},
        {"own flag 1 from home",
         [this] {
             players[0]->SetPosition({50.0f, 0.0f, 0.0f});
             // Nobody carries the flag here; being away from home is enough to block the score.
             ownFlag->GetOwner()->SetPosition({1.0f, 0.0f, 0.0f});
         }},
        {"the other team's carrier",
         [this] {
             // Only the table entries change. The enemy flag itself still names slot 0 as carrier,
             // so the carrier check in the loop holds for this case too.
             host.GetPlayer(0).carriedFlagId = 0;
             host.GetPlayer(1).carriedFlagId = 54;
             players[1]->SetPosition({50.0f, 0.0f, 0.0f});
         }},
        {"another game mode",
         [this] {
             players[0]->SetPosition({50.0f, 0.0f, 0.0f});
             host.SetGameMode(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        component->Update(16);
        EXPECT_TRUE(tests::DecodeFlagCaptures(host.GetBroadcastPacket()).empty());
        EXPECT_EQ(enemyFlag->GetCarrier(), 0);
        // Back to the starting state for the next case.
        host.SetGameMode(3);
        for (CGameObject* player : players) {
            player->SetPosition({100.0f, 0.0f, 0.0f});
        }
        host.GetPlayer(0).carriedFlagId = 55;
        host.GetPlayer(1).carriedFlagId = 0;
        host.GetPlayer(2).carriedFlagId = 0;
        ownFlag = dynamic_cast<CFlagComponent*>(level.FindObject(54)->GetComponent(CFlagComponent::kTypeId));
        // Undoes both cases on the team's own flag: -1 is no carrier, and the origin is its home.
        ownFlag->SetCarrier(-1);
        ownFlag->GetOwner()->SetPosition({0.0f, 0.0f, 0.0f});
    }
}

TEST_F(CHomeBaseComponentTest, TheBaseIsInactiveOutsideCaptureTheFlag) {
    EXPECT_TRUE(base->IsActive());
    host.SetGameMode(1);
    // Init decides whether the base is active from the mode set at that moment, so it is run again
    // after the change.
    component->Init();
    EXPECT_FALSE(base->IsActive());
    // The mode is right again and the carrier stands in the centre, but Init is not repeated: the
    // base stays inactive and Update must not score.
    host.SetGameMode(3);
    players[0]->SetPosition({50.0f, 0.0f, 0.0f});
    component->Update(16);
    EXPECT_TRUE(tests::DecodeFlagCaptures(host.GetBroadcastPacket()).empty());
}

} // namespace
