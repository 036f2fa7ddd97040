// The soldier's reloads: standing or crouched through the reload mode (the animation's event refills the clip),
// behind low cover through a full-body transition, and the roll out of low cover that reloads on the way.
#include "AI/CNPCComponent.h"

#include "AI/CNPCWeaponComponent.h"
#include "Navigation/CCoverPoint.h"

namespace {

// The roll out of low cover: the animation moves the NPC, navigation move mode 3, stop moving at the end.
constexpr uint32_t kRollOutFlags = 0x24400;
constexpr int32_t kPurposeRollOut = 2;
// Behind low cover the clip is refilled once it has fewer than this many shots.
constexpr int32_t kLowCoverReloadShots = 5;
constexpr int32_t kBarkLowCoverReload = 19;

} // namespace

CCoverPoint* CNPCComponent::GetNextCoverPoint() const {
    return m_nextCoverOwner.Get() != nullptr ? m_nextCoverPoint : nullptr;
}

int32_t CNPCComponent::GetReloadAnimation() const {
    return AnimRow(m_coverState == POSTURE_CROUCH ? NPCAnim::ReloadCrouch : NPCAnim::Reload);
}

bool CNPCComponent::StartReload() {
    if ((m_coverState != POSTURE_STAND && m_coverState != POSTURE_CROUCH) ||
        (m_behaviorState != STATE_ENGAGE && m_behaviorState != STATE_STRAFE_TO_WAYPOINT) || m_mode == MODE_RELOAD) {
        return false;
    }
    SetMode(MODE_RELOAD);
    m_reloadAnim = GetReloadAnimation();
    StopWeaponsFiring();
    return true;
}

bool CNPCComponent::StartLowCoverReload() {
    if (!WeaponLacksAmmo(kLowCoverReloadShots)) {
        return false;
    }
    const int32_t row = AnimRow(m_coverLeft ? NPCAnim::LowCoverReloadLeft : NPCAnim::LowCoverReloadRight);
    if (row < 0) {
        return false;
    }
    AddFullBodyTransition(row, 0, 0);
    SendBark(kBarkLowCoverReload);
    return true;
}

void CNPCComponent::RollOutOfLowCover() {
    const int32_t row = m_coverState != POSTURE_COVER ? -1
                        : m_coverLeft                ? AnimRow(NPCAnim::LowCoverRollLeft)
                                                     : AnimRow(NPCAnim::LowCoverRollRight);
    AddFullBodyTransition(row, kRollOutFlags, kPurposeRollOut);
    // The point it leaves is remembered for the way back, but no longer held.
    m_nextCoverPoint = GetCoverPoint();
    m_nextCoverOwner = m_coverOwner;
    DropCoverPoint();
    CNPCWeaponComponent* weapon = GetCurrentWeapon();
    if (weapon != nullptr && weapon->LacksAmmo(kLowCoverReloadShots)) {
        weapon->Reload();
        weapon->PlayReloadSound();
    }
}
