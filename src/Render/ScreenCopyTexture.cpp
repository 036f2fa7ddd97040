/*
 * Looks up the frame's first full-screen colour texture through the scene host and its post-effect
 * manager, and sets it on a material that declares a "ScreenTexture" parameter.
 */
#include "Render/ScreenCopyTexture.h"

#include "Render/CPostEffectManager.h"
#include "Render/ISceneFrameHost.h"

#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/IRenderTarget.h"

bool BindScreenTexture(vantor::video::CMaterial& material) {
    using vantor::video::CMaterialRenderer;
    // The renderer is dereferenced unchecked, so the material must already have one.
    const CMaterialRenderer& renderer = *material.getMaterialRenderer();
    const uint16_t screenTexture = renderer.getParameterID("ScreenTexture");
    ISceneFrameHost* host = GetSceneFrameHost();
    CPostEffectManager* postEffects = host != nullptr ? host->GetPostEffectManager() : nullptr;
    // A null manager here covers both a missing host and a host without post effects.
    if (screenTexture == CMaterialRenderer::kNoParameter || postEffects == nullptr) {
        return false;
    }
    vantor::video::ITexture* copy = postEffects->GetTarget(CPostEffectManager::ET_FULL_0).colorTexture.get();
    if (copy == nullptr) {
        return false;
    }
    material.setParameterTexture(screenTexture, 0, copy);
    const uint16_t size = renderer.getParameterID("size");
    // "size" is optional: a shader without it still counts as bound.
    if (size != CMaterialRenderer::kNoParameter) {
        material.setParameterVector2(size, 0, {1.0f, 1.0f});
    }
    return true;
}
