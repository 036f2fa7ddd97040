/*
 * Holds the public values of the distortion, zero until SetMaterial gives them their defaults, and
 * the private ids under which ApplyParameters sends them.
 */
#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 7 ("Lens"): a lens distortion of the image.
class CPostEffectLens : public CPostEffect {
public:
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    float scale = 0.0f;
    float uvScale = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;

private:
    uint16_t m_scaleId = 0xFFFF;
    uint16_t m_uvScaleId = 0xFFFF;
    uint16_t m_offsetXId = 0xFFFF;
    uint16_t m_offsetYId = 0xFFFF;
};
