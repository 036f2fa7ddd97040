// The soldier's upper-body modes and the throw of an object at a target. A mode plays its entry row on the
// idle-action layer; when its handler marks it done the NPC goes back to engaged (with a target) or calm.
#include "AI/CNPCComponent.h"

#include "AI/CAIController.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsObjectComponent.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Script/CScriptThread.h"

namespace {

CStatesSetComponent* ModeStates(const CGameObject& object) {
    return static_cast<CStatesSetComponent*>(object.GetComponent(COMPONENT_STATE_SET));
}

int32_t ModeRow(const CStatesSetComponent* states, const char* name) {
    return states != nullptr ? states->FindState(name) : -1;
}

// The rows of a throw, in the order they play.
constexpr const char* kThrowStart = "ThrowAttackStart";
constexpr const char* kThrowIdle = "ThrowAttackIdle";
constexpr const char* kThrowRows[] = {kThrowStart, kThrowIdle, "ThrowAttack", "ThrowAttackEnd"};

} // namespace

void CNPCComponent::SetMode(int32_t mode) {
    if (mode == m_mode) {
        return;
    }
    LeaveMode();
    m_mode = mode;
    m_modeEntered = false;
    m_modeDone = false;
    // Calm and engaged show their idle on the idle-action layer; the other modes play their own rows.
    const char* entryRow = mode == MODE_CALM ? "Idle" : mode == MODE_ENGAGED ? "AttackIdle" : nullptr;
    CStatesSetComponent* states = ModeStates(*m_owner);
    if (entryRow != nullptr && states != nullptr && GetIdleActionLayer() >= 0) {
        states->SetState(GetIdleActionLayer(), states->FindState(entryRow), 0, -1);
    }
    if (mode == MODE_ATTACK) {
        m_fire.SetWeaponAiming(true);
    }
}

void CNPCComponent::UpdateMode(int elapsedMs) {
    --m_weaponEventFrames;
    switch (m_mode) {
    case MODE_CALM:
    case MODE_ENGAGED:
        // Nothing to do: the mode follows whether there is a target.
        m_modeDone = true;
        break;
    case MODE_THROW:
        UpdateThrowMode();
        break;
    case MODE_ATTACK:
        m_fire.UpdateAttackMode(elapsedMs);
        break;
    case MODE_RELOAD:
        m_reload.UpdateReloadMode();
        break;
    default:
        // The machine gun is run by the soldier's combat.
        return;
    }
    if (m_modeDone) {
        SetMode(GetTarget() != nullptr ? MODE_ENGAGED : MODE_CALM);
    }
}

void CNPCComponent::StartThrow(CGameObject* object, CGameObject* target) {
    ChangeTarget(target);
    SetHeldObject(object);
    m_attackAnim = ModeRow(ModeStates(*m_owner), kThrowStart);
    SetMode(MODE_THROW);
}

void CNPCComponent::SetHeldObject(CGameObject* object) {
    auto* ragdoll = static_cast<CPhysicsRagdollComponent*>(m_owner->GetComponent(CPhysicsRagdollComponent::kTypeId));
    if (ragdoll != nullptr) {
        ragdoll->RemoveHeldObject(m_heldObject.Get());
        ragdoll->AddHeldObject(object);
    }
    m_heldObject = object != nullptr ? object->GetHandle() : ObjectHandle{};
}

void CNPCComponent::UpdateThrowMode() {
    CStatesSetComponent* states = ModeStates(*m_owner);
    const bool hasLayer = states != nullptr && GetIdleActionLayer() >= 0;
    if (!m_modeEntered) {
        m_modeEntered = true;
        if (hasLayer) {
            states->SetState(GetIdleActionLayer(), states->FindState(kThrowStart), 1, -1);
        }
    }
    CGameObject* held = m_heldObject.Get();
    // The throw ends: the slot is given back and a lifted object falls.
    const auto endThrow = [&] {
        if (CAIController* ai = GetAIController()) {
            ai->ReleaseAttackSlot(m_owner);
        }
        auto* physics = held != nullptr
                            ? static_cast<CPhysicsObjectComponent*>(held->GetComponent(COMPONENT_PHYSICS_OBJECT))
                            : nullptr;
        if (physics != nullptr && physics->IsLifted()) {
            physics->Drop();
        }
        SetHeldObject(nullptr);
        m_modeDone = true;
    };
    // The object went away or was destroyed.
    if (held == nullptr || held->IsDead()) {
        endThrow();
        return;
    }
    const int32_t playing = hasLayer ? states->GetCurrentState(GetIdleActionLayer()) : -1;
    bool throwing = false;
    for (const char* name : kThrowRows) {
        const int32_t row = states != nullptr ? states->FindState(name) : -1;
        throwing = throwing || (row >= 0 && row == playing);
    }
    // While the idle row plays the tentacle fetches and lifts the object; without a tentacle nothing ever
    // would, and the throw would hold the soldier until something stopped it: it ends here instead.
    const int32_t idleRow = states != nullptr ? states->FindState(kThrowIdle) : -1;
    if (idleRow >= 0 && playing == idleRow && m_pooledObject.Get() == nullptr) {
        endThrow();
        return;
    }
    if (!throwing) {
        SetHeldObject(nullptr);
        m_modeDone = true;
    }
}

void CNPCComponent::StopAttack() {
    SetMode(GetTarget() != nullptr ? MODE_ENGAGED : MODE_CALM);
    if (m_coverState == POSTURE_STAND) {
        PlayIdleAction(AnimRow(NPCAnim::AttackIdle));
    }
    m_fire.SetWeaponAiming(false);
    // The running behaviour stops; one waiting to start stays pending.
    CScriptThread* thread = GetBehaviorScript();
    if (thread != nullptr && thread->IsBusy() && thread->GetOwner() == reinterpret_cast<intptr_t>(this)) {
        thread->Stop();
    }
    ForgetBehaviorScript();
}
