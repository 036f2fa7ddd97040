#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effect 8 ("DepthOfField"): the aiming depth of field, blurring by depth ("texture1", the manager's depth
// texture) and by a radial mask ("texture2", "PE_RadialGray.tga").
class CPostEffectDepthOfField : public CPostEffect {
public:
    static constexpr const char* kRadialMaskFile = "PE_RadialGray.tga";

    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) override;
    void ApplyParameters() override;

    float scale1 = 0.0f;
    float scale2 = 0.0f;
    float focus1 = 0.0f;
    float focus2 = 0.0f;
    vantor::core::vector3df depthFactor;

private:
    uint16_t m_scale1Id = 0xFFFF;
    uint16_t m_scale2Id = 0xFFFF;
    uint16_t m_focus1Id = 0xFFFF;
    uint16_t m_focus2Id = 0xFFFF;
    uint16_t m_depthFactorId = 0xFFFF;
};
