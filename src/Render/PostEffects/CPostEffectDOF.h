#pragma once

#include "Render/PostEffects/CPostEffect.h"

#include "vantor/scene/ISceneNode.h"

class CVeskSceneManager;

// Effect 9 ("DOF"): depth of field by distance. Before its own pass it blurs a small copy of the input (a nine-tap
// Gaussian in two separable passes through the small targets, "fBlurStep" texels apart); its pass mixes the sharp
// input ("texture0") and the blurred copy ("texture1") by the depth ("DepthSampler") around "fFocus" with "fRange"
// and "fFactor". With a focus node, "fFocus" follows the node's distance every frame. It is the one persistent
// effect: its enabled bit and animations go into checkpoints.
class CPostEffectDOF : public CPostEffect {
public:
    // The two tap offsets of the blur, in steps: 18/13 and 42/13.
    static constexpr float kNearTapOffset = 1.3846154f;
    static constexpr float kFarTapOffset = 3.2307692f;
    // The blur material's techniques for the two directions.
    static constexpr uint8_t kHorizontalBlur = 0;
    static constexpr uint8_t kVerticalBlur = 1;

    explicit CPostEffectDOF(CVeskSceneManager* sceneManager) : m_sceneManager(sceneManager) {}

    // Switching an enabled DOF off drops its focus node.
    void SetEnabled(bool on) override;
    void Render(CPostEffectManager& manager, int32_t input) override;
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    // Advances the animations while on; then, with a focus node, sets "fFocus" to the node's distance from the
    // active camera as a fraction of the camera's far value (it stays as it was without a camera, at distance 0
    // or with near equal to far).
    void Update(float seconds) override;

    void SetFocusNode(const vantor::Ptr<vantor::scene::ISceneNode>& node) { m_focusNode = node; }
    const vantor::Ptr<vantor::scene::ISceneNode>& GetFocusNode() const { return m_focusNode; }

private:
    // The blur pre-pass: the input copied into the first small target, blurred vertically into the second and
    // horizontally into the third.
    void RenderBlur(CPostEffectManager& manager, int32_t input, float step);

    CVeskSceneManager* m_sceneManager;
    vantor::Ptr<vantor::scene::ISceneNode> m_focusNode;
    uint16_t m_focusId = 0xFFFF;
    uint16_t m_blurredId = 0xFFFF;
};
