// The soldier's ranged fight: starting and stopping an attack, the attack mode that plays it, the fire pass that
// spaces single shots into bursts by its AI's profile, the shot with its aim point, and the laser sight.
#include "AI/CNPCFire.h"

#include "AI/CNPCComponent.h"
#include "AI/CNPCGrenade.h"

#include "AI/CAIComponent.h"
#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Math/GameRandom.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Player/CHealthComponent.h"
#include "Script/CScriptThread.h"

#include "bkf/DebugOutput.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// Flags of the full-body attack transitions: the animation moves the NPC; it faces the target and pushes players
// aside; it counts as a pinned attack.
constexpr uint32_t kMovesNpc = 0x400;
constexpr uint32_t kMeleeFlags = 0x201400;
// The purpose of the full-body attack transition, and of the run that approaches a melee place.
constexpr int32_t kPurposeAttack = 4;
constexpr int32_t kPurposeMeleeApproach = 8;
// Timers of m_npc.m_timers: the attack's duration, and the wait before the attack slot counts as firing.
constexpr int kAttackDurationTimer = 12;
constexpr int kSlotFiringTimer = 14;
// Barks when an attack or a burst starts, by class.
constexpr int32_t kBarkAttackClass2 = 36;
constexpr int32_t kBarkAttackClass3 = 38;
// A target moving slower than this on every axis counts as standing still.
constexpr float kTargetStillSpeed = 0.05f;
// The faction of the players: an NPC attacks them only while it holds an attack slot.
constexpr int kPlayersFaction = 1;

// Classes whose shots come only from their animations' track events.
bool FiresFromAnimationOnly(int32_t npcClass) {
    return npcClass == 2 || npcClass == 3 || npcClass == 6 || npcClass == 7;
}

} // namespace

void CNPCFire::BarkAttackStart() {
    if (m_npc.m_npcClass == 2) {
        m_npc.SendBark(kBarkAttackClass2);
    } else if (m_npc.m_npcClass == 3) {
        m_npc.SendBark(kBarkAttackClass3);
    }
}

void CNPCFire::ResetBurst(int pauseMs) {
    m_shotTimer = 0.0f;
    m_burstTimer = static_cast<float>(pauseMs);
    m_burstShots = m_npc.m_ai != nullptr ? m_npc.m_ai->GetProfileBurstShots() : 0;
    m_burstFired = 0;
}

// --- Starting and stopping -------------------------------------------------------------------------------

void CNPCFire::StartAttack() {
    // A behaviour script about to start attacks by itself.
    if (m_npc.m_pendingBehaviorScript >= 0) {
        return;
    }
    CGameObject* target = m_npc.GetTarget();
    if (m_npc.m_ai != nullptr && m_npc.m_ai->SelfDestructsInReach() && m_npc.IsInMeleeReach(target)) {
        m_npc.Grenade().Explode();
        return;
    }
    if (m_npc.m_attackAnim >= 0 && m_npc.m_attackAnim == m_npc.AnimRow(NPCAnim::ThrowAttackStart)) {
        if (m_npc.GetHeldObject() != nullptr && m_npc.m_mode != CNPCComponent::MODE_THROW) {
            m_npc.SetMode(CNPCComponent::MODE_THROW);
        }
        return;
    }
    if (m_npc.m_attackAnim >= 0 && m_npc.m_attackAnim == m_npc.AnimRow(NPCAnim::AttackGrenade)) {
        // The reload mode plays the throw; its track event releases the grenade.
        m_npc.m_reloadAnim = m_npc.m_attackAnim;
        m_npc.SetMode(CNPCComponent::MODE_RELOAD);
        return;
    }
    if (m_npc.m_anims.Layers().transAnimRoot < 0 || m_npc.m_meleeRequested) {
        uint32_t flags = 0;
        if (m_npc.m_meleeFromJump) {
            if (target != nullptr && m_npc.m_navigation != nullptr) {
                m_npc.m_navigation->FacePoint(target->GetPosition(), true, true);
            }
            flags = kMovesNpc;
        }
        if (m_npc.m_meleeRequested) {
            flags = kMeleeFlags;
            const NPCAction* current =
                m_npc.m_currentAction >= 0 ? &m_npc.m_actionPool[static_cast<size_t>(m_npc.m_currentAction)] : nullptr;
            if (current != nullptr && current->param == kPurposeMeleeApproach) {
                // The approach is over: the attack replaces it (the queue empties, the state becomes free).
                m_npc.ClearActions(false);
            }
        }
        m_npc.AddFullBodyTransition(m_npc.m_attackAnim, flags, kPurposeAttack);
        return;
    }
    m_npc.m_waypointMode = 0;
    if (m_npc.m_ai != nullptr) {
        const float duration = m_npc.m_ai->LerpByAggressiveness(static_cast<float>(m_npc.m_ai->GetAttackDurationMin()),
                                                                static_cast<float>(m_npc.m_ai->GetAttackDurationMax()));
        m_npc.m_timers[kAttackDurationTimer] = std::trunc(duration);
    }
    m_npc.SetMode(CNPCComponent::MODE_ATTACK);
    ResetBurst(0);
    BarkAttackStart();
}

