#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 2 ("Photo"): an old-photo look with its sample offsets.
class CPostEffectPhoto : public CPostEffect {
public:
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    float offsetX = 0.0f;
    float offsetY = 0.0f;

private:
    uint16_t m_offsetXId = 0xFFFF;
    uint16_t m_offsetYId = 0xFFFF;
};
