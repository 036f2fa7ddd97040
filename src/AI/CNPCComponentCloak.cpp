#include "AI/CNPCComponent.h"

#include "Objects/CGameObject.h"

namespace {

constexpr const char* kCloakBlendParameter = "BlendFactor";

} // namespace

void CNPCComponent::StartCloak(bool forced) {
    if (m_cloakMaterialPack < 0 || m_cloakState == CLOAK_INVISIBLE || (m_cloakState == CLOAK_FADING_OUT && !forced)) {
        return;
    }
    if (m_cloakState == CLOAK_VISIBLE) {
        m_owner->SelectMaterialPack(m_cloakMaterialPack, true);
    }
    if (forced) {
        m_cloakState = CLOAK_INVISIBLE;
        m_cloakFade = 0;
        m_owner->SetInvisible(true);
        m_owner->SetMaterialFloat(m_cloakMaterialPack, kCloakBlendParameter, -kCloakBlendVisible);
    } else {
        m_cloakState = CLOAK_FADING_OUT;
        m_cloakFade = m_cloakFadeTime;
    }
}

void CNPCComponent::EndCloak() {
    if ((m_flags & FLAG_CLOAK_FORCED) != 0 || m_cloakMaterialPack < 0 || m_cloakState == CLOAK_VISIBLE ||
        m_cloakState == CLOAK_FADING_IN) {
        return;
    }
    m_cloakState = CLOAK_FADING_IN;
    m_owner->SetInvisible(false);
}

void CNPCComponent::ForceCloak() {
    m_flags |= FLAG_CLOAK_FORCED;
    StartCloak(true);
}

void CNPCComponent::ReleaseForcedCloak() {
    m_flags &= ~static_cast<uint32_t>(FLAG_CLOAK_FORCED);
    EndCloak();
}

void CNPCComponent::UpdateCloak(int elapsedMs) {
    if (m_cloakMaterialPack < 0) {
        return;
    }
    // The blend follows the fade's share: 0.3 when visible, -0.3 when invisible.
    const auto blend = [this] {
        const float share =
            m_cloakFadeTime > 0 ? static_cast<float>(m_cloakFade) / static_cast<float>(m_cloakFadeTime) : 0.0f;
        m_owner->SetMaterialFloat(m_cloakMaterialPack, kCloakBlendParameter,
                                  share * 2.0f * kCloakBlendVisible - kCloakBlendVisible);
    };
    if (m_cloakState == CLOAK_FADING_IN) {
        m_cloakFade += elapsedMs;
        if (m_cloakFade >= m_cloakFadeTime) {
            m_cloakFade = m_cloakFadeTime;
            m_cloakState = CLOAK_VISIBLE;
            m_owner->SelectMaterialPack(0, false);
            return;
        }
        blend();
    } else if (m_cloakState == CLOAK_FADING_OUT) {
        m_cloakFade -= elapsedMs;
        if (m_cloakFade <= 0) {
            m_cloakFade = 0;
            m_cloakState = CLOAK_INVISIBLE;
            m_owner->SetInvisible(true);
        }
        blend();
    }
}
