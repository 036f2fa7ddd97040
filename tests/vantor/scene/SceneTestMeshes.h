/*
 * Builds small meshes and materials for the scene tests out of plain arrays, with no GL buffer
 * behind them. A quad is turned into four positions and six indices, these are copied into
 * client-memory buffers, and the buffers are wrapped as vertex and primitive streams in a mesh
 * buffer. The colour material is made separately and paired with it by the caller.
 */
#pragma once

#include "vantor/scene/CMesh.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/IBuffer.h"

#include <cstring>
#include <vector>

namespace vesk::test {

// A buffer in client memory only.
class SceneClientBuffer : public vantor::video::IBuffer {
public:
    // Copies size bytes, so the source array may go away afterwards; it must hold at least that
    // many.
    SceneClientBuffer(vantor::video::E_BUFFER_TYPE type, const void* bytes, uint32_t size)
        : IBuffer(type, vantor::video::EBU_CLIENT_MEMORY, size, new uint8_t[size](), true) {
        std::memcpy(getClientData(), bytes, size);
    }
    void bindImpl(uint32_t, uint32_t) override {}
    void unbindImpl(uint32_t, uint32_t) override {}
    void* mapImpl(uint32_t) override { return nullptr; }
    void unmapImpl() override {}
    void* getDeviceMapping() const override { return nullptr; }
    vantor::Ptr<IBuffer> cloneImpl() override { return nullptr; }
    void subDataImpl(uint32_t, uint32_t, const void*, uint32_t, uint32_t) override {}
};

// A buffer of float positions (x, y, z each) drawn as indexed triangles.
inline vantor::Ptr<vantor::scene::CMeshBuffer> makeTriangleBuffer(const std::vector<float>& positions,
                                                                  const std::vector<uint16_t>& indices) {
    using namespace vantor::video;
    // The division drops an incomplete last vertex. A vertex takes 12 bytes, three floats of four:
    // the quad's 12 floats give 4 vertices and 48 bytes.
    const auto vertexCount = static_cast<uint32_t>(positions.size() / 3);
    vantor::Ptr<CVertexStreams> streams = CVertexStreams::allocate(1u << EVA_POSITION);
    SVertexStreamData position;
    position.buffer = new SceneClientBuffer(EBT_VERTEX, positions.data(), vertexCount * 12);
    position.componentType = EVAVT_FLOAT;
    position.componentCount = 3;
    position.stride = 12;
    streams->setStreams(&position, 1u << EVA_POSITION, false);
    streams->setVertexCount(vertexCount);
    CPrimitiveStream primitives;
    primitives.indexBuffer =
        new SceneClientBuffer(EBT_INDEX, indices.data(), static_cast<uint32_t>(indices.size() * 2));
    primitives.count = static_cast<uint32_t>(indices.size());
    // One past the highest vertex, so the indices must stay below it.
    primitives.endVertex = vertexCount;
    primitives.indexType = EIT_16BIT;
    primitives.primitiveType = EPT_TRIANGLES;
    return vantor::Ptr<vantor::scene::CMeshBuffer>(new vantor::scene::CMeshBuffer(streams, primitives));
}

// A quad in the plane z from (x0, y0) to (x1, y1).
inline vantor::Ptr<vantor::scene::CMeshBuffer> makeQuadBuffer(float x0, float y0, float x1, float y1, float z) {
    // Two triangles share the diagonal from corner 0 to corner 2. With x0 < x1 and y0 < y1 they
    // run counter-clockwise seen from +z.
    return makeTriangleBuffer({x0, y0, z, x1, y0, z, x1, y1, z, x0, y1, z}, {0, 1, 2, 0, 2, 3});
}

// A material of a renderer with one technique of the given flags and a float4 "Color".
inline vantor::Ptr<vantor::video::CMaterial> makeColorMaterial(const float (&color)[4], uint32_t techniqueFlags = 0) {
    using namespace vantor::video;
    const SShaderParameterDef colorParameter("Color", ESPS_NONE, ESPVT_FLOAT4, 1, 0xFFFFFFFF);
    const vantor::Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
        "color", {colorParameter}, {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
    renderer->setTechniqueFlags(0, techniqueFlags);
    vantor::Ptr<CMaterial> material = CMaterial::allocate(renderer, "color");
    // Index 0 is "Color", the only parameter the renderer declares.
    material->setParameterRaw(0, ESPVT_FLOAT4, color, 0);
    return material;
}

} // namespace vesk::test
