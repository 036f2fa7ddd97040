/*
 * Puts the toning back to 0 when a material is set and sends the current factor in
 * ApplyParameters.
 */
#include "Render/PostEffects/CPostEffectSepia.h"

void CPostEffectSepia::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_timeFactorId = FindParameter("timeFactor");
    timeFactor = 0.0f;
}

void CPostEffectSepia::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetFloat(m_timeFactorId, timeFactor);
}
