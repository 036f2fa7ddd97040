// The post effects that belong to the level itself: colour grading, the speed effect's motion blur, the
// loading effect's parameter and the heat haze.

#include "Device/DeviceOptions.h"
#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Render/CPostEffectManager.h"
#include "Render/PostEffects/CPostEffectBlend2.h"
#include "Render/PostEffects/CPostEffectColorCorrection.h"
#include "Render/PostEffects/CPostEffectGray.h"
#include "Render/PostEffects/CPostEffectHeatHaze.h"
#include "Render/PostEffects/CPostEffectRadialBlur.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr int32_t kHeatHazeEffect = 17;
constexpr int32_t kMotionBlurEffect = 11;
constexpr int32_t kColorGradingEffect = 18;
constexpr int32_t kLoadingEffect = 19;
constexpr int32_t kColorBlendEffect = 23;
// The haze's strengths without a heat source.
constexpr float kHeatHazeStrength = 0.84375f;
constexpr float kHeatHazeBlend = 0.415f;

// Each effect id is a bit number in the profile's 32-bit mask, so id 17 tests 0x20000. The range
// check comes first because shifting by a negative count or by 32 and more is undefined. Without a
// profile no effect is allowed.
bool ProfileAllowsPostEffect(int32_t id) {
    const DeviceOptions* profile = DeviceOptions::GetInstance();
    return profile != nullptr && id >= 0 && id < 32 && (profile->postEffects & (1u << id)) != 0;
}

// A missing host counts as available, so only a host that says no turns the effects off.
bool PostProcessingAvailable() {
    const ILevelHost* host = GetLevelHost();
    return host == nullptr || host->IsPostProcessingAvailable();
}

} // namespace

float CLevel::s_postEffectParameter = 0.0f;

// Changes only the level's own state; UpdateColorGrading then enables or disables the effect to
// match. An empty texture name means no grading.
void CLevel::ApplyColorGradingFromProperties() {
    m_colorGradingTable =
        m_levelProperties != nullptr ? std::string(m_levelProperties->postEffectTexture.c_str()) : std::string();
    m_colorGrading = !m_colorGradingTable.empty();
}

void CLevel::SetColorGrading(const std::string& table, int32_t blendMs) {
    CPostEffectManager* manager = CPostEffectManager::FindInstance();
    if (manager == nullptr || !PostProcessingAvailable() || !ProfileAllowsPostEffect(kColorGradingEffect) ||
        table.empty()) {
        return;
    }
    auto* grading = dynamic_cast<CPostEffectColorCorrection*>(manager->GetEffect(kColorGradingEffect));
    auto* blend = dynamic_cast<CPostEffectBlend2*>(manager->GetEffect(kColorBlendEffect));
    // With no grading in force there is no table to blend from, so the new one is set at once
    // whatever blendMs says. Zeroing both times also ends a blend that is still running.
    if (blendMs == 0 || !m_colorGrading) {
        m_colorGrading = true;
        m_colorGradingTable = table;
        m_colorGradingBlendLeftMs = 0;
        m_colorGradingBlendMs = 0;
        if (grading != nullptr) {
            grading->SetTexture1(table.c_str());
        }
        if (blend != nullptr) {
            blend->factor = 0.0f;
        }
        return;
    }
    // The old table has to be saved before it is overwritten below. Asking again for the current
    // table keeps the earlier one as the start of the blend.
    if (m_colorGradingTable != table) {
        m_previousColorGradingTable = m_colorGradingTable;
    }
    m_colorGradingTable = table;
    m_colorGradingBlendLeftMs = blendMs;
    m_colorGradingBlendMs = blendMs;
    if (grading != nullptr) {
        grading->UseGradingTarget();
    }
    if (blend != nullptr) {
        blend->SetTextureN(m_colorGradingTable.c_str(), 0);
        blend->SetTexture1(m_previousColorGradingTable.c_str());
        // Starts at 1, with the previous table in the other texture; UpdateColorGrading brings it
        // down to 0 as the new table takes over.
        blend->factor = 1.0f;
    }
}

void CLevel::UpdateColorGrading(int32_t elapsedMs) {
    CPostEffectManager* manager = CPostEffectManager::FindInstance();
    if (manager == nullptr || !PostProcessingAvailable() || !ProfileAllowsPostEffect(kColorGradingEffect)) {
        return;
    }
    if (!m_colorGrading) {
        manager->DisableEffect(kColorGradingEffect);
        return;
    }
    // The factor is the share of the blend still to run: 250 ms into a blend of 1000 it is 0.75.
    // Once the time left falls below zero both times are cleared and the grading effect gets the
    // new table directly. The division stays in the other branch, where the total is still above
    // zero.
    if (m_colorGradingBlendMs > 0) {
        m_colorGradingBlendLeftMs -= elapsedMs;
        float factor = 0.0f;
        if (m_colorGradingBlendLeftMs < 0) {
            m_colorGradingBlendLeftMs = 0;
            m_colorGradingBlendMs = 0;
            if (auto* grading = dynamic_cast<CPostEffectColorCorrection*>(manager->GetEffect(kColorGradingEffect))) {
                grading->SetTexture1(m_colorGradingTable.c_str());
            }
        } else {
            factor = static_cast<float>(m_colorGradingBlendLeftMs) / static_cast<float>(m_colorGradingBlendMs);
        }
        if (auto* blend = dynamic_cast<CPostEffectBlend2*>(manager->GetEffect(kColorBlendEffect))) {
            blend->factor = factor;
        }
    }
    // Checked on every update, so the effect comes back if something else has disabled it.
    if (!manager->IsEffectEnabled(kColorGradingEffect)) {
        manager->EnableEffect(kColorGradingEffect);
    }
}

