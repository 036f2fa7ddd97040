/*
 * Turns the time left of a fade into a visible share, and a share into the blend set on a
 * material: 500 of 1000 ms gives 0.5, hence a blend of 0.
 */
#include "AI/CloakBlend.h"

#include "Objects/MaterialParameters.h"

float CloakVisibleShare(int32_t fadeLeftMs, int32_t fadeTimeMs) {
    return fadeTimeMs > 0 ? static_cast<float>(fadeLeftMs) / static_cast<float>(fadeTimeMs) : 0.0f;
}

float CloakBlendFactor(float visibleShare) {
    return visibleShare * 2.0f * kCloakBlendVisible - kCloakBlendVisible;
}

void SetCloakBlendFactor(vantor::video::CMaterial& material, float blend) {
    const uint16_t id = FindMaterialParameter(material, kCloakBlendParameter);
    if (id != vantor::video::CMaterialRenderer::kNoParameter) {
        material.setParameterCvtFloat(id, 0, blend);
    }
}