void CNPCFire::StartBurst(int pauseMs) {
    ResetBurst(pauseMs);
    BarkAttackStart();
}

void CNPCFire::StartCrouchAttack() {
    m_npc.PlayFullBody(m_npc.AnimRow(NPCAnim::CrouchAttack), -1, 1);
    StartBurst(0);
}

// --- The attack mode -------------------------------------------------------------------------------------

void CNPCFire::UpdateAttackMode(int elapsedMs) {
    CStatesSetComponent* states = m_npc.States();
    const int32_t layer = m_npc.GetIdleActionLayer();
    const auto playing = [&] { return states != nullptr && layer >= 0 ? states->GetCurrentState(layer) : -1; };
    const CComponentNPC* data = m_npc.GetNpcData();
    const bool idleActions = data != nullptr && data->idleActions;
    CGameObject* target = m_npc.GetTarget();
    if (!m_npc.m_modeEntered) {
        m_npc.m_modeEntered = true;
        if (m_npc.m_attackAnim < 0) {
            m_npc.m_modeDone = true;
            return;
        }
        m_npc.PlayIdleAction(m_npc.m_attackAnim);
        if (m_npc.m_behaviorState == CNPCComponent::STATE_ENGAGE && idleActions) {
            m_npc.PlayIdleMovement(m_npc.m_attackAnim, -1, 1);
        }
        if (target != nullptr) {
            m_npc.m_lastTargetPos = target->GetPosition();
        }
        if (m_npc.m_attackAnim == m_npc.AnimRow(NPCAnim::AttackMelee)) {
            SetWeaponAiming(false);
        }
    }
    CAIController* controller = GetAIController();
    if (m_npc.m_timers[kSlotFiringTimer] < 0.0f && controller != nullptr) {
        controller->MarkAttackSlotEngaged(m_npc.GetOwner());
    }
    if (m_npc.m_attackAnim == m_npc.AnimRow(NPCAnim::AttackMelee)) {
        UpdateLaserAiming();
    }
    UpdateBurst(elapsedMs);

    const int32_t h = playing();
    const bool lost = target == nullptr || ((target->GetTeam() & 0x7F) == kPlayersFaction &&
                                            (controller == nullptr || !controller->HasAttackSlot(m_npc.GetOwner())));
    bool end = false;
    if (m_npc.m_npcClass == 6) {
        // Looping attacks play out their loop and then their end.
        const int32_t loop = m_npc.AnimRow(NPCAnim::AttackLoop);
        if (lost) {
            m_burstShots = 0;
        }
        if (loop >= 0 && h == loop) {
            if (m_burstShots <= 0 && states != nullptr && layer >= 0) {
                states->ClearRepeatCount(layer);
                if (m_npc.m_behaviorState == CNPCComponent::STATE_ENGAGE && idleActions &&
                    m_npc.m_layerIdleMovement >= 0) {
                    states->ClearRepeatCount(m_npc.m_layerIdleMovement);
                }
                m_npc.m_attackAnim = m_npc.AnimRow(NPCAnim::AttackEnd);
            }
            return;
        }
    } else if (lost) {
        end = true;
    }
    if (!end && FiresFromAnimationOnly(m_npc.m_npcClass)) {
        if (h != m_npc.m_attackAnim) {
            end = true;
        }
    } else if (!end) {
        const CNPCWeaponComponent* weapon = m_npc.GetCurrentWeapon();
        if (m_npc.m_timers[kAttackDurationTimer] < 0.0f || (weapon != nullptr && weapon->LacksAmmo(1))) {
            end = true;
        } else if (m_burstTimer < 0.0f && h != m_npc.m_attackAnim && h != m_npc.AnimRow(NPCAnim::AttackLoop)) {
            m_npc.PlayIdleAction(m_npc.m_attackAnim);
        }
    }
    if (!end) {
        return;
    }
    m_npc.m_modeDone = true;
    if (h >= 0 && h == m_npc.AnimRow(NPCAnim::AttackIdle)) {
        SetWeaponAiming(true);
    }
    m_npc.StopWeaponsFiring();
    if (m_npc.m_coverState == CNPCComponent::POSTURE_STAND) {
        if (idleActions && m_npc.m_anims.Layers().idleMovement1 >= 0) {
            m_npc.PlayIdleMovement(m_npc.AnimRow(NPCAnim::AttackIdle), -1, 1);
        } else {
            m_npc.PlayIdleAction(m_npc.AnimRow(NPCAnim::AttackIdle));
        }
    }
}

