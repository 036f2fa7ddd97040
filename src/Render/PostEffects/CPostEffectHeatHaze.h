#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 17 ("HeatHaze"): the image shimmering through two scrolling layers of the bump texture "texture1"
// ("PE_HeatDistort.tga", repeated so that the layers tile).
class CPostEffectHeatHaze : public CPostEffect {
public:
    static constexpr const char* kDistortionFile = "PE_HeatDistort.tga";

    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    vantor::core::vector2df BumpScroll1;
    vantor::core::vector2df BumpScale1;
    vantor::core::vector2df BumpScroll2;
    vantor::core::vector2df BumpScale2;
    float BumpStrength = 0.0f;
    float Overbright = 0.0f;
    float BlendFactor = 0.0f;

private:
    uint16_t m_bumpScroll1Id = 0xFFFF;
    uint16_t m_bumpScale1Id = 0xFFFF;
    uint16_t m_bumpScroll2Id = 0xFFFF;
    uint16_t m_bumpScale2Id = 0xFFFF;
    uint16_t m_bumpStrengthId = 0xFFFF;
    uint16_t m_overbrightId = 0xFFFF;
    uint16_t m_blendFactorId = 0xFFFF;
};
