#pragma once

// Materials for the tests of the behaviours that restyle objects: a renderer with the parameters they drive
// and a plain one without them.
#include "RenderTestScene.h"

#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

namespace vesk::test {

// Parameter ids of the looks renderer, in declaration order.
enum ELooksParameter : uint16_t { LP_GLOW, LP_OFFSET, LP_TINT, LP_HURT_DIST, LP_HIT_POSITION };
// Technique ids of the looks renderer.
enum ELooksTechnique : uint8_t { LT_MAIN, LT_HIT, LT_GLOSSY };

inline vantor::Ptr<vantor::video::CMaterialRenderer> makeLooksRenderer() {
    using namespace vantor::video;
    const auto def = [](const char* name, E_SHADER_PARAMETER_VALUE_TYPE type) {
        return SShaderParameterDef(name, ESPS_NONE, type, 1, 0xFFFFFFFF);
    };
    const auto technique = [](const char* name) {
        return CMaterialRenderer::STechnique(vantor::core::SSharedString(name), 0, nullptr);
    };
    return vantor::Ptr<CMaterialRenderer>(
        new CMaterialRenderer("looks",
                              {def("Glow", ESPVT_FLOAT), def("Offset", ESPVT_FLOAT3), def("Tint", ESPVT_COLOR),
                               def("HurtDist", ESPVT_FLOAT), def("HitPos", ESPVT_FLOAT3)},
                              {technique("main"), technique("hit"), technique("glossy")}));
}

// A renderer with a "Glow" parameter only and one technique.
inline vantor::Ptr<vantor::video::CMaterialRenderer> makePlainRenderer() {
    using namespace vantor::video;
    return vantor::Ptr<CMaterialRenderer>(new CMaterialRenderer(
        "plain", {SShaderParameterDef("Glow", ESPS_NONE, ESPVT_FLOAT, 1, 0xFFFFFFFF)},
        {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
}

inline vantor::Ptr<vantor::video::CMaterial> makeLooksMaterial(const char* name) {
    return vantor::video::CMaterial::allocate(makeLooksRenderer(), name);
}

inline vantor::Ptr<vantor::video::CMaterial> makePlainMaterial(const char* name) {
    return vantor::video::CMaterial::allocate(makePlainRenderer(), name);
}

} // namespace vesk::test
