#pragma once

#include "Objects/IComponent.h"
#include "Script/ScriptRef.h"

#include <cstdint>

class CComponentRunScript;

// The behaviour of component type id 30: level-script hooks of an object. Its data's Lua chunk (run as
// "runScript" each time an object gets the data) defines "Obj<id>_OnDead", "Obj<id>_OnTimer" and
// "Obj<id>_OnAware", or "Templ<template id>_..." when the object uses its template's data. OnDead starts
// when the owner dies (message 14 from its health behaviour), OnAware when it becomes aware of a target
// (message 22), both with the owner's id; OnTimer starts every TimerMs milliseconds without arguments.
//
// The hook keys are ScriptRefs: each lookup releases the keys of the previous one, so an object that goes
// back to its pool and comes out again holds as many registry keys as before.
class CRunScriptComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 30;
    static constexpr int kMessageDied = 14;
    static constexpr int kMessageAware = 22;

    explicit CRunScriptComponent(CGameObject* owner);

    // With a stream a record of its own, else the template's; either way the chunk runs again.
    void CreateData(CDataStream* stream) override;
    void Init() override { OnNodesChanged(); }
    // Looks the three hooks up again and restarts the timer.
    void OnNodesChanged() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    int32_t GetTypeId() const override { return kTypeId; }

    const CComponentRunScript* GetRunScriptData() const;
    int GetOnDeadKey() const { return m_onDead.Get(); }
    int GetOnTimerKey() const { return m_onTimer.Get(); }
    int GetOnAwareKey() const { return m_onAware.Get(); }

private:
    // Starts the key (when it names a function) in a script thread without owner, with the owner's id as
    // its one argument when withId is set.
    void StartHook(const ScriptRef& hook, bool withId) const;

    ScriptRef m_onDead;
    ScriptRef m_onAware;
    ScriptRef m_onTimer;
    int32_t m_timerLeft = 0;
};
