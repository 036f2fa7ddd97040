/*
 * Turns attack decisions into calls on the soldier and on the weapon in its hand: bursts, reloads,
 * and melee or ranged attack starts. No state is kept here; the progress of a burst lives in the
 * caller's SBurst, which StartBurst fills and repeated UpdateBurst calls use up. The reload starts
 * share one guarded helper, and so do the shots, so the checks for a missing weapon or target sit
 * in one place for each.
 */
#include "AI/AttackBehaviours/SoldierFireCalls.h"

#include "AI/CNPCComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"

#include <algorithm>

using vantor::core::vector3df;

namespace soldierfire {

namespace {

constexpr int32_t kReloadBelowShots = 5;

void FireOnce(CNPCComponent& npc) {
    CNPCWeaponComponent* weapon = npc.GetCurrentWeapon();
    CGameObject* target = npc.GetTarget();
    // A shot that cannot be fired is dropped without telling the caller, so UpdateBurst counts it
    // as spent all the same.
    if (weapon == nullptr || target == nullptr || !weapon->IsProjectileReady()) {
        return;
    }
    vector3df offset;
    npc.GetTargetAimOffset(offset, false);
    weapon->Fire(target->GetPosition() + offset, npc.GetOwner(), nullptr, target, false, false);
}

bool StartReloadRow(CNPCComponent& npc, int32_t row) {
    CNPCWeaponComponent* weapon = npc.GetCurrentWeapon();
    // A negative row means there is no animation to play, and a soldier already in reload mode is
    // refused so that the reload does not start over.
    if (weapon == nullptr || row < 0 || npc.GetMode() == CNPCComponent::MODE_RELOAD ||
        !weapon->LacksAmmo(kReloadBelowShots)) {
        return false;
    }
    npc.SetReloadRow(row);
    npc.SetMode(CNPCComponent::MODE_RELOAD);
    weapon->Reload();
    return true;
}

} // namespace

bool WeaponLacksAmmo(const CNPCComponent& npc, int32_t shots) {
    const CNPCWeaponComponent* weapon = npc.GetCurrentWeapon();
    return weapon != nullptr && weapon->LacksAmmo(shots);
}

bool StartReload(CNPCComponent& npc) {
    const bool crouched = npc.GetPosture() == CNPCComponent::POSTURE_CROUCH;
    return StartReloadRow(npc, npc.AnimRow(crouched ? NPCAnim::CrouchReload : NPCAnim::Reload));
}

bool StartLowCoverReload(CNPCComponent& npc) {
    return npc.GetPosture() == CNPCComponent::POSTURE_COVER &&
           StartReloadRow(npc, npc.AnimRow(npc.IsCoverLeft() ? NPCAnim::LowCoverReloadLeft
                                                             : NPCAnim::LowCoverReloadRight));
}

void StartBurst(CNPCComponent& npc, SBurst& burst, const CContainerName* profile) {
    SetWeaponAiming(npc, true);
    burst.shotsLeft = profile != nullptr ? std::max(profile->burstShots, 1) : 1;
    burst.gapMs = 0;
}

// Fires at most one shot per call, and the first call after StartBurst fires at once. With a fixed
// gap of 200 and calls 50 ms apart, the next shot comes four calls later, when the gap reaches 0.
// The call that fires the last shot already answers true.
bool UpdateBurst(CNPCComponent& npc, SBurst& burst, const CContainerName* profile, int elapsedMs) {
    if (burst.shotsLeft <= 0) {
        return true;
    }
    burst.gapMs -= elapsedMs;
    if (burst.gapMs > 0) {
        return false;
    }
    FireOnce(npc);
    --burst.shotsLeft;
    // A range whose maximum is not above its minimum uses the minimum as a fixed gap.
    burst.gapMs = profile != nullptr ? (profile->shotGapMax > profile->shotGapMin
                                            ? RandomRange(profile->shotGapMin, profile->shotGapMax)
                                            : profile->shotGapMin)
                                     : 0;
    return burst.shotsLeft <= 0;
}

void StopAllWeapons(CNPCComponent& npc) {
    npc.StopWeaponsFiring();
}

void StartAttack(CNPCComponent& npc) {
    const int32_t row = npc.GetAttackRow();
    if (row >= 0) {
        npc.PlayIdleAction(row);
    }
    // The row is tested again because a negative attack row could equal a missing melee row and
    // land a blow.
    if (row >= 0 && (row == npc.AnimRow(NPCAnim::AttackMelee) || row == npc.AnimRow(NPCAnim::AttackMeleeFromJump))) {
        npc.ApplyMeleeHit(npc.IsMeleeFromJump());
        return;
    }
    SetWeaponAiming(npc, true);
    FireOnce(npc);
}

void StartCrouchAttack(CNPCComponent& npc, SBurst& burst, const CContainerName* profile) {
    const int32_t row = npc.AnimRow(NPCAnim::CrouchAttack);
    if (row >= 0) {
        npc.PlayFullBody(row, -1, 0);
    }
    StartBurst(npc, burst, profile);
}

bool RequestMelee(CNPCComponent& npc) {
    const int32_t row = npc.AnimRow(npc.IsMeleeFromJump() ? NPCAnim::AttackMeleeFromJump : NPCAnim::AttackMelee);
    // A melee from a jump needs no sector. Only the row is chosen here; StartAttack plays it and
    // lands the hit.
    if (row < 0 || (!npc.IsMeleeFromJump() && npc.GetMeleeSector() < 0)) {
        return false;
    }
    npc.SetAttackRow(row);
    return true;
}

void SetWeaponAiming(CNPCComponent& npc, bool aiming) {
    if (CNPCWeaponComponent* weapon = npc.GetCurrentWeapon()) {
        weapon->SetAiming(aiming);
    }
}

} // namespace soldierfire
