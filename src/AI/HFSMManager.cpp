/*
 * Keeps one state machine per data record, counts its users, and starts script threads that reset
 * an object's state or sub-state. Init comes first: it makes this registry the current one and
 * runs the controller's chunk before fetching the two hooks by name; until then the resets start
 * nothing. Each GetHFSM needs its own ReleaseHFSM, since only the count keeps a machine until
 * Init, Clear or the destructor drops them all.
 */
#include "AI/HFSMManager.h"

#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentHFSMController.h"
#include "Script/CScriptManager.h"
#include "Script/HFSM.h"

#include <algorithm>

namespace {

HFSMManager* s_current = nullptr;

// Does nothing without a function, a script host or an object. The thread gets the object's handle
// as a number, not a pointer.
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
    // A registry that another one's Init has replaced skips Clear; its machines go with the member
    // vector.
    if (s_current == this) {
        Clear();
    }
}

HFSMManager::TEntry* HFSMManager::Find(const CComponentHFSM* data) {
    auto found =
        std::find_if(m_registry.begin(), m_registry.end(), [data](const TEntry& entry) { return entry.data == data; });
    return found != m_registry.end() ? &*found : nullptr;
}

const HFSMManager::TEntry* HFSMManager::Find(const CComponentHFSM* data) const {
    return const_cast<HFSMManager*>(this)->Find(data);
}

void HFSMManager::DestroyMachines() {
    for (TEntry& entry : m_registry) {
        // Reset one by one because vector::clear does not promise the order in which it destroys
        // elements.
        entry.machine.hfsm.reset();
    }
    m_registry.clear();
}

void HFSMManager::Init(const CComponentHFSMController* controller) {
    DestroyMachines();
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
    if (TEntry* found = Find(data)) {
        // The template id matters only on the first request; later callers get the machine already
        // built, whatever id they pass.
        ++found->machine.refCount;
        return found->machine.hfsm;
    }
    auto machine = std::make_shared<HFSM>();
    machine->Build(templateId, data);
    m_registry.push_back(TEntry{data, THFSMPtr{machine, 1}});
    return machine;
}

void HFSMManager::ReleaseHFSM(const CComponentHFSM* data) {
    TEntry* found = Find(data);
    // After two requests the first release leaves a count of 1 and the machine; the second reaches
    // 0 and erases it.
    if (found == nullptr || --found->machine.refCount > 0) {
        return;
    }
    // Erased by position: the others keep their creation order.
    m_registry.erase(m_registry.begin() + (found - m_registry.data()));
}

void HFSMManager::ResetState(CGameObject* object) const {
    StartReset(m_resetStateRef, object);
}

void HFSMManager::ResetSubState(CGameObject* object) const {
    StartReset(m_resetSubStateRef, object);
}

void HFSMManager::Clear() {
    DestroyMachines();
    m_resetStateRef.Reset();
    m_resetSubStateRef.Reset();
    if (s_current == this) {
        s_current = nullptr;
    }
}

int32_t HFSMManager::GetUserCount(const CComponentHFSM* data) const {
    const TEntry* found = Find(data);
    return found != nullptr ? found->machine.refCount : 0;
}
