#include "Multiplayer/CMPLoadoutComponent.h"

#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentMPLoadout.h"

#include <cmath>

namespace {
// The loadout rules' values: the timed perk's duration, then the health perk's percentage.
constexpr size_t kTimedPerkDurationValue = 0;
constexpr size_t kHealthPerkPercentValue = 1;
constexpr size_t kLowHealthThresholdValue = 2;
} // namespace

const CComponentMPLoadout* CMPLoadoutComponent::GetLoadoutData() const {
    return ComponentDataCast<CComponentMPLoadout>(m_data);
}

void CMPLoadoutComponent::SetPerk(int slot, int32_t perkId) {
    if (slot >= 0 && slot < kPerkSlots) {
        m_perks[slot] = perkId;
    }
}

bool CMPLoadoutComponent::HasPerk(int32_t perkId) const {
    return perkId >= 1 && perkId <= 15 && (m_perks[0] == perkId || m_perks[1] == perkId);
}

float CMPLoadoutComponent::GetTimedPerkDuration() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->values1[kTimedPerkDurationValue] : 0.0f;
}

float CMPLoadoutComponent::GetHealthPerkPercent() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->values1[kHealthPerkPercentValue] : 0.0f;
}

float CMPLoadoutComponent::GetLowHealthThreshold() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->values1[kLowHealthThresholdValue] : 0.0f;
}

int32_t CMPLoadoutComponent::GetDamageOverTimeDuration() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->damageOverTimeDurationMs : 0;
}

int32_t CMPLoadoutComponent::GetTimedEffectDuration() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->values2[CComponentMPLoadout::kTimedEffectDurationValue] : 0;
}

float CMPLoadoutComponent::GetDamageOverTimeRate() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->damageOverTimeRate : 0.0f;
}

float CMPLoadoutComponent::GetRegenerationRate() const {
    const CComponentMPLoadout* data = GetLoadoutData();
    return data != nullptr ? data->values1[CComponentMPLoadout::kRegenerationRateValue] : 0.0f;
}

void CMPLoadoutComponent::ResetPerkTimer() {
    m_perkTimerMs = HasPerk(kTimedPerk) ? 0 : static_cast<int32_t>(std::floor(GetTimedPerkDuration() + 1.0f));
}

bool CMPLoadoutComponent::IsPerkTimerRunning() const {
    return HasPerk(kTimedPerk) && static_cast<float>(m_perkTimerMs) < GetTimedPerkDuration();
}

void CMPLoadoutComponent::Update(int elapsedMs) {
    if (!HasPerk(kTimedPerk)) {
        return;
    }
    m_perkTimerMs += elapsedMs;
    const float duration = GetTimedPerkDuration();
    if (static_cast<float>(m_perkTimerMs) > duration) {
        m_perkTimerMs = static_cast<int32_t>(std::floor(duration + 1.0f));
    }
}
