// The soldier's animation layers: the full-body pair ("NonInterruptible1" and "NonInterruptible2",
// cross-faded by "NonInterruptibleRoot") shown over the locomotion side by "AnimRoot", the idle-action layer
// for one-shot upper-body rows, and the script's custom idle and attack rows.
#include "AI/CNPCComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"

namespace {

CStatesSetComponent* StatesOf(const CGameObject& object) {
    return static_cast<CStatesSetComponent*>(object.GetComponent(COMPONENT_STATE_SET));
}

// The row of the name in the state set; -1 without a name, a set or such a state.
int32_t LayerRow(const CStatesSetComponent* states, const char* name) {
    return states != nullptr && name != nullptr && name[0] != '\0' ? states->FindState(name) : -1;
}

} // namespace

void CNPCComponent::FindAnimationLayers() {
    const CStatesSetComponent* states = StatesOf(*m_owner);
    if (states == nullptr) {
        m_layerIdleAction = m_layerNonInterruptible1 = m_layerNonInterruptible2 = m_layerNonInterruptible = -1;
        m_transNonInterruptibleRoot = m_transAnimRoot = m_transMoveSelect = -1;
        return;
    }
    m_layerIdleAction = states->FindLayer("IdleAction");
    m_layerNonInterruptible1 = states->FindLayer("NonInterruptible1");
    m_layerNonInterruptible2 = states->FindLayer("NonInterruptible2");
    m_layerNonInterruptible = m_layerNonInterruptible1;
    m_transNonInterruptibleRoot = states->FindTransitional("NonInterruptibleRoot");
    m_transAnimRoot = states->FindTransitional("AnimRoot");
    m_transMoveSelect = states->FindTransitional("MoveSelect");
}

void CNPCComponent::PlayFullBody(int32_t row, int32_t durationMs, int32_t sync) {
    CStatesSetComponent* states = StatesOf(*m_owner);
    if (states == nullptr || m_layerNonInterruptible1 < 0 || m_layerNonInterruptible2 < 0) {
        return;
    }
    // How much the pair shows. A tree with "MoveSelect" but no "AnimRoot" counts as showing it.
    const float shown = m_transAnimRoot >= 0 ? states->GetTransitionProgress(m_transAnimRoot) : 1.0f;
    if (shown <= 0.0f) {
        states->SetState(m_layerNonInterruptible, row, 0, -1);
    } else if (states->GetCurrentState(m_layerNonInterruptible) != row) {
        CrossFadeFullBody(row, durationMs, sync);
    }
    if (m_transAnimRoot >= 0) {
        states->StartTransition(m_transAnimRoot, 1, -1, sync);
    } else {
        states->StartTransition(m_transMoveSelect, -1, -1, sync);
    }
}

void CNPCComponent::CrossFadeFullBody(int32_t row, int32_t durationMs, int32_t /*sync*/) {
    CStatesSetComponent* states = StatesOf(*m_owner);
    if (states == nullptr || m_layerNonInterruptible1 < 0 || m_layerNonInterruptible2 < 0) {
        return;
    }
    const bool toSecond = m_layerNonInterruptible == m_layerNonInterruptible1;
    m_layerNonInterruptible = toSecond ? m_layerNonInterruptible2 : m_layerNonInterruptible1;
    states->SetState(m_layerNonInterruptible, row, 0, -1);
    // The cross-fade is always shared with the peers.
    states->StartTransition(m_transNonInterruptibleRoot, toSecond ? 1 : -1, durationMs, 1);
}

void CNPCComponent::SetCustomIdleRow(const char* name) {
    CStatesSetComponent* states = StatesOf(*m_owner);
    m_customIdleRow = LayerRow(states, name);
    // Standing with nothing to do: shown now. Otherwise the idle state shows it when the NPC gets there.
    if (states == nullptr || m_coverState != POSTURE_STAND || IsActionPending()) {
        return;
    }
    const int32_t row = m_customIdleRow >= 0 ? m_customIdleRow : states->FindState("Idle");
    if (states->GetCurrentState(m_layerNonInterruptible) != row) {
        PlayFullBody(row, -1, 1);
        m_customIdleRow = -1;
    }
}

void CNPCComponent::SetScriptAttack(const char* name) {
    CStatesSetComponent* states = StatesOf(*m_owner);
    const bool named = name != nullptr && name[0] != '\0';
    m_attackAnim = LayerRow(states, named ? name : "Attack");
    if (named) {
        if (const CGameObject* target = GetTarget()) {
            m_lastTargetPos = target->GetPosition();
        }
    }
    m_flags |= FLAG_SCRIPT_WAITS_FOR_ATTACK;
    if (states != nullptr && m_layerIdleAction >= 0) {
        states->SetState(m_layerIdleAction, m_attackAnim, 1, -1);
    }
}
