// A level file written by the level tools, loaded on a host and on a client: each names its props and NPCs
// by the same bytes, given in the order the level creates them.
#include "AI/RegisterAIComponents.h"
#include "Level/CTemplateZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentNPC.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Player/RegisterPlayerComponents.h"
#include "tests/src/Level/LevelFileFixture.h"
#include "tests/src/Multiplayer/HostedSession.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace tests {
namespace {

constexpr int32_t kPropTemplate = 900;
constexpr int32_t kNpcTemplate = 901;
constexpr int32_t kSceneryTemplate = 902;

class LevelNetworkIdTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        RegisterAIComponents();
        RegisterPlayerComponents();
        CObjectLibraryWriter library;
        Fill(library.AddTemplate(kPropTemplate), prop);
        Fill(library.AddTemplate(kNpcTemplate), npc);
        Fill(library.AddTemplate(kSceneryTemplate), scenery);
        device->files->files["gol.bin"] = library.Build();
        Fill(prop, prop);
        Fill(npc, npc);
        Fill(scenery, scenery);
    }
    // A prop can be shot, an NPC can be shot and acts, scenery is neither.
    void Fill(CObjectLibraryWriter::STemplate& made, const CObjectLibraryWriter::STemplate& kind) const {
        const int32_t id = &kind == &prop ? kPropTemplate : &kind == &npc ? kNpcTemplate : kSceneryTemplate;
        made.id = id;
        made.Add(CComponentBase{}, false);
        if (id != kSceneryTemplate) {
            CComponentTargetable targetable;
            targetable.activeAtStart = true;
            made.Add(targetable, true);
        }
        if (id == kNpcTemplate) {
            made.Add(CComponentNPC{}, true);
        }
    }
    // One zone holding the templates' objects in that order, with ids from 300.
    std::string LevelOf(const std::vector<const CObjectLibraryWriter::STemplate*>& order) {
        CTemplateZone zone;
        zone.base.id = 10;
        zone.levelSplit.splitMask = 1;
        CLevelContainerWriter writer;
        writer.BeginZone(62, zone);
        for (const CObjectLibraryWriter::STemplate* entry : order) {
            placements.emplace_back();
            placements.back().id = 300 + static_cast<int32_t>(placements.size()) - 1;
            writer.AddObject(*entry, {&placements.back()});
        }
        return writer.EndZone().Build();
    }
    // The id and kind of each of the level's objects, in creation order.
    std::vector<std::pair<int32_t, int32_t>> IdsOf(const GameMpManager& session, size_t count) const {
        std::vector<std::pair<int32_t, int32_t>> ids;
        for (size_t i = 0; i < count; ++i) {
            const CGameObject* object = level->GetZoneManager()->FindObject(300 + static_cast<int32_t>(i));
            int32_t id = -1;
            int32_t type = -1;
            session.GetIdAndTypeForObject(object, id, type);
            ids.emplace_back(object != nullptr ? id : -1, type);
        }
        return ids;
    }

    CObjectLibraryWriter::STemplate prop;
    CObjectLibraryWriter::STemplate npc;
    CObjectLibraryWriter::STemplate scenery;
    std::deque<CComponentBase> placements;
};

TEST_F(LevelNetworkIdTest, HostAndClientGiveTheLoadedObjectsTheSameIds) {
    const std::string bytes = LevelOf({&npc, &prop, &npc, &prop, &npc, &scenery});
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {100, GameMpManager::NET_NPC},   {12, GameMpManager::NET_OBJECT}, {101, GameMpManager::NET_NPC},
        {13, GameMpManager::NET_OBJECT}, {102, GameMpManager::NET_NPC},   {0, GameMpManager::NET_NOT_FOUND}};
    for (const bool hosting : {true, false}) {
        SCOPED_TRACE(hosting ? "host" : "client");
        HostedSession session(hosting);
        Load(bytes);
        ASSERT_FALSE(level->HasLoadFailed());
        EXPECT_EQ(IdsOf(session, expected.size()), expected);
    }
}

} // namespace
} // namespace tests
