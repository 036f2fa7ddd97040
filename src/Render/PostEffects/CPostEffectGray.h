#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 13 ("Gray"): the image turned grey as timeFactor goes from 0 to 1, with a colour added.
class CPostEffectGray : public CPostEffect {
public:
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    float timeFactor = 0.0f;
    vantor::core::vector3df color_add;

private:
    uint16_t m_timeFactorId = 0xFFFF;
    uint16_t m_colorAddId = 0xFFFF;
};
