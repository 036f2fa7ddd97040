// The damage commands of level scripts: the share of the frame for damage per second, the local player, a
// trigger's target, and what a session's server tells its peers.
#include "Level/CLevel.h"
#include "Level/CTriggerComponent.h"
#include "Level/CZone.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentTrigger.h"
#include "Player/CTargetableComponent.h"
#include "Script/CScriptManager.h"

#include "AITestWorld.h"
#include "tests/src/Multiplayer/DeathMessageDecoder.h"
#include "tests/src/Multiplayer/VehicleMessageDecoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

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

    // Only a targetable object gets a network id unless it is an NPC.
    static CGameObject* Targetable(CGameObject& object) {
        object.AddComponent(new CTargetableComponent(&object));
        return &object;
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
    EXPECT_TRUE(DecodeDeaths(offline.GetBroadcastPacket()).empty());
}

TEST_F(DamageCommandTest, TheServerTellsItsPeersOfTheDamageAndTheDeath) {
    CGameObject& target = Target(12);
    LocalSession server(true);
    Run("GiveDamage(12, 60, false)");
    ASSERT_EQ(server.GetSentDamageMessages().size(), 1u);
    EXPECT_EQ(server.GetSentDamageMessages()[0].victim.Get(), &target);
    EXPECT_EQ(server.GetSentDamageMessages()[0].amount, 60.0f);
    EXPECT_TRUE(DecodeDeaths(server.GetBroadcastPacket()).empty());
    Run("GiveDamage(12, 60, false)");
    EXPECT_TRUE(target.IsDead());
    const std::vector<DecodedDeath> deaths = DecodeDeaths(server.GetBroadcastPacket());
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].victimId, NetworkIdOf(server, &target)) << "an object the session does not name: 255";
    EXPECT_EQ(deaths[0].killerId, GameMpManager::kNoNetworkId) << "no killer";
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
        client.RegisterNetObject(Targetable(networked));
        Run("KillAllEnemies()");
        EXPECT_FALSE(networked.IsDead()) << "a client";
    }
    LocalSession server(true);
    for (CGameObject* npc : {&networked, Targetable(asleep), Targetable(gone)}) {
        server.RegisterNetObject(npc);
    }
    Destroy(gone);
    const int32_t networkedId = NetworkIdOf(server, &networked);
    Run("KillAllEnemies()");
    EXPECT_TRUE(networked.IsDead());
    EXPECT_FALSE(asleep.IsDead());
    EXPECT_FALSE(unlisted.IsDead());
    const std::vector<DecodedDeath> deaths = DecodeDeaths(server.GetBroadcastPacket());
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_NE(networkedId, GameMpManager::kNoNetworkId);
    EXPECT_EQ(deaths[0].victimId, networkedId);
    EXPECT_EQ(deaths[0].killerId, GameMpManager::kNoNetworkId);
}

TEST_F(DamageCommandTest, AScriptTargetNeedsATriggerWithATargetAndNoClient) {
    CGameObject& plain = Target(12);
    CGameObject& trigger = Target(13);
    CComponentTrigger record; // its id comes from its record; not started, it holds no target
    record.id = 13;
    AddComponent(trigger, CTriggerComponent::kTypeId, &Keep(record));
    ASSERT_EQ(GetLevel()->FindObjectInActiveZones(13), &trigger);
    Run("GiveDamageToScriptTarget(12, 50, false) GiveDamageToScriptTarget(13, 50, false)");
    EXPECT_EQ(plain.GetHealth(), 100.0f);
    EXPECT_EQ(trigger.GetHealth(), 100.0f);
    LocalSession client(false);
    Run("GiveDamageToScriptTarget(13, 50, false)");
    EXPECT_TRUE(client.GetSentDamageMessages().empty());
}

