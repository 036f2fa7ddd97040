/*
 * Clears the grey factor and the added colour when a material is set, and sends both fields to it
 * in ApplyParameters.
 */
#include "Render/PostEffects/CPostEffectGray.h"

void CPostEffectGray::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_timeFactorId = FindParameter("timeFactor");
    m_colorAddId = FindParameter("color_add");
    timeFactor = 0.0f;
    color_add = {0, 0, 0};
}

void CPostEffectGray::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetFloat(m_timeFactorId, timeFactor);
    SetVector3(m_colorAddId, color_add);
}
