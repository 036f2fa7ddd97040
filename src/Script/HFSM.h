#pragma once

#include "Script/ScriptRef.h"

#include <cstdint>
#include <string_view>
#include <vector>

class CComponentHFSM;
class CGameObject;

// The script side of a template's state machine: the template's data scripts run once into the host's one
// global namespace, and the keys of the hook functions they define ("Templ<T>_OnInit", "Templ<T>_<S>_Update",
// "Templ<T>_<S>_<U>_OnEnter"...) are kept here. One machine serves every object of its template; the objects'
// HFSM behaviours keep their own current states and call the hook starters below, which start the hooks as
// script threads with the object's handle as the first argument.
class HFSM {
public:
    struct TSubState {
        ScriptRef onEnter;
        ScriptRef onExit;
        ScriptRef update;
        ScriptRef onEvent;
    };
    struct TState {
        ScriptRef onEnter;
        ScriptRef onExit;
        ScriptRef update;
        ScriptRef onEvent;
        std::vector<TSubState> subStates;
    };

    // Runs the data's scripts (a script that fails to load or run is logged and skipped) and takes the
    // keys of the hooks they define; a hook no script defined names no function. Without a script host
    // the states are there, without hooks.
    void Build(int32_t templateId, const CComponentHFSM* data);

    // The first state (sub-state of the state) with exactly that name; -1 when none.
    int FindState(std::string_view name) const;
    int FindSubState(int state, std::string_view name) const;

    // The hook starters; each does nothing when the hook is not defined (or the state numbers are out of
    // range). A hook whose previous run still waits is not started again.
    void CallOnInit(CGameObject* object) const;
    // Starts the template's event hook only when the event is not handled yet (handled < 0); always 1.
    int CallOnEvent(CGameObject* object, int event, int handled) const;
    void CallStateOnEnter(CGameObject* object, int state) const;
    void CallStateOnExit(CGameObject* object, int state) const;
    void CallStateUpdate(CGameObject* object, int state, int value) const;
    void CallSubStateOnEnter(CGameObject* object, int state, int subState) const;
    void CallSubStateOnExit(CGameObject* object, int state, int subState) const;
    void CallSubStateUpdate(CGameObject* object, int state, int subState, int value) const;

    int32_t GetTemplateId() const { return m_templateId; }
    const CComponentHFSM* GetData() const { return m_data; }
    const ScriptRef& GetOnInit() const { return m_onInit; }
    const ScriptRef& GetOnEvent() const { return m_onEvent; }
    const std::vector<TState>& GetStates() const { return m_states; }

private:
    const TState* StateAt(int state) const;
    const TSubState* SubStateAt(int state, int subState) const;
    // Starts the hook with the object's handle and, when withValue, the value; owner as the thread's.
    static void Start(const ScriptRef& hook, CGameObject* object, bool withValue, int value, intptr_t owner);

    const CComponentHFSM* m_data = nullptr;
    int32_t m_templateId = 0;
    ScriptRef m_onInit;
    ScriptRef m_onEvent;
    std::vector<TState> m_states;
};
