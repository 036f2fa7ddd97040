// What the red fury does with the messages of its siblings and of the level scripts: hits (the hurt row, the
// aggro they take, the attacker noted, the hurt bark), death on the ground or spinning from the sky, the
// awareness alert, and the script orders "fly" and "exit_area".
#include "AI/CRedFuryAiComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameRandom.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/CNavPoints.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Objects/SScriptCommand.h"
#include "Physics/CPhysicsRagdollComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/TDamageInfo.h"
#include "Sound/CSoundManager.h"

#include "vantor/os/Printer.h"

#include <limits>

namespace {

constexpr int32_t kBarkHurt = 32;
// Track event codes of the firing clips: fire the first gun, the second, and take the aim snapshot.
constexpr int32_t kEventFireFirst = 2;
constexpr int32_t kEventFireSecond = 3;
constexpr int32_t kEventAimSnapshot = 45;
// The melee clips' event of the blow.
constexpr int32_t kEventMeleeBlow = 14;
constexpr int32_t kHurtFadeMs = 300;
// A death whose damage over this window passes half the maximum health blows the trooper apart.
constexpr int32_t kOverkillWindowMs = 1000;
constexpr int32_t kDeathEffect = 3;
constexpr float kShotHitTiltDegrees = 22.0f;

} // namespace

void CRedFuryAiComponent::OnMessage(int message, void* parameter) {
    if (IsInert()) {
        return;
    }
    switch (message) {
    case AirNavigationComponent::kMessageStopped:
        OnNavigationStopped();
        break;
    case GroundNavigationComponent::kMessageLinkReached:
        if (parameter != nullptr) {
            const auto& link = *static_cast<const GroundNavigationComponent::SLinkReached*>(parameter);
            OnJumpOrder(link.linkType, link.linkData);
        }
        break;
    case CPhysicsRagdollComponent::kMessageGotUp:
        OnGotUp();
        break;
    case CHealthComponent::kMessageHit:
    case CHealthComponent::kMessageHitInCooldown:
        if (parameter != nullptr) {
            OnHit(*static_cast<const TDamageInfo*>(parameter));
        }
        break;
    case CStatesSetComponent::kMessageTrackEvent:
        if (parameter != nullptr) {
            OnTrackEvent(*static_cast<const CStatesSetComponent::STrackEvent*>(parameter));
        }
        break;
    case CHealthComponent::kMessageDied:
        if (parameter != nullptr && m_mode != kModeDead) {
            OnDeath(*static_cast<const TDamageInfo*>(parameter));
        }
        break;
    case CPhysicsRagdollComponent::kMessageStarted:
        // The physics has the body: its pose shows over everything until it gets up.
        if (m_state != kStateHurt) {
            PlayNonInterruptibleState(m_rows[ANIM_RAGDOLL_POSE], 0);
            SetState(kStateHurt);
        }
        break;
    case CAwarenessComponent::kAlertMessage:
        // Something alerted the awareness: an idle trooper looks for a target at its next update.
        if (parameter != nullptr && m_mode == kModeIdle) {
            m_targetTimer = 0;
        }
        break;
    case SScriptCommand::kMessage:
        if (parameter != nullptr) {
            OnScriptCommand(*static_cast<const SScriptCommand*>(parameter));
        }
        break;
    default:
        break;
    }
}

CRedFuryAiComponent::EAnim CRedFuryAiComponent::HurtAnim(int32_t bodyPart, bool flying) {
    switch (bodyPart) {
    case 3:
        return flying ? ANIM_FLY_HURT_HEAD : ANIM_GND_HURT_HEAD;
    case 4:
    case 5:
        return flying ? ANIM_FLY_HURT_LEFT_LEG : ANIM_GND_HURT_LEFT_LEG;
    case 7:
    case 8:
        return flying ? ANIM_FLY_HURT_RIGHT_LEG : ANIM_GND_HURT_RIGHT_LEG;
    case 10:
    case 11:
        return flying ? ANIM_FLY_HURT_BODY : ANIM_GND_HURT_LEFT_HAND;
    case 12:
    case 13:
        return flying ? ANIM_FLY_HURT_BODY : ANIM_GND_HURT_RIGHT_HAND;
    default:
        return flying ? ANIM_FLY_HURT_BODY : ANIM_GND_HURT_BODY;
    }
}

void CRedFuryAiComponent::OnTrackEvent(const CStatesSetComponent::STrackEvent& event) {
    if (m_state == kStateMeleeBlow) {
        if (event.id == kEventMeleeBlow) {
            MeleeHit();
        }
        return;
    }
    // Shots come from the firing, aiming and strafing clips, and only from the action layer that shows.
    const bool firingState = m_state == 3 || m_state == 4 || m_state == kStateGroundReposition || m_state == 12 ||
                             m_state == kStateAirStrafe;
    if (!firingState || event.layer != Layer(m_actionLayer)) {
        return;
    }
    switch (event.id) {
    case kEventAimSnapshot:
        if (const CGameObject* target = GetTarget()) {
            m_targetPoint = target->GetPosition();
        }
        break;
    case kEventFireFirst:
        FireWeapon(GetWeapon(0));
        break;
    case kEventFireSecond:
        FireWeapon(GetWeapon(1));
        break;
    default:
        break;
    }
}

void CRedFuryAiComponent::FireWeapon(CGameObject* weapon) {
    auto* gun = weapon != nullptr ? static_cast<CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))
                                  : nullptr;
    CGameObject* target = GetTarget();
    if (gun == nullptr || target == nullptr) {
        return;
    }
    if (gun->LacksAmmo(1)) {
        ReloadWeapons();
        return;
    }
    // A gun with a laser beam follows the target; the others aim where the last snapshot saw it.
    const CComponentNPCWeapon* data = gun->GetWeaponData();
    const bool beam = gun->GetBeam() != nullptr && data != nullptr && data->laserFlag;
    const vantor::core::vector3df base = beam ? target->GetPosition() : m_targetPoint;
    const vantor::core::vector3df aim = base + target->GetUpAxis() * (target->GetCollisionHeight() * 0.6f);
    gun->Fire(aim, m_owner, nullptr, target, false, false);
}