// Only adjusts the blur's values and the camera; it does not enable the blur. When the profile or
// the host rules the effect out, the field of view is left alone as well.
void CLevel::SetSpeedEffect(float factor) {
    CPostEffectManager* manager = CPostEffectManager::FindInstance();
    if (!ProfileAllowsPostEffect(kMotionBlurEffect) || !PostProcessingAvailable()) {
        return;
    }
    if (manager != nullptr) {
        if (auto* blur = dynamic_cast<CPostEffectRadialBlur*>(manager->GetEffect(kMotionBlurEffect))) {
            // The radius shrinks as the factor grows: 0 gives 0.5 and 1 gives 0.234375. The effect
            // takes it squared, 0.25 in the first case.
            const float radius = 0.5f - 0.265625f * factor;
            blur->blurwidth = 0.0625f;
            blur->radiusSQ = radius * radius;
        }
    }
    vantor::scene::CSceneManager* scene = GetSceneManager();
    vantor::scene::ICameraSceneNode* camera = scene != nullptr ? scene->getActiveCamera().get() : nullptr;
    if (camera != nullptr && ScreenWidth > 0) {
        const float aspect = static_cast<float>(ScreenHeight) / static_cast<float>(ScreenWidth);
        // Up to 30 degrees are added at a factor of 1, then the angle is scaled by height over
        // width and turned into radians. A field of view of 60 on a 1280 by 720 screen becomes 90
        // * 0.5625 = 50.625 degrees, about 0.884.
        camera->setFovy((factor * 30.0f + GetCurrentFov()) * aspect * std::numbers::pi_v<float> / 180.0f);
    }
}

// The camera keeps the field of view last set by SetSpeedEffect; a call of that with factor 0
// removes the widening.
void CLevel::StopMotionBlurEffect() {
    if (CPostEffectManager* manager = CPostEffectManager::FindInstance()) {
        manager->DisableEffect(kMotionBlurEffect);
    }
}

void CLevel::SetPostEffectParameter(float value) {
    CPostEffectManager* manager = CPostEffectManager::FindInstance();
    if (manager != nullptr && ProfileAllowsPostEffect(3)) {
        if (auto* loading = dynamic_cast<CPostEffectGray*>(manager->GetEffect(kLoadingEffect))) {
            loading->timeFactor = 0.5f;
            loading->color_add = {0.5f, 0.5f, 0.5f};
        }
        manager->EnableEffect(kLoadingEffect);
        // The in-place loading that follows shows the level's last picture through the manager and its effects.
        CPostEffectManager::SetKeepFlag(true);
    }
    // Stored even when no effect could be shown.
    s_postEffectParameter = value;
}

void CLevel::UpdateHeatHaze(int32_t elapsedMs) {
    CPostEffectManager* manager = CPostEffectManager::FindInstance();
    if (manager == nullptr || !ProfileAllowsPostEffect(kHeatHazeEffect)) {
        return;
    }
    SHeatHaze& haze = m_heatHaze;
    // The time runs up to durationMs and, when fading out, back to zero. The clamping below lands
    // exactly on 0, which makes the float comparison valid. Zero is thus either the start, where
    // the effect is enabled, or the end of the fade, where it is disabled one update after the
    // time ran out.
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
        // A source at the player's own position has no direction, so the vector stays zero and the
        // facing below becomes 0.5.
        if (toSource.getLengthSQ() > 0.0f) {
            toSource.normalize();
        }
        // Maps the cosine from -1 to 1 onto 0 to 1. Looking straight at the source gives a
        // strength of 1.3 and a blend of 0.482; with it directly behind they are 0.3 and 0.332.
        const float facing = (toSource.dotProduct(player->GetForwardAxis()) + 1.0f) * 0.5f;
        strength = facing + 0.3f;
        blend = 0.15f * facing + 0.332f;
    }
    // A duration of zero gives no haze instead of a division by zero. At f = 0 the three values
    // are neutral: 0, 1 and 1. At 0.5 without a source they are about 0.42, 1.34 and 0.79.
    const float f = haze.durationMs > 0.0f ? haze.timeMs / haze.durationMs : 0.0f;
    if (auto* effect = dynamic_cast<CPostEffectHeatHaze*>(manager->GetEffect(kHeatHazeEffect))) {
        effect->BumpStrength = strength * f;
        effect->Overbright = f * 0.68420994f + 1.0f;
        effect->BlendFactor = 1.0f - blend * f;
    }
}
