// The scripted attack behaviours of enemy templates: texts run once per template and name on the level's script
// host, lookups by exact name only, failures that give no function key, sorting at the AI director's reset, and a
// fresh table with each level's fresh Lua state.
#include "AI/CAIController.h"
#include "AI/CBehaviorTemplateTable.h"
#include "Script/CScriptManager.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kTemplate = 80;

// Each text counts its runs in a global of its own before it defines its function.
std::string CountingText(const std::string& counter, const std::string& function) {
    return counter + " = (" + counter + " or 0) + 1 function " + function + "(npc) end";
}

class BehaviorTemplateTableTest : public ::testing::Test {
protected:
    void SetUp() override { StartLevel(); }
    void TearDown() override { EndLevel(); }

    // As a level does: a fresh script host, then the AI director with its empty table.
    void StartLevel() {
        ASSERT_NE(CScriptManager::CreateInstance(), nullptr);
        ai = std::make_unique<CAIController>();
        table = ai->GetBehaviorTemplates();
    }
    void EndLevel() {
        ai.reset();
        CScriptManager::DestroyInstance();
    }
    // A global number of the running host, 0 when unset.
    static int Runs(const char* counter) {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, counter);
        const int runs = lua_isnumber(state, -1) ? static_cast<int>(lua_tonumber(state, -1)) : 0;
        lua_pop(state, 1);
        return runs;
    }
    int ErrorLines() const {
        int count = 0;
        for (const auto& message : log->messages) {
            count += message.level >= vantor::ELL_WARNING ? 1 : 0;
        }
        return count;
    }
    void Add(const std::string& name, int32_t index, const std::string& text, int32_t id = 1) {
        table->AddBehavior(name, id, text, kTemplate, index);
    }
    std::string Found(const std::string& name) const {
        const CBehaviorTemplateTable::TBehavior* behavior = table->FindBehavior(name, kTemplate);
        return behavior != nullptr ? behavior->name : "(none)";
    }

    vantor::testing::ScopedCapturingLogSink log;
    std::unique_ptr<CAIController> ai;
    CBehaviorTemplateTable* table = nullptr;
};

TEST_F(BehaviorTemplateTableTest, OnlyAnExactNameFindsABehaviourBeforeAndAfterSorting) {
    Add("flee", 0, CountingText("flee", "Templ80_0_BA_Update"));
    Add("attack", 1, CountingText("attack", "Templ80_1_BA_Update"));
    const struct {
        const char* name;
        const char* found;
    } cases[] = {{"flee", "flee"},   {"attack", "attack"}, {"charge", "(none)"}, {"zulu", "(none)"},
                 {"", "(none)"},     {"atta", "(none)"},   {"attacks", "(none)"}, {"Flee", "(none)"}};
    for (const bool sorted : {false, true}) {
        if (sorted) {
            ai->Reset();
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sorted ? " sorted" : " as added"));
            EXPECT_EQ(Found(c.name), c.found);
        }
    }
    EXPECT_EQ(table->FindBehavior("flee", kTemplate + 1), nullptr) << "another template";
    const CBehaviorTemplateTable::TBehavior* flee = table->FindBehavior("flee", kTemplate);
    ASSERT_NE(flee, nullptr);
    EXPECT_GE(flee->updateRef.Get(), 0);
    EXPECT_EQ(flee->id, 1);
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(BehaviorTemplateTableTest, TheDirectorsResetSortsEveryGroupByName) {
    Add("b", 0, "function Templ80_0_BA_Update() end");
    Add("a", 1, "function Templ80_1_BA_Update() end");
    Add("c", 2, "function Templ80_2_BA_Update() end");
    table->AddBehavior("z", 1, "function Templ81_0_BA_Update() end", kTemplate + 1, 0);
    table->AddBehavior("y", 1, "function Templ81_1_BA_Update() end", kTemplate + 1, 1);
    ai->Reset();
    for (const int32_t templateId : {kTemplate, kTemplate + 1}) {
        const CBehaviorTemplateTable::TBehaviorGroup& group = table->GetGroup(templateId);
        EXPECT_EQ(group.templateId, templateId);
        EXPECT_TRUE(group.sorted);
        for (size_t i = 1; i < group.behaviors.size(); ++i) {
            EXPECT_LT(group.behaviors[i - 1].name, group.behaviors[i].name);
        }
    }
    // Each name keeps its own function through the sort.
    const int b = table->FindBehavior("b", kTemplate)->updateRef.Get();
    const int a = table->FindBehavior("a", kTemplate)->updateRef.Get();
    const int c = table->FindBehavior("c", kTemplate)->updateRef.Get();
    EXPECT_TRUE(a >= 0 && b >= 0 && c >= 0);
    EXPECT_TRUE(a != b && b != c && a != c);
    EXPECT_EQ(table->FindBehavior("y", kTemplate + 1)->name, "y");
}

