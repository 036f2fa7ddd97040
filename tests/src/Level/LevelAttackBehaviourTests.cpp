// Enemy templates' scripted attack behaviours in a loaded level: the AI data of the object library registers
// each text once however many enemies share the template, the level's setup sorts them for exact lookups, and
// the next level starts with its own Lua state and registers them anew.
#include "AI/CAIController.h"
#include "AI/CBehaviorTemplateTable.h"
#include "AI/RegisterAIComponents.h"
#include "Level/CZoneManager.h"
#include "Objects/Records/CComponentAI.h"
#include "Level/CTemplateZone.h"
#include "Script/CScriptManager.h"

#include "LevelFileFixture.h"

#include <lua.hpp>

#include <deque>
#include <string>

namespace tests {
namespace {

constexpr int32_t kSoldierTemplate = 80;

class LevelAttackBehaviourTest : public LevelFileTest {
protected:
    void SetUp() override {
        LevelFileTest::SetUp();
        RegisterAIComponents();
        // The soldier's AI data: a chooser and the behaviours "flee", "attack" and "guard", each text counting its
        // runs.
        CComponentAI ai;
        ai.chooserScript = "chooser = (chooser or 0) + 1 function Templ80_BA_ChooseAttack(npc) end";
        for (const char* name : {"flee", "attack", "guard"}) {
            CContainerAttackBehavior behaviour;
            behaviour.name = name;
            const std::string index = std::to_string(ai.attackBehaviors.size());
            behaviour.script = ("behaviours = (behaviours or 0) + 1 function Templ80_" + index + "_BA_Update(npc) end").c_str();
            ai.attackBehaviors.push_back(behaviour);
        }
        CObjectLibraryWriter library;
        library.AddTemplate(kSoldierTemplate).Add(CComponentBase{}, false).Add(ai, true);
        device->files->files["gol.bin"] = library.Build();
        soldier.id = kSoldierTemplate;
        soldier.Add(CComponentBase{}, false).Add(ai, true);
    }
    // A level of one zone with three soldiers of the template.
    std::string SoldiersLevel() {
        CTemplateZone zone;
        zone.base.id = 10;
        zone.levelSplit.splitMask = 1;
        CLevelContainerWriter writer;
        writer.BeginZone(62, zone);
        for (int32_t id = 300; id < 303; ++id) {
            placements.emplace_back();
            placements.back().id = id;
            writer.AddObject(soldier, {&placements.back()});
        }
        return writer.EndZone().Build();
    }
    static int Global(const char* name) {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, name);
        const int value = lua_isnumber(state, -1) ? static_cast<int>(lua_tonumber(state, -1)) : 0;
        lua_settop(state, 0);
        return value;
    }
    static const CBehaviorTemplateTable& Table() { return *GetAIController()->GetBehaviorTemplates(); }

    CObjectLibraryWriter::STemplate soldier;
    std::deque<CComponentBase> placements;
};

TEST_F(LevelAttackBehaviourTest, EachLevelRegistersTheTemplatesTextsOnceInItsOwnLuaState) {
    for (int levelNumber = 0; levelNumber < 2; ++levelNumber) {
        SCOPED_TRACE(levelNumber);
        Load(SoldiersLevel());
        ASSERT_FALSE(level->HasLoadFailed());
        ASSERT_NE(level->GetZoneManager()->FindObject(302), nullptr);
        EXPECT_EQ(Global("chooser"), 1) << "one chooser run for three soldiers";
        EXPECT_EQ(Global("behaviours"), 3) << "each behaviour's text once";
        const CBehaviorTemplateTable::TBehaviorGroup* group = Table().FindGroup(kSoldierTemplate);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(group->behaviors.size(), 3u);
        EXPECT_TRUE(group->sorted) << "the level's setup sorted the group";
        EXPECT_EQ(group->behaviors.front().name, "attack");
        EXPECT_GE(Table().GetChooseAttackRef(kSoldierTemplate), 0);
        for (const char* name : {"attack", "flee", "guard"}) {
            const CBehaviorTemplateTable::TBehavior* behaviour = Table().FindBehavior(name, kSoldierTemplate);
            ASSERT_NE(behaviour, nullptr) << name;
            EXPECT_GE(behaviour->updateRef.Get(), 0);
        }
        EXPECT_EQ(Table().FindBehavior("charge", kSoldierTemplate), nullptr);
        EXPECT_EQ(Table().FindBehavior("zulu", kSoldierTemplate), nullptr);
    }
}

} // namespace
} // namespace tests
