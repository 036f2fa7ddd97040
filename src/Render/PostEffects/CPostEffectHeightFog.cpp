/*
 * Splits the fog's inputs in two: the height band and opacity live in the base's animations, reset
 * when a material is set, while the matrix, camera position and colour are written straight to the
 * material in Update. A change to fogColor therefore shows only after the next Update.
 */
#include "Render/PostEffects/CPostEffectHeightFog.h"

#include "Render/CVeskSceneManager.h"

#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

using vantor::video::CMaterialRenderer;

void CPostEffectHeightFog::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    for (const char* name : {"FogTop", "FogBottom", "FogOpacity"}) {
        const uint16_t id = FindParameter(name);
        // Only an id that was found may select an animation; a material without the parameter is
        // passed over.
        if (id != CMaterialRenderer::kNoParameter) {
            GetAnimation(id) = sVarAnim{};
        }
    }
    m_inverseViewProjectionId = FindParameter("matCustomViewProjectionInverse");
    m_viewPositionId = FindParameter("vViewPosition");
    m_fogColorId = FindParameter("vFogColor");
    fogColor = kDefaultFogColor;
}

void CPostEffectHeightFog::Update(float seconds) {
    CPostEffect::Update(seconds);
    if (!m_material) {
        return;
    }
    if (m_inverseViewProjectionId != CMaterialRenderer::kNoParameter) {
        // The matrix is static in the scene manager, so it is read as it stands at this call, with
        // or without an active camera.
        m_material->setParameterMatrix(m_inverseViewProjectionId, 0, CVeskSceneManager::GetInverseViewProjection());
    }
    // Without an active camera the position of the last camera stays.
    const vantor::Ptr<vantor::scene::ICameraSceneNode> camera =
        m_sceneManager != nullptr ? m_sceneManager->getActiveCamera() : nullptr;
    if (camera && m_viewPositionId != CMaterialRenderer::kNoParameter) {
        m_material->setParameterCvtVector3(m_viewPositionId, 0, camera->getAbsolutePosition());
    }
    if (m_fogColorId != CMaterialRenderer::kNoParameter) {
        m_material->setParameterCvtColor(m_fogColorId, 0, vantor::video::SColor(fogColor));
    }
}
