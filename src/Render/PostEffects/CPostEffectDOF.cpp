/*
 * Blurs the input through three small targets, then draws it together with the blurred copy
 * through the material. Focus, range, factor and blur step live as entries in the base class's
 * animation map, which SetMaterial fills. While a focus node is set, Update overwrites the focus
 * with one computed from the node's distance to the active camera.
 */
#include "Render/PostEffects/CPostEffectDOF.h"

#include "Render/CPostEffectManager.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/IVideoDriver.h"

#include <cmath>

using vantor::video::CMaterialRenderer;

void CPostEffectDOF::SetEnabled(bool on) {
    // Only the change from on to off releases the node; switching off an effect that is already
    // off keeps it.
    if (IsEnabled() && !on) {
        m_focusNode = nullptr;
    }
    CPostEffect::SetEnabled(on);
}

void CPostEffectDOF::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    SetPersistent(true);
    const struct {
        const char* name;
        float start;
    } animated[] = {{"fFocus", 0.0f}, {"fRange", 6.0f}, {"fFactor", 1.0f}};
    for (const auto& [name, start] : animated) {
        const uint16_t id = FindParameter(name);
        // Without this test kNoParameter itself would become a key in the map. Duration 0 makes
        // each start value a constant until it is animated.
        if (id != CMaterialRenderer::kNoParameter) {
            GetAnimation(id) = sVarAnim{start, 0.0f, 0.0f, 0.0f};
        }
    }
    GetAnimation(kBlurStepKey) = sVarAnim{1.0f, 0.0f, 0.0f, 0.0f};
    m_focusId = FindParameter("fFocus");
    m_blurredId = FindParameter("texture1");
}

void CPostEffectDOF::Update(float seconds) {
    if (IsEnabled()) {
        CPostEffect::Update(seconds);
    }
    if (!m_focusNode) {
        return;
    }
    // Without a focus parameter tracking could have no result, so the node is released. A missing
    // entry or camera, below, only skips this update and keeps the node.
    if (m_focusId == CMaterialRenderer::kNoParameter) {
        m_focusNode = nullptr;
        return;
    }
    const auto entry = m_animations.find(m_focusId);
    const vantor::Ptr<vantor::scene::ICameraSceneNode> camera =
        m_sceneManager != nullptr ? m_sceneManager->getActiveCamera() : nullptr;
    if (entry == m_animations.end() || !camera) {
        return;
    }
    const float n = camera->getZNear();
    const float f = camera->getZFar();
    const float d = camera->getAbsolutePosition().getDistanceFrom(m_focusNode->getAbsolutePosition());
    // The node's depth in the camera's depth range, turned back into a distance over the far value; a node on
    // the camera or a camera without depth range would divide by zero and keeps the focus.
    if (d == 0.0f || n == f) {
        return;
    }
    // Both steps together come to d / f. For n = 1, f = 101 and d = 2, z is 1.02 - 1.01 = 0.01 and
    // focus is 2 / (102 - 1) = 0.0198, which is 2 / 101.
    const float z = (f + n) / (f - n) - 2.0f * f * n / ((f - n) * d);
    const float focus = 2.0f * n / (f + n - z * (f - n));
    // A far value of 0 passes the test above but makes the divisor 0, so the infinite result is
    // dropped here.
    if (!std::isfinite(focus)) {
        return;
    }
    // Duration 0 ends any running focus animation, so the tracked value wins while a node is set.
    entry->second = sVarAnim{focus, entry->second.to, 0.0f, 0.0f};
}

void CPostEffectDOF::RenderBlur(CPostEffectManager& manager, int32_t input, float step) {
    using Manager = CPostEffectManager;
    const float smallWidth = static_cast<float>(manager.GetSmallWidth());
    const float smallHeight = static_cast<float>(manager.GetSmallHeight());
    // One step is one texel of the small target: step 1 at height 128 gives 0.0078125. A size of 0
    // gives offset 0 instead of a division by zero.
    const float vertical = smallHeight > 0.0f ? step / smallHeight : 0.0f;
    const float horizontal = smallWidth > 0.0f ? step / smallWidth : 0.0f;
    // Each pass reads the target the one before it filled: copy to ET_SMALL_1, vertical blur to
    // ET_SMALL_2, horizontal blur to ET_SMALL_3, where Render picks up the result.
    manager.DrawSmallPass(Manager::ET_SMALL_1, manager.SetCopyInput(manager.GetTarget(input).colorTexture.get()));
    manager.DrawSmallPass(Manager::ET_SMALL_2,
                          manager.SetBlurInput(kVerticalBlur, manager.GetTarget(Manager::ET_SMALL_1).colorTexture.get(),
                                               vertical * kNearTapOffset, vertical * kFarTapOffset));
    manager.DrawSmallPass(Manager::ET_SMALL_3,
                          manager.SetBlurInput(kHorizontalBlur,
                                               manager.GetTarget(Manager::ET_SMALL_2).colorTexture.get(),
                                               horizontal * kNearTapOffset, horizontal * kFarTapOffset));
}

void CPostEffectDOF::Render(CPostEffectManager& manager, int32_t input) {
    vantor::video::IVideoDriver* driver = manager.GetDriver();
    if (driver == nullptr || !m_material) {
        return;
    }
    // The manager is the one the chain runs on: asking for the instance here would clear the keep flag while
    // a loading screen still shows the last frame through the chain.
    const float step = GetAnimation(kBlurStepKey).GetValue();
    // Must run before the main pass, which samples ET_SMALL_3. If a loaded map lacks the blur
    // step, GetAnimation has made a zero entry and the blur offsets are 0.
    RenderBlur(manager, input, step);

    driver->beginScene2D();
    SetTexture(m_texture0Id, manager.GetTarget(input).colorTexture.get());
    SetTexture(m_blurredId, manager.GetTarget(CPostEffectManager::ET_SMALL_3).colorTexture.get());
    ApplyParameters();
    driver->setMaterial(m_material.get(), nullptr);
    manager.SetQuadVertices(manager.GetSize(), manager.GetSize(), manager.GetViewportSize());
    manager.DrawQuad();
    driver->endScene2D();
}