// --- Bursts and shots ------------------------------------------------------------------------------------

void CNPCFire::UpdateBurst(int elapsedMs) {
    if (FiresFromAnimationOnly(m_npc.m_npcClass)) {
        return;
    }
    const auto elapsed = static_cast<float>(elapsedMs);
    m_shotTimer -= elapsed;
    m_burstTimer -= elapsed * m_npc.m_urgency;
    if (m_shotTimer >= 0.0f || m_burstTimer >= 0.0f) {
        return;
    }
    if (m_burstShots > 0) {
        if (const CGameObject* target = m_npc.GetTarget()) {
            m_npc.m_lastTargetPos = target->GetPosition();
        }
        FireAtTarget(nullptr);
        --m_burstShots;
        ++m_burstFired;
        int32_t min = 0;
        int32_t max = 0;
        if (m_npc.m_ai != nullptr) {
            m_npc.m_ai->GetProfileShotInterval(min, max);
        }
        m_shotTimer = static_cast<float>(RandomRangeOrLow(min, max));
        if (m_burstShots > 0) {
            return;
        }
    }
    // The burst is over: the pause before the next.
    if (m_burstFired > 0) {
        LogBurst();
        m_burstFired = 0;
    }
    int32_t min = 0;
    int32_t max = 0;
    if (m_npc.m_ai != nullptr) {
        m_npc.m_ai->GetProfileBurstPause(min, max);
    }
    m_burstTimer = static_cast<float>(RandomRangeOrLow(min, max));
    m_burstShots = m_npc.m_ai != nullptr ? m_npc.m_ai->GetProfileBurstShots() : 0;
}

void CNPCFire::LogBurst() const {
    const CGameObject* target = m_npc.GetTarget();
    const auto* health =
        target != nullptr ? static_cast<const CHealthComponent*>(target->GetComponent(COMPONENT_HEALTH)) : nullptr;
    bkf::Printf("[ai] NPC %d: burst of %d shots at %d (health %.0f)", m_npc.GetOwner()->GetId(), m_burstFired,
                target != nullptr ? target->GetId() : -1, health != nullptr ? health->GetHealth() : -1.0f);
}

