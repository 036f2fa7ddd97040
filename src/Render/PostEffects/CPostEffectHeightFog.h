#pragma once

#include "Render/PostEffects/CPostEffect.h"

#include "vantor/video/SColor.h"

class CVeskSceneManager;

// Effect 10 ("HeightFog"): fog in the height band "FogBottom" to "FogTop" with "FogOpacity" (animated values that
// scripts drive), computed from the depth texture, the inverse view-projection of the frame and the camera
// position, which Update refreshes while the effect is on.
class CPostEffectHeightFog : public CPostEffect {
public:
    // 0xAABBGGRR: red 154, green 182, blue 190, alpha 255.
    static constexpr uint32_t kDefaultFogColor = 0xFFBEB69Au;

    explicit CPostEffectHeightFog(CVeskSceneManager* sceneManager) : m_sceneManager(sceneManager) {}

    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void Update(float seconds) override;

    // Red in the lowest byte.
    uint32_t fogColor = 0;

private:
    CVeskSceneManager* m_sceneManager;
    uint16_t m_inverseViewProjectionId = 0xFFFF;
    uint16_t m_viewPositionId = 0xFFFF;
    uint16_t m_fogColorId = 0xFFFF;
};
