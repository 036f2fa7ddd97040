// One byte names every player, networked object and NPC of a match, given on every device in creation order;
// message 131 carries the networked objects' states to a joining client.
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MessageSizeTable.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "tests/support/EngineLogCapture.h"
#include "tests/src/Objects/TestComponent.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

enum class EKind { PROP, NPC, UNTARGETABLE };

using LogCapture = tests::EngineLogCapture;

// Level objects as a level file creates them: props and NPCs can be shot, scenery cannot.
class NetworkIdTest : public ::testing::Test {
protected:
    CGameObject& Make(EKind kind) {
        objects.push_back(std::make_unique<CGameObject>(1000 + static_cast<int32_t>(objects.size())));
        CGameObject& object = *objects.back();
        object.SetId(static_cast<int32_t>(objects.size()));
        if (kind != EKind::UNTARGETABLE) {
            object.AddComponent(new TestComponent(&object, COMPONENT_TARGETABLE));
        }
        if (kind == EKind::NPC) {
            object.AddComponent(new TestComponent(&object, COMPONENT_NPC));
        }
        return object;
    }
    // Every device registers the same objects in the same order.
    std::vector<CGameObject*> MakeLevel(const std::vector<EKind>& kinds) {
        std::vector<CGameObject*> made;
        for (EKind kind : kinds) {
            made.push_back(&Make(kind));
        }
        return made;
    }
    static void Register(GameMpManager& session, const std::vector<CGameObject*>& level) {
        for (CGameObject* object : level) {
            session.RegisterNetObject(object);
        }
    }
    static std::pair<int32_t, int32_t> IdAndType(const GameMpManager& session, const CGameObject* object) {
        int32_t id = -7;
        int32_t type = -7;
        session.GetIdAndTypeForObject(object, id, type);
        return {id, type};
    }

    std::vector<std::unique_ptr<CGameObject>> objects;
};

TEST_F(NetworkIdTest, HostAndClientNameTheLevelsObjectsByTheSameByte) {
    const std::vector<CGameObject*> level =
        MakeLevel({EKind::NPC, EKind::PROP, EKind::NPC, EKind::PROP, EKind::NPC, EKind::UNTARGETABLE});
    GameMpManager host;
    Register(host, level);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {100, GameMpManager::NET_NPC},   {12, GameMpManager::NET_OBJECT}, {101, GameMpManager::NET_NPC},
        {13, GameMpManager::NET_OBJECT}, {102, GameMpManager::NET_NPC},   {0, GameMpManager::NET_NOT_FOUND}};
    for (size_t i = 0; i < level.size(); ++i) {
        EXPECT_EQ(IdAndType(host, level[i]), expected[i]) << "object " << i;
        EXPECT_EQ(host.GetObjectForNetworkId(expected[i].first), i + 1 < level.size() ? level[i] : nullptr);
    }
    host.GetPlayer(3).gameObject = level[5];
    EXPECT_EQ(IdAndType(host, level[5]), std::make_pair(3, static_cast<int32_t>(GameMpManager::NET_PLAYER)));
    EXPECT_EQ(host.GetPlayerIndexForObject(level[5]), 3);
    EXPECT_EQ(host.GetPlayerIndexForObject(level[0]), -1);
    EXPECT_EQ(host.GetObjectForNetworkId(3), level[5]);
    for (int32_t none : {254, 255, 14, 103, -1}) {
        EXPECT_EQ(host.GetObjectForNetworkId(none), nullptr) << none;
    }

    // A client's registration repeats the host's; a second registration changes nothing.
    GameMpManager client;
    Register(client, level);
    Register(client, level);
    for (size_t i = 0; i < level.size(); ++i) {
        EXPECT_EQ(IdAndType(client, level[i]), expected[i]) << "object " << i;
    }
    EXPECT_EQ(client.GetNetworkedNpcs(), (std::vector<CGameObject*>{level[0], level[2], level[4], level[1], level[3]}))
        << "the NPCs first";
    EXPECT_TRUE(client.IsNetworkedNpc(level[2]));

    // A removed prop still answers with its id; a removed NPC leaves, the later NPCs keep theirs.
    client.RemoveNetObjectFromList(level[1]);
    EXPECT_EQ(IdAndType(client, level[1]), expected[1]);
    EXPECT_FALSE(client.IsNetworkedNpc(level[1])) << "no longer replicated";
    client.removeNPCFromList(level[2]);
    EXPECT_EQ(IdAndType(client, level[2]).second, GameMpManager::NET_NOT_FOUND);
    EXPECT_EQ(IdAndType(client, level[4]), expected[4]);
    EXPECT_EQ(IdAndType(client, level[3]), expected[3]);
}

TEST_F(NetworkIdTest, TheTypeTestsAnswerTheirOwnKindOnly) {
    const struct {
        int32_t type;
        bool player, object, npc;
    } cases[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}, {3, false, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(GameMpManager::IsObjectTypePlayer(c.type), c.player) << c.type;
        EXPECT_EQ(GameMpManager::IsObjectTypeNetObject(c.type), c.object) << c.type;
        EXPECT_EQ(GameMpManager::IsObjectTypeNPC(c.type), c.npc) << c.type;
    }
}

