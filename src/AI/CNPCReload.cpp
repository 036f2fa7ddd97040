// The soldier's reloads: standing or crouched through the reload mode (the animation's event refills the clip),
// behind low cover through a full-body transition, and the roll out of low cover that reloads on the way.
#include "AI/CNPCReload.h"

#include "AI/CNPCComponent.h"
#include "AI/CNPCFire.h"

#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Navigation/CCoverPoint.h"

namespace {

// The roll out of low cover: the animation moves the NPC, navigation move mode 3, stop moving at the end.
constexpr uint32_t kRollOutFlags = 0x24400;
constexpr int32_t kPurposeRollOut = 2;
// Behind low cover the clip is refilled once it has fewer than this many shots.
constexpr int32_t kLowCoverReloadShots = 5;
constexpr int32_t kBarkLowCoverReload = 19;

} // namespace

CCoverPoint* CNPCReload::GetNextCoverPoint() const {
    return m_nextCoverOwner.Get() != nullptr ? m_nextCoverPoint : nullptr;
}

int32_t CNPCReload::GetReloadAnimation() const {
    return m_npc.AnimRow(m_npc.m_coverState == CNPCComponent::POSTURE_CROUCH ? NPCAnim::ReloadCrouch : NPCAnim::Reload);
}

bool CNPCReload::StartReload() {
    if ((m_npc.m_coverState != CNPCComponent::POSTURE_STAND && m_npc.m_coverState != CNPCComponent::POSTURE_CROUCH) ||
        (m_npc.m_behaviorState != CNPCComponent::STATE_ENGAGE &&
         m_npc.m_behaviorState != CNPCComponent::STATE_STRAFE_TO_WAYPOINT) ||
        m_npc.m_mode == CNPCComponent::MODE_RELOAD) {
        return false;
    }
    m_npc.SetMode(CNPCComponent::MODE_RELOAD);
    m_npc.m_reloadAnim = GetReloadAnimation();
    m_npc.StopWeaponsFiring();
    return true;
}

bool CNPCReload::StartLowCoverReload() {
    if (!m_npc.Fire().WeaponLacksAmmo(kLowCoverReloadShots)) {
        return false;
    }
    const int32_t row = m_npc.AnimRow(m_npc.m_coverLeft ? NPCAnim::LowCoverReloadLeft : NPCAnim::LowCoverReloadRight);
    if (row < 0) {
        return false;
    }
    m_npc.AddFullBodyTransition(row, 0, 0);
    m_npc.SendBark(kBarkLowCoverReload);
    return true;
}

void CNPCReload::RollOutOfLowCover() {
    const int32_t row = m_npc.m_coverState != CNPCComponent::POSTURE_COVER ? -1
                        : m_npc.m_coverLeft                                ? m_npc.AnimRow(NPCAnim::LowCoverRollLeft)
                                                                           : m_npc.AnimRow(NPCAnim::LowCoverRollRight);
    m_npc.AddFullBodyTransition(row, kRollOutFlags, kPurposeRollOut);
    // The point it leaves is remembered for the way back, but no longer held.
    m_nextCoverPoint = m_npc.GetCoverPoint();
    m_nextCoverOwner = m_npc.m_coverOwner;
    m_npc.DropCoverPoint();
    CNPCWeaponComponent* weapon = m_npc.GetCurrentWeapon();
    if (weapon != nullptr && weapon->LacksAmmo(kLowCoverReloadShots)) {
        weapon->Reload();
        weapon->PlayReloadSound();
    }
}

void CNPCReload::UpdateReloadMode() {
    CStatesSetComponent* states = m_npc.States();
    const int32_t layer = m_npc.GetIdleActionLayer();
    if (!m_npc.m_modeEntered) {
        m_npc.m_modeEntered = true;
        if (m_npc.m_reloadAnim < 0 || states == nullptr || layer < 0) {
            m_npc.m_modeDone = true;
            return;
        }
        states->SetState(layer, m_npc.m_reloadAnim, 1, -1);
        if (CNPCWeaponComponent* weapon = m_npc.GetCurrentWeapon()) {
            weapon->SetAiming(false);
        }
    }
    if (states == nullptr || layer < 0 || states->GetCurrentState(layer) != m_npc.m_reloadAnim) {
        m_npc.m_modeDone = true;
    }
}
