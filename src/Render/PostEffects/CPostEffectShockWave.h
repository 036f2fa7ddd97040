#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 12 ("ShockWave"): a ring of distortion spreading from the centre as the level advances timeFactor.
class CPostEffectShockWave : public CPostEffect {
public:
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    // (0.5, 0.5) from the manager's set-up.
    vantor::core::vector2df center;
    float timeFactor = 0.0f;
    vantor::core::vector3df shockParams;

private:
    uint16_t m_timeFactorId = 0xFFFF;
    uint16_t m_shockParamsId = 0xFFFF;
    uint16_t m_centerId = 0xFFFF;
};