// Ids 12 to 99 are the objects'; the 89th object would run into the NPCs' ids and gets none instead.
TEST_F(NetworkIdTest, ObjectsPastTheirRangeGetNoIdAndALogLine) {
    std::vector<EKind> kinds(89, EKind::PROP);
    kinds.push_back(EKind::NPC);
    const std::vector<CGameObject*> level = MakeLevel(kinds);
    GameMpManager session;
    std::string log;
    {
        LogCapture capture;
        Register(session, level);
        log = capture.lines;
    }
    EXPECT_EQ(IdAndType(session, level[0]).first, 12);
    EXPECT_EQ(IdAndType(session, level[87]).first, 99);
    EXPECT_EQ(IdAndType(session, level[88]).first, 255);
    EXPECT_EQ(session.GetNpcNetworkId(level[88]), GameMpManager::kNoNetworkId);
    EXPECT_NE(log.find("no network id left"), std::string::npos) << log;
    EXPECT_EQ(IdAndType(session, level[89]).first, 100) << "the NPCs' ids stay theirs";
}

// NPC ids run 100 to 253; an id freed by a departed NPC is taken again only once the counter ran past the
// end, and after every id is taken an NPC gets 255, never a player's id.
TEST_F(NetworkIdTest, NpcIdsRunOnAndNeverFallIntoThePlayersRange) {
    const std::vector<CGameObject*> npcs = MakeLevel(std::vector<EKind>(157, EKind::NPC));
    GameMpManager session;
    for (size_t i = 0; i < 3; ++i) {
        session.RegisterNetObject(npcs[i]);
    }
    session.removeNPCFromList(npcs[1]);
    session.RegisterNetObject(npcs[3]);
    EXPECT_EQ(session.GetNpcNetworkId(npcs[3]), 103) << "101 is not taken again yet";
    for (size_t i = 4; i < 156; ++i) {
        session.RegisterNetObject(npcs[i]);
    }
    EXPECT_EQ(session.GetNpcNetworkId(npcs[153]), 253);
    EXPECT_EQ(session.GetNpcNetworkId(npcs[154]), 101) << "past the end the freed id comes back";
    EXPECT_EQ(session.GetNpcNetworkId(npcs[155]), 255) << "every id taken";
    session.RegisterNetObject(npcs[156]);
    EXPECT_EQ(session.GetNpcNetworkId(npcs[156]), 255) << "not 0, a player's id";
    // A spawned NPC takes the id the host's spawn message carries.
    session.SetNPCNetworkId(npcs[156], 140);
    EXPECT_EQ(session.GetNpcNetworkId(npcs[156]), 140);

    std::string log;
    {
        LogCapture capture;
        session.removeNPCFromList(npcs[155]);
        session.removeNPCFromList(npcs[1]);
        log = capture.lines;
    }
    EXPECT_EQ(log, "removeNPCFromList invalid obj!\nremoveNPCFromList invalid obj!\n");
    EXPECT_TRUE(session.IsNetworkedNpc(npcs[155])) << "an entry of id 255 stays";
}

// The score shown over a victim goes when the NPC is reset: its first record only, and none of an object without one.
TEST_F(NetworkIdTest, AResetNpcTakesItsFirstScoreOffTheList) {
    const std::vector<CGameObject*> victims = MakeLevel({EKind::NPC, EKind::NPC});
    GameMpManager session;
    session.AddDeathScore({victims[0]->GetHandle(), 100, 5, {}, 0.0f});
    session.AddDeathScore({victims[1]->GetHandle(), 200, 6, {}, 0.0f});
    session.AddDeathScore({victims[0]->GetHandle(), 300, 7, {}, 0.0f});
    EXPECT_TRUE(session.RemoveDeathScore(victims[0]));
    ASSERT_EQ(session.GetDeathScores().size(), 2u);
    EXPECT_EQ(session.GetDeathScores()[0].time, 200);
    EXPECT_EQ(session.GetDeathScores()[1].time, 300);
    EXPECT_TRUE(session.RemoveDeathScore(victims[0]));
    EXPECT_FALSE(session.RemoveDeathScore(victims[0]));
    EXPECT_FALSE(session.RemoveDeathScore(nullptr));
    EXPECT_EQ(session.GetDeathScores().size(), 1u);
}

// Message 131: one byte per networked object; a removed prop without a state set travels as 255 and is
// deactivated on the client, whose other entries take their bytes.
TEST_F(NetworkIdTest, ObjectStatesReachTheClientAndDeactivateRemovedProps) {
    const std::vector<CGameObject*> level = MakeLevel({EKind::PROP, EKind::NPC, EKind::PROP, EKind::PROP});
    for (CGameObject* object : level) {
        object->SetActive(true);
    }
    std::vector<uint8_t> message;
    {
        GameMpManager host;
        Register(host, level);
        host.RemoveNetObjectFromList(level[2]);
        host.WriteNetObjectStates(message);
    }
    EXPECT_EQ(message, (std::vector<uint8_t>{131, 0, 6, 0, 255, 0}));
    EXPECT_EQ(GetMessageSize(message.data(), message.size()), 6);

    GameMpManager client;
    Register(client, level);
    EXPECT_TRUE(client.HandleNetObjectStatesMessage(message.data(), message.size()));
    EXPECT_FALSE(level[2]->IsActive());
    EXPECT_TRUE(level[0]->IsActive());
    EXPECT_TRUE(level[3]->IsActive());
    std::vector<uint8_t> echoed;
    client.WriteNetObjectStates(echoed);
    EXPECT_EQ(echoed, message) << "the client's entries took the states";

    const std::vector<std::vector<uint8_t>> refused = {{}, {131, 0}, {131, 0, 9, 0, 0, 0}, {130, 0, 3}};
    for (const std::vector<uint8_t>& bad : refused) {
        EXPECT_FALSE(client.HandleNetObjectStatesMessage(bad.empty() ? nullptr : bad.data(), bad.size()));
    }
}

} // namespace
