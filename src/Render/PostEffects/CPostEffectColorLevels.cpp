/*
 * Hands two colour bounds to the material before each base pass; whiteColor is 0 until SetMaterial
 * makes it 1.
 */
#include "Render/PostEffects/CPostEffectColorLevels.h"

void CPostEffectColorLevels::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_blackColorId = FindParameter("blackColor");
    m_whiteColorId = FindParameter("whiteColor");
    blackColor = 0.0f;
    whiteColor = 1.0f;
}

void CPostEffectColorLevels::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetFloat(m_blackColorId, blackColor);
    SetFloat(m_whiteColorId, whiteColor);
}