// The server's lookup of network ids: a participant's object is a player, a listed object with an NPC behaviour
// an NPC, any other listed object a networked object (still after its removal); anything else is not found.
TEST_F(DamageCommandTest, NetworkIdsGoByParticipantAndTheNetworkedList) {
    LocalSession server(true);
    server.GetPlayer(3).gameObject = player;
    CGameObject& npc = Enemy({0.0f, 0.0f, 0.0f});
    CGameObject& prop = Target(20);
    CGameObject& stranger = Target(21);
    server.RegisterNetObject(&npc);
    server.RegisterNetObject(Targetable(prop));
    server.RegisterNetObject(&prop);
    struct SCase {
        const CGameObject* object;
        int32_t id;
        int32_t type;
    };
    const SCase cases[] = {{player, 3, GameMpManager::NET_PLAYER},
                           {&npc, 100, GameMpManager::NET_NPC},
                           {&prop, 12, GameMpManager::NET_OBJECT},
                           {&stranger, 0, GameMpManager::NET_NOT_FOUND},
                           {nullptr, 0, GameMpManager::NET_NOT_FOUND}};
    for (const SCase& c : cases) {
        int32_t id = -7;
        int32_t type = -7;
        server.GetIdAndTypeForObject(c.object, id, type);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(type, c.type);
    }
    server.RemoveNetObjectFromList(&prop);
    int32_t id = -1;
    int32_t type = -1;
    server.GetIdAndTypeForObject(&prop, id, type);
    EXPECT_EQ(type, GameMpManager::NET_OBJECT) << "a removed entry keeps its id";
    EXPECT_EQ(id, 12);
    EXPECT_FALSE(server.IsNetworkedNpc(&prop));
    EXPECT_EQ(server.GetNetworkedNpcs(), std::vector<CGameObject*>{&npc});
}

// A death the server's script dealt takes the dead out of the networked lists by their kind.
TEST_F(DamageCommandTest, TheServerForgetsWhatItsScriptKilledByItsNetworkKind) {
    LocalSession server(true);
    CGameObject& npc = Enemy({0.0f, 0.0f, 0.0f});
    npc.SetId(30);
    npc.Init(nullptr);
    npc.SetZone(&zone);
    CGameObject& prop = Target(31);
    server.RegisterNetObject(&npc);
    server.RegisterNetObject(Targetable(prop));
    server.GetPlayer(0).gameObject = player;
    player->SetId(32);
    player->SetZone(&zone);
    level.PreUpdate();
    Run("GiveDamage(30, 500, false) GiveDamage(31, 500, false) GiveDamage(32, 500, false)");
    EXPECT_TRUE(server.GetNetworkedNpcs().empty());
    int32_t id = -1;
    int32_t type = -1;
    server.GetIdAndTypeForObject(&npc, id, type);
    EXPECT_EQ(type, GameMpManager::NET_NOT_FOUND) << "the NPC left the list";
    server.GetIdAndTypeForObject(&prop, id, type);
    EXPECT_EQ(type, GameMpManager::NET_OBJECT) << "the networked object is only marked";
    EXPECT_TRUE(server.FindPlayer(0)->dead);
    EXPECT_EQ(DecodeDeaths(server.GetBroadcastPacket()).size(), 3u);
}

