/*
 * Turns a template's state-machine data into references to script functions and starts those
 * functions as script threads. Build runs the data's chunks and looks up the hooks by numbered
 * names; the Call methods then pick a reference by index and pass it to Start. States and
 * sub-states are addressed by their position in the data, which FindState and FindSubState work
 * out from a name. No method here records which state an object is in: the caller passes it each
 * time and decides the order of exit and enter.
 */
#include "Script/HFSM.h"

#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentHFSM.h"
#include "Script/CScriptManager.h"

#include <cstdio>
#include <string>

namespace {

// Runs one of the data's scripts under the chunk name; a failure is logged by the host and ignored.
void RunScript(CScriptManager& host, const vantor::core::stringc& script, const char* chunkName) {
    host.LoadChunk(script.c_str(), script.size(), chunkName, true);
}

// The numbers must be ints to match the %d fields. Even three of 11 characters each, with the
// longest format used here, give 48 characters, well within the buffer.
template <class... Numbers> ScriptRef HookRef(CScriptManager& host, const char* format, Numbers... numbers) {
    char name[96];
    std::snprintf(name, sizeof(name), format, numbers...);
    return host.GetFunctionRef(name);
}

} // namespace

// Can be called again: the old hooks go first, so null data leaves the machine empty. The data is
// kept by pointer and read later by the name lookups, so it must outlive its use here.
void HFSM::Build(int32_t templateId, const CComponentHFSM* data) {
    m_data = data;
    m_templateId = templateId;
    m_onInit.Reset();
    m_onEvent.Reset();
    m_states.clear();
    if (data == nullptr) {
        return;
    }
    // Sized before the host is checked, so an index found by name also fits m_states when no hooks
    // could be looked up.
    m_states.resize(data->states.size());
    for (size_t s = 0; s < data->states.size(); ++s) {
        m_states[s].subStates.resize(data->states[s].subStates.size());
    }
    CScriptManager* host = CScriptManager::GetInstance();
    if (host == nullptr) {
        return;
    }
    // Each chunk has to run before its hooks are looked up, since running it is what defines the
    // functions.
    RunScript(*host, data->initScript, "HFSM_OnInit");
    m_onInit = HookRef(*host, "Templ%d_OnInit", templateId);
    RunScript(*host, data->eventScript, "HFSM_OnEvent");
    m_onEvent = HookRef(*host, "Templ%d_OnEvent", templateId);
    for (size_t s = 0; s < data->states.size(); ++s) {
        const CContainerStateName& stateData = data->states[s];
        TState& state = m_states[s];
        const int stateNumber = static_cast<int>(s);
        RunScript(*host, stateData.script, "HFSM_State");
        state.onEnter = HookRef(*host, "Templ%d_%d_OnEnter", templateId, stateNumber);
        state.onExit = HookRef(*host, "Templ%d_%d_OnExit", templateId, stateNumber);
        state.update = HookRef(*host, "Templ%d_%d_Update", templateId, stateNumber);
        state.onEvent = HookRef(*host, "Templ%d_%d_OnEvent", templateId, stateNumber);
        // Numbers count from 0: for template 40, the second sub-state of the first state enters
        // through "Templ40_0_1_OnEnter".
        for (size_t u = 0; u < stateData.subStates.size(); ++u) {
            TSubState& subState = state.subStates[u];
            const int subNumber = static_cast<int>(u);
            RunScript(*host, stateData.subStates[u].script, "HFSM_SubState");
            subState.onEnter = HookRef(*host, "Templ%d_%d_%d_OnEnter", templateId, stateNumber, subNumber);
            subState.onExit = HookRef(*host, "Templ%d_%d_%d_OnExit", templateId, stateNumber, subNumber);
            subState.update = HookRef(*host, "Templ%d_%d_%d_Update", templateId, stateNumber, subNumber);
            subState.onEvent = HookRef(*host, "Templ%d_%d_%d_OnEvent", templateId, stateNumber, subNumber);
        }
    }
}

