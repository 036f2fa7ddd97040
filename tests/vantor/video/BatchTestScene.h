#pragma once

#include "vantor/core/startup.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/IShader.h"
#include "vantor/video/IShaderManager.h"
#include "vantor/video/IVideoDriver.h"

#include <cstring>
#include <vector>

namespace vantor::testing {

// The engine started for the life of a test: the first member of a fixture, so that it stops last.
struct EngineStartup {
    EngineStartup() { core::startup(); }
    ~EngineStartup() { core::shutdown(); }
    EngineStartup(const EngineStartup&) = delete;
    EngineStartup& operator=(const EngineStartup&) = delete;
};

// A shader reading a position, texture coordinates transformed by a texture matrix parameter, and a vertex
// colour; its material parameters are that matrix and a diffuse colour.
class BatchTestShader : public video::IShader {
public:
    explicit BatchTestShader(video::IVideoDriver* driver, const char* name = "batch test")
        : IShader(driver, name, 0xFFFF) {
        using namespace video;
        // Dependencies: the start of each input's list, the end, then the lists (TexCoord0 reads parameter 0).
        allocateTables(3, 2, 0, 5);
        getAttributes()[0] = SShaderVertexAttributeDef("position", EVA_POSITION, EVAVT_FLOAT, 3, 0);
        getAttributes()[1] = SShaderVertexAttributeDef("uv", EVA_TEXCOORD0, EVAVT_FLOAT, 2, 1, 0);
        getAttributes()[2] = SShaderVertexAttributeDef("color", EVA_COLOR0, EVAVT_UNSIGNED_BYTE, 4, 2);
        getParameters(0)[0] =
            SShaderParameterDef("texMatrix", ESPS_TEXTURE_MATRIX, ESPVT_FLOAT4X4, 1, 0, EVA_TEXCOORD0);
        getParameters(0)[1] = SShaderParameterDef("diffuse", ESPS_DIFFUSE_COLOR, ESPVT_COLOR, 1, 0);
        const uint16_t dependencies[5] = {4, 4, 5, 5, 0};
        std::memcpy(getAttributeDependencies(), dependencies, sizeof dependencies);
        setVertexAttributeMask(1u << EVA_POSITION | 1u << EVA_TEXCOORD0 | 1u << EVA_COLOR0);
    }
    void invalidate() override {}
};

// A test shader registered with its driver's shader manager, which keeps its batching object.
inline Ptr<video::IShader> makeRegisteredBatchTestShader(video::IVideoDriver& driver, const char* name = "batch test") {
    Ptr<video::IShader> shader(new BatchTestShader(&driver, name));
    driver.getShaderManager()->addShader(shader);
    return shader;
}

// A renderer of one technique drawing the shader with the render state, its parameters bound automatically.
inline Ptr<video::CMaterialRenderer> makeBatchTestRenderer(video::IVideoDriver& driver, video::IShader* shader,
                                                           const char* name,
                                                           const video::detail::renderpass::SRenderState& state = {}) {
    video::CMaterialRendererManager& manager = *driver.getMaterialRendererManager();
    manager.beginMaterialRenderer(name, true);
    manager.beginTechnique("t", true);
    manager.addRenderPass(shader, state);
    manager.endTechnique(true, 0);
    return manager.getMaterialRenderer(manager.endMaterialRenderer());
}

inline void setTextureMatrix(video::CMaterial& material, const core::matrix4& matrix) {
    material.setParameterMatrix(material.getMaterialRenderer()->getParameterIDBySemantic(video::ESPS_TEXTURE_MATRIX), 0,
                                matrix);
}

inline void setDiffuse(video::CMaterial& material, video::SColor color) {
    material.setParameterCvtColor(material.getMaterialRenderer()->getParameterIDBySemantic(video::ESPS_DIFFUSE_COLOR),
                                  0, color);
}

inline Ptr<video::IBuffer> makeClientBuffer(video::IVideoDriver& driver, video::E_BUFFER_TYPE type, const void* bytes,
                                            uint32_t size) {
    Ptr<video::IBuffer> made = driver.createBuffer(type, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    auto* copy = new uint8_t[size];
    std::memcpy(copy, bytes, size);
    made->reset(size, copy, true, false);
    return made;
}

// An indexed triangle list with float positions and texture coordinates in two buffers.
struct BatchTestMesh {
    BatchTestMesh(video::IVideoDriver& driver, const std::vector<float>& positions, const std::vector<float>& uvs,
                  const std::vector<uint16_t>& indices) {
        using namespace video;
        const auto vertexCount = static_cast<uint32_t>(positions.size() / 3);
        streams = CVertexStreams::allocate(1u << EVA_POSITION | 1u << EVA_TEXCOORD0);
        SVertexStreamData data[2];
        data[0] = {makeClientBuffer(driver, EBT_VERTEX, positions.data(), vertexCount * 12), 0, EVAVT_FLOAT, 3, 12};
        data[1] = {makeClientBuffer(driver, EBT_VERTEX, uvs.data(), vertexCount * 8), 0, EVAVT_FLOAT, 2, 8};
        streams->setStreams(data, streams->getAttributeMask(), false);
        streams->setVertexCount(vertexCount);
        primitives.indexBuffer =
            makeClientBuffer(driver, EBT_INDEX, indices.data(), static_cast<uint32_t>(indices.size() * 2));
        primitives.count = static_cast<uint32_t>(indices.size());
        primitives.endVertex = vertexCount;
        primitives.indexType = EIT_16BIT;
        primitives.primitiveType = EPT_TRIANGLES;
    }

    // Draws the mesh through the driver, moved by x along the x axis.
    void drawAt(video::IVideoDriver& driver, float x) const {
        core::matrix4 world;
        world.setTranslation({x, 0, 0});
        driver.setTransform(video::ETS_WORLD, world);
        driver.draw(streams.get(), primitives, nullptr);
    }

    Ptr<video::CVertexStreams> streams;
    video::CPrimitiveStream primitives;
};

// A unit quad at (x, y, z) in the plane z, texture coordinates over [0, 1].
inline BatchTestMesh makeBatchTestQuad(video::IVideoDriver& driver, float x, float y, float z) {
    return BatchTestMesh(driver, {x, y, z, x + 1, y, z, x + 1, y + 1, z, x, y + 1, z}, {0, 0, 1, 0, 1, 1, 0, 1},
                         {0, 1, 2, 0, 2, 3});
}

} // namespace vantor::testing
