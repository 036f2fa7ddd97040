// The soldier's upper-body modes. A mode plays its entry row on the idle-action layer; when its handler marks it
// done the NPC goes back to engaged (with a target) or calm.
#include "AI/CNPCComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Script/CScriptThread.h"

namespace {

CStatesSetComponent* ModeStates(const CGameObject& object) {
    return static_cast<CStatesSetComponent*>(object.GetComponent(COMPONENT_STATE_SET));
}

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
    case MODE_MACHINE_GUN:
        UpdateMachineGunMode();
        break;
    default:
        return;
    }
    if (m_modeDone) {
        SetMode(GetTarget() != nullptr ? MODE_ENGAGED : MODE_CALM);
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
