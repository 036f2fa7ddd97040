/*
 * Holds one image in the first small target and blends it over the current target. The flag
 * m_captured steers it all: while it is false the input is bound and Render copies it, and once it
 * is true the binding calls do nothing and Render only redraws the copy. SetEnabled clears the
 * flag.
 */
#include "Render/PostEffects/CPostEffectFlash.h"

#include "Render/CPostEffectManager.h"

#include "vantor/video/CMaterial.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

using PassState = vantor::video::detail::renderpass::SRenderState;

void CPostEffectFlash::SetEnabled(bool on) {
    CPostEffect::SetEnabled(on);
    // Cleared on every call, even one that repeats the present state, so calling this each frame
    // would keep replacing the frozen image.
    m_captured = false;
}

void CPostEffectFlash::BindInput(CPostEffectManager& manager, int32_t target, uint32_t clearFlags) {
    // UnbindInput tests the same flag, so it must not change between the two calls of a pair;
    // otherwise a bound input would stay bound.
    if (!m_captured) {
        CPostEffect::BindInput(manager, target, clearFlags);
    }
}

void CPostEffectFlash::UnbindInput(CPostEffectManager& manager) {
    if (!m_captured) {
        CPostEffect::UnbindInput(manager);
    }
}

void CPostEffectFlash::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_blurOffsetXId = FindParameter("blurOffsetX");
    m_blurOffsetYId = FindParameter("blurOffsetY");
    m_thresholdId = FindParameter("threshold");
    blurOffsetX = 0.004f;
    blurOffsetY = 0.005f;
    for (float& component : threshold) {
        component = 0.0f;
    }
}

void CPostEffectFlash::ApplyParameters() {
    CPostEffect::ApplyParameters();
    SetVector4(m_thresholdId, threshold);
    SetFloat(m_blurOffsetXId, blurOffsetX);
    SetFloat(m_blurOffsetYId, blurOffsetY);
}

void CPostEffectFlash::Render(CPostEffectManager& manager, int32_t input) {
    vantor::video::IVideoDriver* driver = manager.GetDriver();
    // Returning here leaves m_captured as it was, so a capture still due is made by a later call.
    if (driver == nullptr || !m_material) {
        return;
    }
    if (!m_captured) {
        // The input is read only for this copy; later frames use the small target alone, so
        // nothing else may draw into it meanwhile.
        manager.DrawSmallPass(CPostEffectManager::ET_SMALL_1,
                              manager.SetCopyInput(manager.GetTarget(input).colorTexture.get()));
        m_captured = true;
    }
    driver->beginScene2D();
    SetTexture(m_texture0Id, manager.GetTarget(CPostEffectManager::ET_SMALL_1).colorTexture.get());
    ApplyParameters();
    driver->setMaterial(m_material.get(), nullptr);
    // The overlay blends: the blend switch goes on for its draw and back to what it was afterwards, so that the
    // passes after it draw as their materials say.
    PassState state = driver->getRequestedPassState();
    const uint32_t blend = state.get(PassState::kBlendEnable);
    state.set(PassState::kBlendEnable, 1);
    driver->setRequestedPassState(state);
    manager.SetQuadVertices(manager.GetSmallSize(), manager.GetSmallSize(), manager.GetViewportSize());
    manager.DrawQuad();
    state = driver->getRequestedPassState();
    state.set(PassState::kBlendEnable, blend);
    driver->setRequestedPassState(state);
    driver->endScene2D();
}
