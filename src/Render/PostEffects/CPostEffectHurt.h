#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 14 ("Hurt"): the hurt distortion at its intensity.
class CPostEffectHurt : public CPostEffect {
public:
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    float intensity = 0.0f;

private:
    uint16_t m_intensityId = 0xFFFF;
};