void CNPCFire::FireAtTarget(const vector3df* hint) {
    CNPCWeaponComponent* weapon = m_npc.GetCurrentWeapon();
    CGameObject* target = m_npc.GetTarget();
    if (m_npc.GetOwner()->IsDead() || m_npc.m_noFireFrames >= 0 || weapon == nullptr || target == nullptr) {
        return;
    }
    if (weapon->LacksAmmo(1)) {
        // Standing in the open the AI must reload; in any posture the clip refills at once.
        if (m_npc.m_coverState == CNPCComponent::POSTURE_STAND) {
            return;
        }
        weapon->Reload();
    }
    vector3df velocity;
    target->GetVelocity(velocity);
    const bool still = std::fabs(velocity.X) <= kTargetStillSpeed && std::fabs(velocity.Y) <= kTargetStillSpeed &&
                       std::fabs(velocity.Z) <= kTargetStillSpeed;
    const bool laserLocked = weapon->GetBeam() != nullptr && weapon->IsLaserLocked();
    const vector3df base = still && !laserLocked ? m_npc.m_lastTargetPos : target->GetPosition();
    // A player whose head and body are both open is shot in the head as often as the AI is accurate.
    bool head = false;
    if (target->IsPlayer() && (m_npc.m_fireLaneFlags & 1u) != 0) {
        head = true;
        if ((m_npc.m_fireLaneFlags & 2u) != 0) {
            const float accuracy = m_npc.m_ai != nullptr ? m_npc.m_ai->GetAccuracy() * 100.0f : 0.0f;
            head = static_cast<float>(RandomInt(100)) <= accuracy;
        }
    }
    vector3df offset;
    m_npc.GetTargetAimOffset(offset, head);
    const auto* awareness =
        static_cast<const CAwarenessComponent*>(m_npc.GetOwner()->GetComponent(COMPONENT_AWARENESS));
    const bool ignored = awareness != nullptr && awareness->IsIgnored(target);
    weapon->Fire(base + offset, m_npc.GetOwner(), hint, target, (m_npc.m_flags & CNPCComponent::FLAG_REACTION) != 0,
                 ignored);
    if (m_npc.m_npcClass == 6) {
        --m_burstShots;
    }
    if (m_headHeight < 0.0f) {
        const CGameObject* weaponObject = m_npc.GetWeapon(m_npc.m_currentWeapon);
        if (const vantor::Ptr<vantor::scene::ISceneNode> node =
                weaponObject != nullptr ? weaponObject->GetSceneNode() : nullptr) {
            m_headHeight = node->getAbsolutePosition().Z - m_npc.GetOwner()->GetPosition().Z;
        }
    }
}

bool CNPCFire::WeaponLacksAmmo(int32_t shots) const {
    const CNPCWeaponComponent* weapon = m_npc.GetCurrentWeapon();
    return weapon != nullptr && weapon->LacksAmmo(shots);
}

// --- Aiming ----------------------------------------------------------------------------------------------

void CNPCFire::SetWeaponAiming(bool on) {
    if (CNPCWeaponComponent* weapon = m_npc.GetCurrentWeapon()) {
        weapon->SetAiming(on);
    }
    // Peers hear of it only when it changes.
    const int32_t value = on ? 1 : 0;
    if (m_npc.m_lastNetCommand == CNPCComponent::kNpcCommandAiming && m_npc.m_netAiming == value) {
        return;
    }
    m_npc.SendNpcCommand(CNPCComponent::kNpcCommandAiming, value, {});
    m_npc.m_netAiming = value;
}

void CNPCFire::UpdateLaserAiming() {
    if (m_npc.m_npcClass != 3) {
        return;
    }
    const CNPCWeaponComponent* weapon = m_npc.GetCurrentWeapon();
    if (weapon == nullptr) {
        return;
    }
    const bool visible = m_npc.IsTargetVisible();
    if (visible != weapon->IsAiming()) {
        SetWeaponAiming(visible);
    }
}

void CNPCFire::ShowRemoteMuzzleFlash() {
    if (m_npc.GetOwner()->IsDead()) {
        return;
    }
    if (CNPCWeaponComponent* weapon = m_npc.GetCurrentWeapon()) {
        weapon->ShowFlash();
    }
}
