// Received messages that act on one object of the level: the end of a joining client's snapshot walks every
// zone's objects for their power-up states, a grenade trigger fires, a ragdoll starts.
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageWords.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentGrenadeTrigger.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CGrenadeTriggerComponent.h"
#include "Player/RegisterPlayerComponents.h"

#include "TestComponent.h"
#include "ZoneWorldFixture.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tests {
namespace {

using Bytes = std::vector<uint8_t>;

// A session whose own player is 0; it notes every power-up state it is asked to send: {object id, device}.
class ObjectSession : public GameMpManager {
public:
    explicit ObjectSession(bool hosting) {
        m_transport = std::make_unique<Comms>(hosting);
        m_myPlayerId = 0;
    }
    void MP_SendPowerUpState(CGameObject* object, int32_t device) override {
        powerUpStates.emplace_back(object->GetId(), device);
    }
    void Receive(int32_t device, const Bytes& message) {
        QueueGameMessage(message.data(), message.size(), device);
        HandleincomingMessages();
    }
    std::vector<std::pair<int32_t, int32_t>> powerUpStates;
};

class SessionObjectMessagesTest : public ZoneWorldTest {
protected:
    void SetUp() override {
        ZoneWorldTest::SetUp();
        RegisterPlayerComponents();
    }
};

TEST_F(SessionObjectMessagesTest, ASnapshotDoneSendsEveryObjectsPowerUpStateToItsDevice) {
    AddZoneObject(10);
    AddZoneObject(11);
    ObjectSession host(true);
    host.Receive(2, {60});
    EXPECT_EQ(host.powerUpStates, (std::vector<std::pair<int32_t, int32_t>>{{10, 2}, {11, 2}}));
    ObjectSession client(false);
    client.Receive(0, {60});
    EXPECT_TRUE(client.powerUpStates.empty()) << "only the host answers";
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
