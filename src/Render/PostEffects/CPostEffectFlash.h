#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 20 ("Flash"): freezes the image it receives when switched on and overlays that frozen image on every later
// frame, blended, shifted by threshold (the level runs it from -1 to +1 as the flash fades). While it holds an
// image it binds no input of its own: the effect before it draws straight into the target beneath.
class CPostEffectFlash : public CPostEffect {
public:
    // Switching on or off drops the frozen image: the next pass captures a fresh one.
    void SetEnabled(bool on) override;
    void BindInput(CPostEffectManager& manager, int32_t target, uint32_t clearFlags) override;
    void UnbindInput(CPostEffectManager& manager) override;
    // Captures the input into the first small target when nothing is frozen yet, then draws the frozen image
    // over the current target.
    void Render(CPostEffectManager& manager, int32_t input) override;
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    bool IsCaptured() const { return m_captured; }

    float blurOffsetX = 0.0f;
    float blurOffsetY = 0.0f;
    float threshold[4] = {};

private:
    bool m_captured = false;
    uint16_t m_blurOffsetXId = 0xFFFF;
    uint16_t m_blurOffsetYId = 0xFFFF;
    uint16_t m_thresholdId = 0xFFFF;
};
