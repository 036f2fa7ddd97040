#pragma once

#include <cstdint>

namespace vantor::video {
class CMaterial;
}

// The blend of the cloaks' fading materials, shared by the soldier's cloak and the alien commander's: their
// "BlendFactor" runs from kCloakBlendVisible (the normal look) to its negative (invisible) in step with the
// share of the fade that is still visible.
inline constexpr const char* kCloakBlendParameter = "BlendFactor";
inline constexpr float kCloakBlendVisible = 0.3f;

// The visible share of a fade: the time left over the fade time (0 for a fade time of 0 or less).
float CloakVisibleShare(int32_t fadeLeftMs, int32_t fadeTimeMs);
// The blend of a visible share: 0.6 x share - 0.3.
float CloakBlendFactor(float visibleShare);
// Sets the blend on the material when its renderer has the parameter; nothing otherwise.
void SetCloakBlendFactor(vantor::video::CMaterial& material, float blend);
