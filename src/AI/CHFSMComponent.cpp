/*
 * Runs one object's part of a shared script state machine: the machine holds the hooks, this
 * component the object's current and requested indices. SetState and SetSubState only record a
 * request; Update delivers a pending death, applies the state change, then the sub-state change,
 * and last runs the update hooks. Hooks may make new requests while they run, so each request is
 * cleared before the hooks that could replace it.
 */
#include "AI/CHFSMComponent.h"

#include "AI/CAwarenessComponent.h"
#include "AI/HFSMManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentHFSM.h"
#include "Player/CHealthComponent.h"
#include "Script/HFSM.h"

CHFSMComponent::CHFSMComponent(CGameObject* owner) : IComponent(owner) {
    if (auto* awareness = static_cast<CAwarenessComponent*>(owner->GetComponent(COMPONENT_AWARENESS))) {
        awareness->GetAlertListeners().Add(this);
    }
    if (auto* health = static_cast<CHealthComponent*>(owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
    owner->AddMessageListener(this);
}

CHFSMComponent::~CHFSMComponent() {
    // A machine that is gone went with its registry (the level's end); the registry of a later level must
    // not lose a user it never counted.
    HFSMManager* registry = HFSMManager::Get();
    if (registry != nullptr && !m_machine.expired()) {
        registry->ReleaseHFSM(m_machineData);
    }
}

const CComponentHFSM* CHFSMComponent::GetHfsmData() const {
    return ComponentDataCast<CComponentHFSM>(m_data);
}

void CHFSMComponent::CreateData(CDataStream* stream) {
    // The old machine goes back under its old data pointer before the base call, which may replace
    // the data that pointer names.
    HFSMManager* registry = HFSMManager::Get();
    if (registry != nullptr && !m_machine.expired()) {
        registry->ReleaseHFSM(m_machineData);
    }
    IComponent::CreateData(stream);
    m_machine.reset();
    m_machineData = GetHfsmData();
    if (registry != nullptr) {
        m_machine = registry->GetHFSM(m_owner->GetTemplateId(), m_machineData);
    }
}

void CHFSMComponent::Init() {
    // A health behaviour made after this one is heard from here on.
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
    m_currentState = -1;
    m_currentSubState = -1;
    m_requestedState = -1;
    m_requestedSubState = -1;
    if (std::shared_ptr<HFSM> machine = m_machine.lock()) {
        machine->CallOnInit(m_owner);
    }
    m_deathPending = false;
}

void CHFSMComponent::OnMessage(int message, void* /*parameter*/) {
    if (message == CHealthComponent::kMessageDied) {
        m_deathPending = true;
    }
}

void CHFSMComponent::SetState(std::string_view name) {
    const std::shared_ptr<HFSM> machine = m_machine.lock();
    // An unknown name gives -1, which also cancels a request still waiting.
    m_requestedState = machine != nullptr ? machine->FindState(name) : -1;
}

void CHFSMComponent::SetSubState(std::string_view name) {
    const std::shared_ptr<HFSM> machine = m_machine.lock();
    // The name is looked up in the state current now, not in a requested one. A sub-state asked
    // for right after SetState is thus searched in the old state and dropped when that state is
    // left.
    m_requestedSubState = machine != nullptr ? machine->FindSubState(m_currentState, name) : -1;
}

bool CHFSMComponent::ApplyStateChange(const HFSM& machine) {
    if (m_requestedState < 0) {
        return true;
    }
    if (m_requestedState == m_currentState) {
        m_requestedState = -1;
        return true;
    }
    const int32_t next = m_requestedState;
    m_requestedState = -1;
    if (m_currentState >= 0) {
        if (m_currentSubState >= 0) {
            machine.CallSubStateOnExit(m_owner, m_currentState, m_currentSubState);
            m_currentSubState = -1;
        }
        machine.CallStateOnExit(m_owner, m_currentState);
        m_currentState = -1;
        m_requestedSubState = -1;
    }
    // Set before the enter hook, so that a sub-state the hook requests is looked up in the new
    // state. Going from state 2, sub-state 1, to state 4 calls sub-state exit (2, 1), state exit
    // 2, the reset and enter 4; a sub-state requested by that enter is entered in the same update.
    m_currentState = next;
    if (HFSMManager* registry = HFSMManager::Get()) {
        registry->ResetState(m_owner);
    }
    machine.CallStateOnEnter(m_owner, m_currentState);
    return m_requestedState < 0;
}

bool CHFSMComponent::ApplySubStateChange(const HFSM& machine) {
    if (m_requestedSubState < 0 || m_requestedSubState == m_currentSubState) {
        m_requestedSubState = -1;
        return true;
    }
    const int32_t next = m_requestedSubState;
    m_requestedSubState = -1;
    if (m_currentSubState >= 0) {
        machine.CallSubStateOnExit(m_owner, m_currentState, m_currentSubState);
    }
    m_currentSubState = next;
    if (HFSMManager* registry = HFSMManager::Get()) {
        registry->ResetSubState(m_owner);
    }
    machine.CallSubStateOnEnter(m_owner, m_currentState, m_currentSubState);
    if (m_requestedSubState >= 0) {
        return false;
    }
    return true;
}

void CHFSMComponent::Update(int elapsedMs) {
    // The hooks may end the owner's machine (the level's end); the lock keeps it for this update.
    const std::shared_ptr<HFSM> machine = m_machine.lock();
    if (machine == nullptr) {
        return;
    }
    // Handled before the state changes, so a state the event hook requests is entered in this same
    // update.
    if (m_deathPending) {
        machine->CallOnEvent(m_owner, kEventDeath, -1);
        m_deathPending = false;
    }
    if (!ApplyStateChange(*machine) || !ApplySubStateChange(*machine)) {
        return;
    }
    if (m_currentState < 0) {
        return;
    }
    machine->CallStateUpdate(m_owner, m_currentState, elapsedMs);
    // A sub-state request made by the state's update hook holds back the old sub-state's update;
    // the change itself follows at the next Update.
    if (m_requestedSubState < 0 && m_currentSubState >= 0) {
        machine->CallSubStateUpdate(m_owner, m_currentState, m_currentSubState, elapsedMs);
    }
}