// Compares whole names, case included; of duplicates the first wins. The -1 for no match can go
// straight into FindSubState or a Call method, which then does nothing.
int HFSM::FindState(std::string_view name) const {
    if (m_data == nullptr) {
        return -1;
    }
    for (size_t s = 0; s < m_data->states.size(); ++s) {
        const vantor::core::stringc& stateName = m_data->states[s].name;
        if (std::string_view(stateName.c_str(), stateName.size()) == name) {
            return static_cast<int>(s);
        }
    }
    return -1;
}

int HFSM::FindSubState(int state, std::string_view name) const {
    if (m_data == nullptr || state < 0 || static_cast<size_t>(state) >= m_data->states.size()) {
        return -1;
    }
    const std::vector<CContainerSubStateName>& subStates = m_data->states[static_cast<size_t>(state)].subStates;
    for (size_t u = 0; u < subStates.size(); ++u) {
        if (std::string_view(subStates[u].name.c_str(), subStates[u].name.size()) == name) {
            return static_cast<int>(u);
        }
    }
    return -1;
}

// The pointer holds only until the next Build, which clears the states.
const HFSM::TState* HFSM::StateAt(int state) const {
    return state >= 0 && static_cast<size_t>(state) < m_states.size() ? &m_states[static_cast<size_t>(state)] : nullptr;
}

const HFSM::TSubState* HFSM::SubStateAt(int state, int subState) const {
    const TState* entry = StateAt(state);
    if (entry == nullptr || subState < 0 || static_cast<size_t>(subState) >= entry->subStates.size()) {
        return nullptr;
    }
    return &entry->subStates[static_cast<size_t>(subState)];
}

// The value is always packed, but the hook receives it only when the count passed is 2. A missing
// hook, host or object ends the call quietly, so callers need not test for them.
void HFSM::Start(const ScriptRef& hook, CGameObject* object, bool withValue, int value, intptr_t owner) {
    CScriptManager* host = CScriptManager::GetInstance();
    if (!hook.IsFunction() || host == nullptr || object == nullptr) {
        return;
    }
    // Scripts get the object as its handle number, which the commands turn back into the object only
    // while it lives.
    const ScriptArg args[2] = {ScriptArg::Handle(object->GetHandle().ToNumber()), ScriptArg::Integer(value)};
    host->StartThread(hook.Get(), withValue ? 2 : 1, args, owner);
}

// Checked here as well because the id is read before Start can test the object.
void HFSM::CallOnInit(CGameObject* object) const {
    if (object != nullptr) {
        Start(m_onInit, object, false, 0, object->GetId());
    }
}

// Only a negative handled starts the hook; with 0 or more nothing runs. The result is 1 either
// way, so it does not tell whether a thread began.
int HFSM::CallOnEvent(CGameObject* object, int event, int handled) const {
    if (handled < 0 && object != nullptr) {
        Start(m_onEvent, object, true, event, object->GetId());
    }
    return 1;
}

void HFSM::CallStateOnEnter(CGameObject* object, int state) const {
    if (const TState* entry = StateAt(state)) {
        Start(entry->onEnter, object, false, 0, -1);
    }
}

void HFSM::CallStateOnExit(CGameObject* object, int state) const {
    if (const TState* entry = StateAt(state)) {
        Start(entry->onExit, object, false, 0, -1);
    }
}

void HFSM::CallStateUpdate(CGameObject* object, int state, int value) const {
    if (const TState* entry = StateAt(state)) {
        Start(entry->update, object, true, value, -1);
    }
}

void HFSM::CallSubStateOnEnter(CGameObject* object, int state, int subState) const {
    if (const TSubState* entry = SubStateAt(state, subState)) {
        Start(entry->onEnter, object, false, 0, -1);
    }
}

void HFSM::CallSubStateOnExit(CGameObject* object, int state, int subState) const {
    if (const TSubState* entry = SubStateAt(state, subState)) {
        Start(entry->onExit, object, false, 0, -1);
    }
}

// The sub-state index counts within its own state: index 2 in a state with two sub-states finds no
// entry and starts nothing.
void HFSM::CallSubStateUpdate(CGameObject* object, int state, int subState, int value) const {
    if (const TSubState* entry = SubStateAt(state, subState)) {
        Start(entry->update, object, true, value, -1);
    }
}
