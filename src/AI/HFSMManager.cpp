#include "AI/HFSMManager.h"

#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentHFSMController.h"
#include "Script/CScriptManager.h"
#include "Script/HFSM.h"

namespace {

HFSMManager* s_current = nullptr;

void StartReset(const ScriptRef& hook, CGameObject* object) {
    CScriptManager* host = CScriptManager::GetInstance();
    if (!hook.IsFunction() || host == nullptr || object == nullptr) {
        return;
    }
    const ScriptArg arg = ScriptArg::Handle(object->GetHandle().ToNumber());
    host->StartThread(hook.Get(), 1, &arg, -1);
}

} // namespace

HFSMManager* HFSMManager::Get() {
    return s_current;
}

HFSMManager::~HFSMManager() {
    if (s_current == this) {
        Clear();
    }
}

void HFSMManager::Init(const CComponentHFSMController* controller) {
    m_registry.clear();
    s_current = this;
    m_controller = controller;
    m_resetStateRef.Reset();
    m_resetSubStateRef.Reset();
    CScriptManager* host = CScriptManager::GetInstance();
    if (host == nullptr) {
        return;
    }
    if (controller != nullptr) {
        host->LoadChunk(controller->name.c_str(), controller->name.size(), "HFSM_Controller", true);
    }
    m_resetStateRef = host->GetFunctionRef("HFSM_ResetState");
    m_resetSubStateRef = host->GetFunctionRef("HFSM_ResetSubState");
}

std::weak_ptr<HFSM> HFSMManager::GetHFSM(int32_t templateId, const CComponentHFSM* data) {
    if (data == nullptr) {
        return {};
    }
    auto found = m_registry.find(data);
    if (found != m_registry.end()) {
        ++found->second.refCount;
        return found->second.hfsm;
    }
    auto machine = std::make_shared<HFSM>();
    machine->Build(templateId, data);
    m_registry.emplace(data, THFSMPtr{machine, 1});
    return machine;
}

void HFSMManager::ReleaseHFSM(const CComponentHFSM* data) {
    auto found = m_registry.find(data);
    if (found == m_registry.end()) {
        return;
    }
    if (--found->second.refCount <= 0) {
        m_registry.erase(found);
    }
}

void HFSMManager::CallResetState(CGameObject* object) const {
    StartReset(m_resetStateRef, object);
}

void HFSMManager::CallResetSubState(CGameObject* object) const {
    StartReset(m_resetSubStateRef, object);
}

void HFSMManager::Clear() {
    m_registry.clear();
    m_resetStateRef.Reset();
    m_resetSubStateRef.Reset();
    if (s_current == this) {
        s_current = nullptr;
    }
}

int32_t HFSMManager::GetUserCount(const CComponentHFSM* data) const {
    auto found = m_registry.find(data);
    return found != m_registry.end() ? found->second.refCount : 0;
}
