#pragma once

// Scene set-up for the game object's render tests: a material renderer with the parameters the object
// animates, and mesh nodes of the database kinds built by hand.
#include "Objects/MeshNodeTypes.h"

#include "vantor/core/startup.h"
#include "vantor/scene/CMesh.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include "tests/vantor/scene/SceneTestMeshes.h"

#include <string>

namespace vesk::test {

// Keeps the engine running (material parameter names live in its shared-string pool) for the holder's life;
// declared first, it outlives every material of the holder.
struct ScopedEngineCore {
    ScopedEngineCore() { vantor::core::startup(); }
    ~ScopedEngineCore() { vantor::core::shutdown(); }
    ScopedEngineCore(const ScopedEngineCore&) = delete;
    ScopedEngineCore& operator=(const ScopedEngineCore&) = delete;
};

// Parameter ids of AnimatedRenderer, in declaration order.
enum EAnimatedParameter : uint16_t {
    AP_COLOR,
    AP_FADE,
    AP_TEX_X,
    AP_TEX_Y,
    AP_BLEND,
    AP_FOG_Z,
    AP_FOG_COLOR,
    AP_LIGHTMAP,
    AP_LIGHTMAP2,
    AP_LM_BLEND,
};

// A renderer with every parameter the game object drives, and the techniques "main" and "main_LMB".
inline vantor::Ptr<vantor::video::CMaterialRenderer> makeAnimatedRenderer() {
    using namespace vantor::video;
    const auto def = [](const char* name, E_SHADER_PARAMETER_VALUE_TYPE type) {
        return SShaderParameterDef(name, ESPS_NONE, type, 1, 0xFFFFFFFF);
    };
    return vantor::Ptr<CMaterialRenderer>(new CMaterialRenderer(
        "animated",
        {def("Color", ESPVT_FLOAT4), def("FadeFactor", ESPVT_FLOAT), def("TexFactorX", ESPVT_FLOAT),
         def("TexFactorY", ESPVT_FLOAT), def("BlendFactor", ESPVT_FLOAT), def("FogZ", ESPVT_FLOAT3),
         def("FogZColor", ESPVT_FLOAT4), def("LightmapTexture", ESPVT_SAMPLER2D),
         def("Lightmap2Texture", ESPVT_SAMPLER2D), def("LM_BlendFactor", ESPVT_FLOAT)},
        {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr),
         CMaterialRenderer::STechnique(vantor::core::SSharedString("main_LMB"), 0, nullptr)}));
}

inline vantor::Ptr<vantor::video::CMaterial> makeAnimatedMaterial(const float (&color)[4]) {
    vantor::Ptr<vantor::video::CMaterial> material =
        vantor::video::CMaterial::allocate(makeAnimatedRenderer(), "animated");
    material->setParameterRaw(AP_COLOR, vantor::video::ESPVT_FLOAT4, color, 0);
    return material;
}

inline float floatParameter(const vantor::video::CMaterial& material, uint16_t id) {
    float value = -1.0f;
    material.getParameterFloat(id, 0, value);
    return value;
}

// A mesh node that tells the type code of a database node and carries a user-property text.
class TypedMeshNode : public vantor::scene::CMeshSceneNode {
public:
    TypedMeshNode(uint32_t type, const char* name, const vantor::Ptr<vantor::scene::IMesh>& mesh,
                  const vantor::core::vector3df& position = {})
        : CMeshSceneNode(mesh, 1, position), m_type(type) {
        setName(name);
    }
    uint32_t getType() const override { return m_type; }
    const char* getUserProperties() const override { return m_text.empty() ? nullptr : m_text.c_str(); }
    void setUserText(const std::string& text) { m_text = text; }

private:
    uint32_t m_type;
    std::string m_text;
};

// A mesh of one quad per material, in the given order.
inline vantor::Ptr<vantor::scene::CMesh>
makeMesh(std::initializer_list<vantor::Ptr<vantor::video::CMaterial>> materials) {
    vantor::Ptr<vantor::scene::CMesh> mesh(new vantor::scene::CMesh);
    for (const vantor::Ptr<vantor::video::CMaterial>& material : materials) {
        mesh->addMeshBuffer(makeQuadBuffer(-1, -1, 1, 1, 0), material, nullptr);
    }
    mesh->recalculateBoundingBox();
    return mesh;
}

inline vantor::Ptr<TypedMeshNode> addMeshNode(vantor::scene::ISceneNode& parent, uint32_t type, const char* name,
                                              const vantor::Ptr<vantor::scene::IMesh>& mesh,
                                              const vantor::core::vector3df& position = {}) {
    vantor::Ptr<TypedMeshNode> node(new TypedMeshNode(type, name, mesh, position));
    parent.addChild(node);
    return node;
}

} // namespace vesk::test
