// Script state machines: the machine built from a template's scripts, the registry that shares it, and the
// HFSM behaviour that enters, leaves and updates states in a fixed order of hook calls.
#include "AI/CHFSMComponent.h"
#include "AI/HFSMManager.h"
#include "Objects/Records/CComponentHFSM.h"
#include "Objects/Records/CComponentHFSMController.h"
#include "Script/CScriptManager.h"
#include "Script/HFSM.h"

#include "tools/objects/CObjectLibraryWriter.h"

#include "AITestWorld.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tests {
namespace {

// The hook names in the scripts below spell this id out as "Templ5_", so changing the value means
// changing those script strings too.
constexpr int32_t kTemplate = 5;

// Every hook appends its name to the global "trace"; T(o) also checks that o names the object.
constexpr const char* kTraceHelpers = "trace = ''\n"
                                      "function T(name) trace = trace .. name .. ' ' end\n";

// Gives each test a fresh trace and an initialised registry. Tests drive the component or the
// machine and then compare the trace text, so both the set of hooks called and their order are
// checked.
class HFSMTest : public AIWorldTest {
protected:
    void SetUp() override {
        AIWorldTest::SetUp();
        host = CScriptManager::GetInstance();
        registry = HFSMManager::Get();
        ASSERT_NE(host, nullptr);
        ASSERT_NE(registry, nullptr);
        Run(kTraceHelpers);
        // This field receives Lua source. The two functions it defines are the reset hooks, which
        // is why "reset" and "resetsub" appear in the traces ahead of the enter hooks of states
        // and sub-states.
        controller.name = "function HFSM_ResetState(o) T('reset') end\n"
                          "function HFSM_ResetSubState(o) T('resetsub') end\n";
        registry->Init(&controller);
    }

    // A chunk that does not return 0 records a fatal failure, but the assertion leaves just this
    // helper: the calling test carries on.
    void Run(const std::string& text) { ASSERT_EQ(host->LoadChunk(text.data(), text.size(), "test", true), 0); }
    // Reading also empties the trace, so an expectation covers what ran since the previous call. A
    // bare Trace() in a test throws away hooks that are not of interest.
    std::string Trace() {
        lua_State* state = host->GetState();
        lua_getglobal(state, "trace");
        const char* text = lua_tostring(state, -1);
        // The text is copied before the pop, because Lua may free the string once it is off the
        // stack. A null text becomes "(none)", which keeps a missing trace distinct from an empty
        // one.
        std::string value = text != nullptr ? text : "(none)";
        lua_pop(state, 1);
        Run("trace = ''");
        return value;
    }
    // An undefined global reads as 0, since lua_tonumber gives 0 for nil. A test can therefore
    // expect 0 to show that a script never set its variable.
    double Global(const char* name) {
        lua_State* state = host->GetState();
        lua_getglobal(state, name);
        const double value = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return value;
    }

    // Machine data: states "Walk" (sub-states "Slow", "Fast") and "Attack", each hook tracing its name.
    static CComponentHFSM TracingData() {
        CComponentHFSM data;
        data.initScript = "function Templ5_OnInit(o) T('init') end";
        data.eventScript = "function Templ5_OnEvent(o, e) T('event' .. e) end";
        const char* states[] = {"Walk", "Attack"};
        for (int s = 0; s < 2; ++s) {
            CContainerStateName state;
            state.name = states[s];
            std::string script;
            for (const char* hook : {"OnEnter", "OnExit", "Update"}) {
                // Hook names are built from indexes, not state names: the enter hook of "Walk",
                // state 0, is Templ5_0_OnEnter, yet it traces "Walk.OnEnter". Reordering the
                // states would change which functions belong to them.
                script += "function Templ5_" + std::to_string(s) + "_" + hook + "(o) T('" + states[s] + "." + hook +
                          "') end\n";
            }
            state.script = script.c_str();
            if (s == 0) {
                for (int u = 0; u < 2; ++u) {
                    CContainerSubStateName sub;
                    sub.name = u == 0 ? "Slow" : "Fast";
                    std::string subScript;
                    for (const char* hook : {"OnEnter", "OnExit", "Update"}) {
                        // A sub-state adds its own index after that of its state, so "Fast" gets
                        // Templ5_0_1_OnEnter. The leading 0 is fixed because "Walk" alone has
                        // sub-states.
                        subScript += std::string("function Templ5_0_") + std::to_string(u) + "_" + hook + "(o) T('" +
                                     sub.name.c_str() + "." + hook + "') end\n";
                    }
                    sub.script = subScript.c_str();
                    state.subStates.push_back(sub);
                }
            }
            data.states.push_back(state);
        }
        return data;
    }

