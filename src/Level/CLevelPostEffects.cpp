// The post effects that belong to the level itself: the heat haze.

#include "Device/DeviceOptions.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Render/CPostEffectManager.h"
#include "Render/PostEffects/CPostEffectHeatHaze.h"

#include <algorithm>

namespace {

constexpr int32_t kHeatHazeEffect = 17;
// The haze's strengths without a heat source.
constexpr float kHeatHazeStrength = 0.84375f;
constexpr float kHeatHazeBlend = 0.415f;

bool ProfileAllowsPostEffect(int32_t id) {
    const DeviceOptions* profile = DeviceOptions::GetInstance();
    return profile != nullptr && id >= 0 && id < 32 && (profile->postEffects & (1u << id)) != 0;
}

} // namespace

void CLevel::UpdateHeatHaze(int32_t elapsedMs) {
    CPostEffectManager* manager = CPostEffectManager::FindInstance();
    if (manager == nullptr || !ProfileAllowsPostEffect(kHeatHazeEffect)) {
        return;
    }
    SHeatHaze& haze = m_heatHaze;
    if (haze.timeMs == 0.0f) {
        if (haze.fadingOut) {
            manager->DisableEffect(kHeatHazeEffect);
            m_postEffect.type = -1;
        } else {
            manager->EnableEffect(kHeatHazeEffect);
        }
    }
    const float dt = static_cast<float>(elapsedMs);
    if (!haze.fadingOut) {
        haze.timeMs = std::min(haze.timeMs + dt, haze.durationMs);
    } else {
        haze.timeMs = std::max(haze.timeMs - dt, 0.0f);
    }
    float strength = kHeatHazeStrength;
    float blend = kHeatHazeBlend;
    const CGameObject* source = haze.source.Get();
    const CGameObject* player = GetPlayer();
    if (source != nullptr && player != nullptr) {
        vantor::core::vector3df toSource = source->GetPosition() - player->GetPosition();
        if (toSource.getLengthSQ() > 0.0f) {
            toSource.normalize();
        }
        const float facing = (toSource.dotProduct(player->GetForwardAxis()) + 1.0f) * 0.5f;
        strength = facing + 0.3f;
        blend = 0.15f * facing + 0.332f;
    }
    const float f = haze.durationMs > 0.0f ? haze.timeMs / haze.durationMs : 0.0f;
    if (auto* effect = dynamic_cast<CPostEffectHeatHaze*>(manager->GetEffect(kHeatHazeEffect))) {
        effect->BumpStrength = strength * f;
        effect->Overbright = f * 0.68420994f + 1.0f;
        effect->BlendFactor = 1.0f - blend * f;
    }
}
