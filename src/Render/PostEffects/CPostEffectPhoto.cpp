/*
 * Sets the default sample offsets along with the material, replacing earlier ones, and sends the
 * current pair in ApplyParameters.
 */
#include "Render/PostEffects/CPostEffectPhoto.h"

void CPostEffectPhoto::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_offsetXId = FindParameter("offsetX");
    m_offsetYId = FindParameter("offsetY");
    offsetX = 0.004f;
    offsetY = 0.005f;
}

void CPostEffectPhoto::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetFloat(m_offsetXId, offsetX);
    SetFloat(m_offsetYId, offsetY);
}
