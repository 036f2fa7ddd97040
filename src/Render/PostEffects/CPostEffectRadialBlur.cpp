/*
 * Resets the blur's width, radius and factors when a material is set, and sends them with the
 * centre in ApplyParameters.
 */
#include "Render/PostEffects/CPostEffectRadialBlur.h"

void CPostEffectRadialBlur::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_radiusSQId = FindParameter("radiusSQ");
    m_blurwidthId = FindParameter("blurwidth");
    m_centerId = FindParameter("center");
    m_factorXId = FindParameter("factorX");
    m_factorYId = FindParameter("factorY");
    // The centre is not reset here: it keeps what it held, (0, 0) or otherwise, until someone sets
    // it.
    blurwidth = 0.0001f;
    radiusSQ = 1.0f;
    factorX = 1.0f;
    factorY = 1.0f;
}

void CPostEffectRadialBlur::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetFloat(m_radiusSQId, radiusSQ);
    SetFloat(m_blurwidthId, blurwidth);
    SetVector2(m_centerId, center);
    SetFloat(m_factorXId, factorX);
    SetFloat(m_factorYId, factorY);
}
