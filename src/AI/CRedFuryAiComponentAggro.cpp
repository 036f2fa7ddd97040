// The red fury's temper and target: the aggro that rises and falls with what happens around it and picks the
// designer's aggro entry, the periodic choice of a target, and the mode it stores.
#include "AI/CRedFuryAiComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentRedFuryAi.h"
#include "Player/CTargetableComponent.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// The target looks away once the angle between its facing and the line to the trooper is below 45 degrees.
constexpr float kLookAwayCosine = 0.70710677f;
// How often the target is chosen again, with and without one.
constexpr int32_t kTargetTimerWithTarget = 5000;
constexpr int32_t kTargetTimerWithout = 500;

// The faction number: the low seven bits of the faction byte; the top bit marks an ally.
constexpr uint8_t kFactionMask = 0x7F;
constexpr uint8_t kMarkedBit = 0x80;

// Bark kinds.
constexpr int32_t kBarkFront = 1;
constexpr int32_t kBarkLeft = 2;
constexpr int32_t kBarkRight = 3;
constexpr int32_t kBarkBehind = 4;
constexpr int32_t kBarkSpotted = 5;

} // namespace

void CRedFuryAiComponent::LockAggro(float value) {
    m_aggro = value;
    m_aggroLocked = true;
}

void CRedFuryAiComponent::ChooseAggroEntry() {
    if (IsInert()) {
        return;
    }
    const std::vector<CContainerName_>& entries = m_furyData->aggroEntries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].threshold <= m_aggro) {
            m_aggroEntryIndex = static_cast<int32_t>(i);
            m_aggroEntry = &entries[i];
            return;
        }
    }
    // No entry applies: the one in use stays; at start the last one (the lowest threshold) is taken.
    if (m_aggroEntry == nullptr && !entries.empty()) {
        m_aggroEntryIndex = static_cast<int32_t>(entries.size() - 1);
        m_aggroEntry = &entries.back();
    }
}

void CRedFuryAiComponent::UpdateAggro(int elapsedMs) {
    const CGameObject* target = GetTarget();
    if (IsInert() || target == nullptr || m_aggroLocked) {
        return;
    }
    const CComponentRedFuryAi& data = *m_furyData;
    const float t = static_cast<float>(elapsedMs) * 0.001f;
    float aggro = m_aggro + data.aggroRate * t;

    const vector3df toTarget = target->GetPosition() - m_owner->GetPosition();
    const float distance = toTarget.getLength();
    if (distance < data.closenessDistance) {
        aggro += data.closenessAggroRate * (1.0f - distance / data.closenessDistance) * t;
    }
    vector3df direction = toTarget;
    direction.normalize();
    const float facing = target->GetForwardAxis().dotProduct(direction);
    if (facing < kLookAwayCosine) {
        aggro += data.watchedAggroRate * t;
        if (facing < 0.0f) {
            aggro += data.facedAggroRate * t;
        }
    }
    aggro += m_state == kStateInCover ? data.coverAggroRate * t : -data.exposedAggroLoss * t;

    int32_t allies = 0;
    int32_t marked = 0;
    if (const CAIController* ai = GetAIController()) {
        const uint8_t faction = m_owner->GetTargetClass() & kFactionMask;
        ai->ForEachActiveEnemy([&](const CGameObject* enemy) {
            if (enemy != m_owner && (enemy->GetTargetClass() & kFactionMask) == faction) {
                ++allies;
                marked += (enemy->GetTargetClass() & kMarkedBit) != 0 ? 1 : 0;
            }
        });
    }
    aggro += static_cast<float>(allies) * data.allyAggroRate * t;
    aggro += static_cast<float>(marked) * data.markedAllyAggroRate * t;
    if (m_allyCount > allies) {
        aggro -= data.allyLoss * static_cast<float>(m_allyCount - allies);
    }
    if (m_markedAllyCount > marked) {
        aggro -= data.markedAllyLoss * static_cast<float>(m_markedAllyCount - marked);
    }
    if (m_allyCount >= 1 && allies == 0) {
        aggro -= data.aloneLoss;
    }
    m_allyCount = allies;
    m_markedAllyCount = marked;

    if (m_lastTarget.Get() == target) {
        if (target->GetHealth() < m_lastTargetHealth) {
            aggro += data.targetHurtAggro;
        }
        m_lastTargetHealth = target->GetHealth();
    } else {
        // Another target is only remembered; its health is taken at the next update.
        m_lastTarget = target->GetHandle();
    }
    m_aggro = std::clamp(aggro, 0.0f, kMaxAggro);
    ChooseAggroEntry();
}

void CRedFuryAiComponent::UpdateTarget(int elapsedMs) {
    m_targetTimer -= elapsedMs;
    if (IsInert() || m_targetTimer > 0) {
        return;
    }
    const bool hadTarget = GetTarget() != nullptr;
    if (m_awareness != nullptr) {
        // The range of the other phase: what is in reach once it has landed or taken off.
        const float range = m_aggroEntry == nullptr ? 0.0f
                            : m_flying != 0         ? m_aggroEntry->groundRangeMax
                                                    : m_aggroEntry->airRangeMax;
        m_awareness->SelectTarget(nullptr, m_enemyGroup, range);
        CGameObject* target = m_awareness->GetTarget();
        SetTarget(target);
        m_awareness->SetAlertState(true, true, target);
    }
    const bool hasTarget = GetTarget() != nullptr;
    if (!hadTarget && hasTarget) {
        SetMode(m_mode == kModeScriptedFlight ? kModeScriptedAttack
                : m_flying != 0               ? kModeAirAttack
                                              : kModeGroundAttack);
        m_attackTimer = m_aggroEntry != nullptr ? m_aggroEntry->attackTime : 0;
        m_attackWish = 1;
    } else if (hadTarget && !hasTarget && m_mode != kModeIdle && m_mode != kModeScriptedFlight &&
               m_mode != kModeScriptedAttack && m_mode != kModeExit) {
        SetMode(kModeIdle);
    }
    m_targetTimer = hasTarget ? kTargetTimerWithTarget : kTargetTimerWithout;
}

void CRedFuryAiComponent::SetTarget(CGameObject* target) {
    CGameObject* previous = GetTarget();
    if (target != previous) {
        ReleaseAttackSlot();
    }
    GlobalEventManager* global = GlobalEventManager::Get();
    if (previous == nullptr && target != nullptr) {
        EvBark bark;
        bark.source = m_owner;
        if (RandomInt(2) == 0) {
            bark.kind = kBarkSpotted;
        } else {
            const vector3df toTarget = target->GetPosition() - m_owner->GetPosition();
            const float ahead = toTarget.dotProduct(m_owner->GetForwardAxis());
            const float side = toTarget.dotProduct(m_owner->GetRightAxis());
            bark.kind = std::fabs(ahead) > std::fabs(side) ? (ahead > 0.0f ? kBarkFront : kBarkBehind)
                                                           : (side < 0.0f ? kBarkLeft : kBarkRight);
        }
        if (global != nullptr) {
            global->SendEvent(bark);
        }
    }
    if (target != previous) {
        ReleaseMeleeSector();
    }
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle();
    if (m_awareness != nullptr && target != nullptr) {
        m_awareness->BecomeAware(target);
    }
}
