#pragma once

// The health component's three effect materials as the tests make them: a scene database written at test
// time that names them, and a material factory whose materials have the parameters the component drives.
#include "vantor/collada/CColladaFactory.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/E_SHADER_PARAMETER_SEMANTIC.h"

#include "tools/bdae/MeshDatabase.h"

#include <string>

namespace tests {

// Parameter ids of the effect renderer, in declaration order.
enum EHealthEffectParameter : uint16_t {
    HEP_HURT_POINT,
    HEP_HURT_DISTANCE_INV,
    HEP_TEX_FACTOR,
    HEP_BLEND_FACTOR,
    HEP_DIFFUSE,
};

inline vantor::Ptr<vantor::video::CMaterial> MakeHealthEffectMaterial() {
    using namespace vantor::video;
    const auto def = [](const char* name, uint8_t semantic, E_SHADER_PARAMETER_VALUE_TYPE type) {
        return SShaderParameterDef(name, semantic, type, 1, 0xFFFFFFFF);
    };
    const vantor::Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
        "health_effect",
        {def("HurtPoint", ESPS_NONE, ESPVT_FLOAT3), def("HurtDistanceInv", ESPS_NONE, ESPVT_FLOAT),
         def("TexFactor", ESPS_NONE, ESPVT_FLOAT2), def("BlendFactor", ESPS_NONE, ESPVT_FLOAT),
         def("Diffuse", ESPS_DIFFUSE_COLOR, ESPVT_FLOAT4)},
        {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
    return CMaterial::allocate(renderer, "health_effect");
}

// Every material of a database becomes a new effect material.
class HealthMaterialFactory : public vantor::collada::CColladaFactory {
public:
    vantor::Ptr<vantor::video::CMaterial> createMaterial(const vantor::collada::CColladaDatabase& /*database*/,
                                                         vantor::video::IVideoDriver* /*driver*/,
                                                         const vantor::collada::TResRef<vantor::collada::SMaterial>&,
                                                         vantor::collada::CRootSceneNode* /*root*/) override {
        return MakeHealthEffectMaterial();
    }
};

// A scene database holding the materials "hurt", "fade" and "flash" (on one panel).
inline std::string WriteHealthEffectScene() {
    tools::SMeshDatabaseSource source;
    source.meshes = {tools::MakeGridMesh("panel", 1, 1.0f)};
    source.materials = {{"hurt", {1, 0, 0, 1}}, {"fade", {0, 1, 0, 1}}, {"flash", {0, 0, 1, 1}}};
    source.nodes = {{"panel-node", {0, 0, 0}, {0, 0, 0, 1}, 0, {0}}};
    return tools::WriteMeshDatabase(source);
}

inline float EffectFloat(const vantor::video::CMaterial& material, uint16_t id) {
    float value = -1.0f;
    material.getParameterFloat(id, 0, value);
    return value;
}

} // namespace tests
