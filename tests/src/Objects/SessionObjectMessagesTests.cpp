// Received messages that act on one object of the level: the end of a joining client's snapshot walks every
// zone's objects for their power-up states (message 40), a grenade trigger fires, a ragdoll starts.
#include "Events/GameEvents.h"
#include "GameThread/GameTime.h"
#include "Multiplayer/CMPPowerUpComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentGrenadeTrigger.h"
#include "Objects/Records/CComponentPowerUp.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CGrenadeTriggerComponent.h"
#include "Player/CPowerUpComponent.h"
#include "Player/RegisterPlayerComponents.h"

#include "TestComponent.h"
#include "ZoneWorldFixture.h"

#include "platform/app/RunLoopClock.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tests {
namespace {

using Bytes = std::vector<uint8_t>;

// A session whose own player is 0; players 1 and 2 play on devices 2 and 3.
class ObjectSession : public GameMpManager {
public:
    explicit ObjectSession(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = 0;
        AddPlayerDetails("joiner", 2, 1, nullptr);
        AddPlayerDetails("other", 3, 2, nullptr);
        SetPlayerStatusActive(1);
        SetPlayerStatusActive(2);
    }
    void Receive(int32_t device, const Bytes& message) {
        QueueGameMessage(message.data(), message.size(), device);
        HandleincomingMessages();
    }
};

class SessionObjectMessagesTest : public ZoneWorldTest {
protected:
    void SetUp() override {
        ZoneWorldTest::SetUp();
        RegisterPlayerComponents();
    }
};

TEST_F(SessionObjectMessagesTest, ASnapshotDoneSendsEveryPowerUpsStateToTheJoinerAlone) {
    // Objects 10 (shown) and 11 (taken) are power-ups, 12 is none.
    for (const int32_t id : {10, 11, 12}) {
        CGameObject& object = AddZoneObject(id);
        object.SetActive(id != 11);
        if (id != 12) {
            object.AddComponent(new CMPPowerUpComponent(&object));
        }
    }
    ObjectSession host(true);
    host.Receive(2, {60});
    // One 40 per power-up, {object id, present}, in the joiner's packet only.
    EXPECT_EQ(host.GetPlayerPacket(1), (Bytes{40, 0, 0, 0, 10, 1, 40, 0, 0, 0, 11, 0}));
    EXPECT_TRUE(host.GetPlayerPacket(2).empty());
    ObjectSession client(false);
    client.Receive(0, {60});
    EXPECT_TRUE(client.GetPlayerPacket(1).empty()) << "only the host answers";
    // The client takes the host's word: object 10 goes, 12 is no power-up.
    client.Receive(0, {40, 0, 0, 0, 10, 0});
    EXPECT_FALSE(level.FindObject(10)->IsActive());
    EXPECT_FALSE(client.HandlePowerUpStateMessage(Bytes{40, 0, 0, 0, 12, 1}.data(), 6));
    EXPECT_FALSE(client.HandlePowerUpStateMessage(Bytes{40, 0, 0}.data(), 3));
}

TEST_F(SessionObjectMessagesTest, ADroppedWeaponGoesAfter30001MsWithItsPickUpState) {
    CComponentPowerUp& record = Keep(CComponentPowerUp{});
    record.weaponId = 23051;
    record.amount = 30;
    CGameObject& drop = AddZoneObject(900001);
    drop.SetActive(true);
    AddComponent(drop, CPowerUpComponent::kTypeId, &record);
    ObjectSession host(true);
    // The clock stands still between the steps, so the drop is exactly 30000 ms old, then 30001.
    platform::app::RunLoopClock::useVirtualTime(platform::app::RunLoopClock::now());
    struct SystemTimeAfterwards {
        ~SystemTimeAfterwards() { platform::app::RunLoopClock::useSystemTime(); }
    } systemTimeAfterwards;
    level.GetDroppedObjects().push_back({900001, GetTimeMs() - 30000});
    host.UpdateDroppedWeapons();
    EXPECT_TRUE(drop.IsActive());
    EXPECT_TRUE(host.GetPlayerPacket(1).empty());
    level.GetDroppedObjects()[0].timeMs -= 1;
    host.UpdateDroppedWeapons();
    EXPECT_FALSE(drop.IsActive());
    EXPECT_TRUE(level.GetDroppedObjects().empty());
    // Message 39: object 900001, gone, no explicit amount, weapon 23051, amount 30, throwable 0, the place,
    // the zone, slot 0; to every other player.
    const Bytes sent = host.GetPlayerPacket(1);
    ASSERT_EQ(sent.size(), GameMpManager::kPickUpStateMessageSize);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 12), (Bytes{39, 0x00, 0x0D, 0xBB, 0xA1, 0, 0, 0x5A, 0x0B, 30, 0, 0}));
    EXPECT_EQ(message_words::GetWord(sent.data() + 18), static_cast<uint32_t>(zone->GetId()));
    EXPECT_EQ(sent[22], 0);
    EXPECT_EQ(host.GetPlayerPacket(2), sent);

    // A client takes the state of a pick-up it holds; one it does not hold and cannot make (no weapon of its
    // weapon id here) is refused.
    ObjectSession client(false);
    Bytes shown = sent;
    shown[5] = 1;
    client.Receive(0, shown);
    EXPECT_TRUE(drop.IsActive());
    shown[4] = 0xA2;
    EXPECT_FALSE(client.HandlePickUpStateMessage(shown.data(), shown.size()));
}

