/*
 * Keeps a reference to the grading texture and, on request, binds it as texture1 in place of the
 * table set there before.
 */
#include "Render/PostEffects/CPostEffectColorCorrection.h"

#include "vantor/video/ITexture.h"

CPostEffectColorCorrection::~CPostEffectColorCorrection() {
    m_gradingTexture = nullptr;
}

void CPostEffectColorCorrection::SetGradingTexture(const vantor::Ptr<vantor::video::ITexture>& texture) {
    m_gradingTexture = texture;
}

void CPostEffectColorCorrection::UseGradingTarget() {
    SetTextureParameter("texture1", m_gradingTexture.get());
}