// In the last-standing mode a script's blow to a player puts the player out (its report flag is its death
// there): the blow is announced (61) and handed to the session's death handling, and later blows do nothing.
// A blow to the eliminated local player is told apart (44).
TEST_F(DamageCommandTest, LastStandingScriptDamageIsAnnouncedAndPutsThePlayerOut) {
    // A trigger of id 13 (its record gives its id) whose target is the local player.
    CGameObject& trigger = Target(13);
    CComponentTrigger record;
    record.id = 13;
    auto* triggerComponent = AddComponent<CTriggerComponent>(trigger, CTriggerComponent::kTypeId, &Keep(record));
    triggerComponent->Init();
    LocalSession server(true);
    server.SetGameMode(2);
    server.GetPlayer(0).gameObject = player;
    ASSERT_EQ(triggerComponent->GetTarget(), player);
    ASSERT_FALSE(player->IsDead());
    Run("GiveDamageToScriptTarget(13, 30, false)");
    ASSERT_EQ(server.GetSentDamageMessages().size(), 1u);
    EXPECT_TRUE(player->IsDead());
    using Message = std::vector<uint8_t>;
    // The blow's 61, then the death's 29 and its own 61.
    EXPECT_EQ(MessagesOfType(server.GetBroadcastPacket(), GameMpManager::kMessageRemoveMines),
              (std::vector<Message>{{GameMpManager::kMessageRemoveMines, 0}, {GameMpManager::kMessageRemoveMines, 0}}));
    EXPECT_TRUE(server.FindPlayer(0)->dead);
    ASSERT_EQ(DecodeDeaths(server.GetBroadcastPacket()).size(), 1u);
    EXPECT_EQ(DecodeDeaths(server.GetBroadcastPacket())[0].victimId, 0);
    EXPECT_EQ(DecodeDeaths(server.GetBroadcastPacket())[0].killerId, NetworkIdOf(server, player));
    Run("GiveDamageToScriptTarget(13, 30, false)");
    EXPECT_EQ(server.GetSentDamageMessages().size(), 1u) << "a dead target takes nothing more";
    EXPECT_EQ(DecodeDeaths(server.GetBroadcastPacket()).size(), 1u);

    server.FindPlayer(0)->spectator = true;
    static_cast<CHealthComponent*>(player->GetComponent(COMPONENT_HEALTH))->SetSessionDead(false);
    Run("GiveDamageToScriptTarget(13, 30, false)");
    EXPECT_EQ(MessagesOfType(server.GetBroadcastPacket(), GameMpManager::kMessagePlayerDowned),
              (std::vector<Message>{{GameMpManager::kMessagePlayerDowned, 0}}))
        << "the eliminated local player";
}

// A player driving a mech is taken out of it (message 142) and the mech takes the blow as well.
TEST_F(DamageCommandTest, AScriptsBlowToAMechDriverTakesItOutAndHitsTheMech) {
    CGameObject& trigger = Target(13);
    CComponentTrigger record;
    record.id = 13;
    AddComponent<CTriggerComponent>(trigger, CTriggerComponent::kTypeId, &Keep(record))->Init();
    CGameObject& mech = Target(40);
    auto* remote = new CRemoteMechComponent(&mech);
    mech.AddComponent(remote);
    remote->SetControllingPlayer(0);
    LocalSession server(true);
    server.GetPlayer(0).gameObject = player;
    server.AddMech(&mech);
    Run("GiveDamageToScriptTarget(13, 30, false)");
    EXPECT_EQ(remote->GetControllingPlayer(), -1);
    const std::vector<GameMpManager::SValueMessage> left = tests::DecodeRideValues(server.GetBroadcastPacket());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].type, GameMpManager::kMessageLeftMech);
    EXPECT_EQ(left[0].playerIndex, 0);
    EXPECT_EQ(left[0].value, 0);
    EXPECT_NEAR(mech.GetHealth(), 70.0f, 1e-3f);
    EXPECT_NEAR(player->GetHealth(), 70.0f, 1e-3f);
    ASSERT_EQ(server.GetSentDamageMessages().size(), 1u);
    EXPECT_EQ(server.GetSentDamageMessages()[0].source.Get(), player) << "the player is its own source";
}

// The local player put out by a script's damage in the last-standing mode is eliminated: the peers are told
// (43), it is marked dead and becomes a spectator.
TEST_F(DamageCommandTest, TheLocalPlayersScriptedDeathEliminatesItInTheLastStandingMode) {
    LocalSession server(true);
    server.SetGameMode(2);
    server.GetPlayer(0).gameObject = player;
    Run("GiveDamageMC(30, false, false)");
    ASSERT_TRUE(player->IsDead()) << "the report flag is a participant's death in this mode";
    const MpPlayer& record = *server.FindPlayer(0);
    EXPECT_TRUE(record.dead);
    EXPECT_TRUE(record.spectator);
    EXPECT_EQ(MessagesOfType(server.GetBroadcastPacket(), GameMpManager::kMessagePlayerState),
              (std::vector<std::vector<uint8_t>>{{GameMpManager::kMessagePlayerState, 0, 0, 1}}))
        << "down, its own other party";
    const std::vector<DecodedDeath> deaths = DecodeDeaths(server.GetBroadcastPacket());
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].victimId, 0);
    EXPECT_EQ(deaths[0].killerId, 0) << "its own killer";
}

} // namespace
} // namespace tests