TEST_F(SessionObjectMessagesTest, AServerResumeReachesTheScriptsAsItsEvent) {
    tests::EventLog resumes;
    global.AddReceiver(EVENT_SERVER_RESUME, &resumes);
    global.Update();
    ObjectSession client(false);
    client.Receive(0, {80, 0, 0, 1, 2});
    ASSERT_EQ(resumes.ids.size(), 1u);
    EXPECT_EQ(resumes.As<EvServerResume>(0).value, 258);
    EXPECT_FALSE(client.HandleServerResumeMessage(Bytes{80, 0, 0}.data(), 3));
    global.RemoveReceiver(EVENT_SERVER_RESUME, &resumes);
    global.Update();
}

TEST_F(SessionObjectMessagesTest, AGrenadeTriggerFiresTheObjectItNames) {
    CGameObject& object = AddZoneObject(77);
    auto child = vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(-1));
    child->setName("crate");
    object.GetSceneNode()->addChild(child);
    CComponentGrenadeTrigger data;
    data.respawnSeconds = 2;
    data.nodeName = "crate";
    AddComponent<CGrenadeTriggerComponent>(object, CGrenadeTriggerComponent::kTypeId, &Keep(data))->Init();
    ObjectSession client(false);
    EXPECT_FALSE(client.HandleGrenadeTriggerMessage(Bytes{63, 0, 78}.data(), 3)) << "no such object";
    EXPECT_FALSE(client.HandleGrenadeTriggerMessage(Bytes{63, 0, 0}.data(), 3)) << "id 0 names nothing";
    EXPECT_TRUE(child->isVisible());
    client.Receive(0, {63, 0, 77});
    EXPECT_FALSE(child->isVisible());
}

// The first three floats start the ragdoll of the target: a player's object (ids below 12) or a networked NPC's
// (12..254); no target at 255 or a level object's id changes nothing.
TEST_F(SessionObjectMessagesTest, ARagdollStartReachesAPlayersOrAnNpcsRagdoll) {
    const auto message = [](uint16_t target) {
        Bytes bytes(28, 0);
        bytes[0] = 100;
        bytes[1] = 3;
        message_words::PutHalf(bytes.data() + 2, target);
        const float values[6] = {1.0f, 2.0f, 3.0f, 9.0f, 9.0f, 9.0f};
        for (int i = 0; i < 6; ++i) {
            message_words::PutFloat(bytes.data() + 4 + 4 * i, values[i]);
        }
        return bytes;
    };
    const auto ragdollOf = [](CGameObject& object) {
        auto* ragdoll = new CPhysicsRagdollComponent(&object);
        object.AddComponent(ragdoll);
        return ragdoll;
    };
    ObjectSession client(false);
    CGameObject& avatar = AddZoneObject(20);
    CPhysicsRagdollComponent* avatarRagdoll = ragdollOf(avatar);
    client.GetPlayer(2).gameObject = &avatar;
    CGameObject& npc = AddZoneObject(21);
    CPhysicsRagdollComponent* npcRagdoll = ragdollOf(npc);
    npc.AddComponent(new TestComponent(&npc, COMPONENT_NPC));
    client.RegisterNetObject(&npc);
    client.SetNPCNetworkId(&npc, 140);

    const struct {
        uint16_t target;
        bool avatarStarts;
        bool npcStarts;
    } cases[] = {{255, false, false}, {300, false, false}, {141, false, false}, {2, true, false}, {140, true, true}};
    for (const auto& c : cases) {
        client.Receive(0, message(c.target));
        EXPECT_EQ(avatarRagdoll->GetState() == CPhysicsRagdollComponent::STATE_KNOCKED_DOWN, c.avatarStarts)
            << c.target;
        EXPECT_EQ(npcRagdoll->GetState() == CPhysicsRagdollComponent::STATE_KNOCKED_DOWN, c.npcStarts) << c.target;
    }
    EXPECT_EQ(avatarRagdoll->GetImpulse(), vantor::core::vector3df(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(npcRagdoll->GetImpulse(), vantor::core::vector3df(1.0f, 2.0f, 3.0f));
}

} // namespace
} // namespace tests
