/*
 * Draws one pass over the current target with factor written into the material just before.
 * Setting a material resets factor to 0, so callers set factor afterwards.
 */
#include "Render/PostEffects/CPostEffectBlend2.h"

#include "Render/CPostEffectManager.h"

#include "vantor/video/CMaterial.h"
#include "vantor/video/IVideoDriver.h"

void CPostEffectBlend2::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_factorId = FindParameter("factor");
    factor = 0.0f;
}

void CPostEffectBlend2::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetFloat(m_factorId, factor);
}

// Binds no texture itself: texture0 and texture1 must already be set in the material, for instance
// through SetTextureParameter.
void CPostEffectBlend2::Render(CPostEffectManager& manager, int32_t /*input*/) {
    vantor::video::IVideoDriver* driver = manager.GetDriver();
    if (driver == nullptr || !m_material) {
        return;
    }
    driver->beginScene2D();
    ApplyParameters();
    driver->setMaterial(m_material.get(), nullptr);
    manager.SetQuadVerticesExact(manager.GetViewportSize());
    manager.DrawQuad();
    driver->endScene2D();
}
