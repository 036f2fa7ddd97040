#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 18 ("ColorCorrection"): every colour looked up in a colour table, "texture1": a file the level sets with
// SetTexture1, or the 32 x 32 grading target that the colour-grading blend renders while two tables blend.
class CPostEffectColorCorrection : public CPostEffect {
public:
    ~CPostEffectColorCorrection() override;

    // The grading target's colour texture (the manager's set-up hands it over).
    void SetGradingTexture(const vantor::Ptr<vantor::video::ITexture>& texture);
    const vantor::Ptr<vantor::video::ITexture>& GetGradingTexture() const { return m_gradingTexture; }
    // Makes the grading target the table.
    void UseGradingTarget();

private:
    vantor::Ptr<vantor::video::ITexture> m_gradingTexture;
};
