#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 6 ("Filter"): a three-tap colour filter; each weight is scaled by scale before it reaches the material.
class CPostEffectFilter : public CPostEffect {
public:
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float scale = 0.0f;
    float offset = 0.0f;
    vantor::core::vector3df weight0;
    vantor::core::vector3df weight1;
    vantor::core::vector3df weight2;

private:
    uint16_t m_offsetXId = 0xFFFF;
    uint16_t m_offsetYId = 0xFFFF;
    uint16_t m_offsetId = 0xFFFF;
    uint16_t m_weight0Id = 0xFFFF;
    uint16_t m_weight1Id = 0xFFFF;
    uint16_t m_weight2Id = 0xFFFF;
};
