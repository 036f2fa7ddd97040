#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 16 ("ColorLevels"): the colour range blackColor to whiteColor stretched to the full range.
class CPostEffectColorLevels : public CPostEffect {
public:
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    float blackColor = 0.0f;
    float whiteColor = 0.0f;

private:
    uint16_t m_blackColorId = 0xFFFF;
    uint16_t m_whiteColorId = 0xFFFF;
};
