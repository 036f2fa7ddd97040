/*
 * Resets the distortion to its defaults when a material is set, and sends the fields in
 * ApplyParameters. A change to a field reaches the material only with the next ApplyParameters.
 */
#include "Render/PostEffects/CPostEffectLens.h"

void CPostEffectLens::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_scaleId = FindParameter("scale");
    m_uvScaleId = FindParameter("uvScale");
    m_offsetXId = FindParameter("offsetX");
    m_offsetYId = FindParameter("offsetY");
    scale = -0.25f;
    uvScale = 1.0f;
    offsetX = 0.03125f;
    offsetY = 0.1875f;
}

void CPostEffectLens::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetFloat(m_scaleId, scale);
    SetFloat(m_uvScaleId, uvScale);
    SetFloat(m_offsetXId, offsetX);
    SetFloat(m_offsetYId, offsetY);
}
