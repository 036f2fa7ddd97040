// Run-script hooks: the names after the object or its template, the repeating timer, the death and
// awareness hooks with the owner's id, and the registry keys of an object cycled through its pool.
#include "Objects/CRunScriptComponent.h"

#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentRunScript.h"
#include "Player/CHealthComponent.h"
#include "Script/CScriptManager.h"

#include "tests/src/Objects/ComponentWorldFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace {

// Both ids are spelled into the hook names of the script below (Obj40_, Templ9_), so changing
// either one means renaming the functions there too.
constexpr int32_t kRunScriptObjectId = 40;
constexpr int32_t kRunScriptTemplateId = 9;

// Every hook appends "<name>:<argument>;" to the global "hooks".
const char* const kRunScriptHooks = R"(
hooks = ""
function Obj40_OnDead(id) hooks = hooks .. "dead:" .. id .. ";" end
function Obj40_OnTimer(id) hooks = hooks .. "timer:" .. tostring(id) .. ";" end
function Obj40_OnAware(id) hooks = hooks .. "aware:" .. id .. ";" end
function Templ9_OnDead(id) hooks = hooks .. "tdead:" .. id .. ";" end
function Templ9_OnTimer() hooks = hooks .. "ttimer;" end
)";

class CRunScriptComponentTest : public tests::ComponentWorldTest {
protected:
    // An object of template 9 with the record as its own (ownRecord) or as its template's.
    CRunScriptComponent* MakeObjectWith(int32_t timerMs, bool ownRecord, bool withHealth = false) {
        // The template path hands the component this record's address, so the record comes from
        // Keep instead of being a local of this helper.
        CComponentRunScript& record = Keep(CComponentRunScript{});
        record.script = kRunScriptHooks;
        record.timerMs = timerMs;
        object = &MakeObject(kRunScriptTemplateId);
        // The id has to be 40 before Init for the Obj40_ names to fit, and it is also the number
        // the death and awareness hooks print.
        object->SetId(kRunScriptObjectId);
        // The health component goes on ahead of the script component and ahead of Init. Without it
        // no death hook is held, which one test below relies on.
        if (withHealth) {
            health = new CHealthComponent(object);
            object->AddComponent(health);
        }
        CRunScriptComponent* component = nullptr;
        if (ownRecord) {
            // The own record travels as bytes: written, rewound to 0 and read back by CreateData.
            // Without the rewind, reading would begin after the last byte written. The component
            // gets a null template record on this path.
            CDataStream stream(256);
            record.Write(stream);
            stream.SetPosition(0);
            component = AddComponent<CRunScriptComponent>(*object, CRunScriptComponent::kTypeId, nullptr);
            component->CreateData(&stream);
        } else {
            component = AddComponent<CRunScriptComponent>(*object, CRunScriptComponent::kTypeId, &record);
        }
        // Init runs last, when the component has its record by either path.
        object->Init(nullptr);
        return component;
    }
    static std::string Hooks() {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, "hooks");
        // The text is copied into a std::string before the pop, because Lua keeps the character
        // pointer valid only while the value is on the stack. A missing global reads as "(none)".
        std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(none)";
        lua_pop(state, 1);
        return text;
    }
    // Entries of the Lua registry, where every held hook key lives.
    static int RegistryEntries() {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        int count = 0;
        // A nil key starts the walk. Each lua_next replaces the key with the next key and its
        // value; popping just the value leaves the key for the following step. At the end lua_next
        // pushes nothing, so the stack is back to its old height. The total covers the whole
        // registry, so only a comparison of two counts means something.
        lua_pushnil(state);
        while (lua_next(state, LUA_REGISTRYINDEX) != 0) {
            lua_pop(state, 1);
            ++count;
        }
        return count;
    }

    CGameObject* object = nullptr;
    CHealthComponent* health = nullptr;
};

TEST_F(CRunScriptComponentTest, TheTimerFiresOnTheFirstFrameAndThenEveryPeriodDroppingTheRemainder) {
    struct Case {
        int32_t timerMs;
        std::vector<int> firingFrames;
    };
    // With 16 ms frames, 63 frames make 1008 ms, the first sum to reach 1000, so firing at frame 1
    // leads to 64 and then 127. Carrying the spare 8 ms over would bring the third firing forward
    // to frame 126. A period of 0 never fires.
    for (const Case& c : {Case{0, {}}, Case{1000, {1, 64, 127}}}) {
        CRunScriptComponent* component = MakeObjectWith(c.timerMs, true);
        std::vector<int> fired;
        for (int frame = 1; frame <= 130; ++frame) {
            // Every hook appends to the log, so a changed string means that the timer hook ran in
            // this frame.
            const std::string before = Hooks();
            component->Update(16);
            if (Hooks() != before) {
                fired.push_back(frame);
            }
        }
        EXPECT_EQ(fired, c.firingFrames) << c.timerMs;
    }
    // The timer hook gets no id, hence the nil, which the script passes through tostring because
    // joining nil to a string is a Lua error.
    EXPECT_EQ(Hooks(), "timer:nil;timer:nil;timer:nil;");
}

TEST_F(CRunScriptComponentTest, ATemplatesRecordUsesTheTemplateNamesWithTheObjectsOwnId) {
    // The health behaviour sends message 14 to its death listeners.
    CRunScriptComponent* shared = MakeObjectWith(500, false, true);
    EXPECT_TRUE(health->GetDeathListeners().HasType(CRunScriptComponent::kTypeId));
    shared->Update(16);
    shared->OnMessage(CHealthComponent::kMessageDied, nullptr);
    shared->OnMessage(CRunScriptComponent::kMessageAware, nullptr);
    EXPECT_EQ(Hooks(), "ttimer;tdead:40;") << "no Templ9_OnAware";

    // Making the second object runs the script again, which starts the log afresh, so the entries
    // of the first object are gone from the next check.
    CRunScriptComponent* own = MakeObjectWith(0, true, true);
    own->OnMessage(CHealthComponent::kMessageDied, nullptr);
    object->SendMessage(CRunScriptComponent::kMessageAware, nullptr);
    EXPECT_EQ(Hooks(), "dead:40;aware:40;");
}

TEST_F(CRunScriptComponentTest, WithoutAHealthComponentTheDeathHookNeverRuns) {
    CRunScriptComponent* component = MakeObjectWith(0, true, false);
    // A negative key means that no hook is held, even though the script does define Obj40_OnDead.
    EXPECT_LT(component->GetOnDeadKey(), 0);
    object->SendMessage(CHealthComponent::kMessageDied, nullptr);
    EXPECT_EQ(Hooks(), "");
}

TEST_F(CRunScriptComponentTest, AnObjectCycledThroughItsPoolHoldsAConstantNumberOfKeys) {
    CRunScriptComponent* component = MakeObjectWith(1000, false, true);
    // The baseline is taken after the first Init and so includes this object's keys. One key left
    // behind per cycle would add 1000 entries.
    const int held = RegistryEntries();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        object->Reset();
        object->Init(nullptr);
    }
    EXPECT_EQ(RegistryEntries(), held);
    // An equal count would also result from hooks that were dropped and never looked up again;
    // these two checks rule that out.
    EXPECT_GE(component->GetOnDeadKey(), 0);
    EXPECT_GE(component->GetOnTimerKey(), 0);
}

} // namespace
