#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 15 ("Sepia"): the image toned sepia as timeFactor goes from 0 to 1.
class CPostEffectSepia : public CPostEffect {
public:
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    float timeFactor = 0.0f;

private:
    uint16_t m_timeFactorId = 0xFFFF;
};
