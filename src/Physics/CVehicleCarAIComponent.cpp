/*
 * Drives a car's mounted gun as a small state machine stepped by Update: watching, choosing,
 * firing, pausing and back to watching, with at most one change of state per update. The awareness
 * component supplies the target and the vehicle component supplies the gun; Update does nothing
 * until both are found and while the owner is dead. The owner's team and incoming messages set the
 * state from outside the cycle, and the messages also keep the AI controller's list of active
 * enemies up to date.
 */
#include "Physics/CVehicleCarAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentVehicleCarAI.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/CWeaponComponent.h"

namespace {

constexpr int kGunnerMessageDeath = 14;
constexpr int kGunnerMessageDead = 15;
constexpr uint8_t kGunnerTeamBits = 0x7F;
constexpr uint8_t kGunnerFriendlyTeam = 1;
// The gun's burst.
constexpr int kGunnerFireMode = 0;

CHealthComponent* HealthOf(const CGameObject* object) {
    return dynamic_cast<CHealthComponent*>(object->GetComponent(COMPONENT_HEALTH));
}

} // namespace

CVehicleCarAIComponent::CVehicleCarAIComponent(CGameObject* owner) : IComponent(owner) {
    owner->AddMessageListener(this);
}

CVehicleCarAIComponent::~CVehicleCarAIComponent() {
    // The health component was given this pointer in Init, so it is taken back before the
    // component goes.
    if (CHealthComponent* health = HealthOf(GetOwner())) {
        health->RemoveDeathListener(this);
    }
}

const CComponentVehicleCarAI* CVehicleCarAIComponent::GetRecord() const {
    return ComponentDataCast<CComponentVehicleCarAI>(m_data);
}

void CVehicleCarAIComponent::Init() {
    CGameObject* owner = GetOwner();
    if (CHealthComponent* health = HealthOf(owner)) {
        health->AddDeathListener(this);
    }
    m_awareness = dynamic_cast<CAwarenessComponent*>(owner->GetComponent(COMPONENT_AWARENESS));
    // Run once by hand so that the vehicle and the first state are set without waiting for a node
    // change.
    OnNodesChanged();
}

void CVehicleCarAIComponent::OnNodesChanged() {
    if (m_vehicle == nullptr) {
        m_vehicle = dynamic_cast<CVehicleCarComponent*>(GetOwner()->GetComponent(CVehicleCarComponent::kTypeId));
    }
    // The top bit is not part of the team here: 0x81 masks to 1 and is friendly, while 0x80 masks
    // to 0 and leaves the state alone.
    const uint8_t team = GetOwner()->GetTeam() & kGunnerTeamBits;
    if (team != 0) {
        m_state = team == kGunnerFriendlyTeam ? STATE_FRIENDLY : STATE_WATCHING;
    }
}

bool CVehicleCarAIComponent::IsOwnerAlive() const {
    const CHealthComponent* health = HealthOf(GetOwner());
    // An owner without health cannot die and counts as alive.
    return health == nullptr || !health->IsDead();
}

void CVehicleCarAIComponent::Update(int elapsedMs) {
    if (m_awareness == nullptr || m_vehicle == nullptr || !IsOwnerAlive()) {
        return;
    }
    switch (m_state) {
    case STATE_WATCHING:
        if (m_awareness->HasAwareTarget()) {
            m_state = STATE_CHOOSING;
        }
        break;
    case STATE_CHOOSING:
        // With no target in range the state stays at choosing and the search runs again on the
        // next update. The range test compares squares: a target offset by (60, 80, 0) gives
        // 10000, exactly the limit, and is accepted.
        m_awareness->SelectTarget(nullptr, nullptr, kTargetRange);
        // The awareness weighs the range only against a requested target: the gun keeps to it itself.
        if (const CGameObject* target = m_awareness->GetTarget();
            target != nullptr &&
            target->GetPosition().getDistanceFromSQ(GetOwner()->GetPosition()) <= kTargetRange * kTargetRange) {
            m_state = STATE_FIRING;
        }
        break;
    case STATE_FIRING: {
        // The shot uses the aim point stored at the end of the previous update. The pause follows
        // even when Fire finds no gun or target.
        Fire(m_awareness->GetTarget());
        const CComponentVehicleCarAI* record = GetRecord();
        m_pauseMs = record != nullptr ? record->firePauseMs : 0;
        m_state = STATE_PAUSING;
        break;
    }
    case STATE_PAUSING:
        // A pause of 100 ms with updates of 40 ms counts 60, 20, -20, and the fourth update goes
        // back to watching. The remainder is not carried over.
        if (m_pauseMs >= 1) {
            m_pauseMs -= elapsedMs;
        } else {
            m_state = STATE_WATCHING;
        }
        break;
    default:
        break;
    }
    if (m_state != STATE_INACTIVE) {
        if (const CGameObject* target = m_awareness->GetTarget()) {
            // Aims at the middle of the body rather than its base: a height of 2 raises the point
            // by 1.
            m_aimPoint =
                target->GetPosition() + vantor::core::vector3df(0.0f, 0.0f, target->GetCollisionHeight() * 0.5f);
        }
    }
}

void CVehicleCarAIComponent::Fire(CGameObject* target) {
    CWeaponComponent* gun = m_vehicle->GetGun();
    if (gun == nullptr || target == nullptr) {
        return;
    }
    gun->SetDefaultTarget(target);
    gun->SetAimPoint(m_aimPoint);
    gun->StartAttack(target, kGunnerFireMode);
}

void CVehicleCarAIComponent::OnMessage(int message, void* /*parameter*/) {
    CGameObject* owner = GetOwner();
    CAIController* controller = GetAIController();
    switch (message) {
    case kGunnerMessageDeath:
        if (controller != nullptr) {
            controller->RemoveActiveEnemy(owner);
        }
        m_state = STATE_INACTIVE;
        if (CWeaponComponent* gun = m_vehicle != nullptr ? m_vehicle->GetGun() : nullptr) {
            gun->SelectFireMode(kGunnerFireMode, true);
        }
        break;
    case kGunnerMessageDead:
        m_state = STATE_WATCHING;
        break;
    case CGameObject::MSG_LOAD_SCENE_NODE:
        // Health is asked for separately because IsOwnerAlive also says yes to an owner that has
        // none.
        if (controller != nullptr && owner->IsActive() && HealthOf(owner) != nullptr && IsOwnerAlive()) {
            controller->AddActiveEnemy(owner);
        }
        break;
    case CGameObject::MSG_UNLOAD_SCENE_NODE:
        if (controller != nullptr) {
            controller->RemoveActiveEnemy(owner);
        }
        break;
    default:
        break;
    }
}