TEST_F(BehaviorTemplateTableTest, TextsRunOncePerTemplateAndName) {
    const std::string rush = CountingText("rush", "Templ80_0_BA_Update");
    Add("rush", 0, rush);
    const int key = table->FindBehavior("rush", kTemplate)->updateRef.Get();
    Add("rush", 0, rush);
    Add("rush", 1, CountingText("rushAgain", "Templ80_1_BA_Update"));
    EXPECT_EQ(table->GetGroup(kTemplate).behaviors.size(), 1u) << "same name, id 1: one entry";
    EXPECT_EQ(Runs("rush"), 1);
    EXPECT_EQ(Runs("rushAgain"), 0);
    EXPECT_EQ(table->FindBehavior("rush", kTemplate)->updateRef.Get(), key);
    // The same name under another id is a behaviour of its own.
    Add("rush", 2, CountingText("rushTwo", "Templ80_2_BA_Update"), 2);
    EXPECT_EQ(table->GetGroup(kTemplate).behaviors.size(), 2u);

    EXPECT_EQ(table->GetChooseAttackRef(kTemplate), -1) << "no chooser yet";
    table->SetChooseAttack(CountingText("chooser", "Templ80_BA_ChooseAttack"), kTemplate);
    const int chooser = table->GetChooseAttackRef(kTemplate);
    EXPECT_GE(chooser, 0);
    table->SetChooseAttack(CountingText("chooser", "Templ80_BA_ChooseAttack"), kTemplate);
    EXPECT_EQ(Runs("chooser"), 1) << "a second chooser text for the template is not run";
    EXPECT_EQ(table->GetChooseAttackRef(kTemplate), chooser);
    EXPECT_EQ(table->GetChooseAttackRef(kTemplate + 5), -1);
    EXPECT_EQ(ErrorLines(), 0);
}

TEST_F(BehaviorTemplateTableTest, AFailedTextGivesNoFunctionKeyWithOneLogLine) {
    // Text of the chooser -> what fails: it does not load, it fails while it runs, it defines another name,
    // it runs but leaves nothing.
    const std::vector<std::string> texts = {"function Templ80_BA_ChooseAttack(npc", "error('broken')",
                                            "function Templ80_BA_Choose(npc) end", "local x = 1"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        EndLevel();
        StartLevel();
        log->messages.clear();
        table->SetChooseAttack(text, kTemplate);
        EXPECT_EQ(table->GetChooseAttackRef(kTemplate), -1);
        EXPECT_EQ(ErrorLines(), 1);
        table->SetChooseAttack(text, kTemplate);
        EXPECT_EQ(ErrorLines(), 1) << "not tried again for the next enemy of the template";
    }
    // An empty chooser text is a template without a chooser, not a failure.
    log->messages.clear();
    table->SetChooseAttack("", kTemplate + 1);
    EXPECT_EQ(table->GetChooseAttackRef(kTemplate + 1), -1);
    EXPECT_EQ(ErrorLines(), 0);
    // A behaviour whose text fails is listed without a function; a global of its name left by another text is
    // not taken for it.
    const std::string other = "function Templ80_0_BA_Update() end";
    ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(other.data(), other.size(), "other", true), 0);
    log->messages.clear();
    Add("broken", 0, "function Templ80_0_BA_Update(npc");
    const CBehaviorTemplateTable::TBehavior* broken = table->FindBehavior("broken", kTemplate);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->updateRef.Get(), -1);
    EXPECT_EQ(ErrorLines(), 1);
}

TEST_F(BehaviorTemplateTableTest, TheNextLevelStartsEmptyAndRunsTheTextsAnew) {
    table->SetChooseAttack(CountingText("chooser", "Templ80_BA_ChooseAttack"), kTemplate);
    Add("rush", 0, CountingText("rush", "Templ80_0_BA_Update"));
    ASSERT_EQ(Runs("rush"), 1);
    EndLevel();
    StartLevel();
    EXPECT_EQ(table->GetGroupCount(), 0u);
    EXPECT_EQ(table->GetChooseAttackRef(kTemplate), -1);
    EXPECT_EQ(table->FindBehavior("rush", kTemplate), nullptr);
    EXPECT_EQ(Runs("rush"), 0) << "a fresh Lua state";
    table->SetChooseAttack(CountingText("chooser", "Templ80_BA_ChooseAttack"), kTemplate);
    Add("rush", 0, CountingText("rush", "Templ80_0_BA_Update"));
    EXPECT_EQ(Runs("chooser"), 1);
    EXPECT_EQ(Runs("rush"), 1);
    EXPECT_GE(table->GetChooseAttackRef(kTemplate), 0);
    EXPECT_GE(table->FindBehavior("rush", kTemplate)->updateRef.Get(), 0);
}

} // namespace
