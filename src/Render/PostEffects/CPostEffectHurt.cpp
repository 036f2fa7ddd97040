/*
 * Resets the intensity to 0.1 when a material is set and sends the current value in
 * ApplyParameters.
 */
#include "Render/PostEffects/CPostEffectHurt.h"

void CPostEffectHurt::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_intensityId = FindParameter("intensity");
    intensity = 0.1f;
}

void CPostEffectHurt::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetFloat(m_intensityId, intensity);
}
