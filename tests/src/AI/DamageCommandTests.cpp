// The damage commands of level scripts: the share of the frame for damage per second, the local player, a
// trigger's target, and what a session's server tells its peers.
#include "Level/CTriggerComponent.h"
#include "Level/CZone.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentTrigger.h"
#include "Script/CScriptManager.h"

#include "AITestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tests {
namespace {

// A session on the local network in which this device is player 0, hosting or not.
class LocalSession : public GameMpManager {
public:
    explicit LocalSession(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = 0;
    }
};

class DamageCommandTest : public AIWorldTest {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        host = CScriptManager::GetInstance();
        ASSERT_NE(host, nullptr);
        level.GetZoneManager()->AddZone(&zone);
        zone.AddActiveRef();
        level.SetFrameMs(33);
    }
    void Run(const std::string& text) { ASSERT_EQ(host->LoadChunk(text.data(), text.size(), "test", true), 0) << text; }
    // A living object of the running zone with 100 health.
    CGameObject& Target(int32_t id) {
        CGameObject& object = MakeObject(80);
        object.SetId(id);
        Healthy(object);
        object.Init(nullptr);
        object.SetActive(true);
        object.SetZone(&zone);
        level.PreUpdate();
        return object;
    }

    CScriptManager* host = nullptr;
    CZone& zone = *new CZone;
};

TEST_F(DamageCommandTest, DamagePerSecondTakesTheFramesShare) {
    CGameObject& target = Target(12);
    struct SCase {
        const char* call;
        float health;
    };
    const SCase cases[] = {
        {"GiveDamage(12, 100)", 96.7f},        // 100 per second over 33 ms
        {"GiveDamage(12, 100, true)", 93.4f},  // the same
        {"GiveDamage(12, 40, false)", 53.4f},  // the whole amount
        {"GiveDamage(99, 40, false)", 53.4f},  // no such object
        {"GiveDamage(12, 1.9, false)", 52.4f}, // the amount is an integer
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.call);
        Run(c.call);
        EXPECT_NEAR(target.GetHealth(), c.health, 1e-3f);
    }
}

TEST_F(DamageCommandTest, ThePlayerTakesDamageAndDiesWithoutMessagesOutsideASession) {
    GameMpManager offline; // no transport: not a session
    Run("GiveDamageMC(30, false, false)");
    EXPECT_NEAR(player->GetHealth(), 70.0f, 1e-3f);
    Run("GiveDamageMC(1000, false, false)");
    EXPECT_TRUE(player->IsDead());
    EXPECT_TRUE(offline.GetSentDamageMessages().empty());
    EXPECT_TRUE(offline.GetSentDeadMessages().empty());
}

TEST_F(DamageCommandTest, TheServerTellsItsPeersOfTheDamageAndTheDeath) {
    CGameObject& target = Target(12);
    LocalSession server(true);
    Run("GiveDamage(12, 60, false)");
    ASSERT_EQ(server.GetSentDamageMessages().size(), 1u);
    EXPECT_EQ(server.GetSentDamageMessages()[0].victim.Get(), &target);
    EXPECT_EQ(server.GetSentDamageMessages()[0].amount, 60.0f);
    EXPECT_TRUE(server.GetSentDeadMessages().empty());
    Run("GiveDamage(12, 60, false)");
    EXPECT_TRUE(target.IsDead());
    ASSERT_EQ(server.GetSentDeadMessages().size(), 1u);
    EXPECT_EQ(server.GetSentDeadMessages()[0].dead.Get(), &target);
    EXPECT_TRUE(server.GetSentDeadMessages()[0].killer.IsNone()) << "no killer";
}

// Only a session's host kills: every active NPC of the networked list dies and its death is sent; an NPC
// destroyed after it was listed is passed over.
TEST_F(DamageCommandTest, KillAllEnemiesKillsTheActiveNetworkedNpcsOnTheHostOnly) {
    CGameObject& networked = Target(12);
    CGameObject& asleep = Target(13);
    asleep.SetActive(false);
    CGameObject& unlisted = Target(14);
    CGameObject& gone = Target(15);
    Run("KillAllEnemies()");
    EXPECT_FALSE(networked.IsDead()) << "single player";
    {
        LocalSession client(false);
        client.RegisterNetObject(&networked);
        Run("KillAllEnemies()");
        EXPECT_FALSE(networked.IsDead()) << "a client";
    }
    LocalSession server(true);
    for (CGameObject* npc : {&networked, &asleep, &gone}) {
        server.RegisterNetObject(npc);
    }
    Destroy(gone);
    Run("KillAllEnemies()");
    EXPECT_TRUE(networked.IsDead());
    EXPECT_FALSE(asleep.IsDead());
    EXPECT_FALSE(unlisted.IsDead());
    ASSERT_EQ(server.GetSentDeadMessages().size(), 1u);
    EXPECT_EQ(server.GetSentDeadMessages()[0].dead.Get(), &networked);
    EXPECT_TRUE(server.GetSentDeadMessages()[0].killer.IsNone());
}

TEST_F(DamageCommandTest, AScriptTargetNeedsATriggerWithATargetAndNoClient) {
    CGameObject& plain = Target(12);
    CGameObject& trigger = Target(13);
    AddComponent(trigger, CTriggerComponent::kTypeId, &Keep(CComponentTrigger()));
    Run("GiveDamageToScriptTarget(12, 50, false) GiveDamageToScriptTarget(13, 50, false)");
    EXPECT_EQ(plain.GetHealth(), 100.0f);
    EXPECT_EQ(trigger.GetHealth(), 100.0f);
    LocalSession client(false);
    Run("GiveDamageToScriptTarget(13, 50, false)");
    EXPECT_TRUE(client.GetSentDamageMessages().empty());
}

} // namespace
} // namespace tests
