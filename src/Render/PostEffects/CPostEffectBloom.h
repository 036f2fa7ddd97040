#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 4 ("Bloom"): bright parts above the threshold, blurred by the offsets, added to the image by the factors.
class CPostEffectBloom : public CPostEffect {
public:
    CPostEffectBloom() = default;
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    float blurOffsetX = 0.0f;
    float blurOffsetY = 0.0f;
    float threshold[4] = {};
    float bloomFactor[4] = {};
    float origFactor[4] = {};

protected:
    // The values SetMaterial stores.
    struct SDefaults {
        float blurOffsetX;
        float blurOffsetY;
        float threshold[4];
        float bloomFactor[4];
        float origFactor[4];
    };
    explicit CPostEffectBloom(const SDefaults& defaults) : m_defaults(defaults) {}

private:
    SDefaults m_defaults{0.002f, 0.0025f, {0.5f, 0.5f, 0.5f, 0.0f}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    uint16_t m_blurOffsetXId = 0xFFFF;
    uint16_t m_blurOffsetYId = 0xFFFF;
    uint16_t m_thresholdId = 0xFFFF;
    uint16_t m_bloomFactorId = 0xFFFF;
    uint16_t m_origFactorId = 0xFFFF;
};
