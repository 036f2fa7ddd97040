// The soldier's scripted attack behaviours: small script functions of its template that order attacks
// ("NpcAction_Attack") and wait until the attack row is over. The NPC starts the behaviour its chooser picked,
// resumes it when its attack ends and stops it when there is nothing left to attack.
#include "AI/CNPCComponent.h"

#include "AI/CAIController.h"
#include "AI/CBehaviorTemplateTable.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Script/CScriptManager.h"
#include "Script/CScriptThread.h"
#include "Script/ScriptArg.h"

#include "vantor/os/Printer.h"

#include <string_view>

namespace {

// The object kind of players.
constexpr uint8_t kBehaviourPlayerKind = 1;

} // namespace

// Only records the choice: the script itself starts in UpdateBehaviorScript, once no earlier one
// holds a slot. A null name, a missing table or a failed lookup stores -1, which also cancels a
// choice still pending.
void CNPCComponent::SetAttackBehavior(const char* name) {
    const CAIController* ai = GetAIController();
    const CBehaviorTemplateTable* templates = ai != nullptr ? ai->GetBehaviorTemplates() : nullptr;
    const CBehaviorTemplateTable::TBehavior* behavior =
        templates != nullptr && name != nullptr ? templates->FindBehavior(name, m_owner->GetTemplateId()) : nullptr;
    m_pendingBehaviorScript = behavior != nullptr ? behavior->updateRef.Get() : -1;
    if (behavior == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "[ai] NPC %d: template %d has no attack behaviour \"%s\"\n",
                                  m_owner->GetId(), m_owner->GetTemplateId(), name != nullptr ? name : "");
    }
}

CScriptThread* CNPCComponent::GetBehaviorScript() const {
    CScriptManager* host = CScriptManager::GetInstance();
    // The slot number has meaning only for the manager that gave it out, so the stored serial must
    // match the current one. A valid result can still be a thread that is idle or serves another
    // owner; callers test IsBusy and GetOwner themselves.
    if (m_behaviorSlot < 0 || host == nullptr || host->GetSerial() != m_behaviorHost) {
        return nullptr;
    }
    return &host->GetThread(m_behaviorSlot);
}

void CNPCComponent::StopBehaviorScript() {
    CScriptThread* thread = GetBehaviorScript();
    if (thread != nullptr && thread->IsBusy() && thread->GetOwner() == reinterpret_cast<intptr_t>(this)) {
        thread->Stop();
    }
    ForgetBehaviorScript();
    m_pendingBehaviorScript = -1;
}

// Cuts the link without stopping the thread and leaves a pending choice in place. The stored host
// serial may stay stale, because GetBehaviorScript tests the negative slot first.
void CNPCComponent::ForgetBehaviorScript() {
    m_behaviorSlot = -1;
    m_flags &= ~static_cast<uint32_t>(FLAG_SCRIPT_WAITS_FOR_ATTACK);
}

void CNPCComponent::UpdateBehaviorScript() {
    const auto owner = reinterpret_cast<intptr_t>(this);
    if (m_behaviorSlot >= 0) {
        CScriptThread* thread = GetBehaviorScript();
        if (thread == nullptr || !thread->IsBusy() || thread->GetOwner() != owner) {
            ForgetBehaviorScript();
            return;
        }
        // A busy thread that is not held is left to run; losing the target or finishing the attack
        // is handled only while it is held.
        if (thread->GetState() != CScriptThread::STATE_HELD) {
            return;
        }
        const CGameObject* target = GetTarget();
        const CAIController* ai = GetAIController();
        // Only a target of the player kind needs an attack slot, and having no AI controller
        // counts as having none.
        const bool noSlot = target != nullptr && target->GetTargetClass() == kBehaviourPlayerKind &&
                            (ai == nullptr || !ai->HasAttackSlot(m_owner));
        if (target == nullptr || noSlot) {
            StopBehaviorScript();
            return;
        }
        const auto* states = static_cast<const CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
        const int32_t playing =
            states != nullptr && GetIdleActionLayer() >= 0 ? states->GetCurrentState(GetIdleActionLayer()) : -1;
        // The attack is over once the idle action layer shows another state than the attack row;
        // with no state set or layer, -1 stands in for that state. The flag is cleared before
        // Resume, as clearing it afterwards would wipe a wait set during that call.
        if ((m_flags & FLAG_SCRIPT_WAITS_FOR_ATTACK) != 0 && playing != m_attackAnim) {
            m_flags &= ~static_cast<uint32_t>(FLAG_SCRIPT_WAITS_FOR_ATTACK);
            thread->Resume(0);
        }
        return;
    }
    if (m_pendingBehaviorScript < 0) {
        return;
    }
    m_flags &= ~static_cast<uint32_t>(FLAG_SCRIPT_WAITS_FOR_ATTACK);
    CScriptManager* host = CScriptManager::GetInstance();
    const ScriptArg self = ScriptArg::Handle(m_owner->GetHandle().ToNumber());
    const CScriptThread* thread =
        host != nullptr ? host->StartThreadAnySlot(m_pendingBehaviorScript, 1, &self, owner) : nullptr;
    // Cleared whether or not a thread was found, so one choice gives one attempt instead of a
    // retry on every update.
    m_pendingBehaviorScript = -1;
    if (thread != nullptr) {
        // The slot is the thread's distance from thread 0, so a thread five elements further on
        // gives slot 5. This needs the manager to keep its threads in one contiguous array.
        m_behaviorSlot = static_cast<int>(thread - &host->GetThread(0));
        m_behaviorHost = host->GetSerial();
    }
    if (m_npcClass == 2) {
        SendBark(BARK_ATTACK_SCRIPT_CLASS_2);
    } else if (m_npcClass == 3) {
        SendBark(BARK_ATTACK_SCRIPT_CLASS_3);
    }
}
