/*
 * Sets up two bump layers and their strength when a material arrives, loads the bump texture into
 * it, and sends the fields on in ApplyParameters. SetMaterial overwrites the fields, so tune them
 * afterwards.
 */
#include "Render/PostEffects/CPostEffectHeatHaze.h"

#include "vantor/video/ITexture.h"

#include <bit>
#include <cstdint>

void CPostEffectHeatHaze::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_bumpScroll1Id = FindParameter("BumpScroll1");
    m_bumpScale1Id = FindParameter("BumpScale1");
    m_bumpScroll2Id = FindParameter("BumpScroll2");
    m_bumpScale2Id = FindParameter("BumpScale2");
    m_bumpStrengthId = FindParameter("BumpStrength");
    m_overbrightId = FindParameter("Overbright");
    m_blendFactorId = FindParameter("BlendFactor");
    // The layers share their x values and differ in y only (scroll 1.05 against 1.075, scale 6.2
    // against 6.8), which keeps them from coinciding.
    BumpScroll1 = {-1.1f, 1.05f};
    BumpScale1 = {-6.4f, 6.2f};
    BumpScroll2 = {-1.1f, 1.075f};
    BumpScale2 = {-6.4f, 6.8f};
    BumpStrength = 0.84375f;
    // Given as bits to keep the exact float, which the rounded decimal beside it would not
    // reproduce.
    Overbright = std::bit_cast<float>(uint32_t{0x3FD79431}); // 1.6842
    BlendFactor = 1.0f;
    // Without its bump file the effect draws with whatever "texture1" holds.
    const vantor::Ptr<vantor::video::ITexture> bumps = LoadEffectTexture(kDistortionFile, vantor::video::ETW_REPEAT);
    if (bumps) {
        SetTextureParameter("texture1", bumps.get());
    }
}

void CPostEffectHeatHaze::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetVector2(m_bumpScroll1Id, BumpScroll1);
    SetVector2(m_bumpScale1Id, BumpScale1);
    SetVector2(m_bumpScroll2Id, BumpScroll2);
    SetVector2(m_bumpScale2Id, BumpScale2);
    SetFloat(m_bumpStrengthId, BumpStrength);
    SetFloat(m_overbrightId, Overbright);
    SetFloat(m_blendFactorId, BlendFactor);
}
