#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 3: kept for its slot only. It takes no material, so it draws nothing; nothing in the game enables it.
class CPostEffectClassicBloom : public CPostEffect {
public:
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& /*material*/) override {}
    void ApplyParameters() override {}

    float values[2] = {0.0f, 0.0f};
};
