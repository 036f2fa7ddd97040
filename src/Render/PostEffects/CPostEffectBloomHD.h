#pragma once

#include "Render/PostEffects/CPostEffectBloom.h"

// Effect 5 ("BloomHD"): the bloom with wider offsets, a warmer threshold and half the bloom.
class CPostEffectBloomHD : public CPostEffectBloom {
public:
    CPostEffectBloomHD()
        : CPostEffectBloom({0.004f, 0.005f, {0.6f, 0.5f, 0.4f, 0.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, {1, 1, 1, 1}}) {}
};
