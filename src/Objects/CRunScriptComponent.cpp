/*
 * Ties a game object to the Lua functions that a level defines for it. CreateData runs the data's
 * chunk, which defines the functions, and OnNodesChanged then finds them by a name built from an
 * id, so the chunk has to run before the lookup. After that the timer and the incoming messages go
 * through StartHook, which runs the stored reference in a script thread.
 */
#include "Objects/CRunScriptComponent.h"

#include "Objects/CGameObject.h"
#include "Objects/ComponentFactory.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentRunScript.h"
#include "Player/CHealthComponent.h"
#include "Script/CScriptManager.h"
#include "Script/ScriptArg.h"

#include <string>

CRunScriptComponent::CRunScriptComponent(CGameObject* owner) : IComponent(owner) {
    owner->AddMessageListener(this);
}

const CComponentRunScript* CRunScriptComponent::GetRunScriptData() const {
    return ComponentDataCast<CComponentRunScript>(GetData());
}

void CRunScriptComponent::CreateData(CDataStream* stream) {
    if (stream != nullptr) {
        if (IComponentData* own = CreateComponentData(kTypeId, *stream)) {
            // The new record is built first, so a failed read keeps the old one. A template's
            // record is shared and must not be deleted here, which is what m_ownsData guards.
            if (m_ownsData) {
                delete m_data;
            }
            SetData(own);
            m_ownsData = true;
        }
    }
    const CComponentRunScript* data = GetRunScriptData();
    CScriptManager* scripts = CScriptManager::GetInstance();
    if (data != nullptr && scripts != nullptr && !data->script.empty()) {
        scripts->LoadChunk(data->script.c_str(), data->script.size(), "runScript", true);
    }
}

void CRunScriptComponent::OnNodesChanged() {
    auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH));
    // This has to precede the lookup below, which overwrites m_onDead: the old reference decides
    // whether the listener is taken off.
    if (m_onDead.IsFunction() && health != nullptr) {
        health->RemoveDeathListener(this);
    }
    // Starting from 0 lets the timer hook run on the first frame that takes any time: 0 - 16 = -16
    // is below 0, and only then does the full timerMs count down.
    m_timerLeft = 0;
    CScriptManager* scripts = CScriptManager::GetInstance();
    if (scripts == nullptr) {
        Reset();
        return;
    }
    // A template's shared record names its hooks after the template; a record of the object's own after
    // the object.
    const std::string prefix =
        m_ownsData ? "Obj" + std::to_string(m_owner->GetId()) : "Templ" + std::to_string(m_owner->GetTemplateId());
    // An object without a health behaviour gets no death hook.
    if (health != nullptr) {
        m_onDead = scripts->GetFunctionRef((prefix + "_OnDead").c_str());
        if (m_onDead.IsFunction()) {
            health->AddDeathListener(this);
        }
    } else {
        m_onDead.Reset();
    }
    m_onTimer = scripts->GetFunctionRef((prefix + "_OnTimer").c_str());
    m_onAware = scripts->GetFunctionRef((prefix + "_OnAware").c_str());
}

void CRunScriptComponent::Reset() {
    m_onDead.Reset();
    m_onAware.Reset();
    m_onTimer.Reset();
}

void CRunScriptComponent::Update(int elapsedMs) {
    const CComponentRunScript* data = GetRunScriptData();
    if (data == nullptr || data->timerMs == 0) {
        return;
    }
    m_timerLeft -= elapsedMs;
    if (m_timerLeft < 0) {
        // The remainder of a late frame is dropped, not carried.
        m_timerLeft = data->timerMs;
        StartHook(m_onTimer, false);
    }
}

void CRunScriptComponent::OnMessage(int message, void* /*parameter*/) {
    if (message == kMessageDied) {
        StartHook(m_onDead, true);
    } else if (message == kMessageAware) {
        StartHook(m_onAware, true);
    }
}

void CRunScriptComponent::StartHook(const ScriptRef& hook, bool withId) const {
    CScriptManager* scripts = CScriptManager::GetInstance();
    // An object may define just some of the hooks; a name that gave no function ends here quietly.
    if (!hook.IsFunction() || scripts == nullptr) {
        return;
    }
    const ScriptArg id = ScriptArg::Integer(m_owner->GetId());
    scripts->StartThread(hook.Get(), withId ? 1 : 0, withId ? &id : nullptr, 0);
}
