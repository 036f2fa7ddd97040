#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 11 ("RadialBlur"): a blur away from the centre outside the radius; the player widens it while running.
class CPostEffectRadialBlur : public CPostEffect {
public:
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    // (0.5, 0.5) from the manager's set-up.
    vantor::core::vector2df center;
    float blurwidth = 0.0f;
    float radiusSQ = 0.0f;
    float factorX = 0.0f;
    float factorY = 0.0f;

private:
    uint16_t m_radiusSQId = 0xFFFF;
    uint16_t m_blurwidthId = 0xFFFF;
    uint16_t m_centerId = 0xFFFF;
    uint16_t m_factorXId = 0xFFFF;
    uint16_t m_factorYId = 0xFFFF;
};