void CRedFuryAiComponent::OnHit(const TDamageInfo& damage) {
    if (m_mode == kModeIdle && m_awareness != nullptr) {
        m_awareness->SetAlertState(true, true, damage.source);
    }
    // A second hit while the hurt clip plays neither restarts it nor enters the state again.
    if (m_state != kStateHurt) {
        PlayNonInterruptibleState(m_rows[HurtAnim(damage.hit.bodyIndex, m_flying != 0)], kHurtFadeMs);
        SetState(kStateHurt);
    }
    if (damage.amount > 0.0f) {
        LowerAggroForHit(damage.amount);
    }
    if (m_awareness != nullptr) {
        m_awareness->ReportHit(&damage);
    }
    Bark(kBarkHurt);
}

void CRedFuryAiComponent::OnDeath(const TDamageInfo& damage) {
    if (m_states != nullptr) {
        m_states->StopSounds();
    }
    if (CAIController* ai = GetAIController()) {
        if (ai->HasAttackSlot(m_owner)) {
            ai->RemoveAttacker(m_owner);
        }
        m_attackSlotHeld = 0;
        ai->RemoveActiveEnemy(m_owner);
    }
    // Without a ragdoll or effects those steps are skipped: the health component's death runs its course.
    const bool overkill =
        m_health != nullptr && m_health->GetRecentDamage(kOverkillWindowMs) > 0.5f * m_health->GetMaxHealth();
    const char* sound = kKilledOnGroundSound;
    if (overkill) {
        if (m_effects != nullptr) {
            m_effects->StartEffect(kDeathEffect, false);
        }
        if (m_flying != 0) {
            SetState(kStateAirDeath);
            StopJetpackLoop();
            sound = kKilledInSkySound;
        } else {
            vantor::core::vector3df direction(RandomFloatRange(-0.1f, 0.1f), RandomFloatRange(-0.1f, 0.1f), 1.0f);
            direction.normalize();
            if (m_ragdoll != nullptr) {
                m_ragdoll->StartExplosion(direction);
            }
            SetState(kStateDead);
        }
    } else {
        if (m_ragdoll != nullptr) {
            m_ragdoll->StartShotHit(damage, 1.0f, true, true, kShotHitTiltDegrees);
        }
        SetState(kStateDead);
    }
    if (CSoundManager* sounds = CSoundManager::Get()) {
        const int32_t id = sounds->GetSoundId(sound);
        if (id >= 0) {
            sounds->PlaySound3D(id, m_owner->GetPosition(), 0, 0);
        }
    }
    SetMode(kModeDead);
}

void CRedFuryAiComponent::OnScriptCommand(const SScriptCommand& command) {
    if (command.name == "fly") {
        OrderFlight(command.params);
    } else if (command.name == "exit_area") {
        OrderExit();
    }
}

void CRedFuryAiComponent::OrderFlight(const std::vector<paramData>& params) {
    // Every argument of "fly" is a number: a text is a level script fault, and the order is not guessed at.
    for (const paramData& param : params) {
        if (!param.text.empty()) {
            vantor::os::Printer::log("CRedFuryAiComponent: \"fly\" with a text where a number belongs, ignored\n",
                                     vantor::ELL_WARNING);
            return;
        }
    }
    if (params.empty()) {
        return;
    }
    const int32_t id = params[0].intValue;
    CZone* zone = m_owner->GetZone();
    CWayPointObject* waypoint = zone != nullptr ? zone->FindWaypoint(id) : nullptr;
    if (waypoint == nullptr) {
        if (CLevel* level = GetLevel()) {
            waypoint = level->GetZoneManager()->FindWaypoint(id);
        }
    }
    if (waypoint == nullptr) {
        return;
    }
    m_routeWaypoint = waypoint->GetHandle();
    m_destinationPoint = waypoint->GetPosition();
    // A waypoint placed without a zone of its own lies in the zone it was found in.
    m_destinationZone = waypoint->GetZone() != nullptr ? waypoint->GetZone() : zone;
    if (m_air != nullptr && params.size() > 1) {
        m_air->SetSpeed(params[1].floatValue);
        if (params.size() > 2) {
            m_air->SetAcceleration(params[2].floatValue);
        }
    }
    SetMode(kModeScriptedFlight);
}

void CRedFuryAiComponent::OrderExit() {
    CZone* zone = m_owner->GetZone();
    const CNavPoints* points = zone != nullptr ? zone->GetNavPoints() : nullptr;
    const CNavPoints::SNavPoint* nearest = nullptr;
    if (points != nullptr) {
        float best = std::numeric_limits<float>::max();
        const std::vector<CNavPoints::SNavPoint>& list = points->GetPoints();
        // From the last to the first, replacing only on a strictly nearer point: the later point wins a tie.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            const float distanceSq = (it->position - m_owner->GetPosition()).getLengthSQ();
            if (it->flag && distanceSq < best) {
                best = distanceSq;
                nearest = &*it;
            }
        }
    }
    if (nearest == nullptr) {
        vantor::os::Printer::log("CRedFuryAiComponent: \"exit_area\" in a zone without an exit point, ignored\n",
                                 vantor::ELL_WARNING);
        return;
    }
    m_destinationPoint = nearest->position;
    m_destinationZone = zone;
    SetMode(kModeExit);
}
