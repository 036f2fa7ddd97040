/*
 * Feeds the effect's public values to its material. SetMaterial looks up the parameter ids and
 * resets the values to working defaults; ApplyParameters then sends whatever the fields hold.
 * Values tuned before SetMaterial are lost, so set them after it.
 */
#include "Render/PostEffects/CPostEffectDepthOfField.h"

#include "vantor/video/ITexture.h"

void CPostEffectDepthOfField::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    // The base takes the material first, since the lookups below name no material of their own.
    CPostEffect::SetMaterial(material);
    m_scale1Id = FindParameter("scale1");
    m_scale2Id = FindParameter("scale2");
    m_focus1Id = FindParameter("focus1");
    m_focus2Id = FindParameter("focus2");
    m_depthFactorId = FindParameter("depthFactor");
    scale1 = 80.0f;
    scale2 = 2.5f;
    focus1 = 0.61f;
    focus2 = 0.96f;
    depthFactor = {3, 1, 1};
    // Without its mask file the effect draws with whatever "texture2" holds.
    const vantor::Ptr<vantor::video::ITexture> mask =
        LoadEffectTexture(kRadialMaskFile, vantor::video::ETW_CLAMP_TO_EDGE);
    if (mask) {
        SetTextureParameter("texture2", mask.get());
    }
}

void CPostEffectDepthOfField::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetFloat(m_scale1Id, scale1);
    SetFloat(m_scale2Id, scale2);
    SetFloat(m_focus1Id, focus1);
    SetFloat(m_focus2Id, focus2);
    SetVector3(m_depthFactorId, depthFactor);
}
