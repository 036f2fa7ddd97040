#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 23 ("Blend2"): the colour-grading blend. It mixes two colour tables ("texture0" the new one, "texture1" the
// previous one) by factor into the 32 x 32 grading target; the manager's PrepareColorGrading runs it while colour
// correction is on and factor is above 0. It is not part of the chain.
class CPostEffectBlend2 : public CPostEffect {
public:
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;
    // The blend over the whole current target, with texture coordinates of exactly 0 to 1 and no input texture.
    void Render(CPostEffectManager& manager, int32_t input) override;

    float factor = 0.0f;

private:
    uint16_t m_factorId = 0xFFFF;
};
