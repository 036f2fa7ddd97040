// The soldier's aggressiveness and accuracy. Aggressiveness (0 to 100) climbs while the soldier has a target,
// is near it, flanks it, hurts it, keeps to low cover and has allies about, and falls when it is exposed, is hit
// or loses allies; its profile in force sets the soldier's engagement and burst values. Accuracy (0 to 1) ramps
// up with the time the awareness has seen the target: at once for a near target, over the whole ramp time for
// a far one.
#include "AI/CAIComponent.h"

#include "AI/CAIController.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CNPCComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAI.h"

#include <algorithm>

namespace {

constexpr float kCos45 = 0.70710677f;

} // namespace

void CAIComponent::RememberDrop() {
    m_valueBeforeDrop = m_aggressiveness;
    m_dropped = true;
}

void CAIComponent::UpdateAggressiveness(int elapsedMs) {
    const CNPCComponent* npc = static_cast<const CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC));
    const CComponentAI* data = GetAIData();
    CGameObject* target = npc != nullptr ? npc->GetTarget() : nullptr;
    if (target == nullptr || data == nullptr || m_aggressivenessLocked) {
        return;
    }
    const float dt = static_cast<float>(elapsedMs) * 0.001f;
    float value = m_aggressiveness + data->targetGain * dt;
    vantor::core::vector3df toTarget = target->GetPosition() - m_owner->GetPosition();
    const float distance = toTarget.getLength();
    if (distance < data->closenessRange) {
        value += data->closenessGain * (1.0f - distance / data->closenessRange) * dt;
    }
    if (distance > 0.0f) {
        toTarget *= 1.0f / distance;
    }
    // Away from the target's front it is flanked; behind it, more so.
    const float facing = toTarget.dotProduct(target->GetForwardAxis());
    if (facing < kCos45) {
        value += data->flankGain * dt;
        if (facing < 0.0f) {
            value += data->facingGain * dt;
        }
    }
    const int32_t posture = npc->GetPosture();
    if (npc->GetCoverPoint() != nullptr &&
        (posture == CNPCComponent::POSTURE_COVER || posture == CNPCComponent::POSTURE_COVER_FIRE)) {
        value += data->coverGain * dt;
    } else {
        value -= data->exposedLoss * dt;
    }
    int32_t allies = 0;
    int32_t marked = 0;
    const uint8_t team = m_owner->GetTeam() & 0x7F;
    if (const CAIController* controller = GetAIController()) {
        controller->ForEachActiveEnemy([&](const CGameObject* other) {
            if (other != m_owner && (other->GetTeam() & 0x7F) == team) {
                ++allies;
                marked += (other->GetTeam() & 0x80) != 0 ? 1 : 0;
            }
        });
    }
    value += (data->allyGain * static_cast<float>(allies) + data->markedAllyGain * static_cast<float>(marked)) * dt;
    m_aggressiveness = value;
    if (allies < m_allies) {
        RememberDrop();
        m_aggressiveness -= data->allyLoss * static_cast<float>(m_allies - allies);
    }
    if (marked < m_markedAllies) {
        RememberDrop();
        m_aggressiveness -= data->markedAllyLoss * static_cast<float>(m_markedAllies - marked);
    }
    if (m_allies >= 1 && allies == 0) {
        RememberDrop();
        m_aggressiveness -= data->lastAllyLoss;
    }
    m_allies = allies;
    m_markedAllies = marked;
    if (m_healthWatched.Get() == target && target->GetHealth() < m_lastTargetHealth) {
        m_aggressiveness += data->targetHurtGain;
    }
    m_lastTargetHealth = target->GetHealth();
    m_healthWatched = target->GetHandle();
    m_aggressiveness = std::clamp(m_aggressiveness, 0.0f, 100.0f);
    if (m_dropped && m_aggressiveness > m_valueBeforeDrop) {
        m_dropped = false;
    }
}

void CAIComponent::UpdateAccuracy() {
    CNPCComponent* npc = static_cast<CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC));
    const CComponentAI* data = GetAIData();
    const CGameObject* target = npc != nullptr ? npc->GetTarget() : nullptr;
    m_accuracy = 0.0f;
    const auto* awareness = static_cast<const CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    const CAwarenessComponent::TAwarenessEntry* entry =
        awareness != nullptr && target != nullptr ? awareness->FindTargetEntry(target) : nullptr;
    if (entry != nullptr && data != nullptr) {
        // Near the target accuracy is full at once; from the far distance on it takes the whole ramp time.
        const float distance = target->GetPosition().getDistanceFrom(m_owner->GetPosition());
        float ramp = 0.0f;
        if (distance < data->accuracyNear) {
            ramp = 1.0f;
        } else if (distance < data->accuracyFar) {
            ramp = (data->accuracyFar - distance) / (data->accuracyFar - data->accuracyNear);
        }
        const float window = (1.0f - ramp) * static_cast<float>(data->accuracyRampMs);
        m_accuracy = entry->timeSeen <= window && window > 0.0f ? entry->timeSeen / window : 1.0f;
    }
    if (npc != nullptr) {
        npc->SetWeaponAccuracy(m_accuracy);
    }
}

void CAIComponent::GetAccuracyPercent(int32_t& low, int32_t& high) const {
    low = static_cast<int32_t>(m_accuracy * 100.0f);
    high = low;
}

float CAIComponent::LerpByAggressiveness(float a, float b) const { return a + m_aggressiveness * (b - a) * 0.01f; }

const CContainerName* CAIComponent::GetProfile() const {
    const CComponentAI* data = GetAIData();
    if (data == nullptr) {
        return nullptr;
    }
    for (const CContainerName& profile : data->profiles) {
        if (profile.threshold <= m_aggressiveness) {
            return &profile;
        }
    }
    return nullptr;
}

int32_t CAIComponent::GetProfileBurstShots() const {
    const CContainerName* profile = GetProfile();
    return profile != nullptr ? profile->burstShots : 0;
}

void CAIComponent::GetProfileShotInterval(int32_t& low, int32_t& high) const {
    if (const CContainerName* profile = GetProfile()) {
        low = profile->shotGapMin;
        high = profile->shotGapMax;
    }
}

void CAIComponent::GetProfileBurstPause(int32_t& low, int32_t& high) const {
    if (const CContainerName* profile = GetProfile()) {
        low = profile->burstPauseMin;
        high = profile->burstPauseMax;
    }
}
