/*
 * Resets the three taps to defaults when a material arrives and sends them on in ApplyParameters.
 * The field scale has no parameter of its own: it reaches the material only multiplied into the
 * weights.
 */
#include "Render/PostEffects/CPostEffectFilter.h"

void CPostEffectFilter::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_offsetXId = FindParameter("offsetX");
    m_offsetYId = FindParameter("offsetY");
    m_offsetId = FindParameter("offset");
    m_weight0Id = FindParameter("weight0");
    m_weight1Id = FindParameter("weight1");
    m_weight2Id = FindParameter("weight2");
    offsetX = 0.008f;
    offsetY = 0.01f;
    scale = 1.0f;
    offset = 0.0f;
    weight0 = {0, 0, 0};
    weight1 = {0, 1, 0};
    weight2 = {0, 0, 0};
}

void CPostEffectFilter::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetFloat(m_offsetXId, offsetX);
    SetFloat(m_offsetYId, offsetY);
    SetFloat(m_offsetId, offset);
    // The fields stay unscaled, so repeated calls do not compound: scale 0.5 sends the default
    // weight1 as (0, 0.5, 0) each time.
    SetVector3(m_weight0Id, weight0 * scale);
    SetVector3(m_weight1Id, weight1 * scale);
    SetVector3(m_weight2Id, weight2 * scale);
}
