// The weapon's named states: both main layers, aim and unaim, sprint, and the view angle they give.
#include "Player/CWeaponComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentWeapon.h"

void CWeaponComponent::PlayState(EState state, uint32_t flags) {
    const int row = m_stateRows[state];
    if (m_states == nullptr || row < 0) {
        return;
    }
    m_states->SetState(m_mainLayer, row, flags, -1);
    if (m_invMainLayer >= 0 && m_invMainLayer != m_mainLayer) {
        m_states->SetState(m_invMainLayer, row, flags, -1);
    }
}

bool CWeaponComponent::PlayAnimation(const char* stateName) {
    const int row = m_states != nullptr ? m_states->FindState(stateName) : -1;
    if (row < 0) {
        return false;
    }
    m_states->SetState(m_mainLayer, row, 2, -1);
    if (m_invMainLayer >= 0 && m_invMainLayer != m_mainLayer) {
        m_states->SetState(m_invMainLayer, row, 2, -1);
    }
    return true;
}

bool CWeaponComponent::MayAim() const {
    const int id = GetStateId();
    return (id == kStateIdle || id == kStateWalk || id == kStateAimedReloadable) && !m_rushing &&
           m_stateRows[STATE_AIM] >= 0 && !m_aiming;
}

void CWeaponComponent::Aim() {
    PlayState(STATE_AIM, 0);
    m_aimStarting = true;
    m_scopeReset = false;
}

void CWeaponComponent::Unaim(bool animated) {
    if (!m_aiming) {
        return;
    }
    m_lockTimer = -1;
    m_lockedTarget.Reset();
    if (animated) {
        PlayState(STATE_UN_AIM, 0);
    }
    SetRootVisible(true);
    m_aimStarting = false;
    m_aiming = false;
}

void CWeaponComponent::ForceUnaim() {
    m_lockTimer = -1;
    m_lockedTarget.Reset();
    PlayState(STATE_UN_AIM, 0);
    SetRootVisible(true);
    m_aimStarting = false;
    m_aiming = false;
}

bool CWeaponComponent::StartRush() {
    const int id = GetStateId();
    const int current = m_states != nullptr ? m_states->GetCurrentState(m_mainLayer) : -1;
    if (m_rushing || m_stateRows[STATE_START_RUSH] < 0 || (current >= 0 && current == m_stateRows[STATE_RELOAD]) ||
        id == 10 || id == 11 || id == kStateAttack || id == 23 || id == kStatePutAway) {
        return false;
    }
    StopFireSounds(m_mode, true);
    EState row = STATE_START_RUSH;
    if (m_aiming) {
        m_aimStarting = false;
        m_aiming = false;
        row = STATE_AIM_TO_RUSH;
    }
    m_rushing = true;
    PlayState(row);
    return true;
}

bool CWeaponComponent::EndRush() {
    if (!m_rushing) {
        return false;
    }
    m_rushing = false;
    PlayState(STATE_END_RUSH);
    return true;
}

float CWeaponComponent::GetViewAngleOffset() const {
    const int current = m_states != nullptr ? m_states->GetCurrentState(m_mainLayer) : -1;
    if (current >= 0 && m_animation != nullptr) {
        const float length = static_cast<float>(m_animation->GetLength(m_mainLayer));
        const float time = static_cast<float>(m_animation->GetTime(m_mainLayer));
        // A clip of one frame has no way between its ends: the offset is the one it leads to.
        const float t = length > 1.0f ? time / (length - 1.0f) : 1.0f;
        if (current == m_stateRows[STATE_AIM]) {
            return m_hipViewOffset + t * (m_aimViewOffset - m_hipViewOffset);
        }
        if (current == m_stateRows[STATE_UN_AIM] || current == m_stateRows[STATE_AIM_TO_RUSH]) {
            return m_aimViewOffset + t * (m_hipViewOffset - m_aimViewOffset);
        }
    }
    return m_aiming ? m_aimViewOffset : m_hipViewOffset;
}