    // An object of the template with health and the HFSM behaviour on the data, initialised.
    CHFSMComponent& Machine(const CComponentHFSM& data) {
        CGameObject& object = MakeObject(kTemplate);
        Healthy(object);
        // The registry counts users by the record's address, so two calls with the same record
        // share a machine, while equal records at different addresses are separate keys.
        auto* hfsm = AddComponent<CHFSMComponent>(object, COMPONENT_HFSM, const_cast<CComponentHFSM*>(&data));
        // This already calls the init hook. Tests that compare later traces first read away the
        // "init " it leaves.
        hfsm->Init();
        return *hfsm;
    }

    CScriptManager* host = nullptr;
    HFSMManager* registry = nullptr;
    // Held by the fixture so that tests which clear the registry can initialise it again with the
    // same reset hooks.
    CComponentHFSMController controller;
};

TEST_F(HFSMTest, BuildKeepsTheKeysOfDefinedHooksOnlyAndFindsNamesExactly) {
    CComponentHFSM data;
    CContainerStateName only;
    only.name = "Idle";
    only.script = "function Templ5_0_Update(o) T('update') end";
    data.states = {only, only};
    data.states[1].script = "this is not lua";
    CContainerStateName other;
    other.name = "idle";
    data.states.push_back(other);
    HFSM machine;
    machine.Build(kTemplate, &data);

    // The state with the broken script still takes its place in the list, so "idle" stays at index
    // 2 and indexes keep matching the data.
    ASSERT_EQ(machine.GetStates().size(), 3u);
    const HFSM::TState& state = machine.GetStates()[0];
    EXPECT_TRUE(state.update.IsFunction());
    EXPECT_FALSE(state.onEnter.IsFunction());
    EXPECT_FALSE(state.onExit.IsFunction());
    EXPECT_FALSE(state.onEvent.IsFunction());
    EXPECT_FALSE(machine.GetOnInit().IsFunction());
    EXPECT_FALSE(machine.GetStates()[1].update.IsFunction()) << "a script that failed defines nothing";

    EXPECT_EQ(machine.FindState("Idle"), 0) << "the first of two equal names";
    EXPECT_EQ(machine.FindState("idle"), 2);
    EXPECT_EQ(machine.FindState("IDLE"), -1);
    EXPECT_EQ(machine.FindSubState(0, "x"), -1);
    // State 7 does not exist; the lookup answers -1 just as it does for an unknown sub-state name
    // in a valid state.
    EXPECT_EQ(machine.FindSubState(7, "x"), -1);

    CGameObject& object = MakeObject(kTemplate);
    // Undefined hooks of a real state and an update for state 9, which is out of range, must both
    // pass silently. The call on state 0 below then shows that the defined hook does run.
    machine.CallStateOnEnter(&object, 0);
    machine.CallStateOnExit(&object, 0);
    machine.CallStateUpdate(&object, 9, 16);
    EXPECT_EQ(Trace(), "");
    machine.CallStateUpdate(&object, 0, 16);
    EXPECT_EQ(Trace(), "update ");
}

TEST_F(HFSMTest, HooksGetTheObjectAsAHandleAndTheEventOnlyWhenUnhandled) {
    CComponentHFSM data;
    data.eventScript = "function Templ5_OnEvent(o, e) seen = Actor_GetIDFromPtr(o) event = e end";
    HFSM machine;
    machine.Build(kTemplate, &data);
    CGameObject& object = MakeObject(kTemplate);
    object.SetId(77);

    // The last argument decides whether the hook starts: 0 skips it and -1 runs it. The return
    // value is 1 in both cases, so only the globals tell them apart.
    EXPECT_EQ(machine.CallOnEvent(&object, 1, 0), 1);
    EXPECT_EQ(Global("seen"), 0.0) << "handled: nothing starts";
    EXPECT_EQ(machine.CallOnEvent(&object, 1, -1), 1);
    // 77 is the id given to the object above, so the script's argument was resolved back to this
    // very object.
    EXPECT_EQ(Global("seen"), 77.0);
    EXPECT_EQ(Global("event"), 1.0);
}

TEST_F(HFSMTest, StateChangesCallTheHooksInOrder) {
    const CComponentHFSM& data = Keep(TracingData());
    CHFSMComponent& hfsm = Machine(data);
    EXPECT_EQ(Trace(), "init ");

    hfsm.Update(16);
    EXPECT_EQ(Trace(), "") << "no state, no update";

    // SetState merely files a request. The following Update carries it out and then updates the
    // new state in the same call, hence reset, enter and update in one trace.
    hfsm.SetState("Walk");
    hfsm.Update(16);
    EXPECT_EQ(Trace(), "reset Walk.OnEnter Walk.Update ");
    hfsm.SetSubState("Fast");
    hfsm.Update(16);
    // Entering a sub-state does not enter its parent again, and the parent's update runs before
    // that of the sub-state.
    EXPECT_EQ(Trace(), "resetsub Fast.OnEnter Walk.Update Fast.Update ");
    EXPECT_EQ(hfsm.GetCurrentSubState(), 1);

    hfsm.SetState("Walk");
    hfsm.SetSubState("Fast");
    hfsm.Update(16);
    EXPECT_EQ(Trace(), "Walk.Update Fast.Update ") << "the current state and sub-state again call no hook";

    hfsm.SetState("Attack");
    hfsm.Update(16);
    // Leaving goes from the inside out: the sub-state exits before its state, and both exit before
    // the reset and the new enter hook.
    EXPECT_EQ(Trace(), "Fast.OnExit Walk.OnExit reset Attack.OnEnter Attack.Update ");
    EXPECT_EQ(hfsm.GetCurrentSubState(), -1);

    hfsm.SetState("Nowhere");
    hfsm.Update(16);
    EXPECT_EQ(hfsm.GetCurrentState(), 1) << "an unknown name keeps the state";
}

TEST_F(HFSMTest, ASubStateRequestedWithAStateChangeIsDropped) {
    const CComponentHFSM& data = Keep(TracingData());
    CHFSMComponent& hfsm = Machine(data);
    hfsm.SetState("Walk");
    hfsm.Update(16);
    hfsm.SetState("Attack");
    hfsm.SetSubState("Slow");
    // "Walk" is current until the next Update, so "Slow" resolves to its index 0 there. "Attack"
    // has no sub-states and could not have supplied that index.
    EXPECT_EQ(hfsm.GetRequestedSubState(), 0) << "looked up in the old state";
    hfsm.Update(16);
    Trace();
    // Going back to "Walk" is the real check: had the request for "Slow" survived the change, it
    // would be entered here and show up in the trace.
    hfsm.SetState("Walk");
    hfsm.Update(16);
    EXPECT_EQ(hfsm.GetCurrentState(), 0);
    EXPECT_EQ(hfsm.GetCurrentSubState(), -1);
    EXPECT_EQ(Trace(), "Attack.OnExit reset Walk.OnEnter Walk.Update ");
}

TEST_F(HFSMTest, AnEnterHookRequestingAnotherStateEndsTheUpdate) {
    CComponentHFSM& data = Keep(TracingData());
    data.states[0].script = "function Templ5_0_OnEnter(o) T('Walk.OnEnter') HFSM_SetState(o, 'Attack') end\n"
                            "function Templ5_0_OnExit(o) T('Walk.OnExit') end\n"
                            "function Templ5_0_Update(o) T('Walk.Update') end\n";
    CHFSMComponent& hfsm = Machine(data);
    Trace();
    hfsm.SetState("Walk");
    hfsm.Update(16);
    // The request made inside the enter hook stops this Update before Walk.Update. The change
    // itself waits for the next Update, which starts with Walk's exit.
    EXPECT_EQ(Trace(), "reset Walk.OnEnter ");
    hfsm.Update(16);
    EXPECT_EQ(Trace(), "Walk.OnExit reset Attack.OnEnter Attack.Update ");
}

// A script asking for a state the machine lacks (names match case-sensitively), or naming no machine,
// leaves the current state running without an exit.
TEST_F(HFSMTest, AScriptAskingForAnUnknownStateKeepsTheState) {
    CComponentHFSM& data = Keep(TracingData());
    data.states[0].script = "function Templ5_0_OnExit(o) T('Walk.OnExit') end\n"
                            "function Templ5_0_Update(o) T('Walk.Update') HFSM_SetState(o, 'Nowhere')"
                            " HFSM_SetState(o, 'attack') HFSM_SetState(12345, 'Attack') end\n";
    CHFSMComponent& hfsm = Machine(data);
    hfsm.SetState("Walk");
    hfsm.Update(16);
    Trace();
    hfsm.Update(16);
    // A second frame is needed because a request takes effect one Update after it is made; a
    // wrongly accepted one would not show in the first.
    hfsm.Update(16);
    EXPECT_EQ(Trace(), "Walk.Update Walk.Update ");
    EXPECT_EQ(hfsm.GetCurrentState(), 0);
}

TEST_F(HFSMTest, DeathRaisesEventZeroAtTheNextUpdateWithoutAState) {
    const CComponentHFSM& data = Keep(TracingData());
    CHFSMComponent& hfsm = Machine(data);
    Trace();
    // Reaching zero health just marks the death as pending. The event hook runs from the next
    // Update, even with no current state, and the mark is used up, so the frame after that is
    // silent.
    static_cast<CHealthComponent*>(hfsm.GetOwner()->GetComponent(COMPONENT_HEALTH))->SetHealth(0.0f);
    EXPECT_TRUE(hfsm.IsDeathPending());
    EXPECT_EQ(Trace(), "");
    hfsm.Update(16);
    EXPECT_EQ(Trace(), "event0 ");
    hfsm.Update(16);
    EXPECT_EQ(Trace(), "");
}

TEST_F(HFSMTest, AWaitingUpdateHookRunsOncePerWait) {
    CComponentHFSM& data = Keep(CComponentHFSM());
    CContainerStateName state;
    state.name = "Wait";
    state.script = "runs = 0 function Templ5_0_Update(o, ms) runs = runs + 1 Wait(500) end";
    data.states = {state};
    CHFSMComponent& hfsm = Machine(data);
    hfsm.SetState("Wait");
    // The component is updated before the host, whose Update moves the waits on. At 20 ms a frame,
    // a 500 ms wait spans 25 frames, so the hook starts in frames 0, 25 and 50; a fourth start
    // would fall at 1500 ms, past the end.
    for (int frame = 0; frame < 60; ++frame) {
        hfsm.Update(20);
        host->Update(20);
    }
    // 1200 ms: runs at 0, 500 and 1000 ms.
    EXPECT_EQ(Global("runs"), 3.0);
}

TEST_F(HFSMTest, ObjectsOfATemplateShareOneMachineUntilTheLastGoes) {
    const CComponentHFSM& data = Keep(TracingData());
    CHFSMComponent& first = Machine(data);
    CHFSMComponent& second = Machine(data);
    EXPECT_EQ(first.GetMachine(), second.GetMachine());
    EXPECT_EQ(registry->GetUserCount(&data), 2);
    EXPECT_EQ(Trace(), "init init ") << "the scripts ran once";

    // A weak pointer watches the machine without keeping it alive, so the expiry checks below
    // reflect the registry and its users alone.
    const std::weak_ptr<HFSM> machine = first.GetMachine();
    objects[1].reset(); // the first HFSM object (objects[0] is the player's place holder)
    EXPECT_FALSE(machine.expired());
    second.SetState("Attack");
    second.Update(16);
    EXPECT_EQ(Trace(), "reset Attack.OnEnter Attack.Update ");

    // Clear drops the machine although the second object still uses it. That object must then
    // accept a state request and an Update without calling any hook.
    registry->Clear();
    EXPECT_TRUE(machine.expired());
    second.SetState("Walk");
    second.Update(16);
    EXPECT_EQ(Trace(), "") << "a cleared registry's machine is gone for its users";
    registry->Init(&controller);
}

TEST_F(HFSMTest, ClearDestroysTheMachinesInTheOrderTheyWereBuilt) {
    // Built from the last record to the first, so that the records' addresses sort against the build
    // order. Each machine holds one script key (its init hook); the host hands released keys out again
    // last-released first, which shows the order in which Clear destroyed the machines.
    std::array<CComponentHFSM, 3> records;
    std::vector<int> builtKeys;
    for (int i = 2; i >= 0; --i) {
        const int32_t templateId = 11 + i;
        records[static_cast<size_t>(i)].initScript =
            ("function Templ" + std::to_string(templateId) + "_OnInit(o) end").c_str();
        // The shared pointer ends with the loop body. If it outlived the loop, Clear would not be
        // the one to destroy the machine and the key order would prove nothing.
        const std::shared_ptr<HFSM> machine = registry->GetHFSM(templateId, &records[static_cast<size_t>(i)]).lock();
        ASSERT_NE(machine, nullptr);
        ASSERT_TRUE(machine->GetOnInit().IsFunction());
        builtKeys.push_back(machine->GetOnInit().Get());
    }
    // Confirms the premise: the records were built for templates 13, 12, 11 while their addresses
    // rise from 11 to 13, so address order and build order differ.
    ASSERT_LT(&records[0], &records[2]);

    registry->Clear();
    EXPECT_EQ(registry->GetMachineCount(), 0u);
    // Clear also lets go of the two reset hooks: enough new keys to take every key it released.
    std::vector<ScriptRef> reused;
    std::vector<int> machineKeysInReuseOrder;
    for (int i = 0; i < 8; ++i) {
        // The references are kept in the vector so that no key goes back and is handed out twice.
        // Eight requests cover the five released keys, three from machines and two from reset
        // hooks.
        reused.push_back(host->GetFunctionRef("T"));
        if (std::find(builtKeys.begin(), builtKeys.end(), reused.back().Get()) != builtKeys.end()) {
            machineKeysInReuseOrder.push_back(reused.back().Get());
        }
    }
    // Destroyed in build order, template 11 releases its key last and so gets it reused first.
    // Destruction by address would instead bring back the key of template 13 first.
    const std::vector<int> lastBuiltFirst(builtKeys.rbegin(), builtKeys.rend());
    EXPECT_EQ(machineKeysInReuseOrder, lastBuiltFirst);
    registry->Init(&controller);
}

TEST_F(HFSMTest, AnObjectOfALibraryTemplateWithTheRecordRunsItsMachine) {
    CObjectLibraryWriter writer;
    writer.AddTemplate(kTemplate).Add(TracingData(), true);
    const std::unique_ptr<CGameObjectManager> library = writer.BuildManager();
    const std::unique_ptr<CGameObject> object(library->CreateObject(kTemplate, nullptr, nullptr));
    ASSERT_NE(object, nullptr);
    auto* hfsm = static_cast<CHFSMComponent*>(object->GetComponent(COMPONENT_HFSM));
    ASSERT_NE(hfsm, nullptr);
    // Here the component is initialised and updated through its object rather than directly, and
    // the traces must match those of a hand-built one.
    object->Init(nullptr);
    EXPECT_EQ(Trace(), "init ");
    object->SetActive(true);
    hfsm->SetState("Walk");
    object->Update(16);
    EXPECT_EQ(Trace(), "reset Walk.OnEnter Walk.Update ");
}

} // namespace
} // namespace tests
