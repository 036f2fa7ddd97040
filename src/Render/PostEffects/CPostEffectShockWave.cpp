/*
 * Rewinds the wave to time 0 with default shape values when a material is set; the centre is left
 * as it was. ApplyParameters sends all three.
 */
#include "Render/PostEffects/CPostEffectShockWave.h"

void CPostEffectShockWave::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_timeFactorId = FindParameter("timeFactor");
    m_shockParamsId = FindParameter("shockParams");
    m_centerId = FindParameter("center");
    timeFactor = 0.0f;
    shockParams = {10.0f, 0.8f, 0.1f};
}

void CPostEffectShockWave::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetFloat(m_timeFactorId, timeFactor);
    SetVector3(m_shockParamsId, shockParams);
    SetVector2(m_centerId, center);
}
