#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/IBuffer.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vantor::video {
class CMaterial;
class ITexture;
class IVideoDriver;
} // namespace vantor::video

// One vertex of the game's client-memory geometry: position, texture coordinates and a 32-bit ARGB colour
// (alpha in the top byte), 24 bytes interleaved.
struct SClientVertex {
    vantor::core::vector3df position;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t color = 0xFFFFFFFF;
};
static_assert(sizeof(SClientVertex) == 24);

// The shape the game's own drawn nodes share (tracers, streaks, beams, quads): a node adopted by its parent, with
// its own local box, one material and a fixed set of vertices and 16-bit triangle indices kept in client memory.
// The driver reads the geometry straight from these arrays (client-memory buffers made on the first draw), so
// rewriting vertices each frame costs no upload. The node registers for the automatic pass with its material
// and draws itself; it is not clonable. Drawing needs the scene manager's video driver.
class CClientGeometrySceneNode : public vantor::scene::ISceneNode {
public:
    ~CClientGeometrySceneNode() override;

    bool onRegisterSceneNodeInternal(const void* context) override;
    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    void getCullingData(vantor::scene::ICullingDataConsumer& consumer) override;
    vantor::Ptr<vantor::video::CMaterial> getMaterial(uint32_t index) override;
    uint32_t getMaterialCount() const override { return 1; }
    vantor::Ptr<vantor::scene::ISceneNode> clone() override { return nullptr; }

    // Copies the box and marks the world box stale.
    void setBoundingBox(const vantor::core::aabbox3df& box);
    void SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) { m_material = material; }

    const std::vector<SClientVertex>& GetVertices() const { return m_vertices; }
    const std::vector<uint16_t>& GetIndices() const { return m_indices; }

    // Binds the texture to the material's first parameter of the texture semantic (element 0, converting the
    // sampler kind); false without a material or such a parameter.
    static bool BindTexture(vantor::video::CMaterial* material, vantor::video::ITexture* texture);

protected:
    // Id -1 at the origin; the parent (when given) adopts the node. The vertices and indices are the node's for
    // good: their count never changes.
    CClientGeometrySceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent, std::vector<SClientVertex> vertices,
                             std::vector<uint16_t> indices);

    // The video driver of the node's scene, or null.
    vantor::video::IVideoDriver* GetDriver() const;
    // The driver's world transform, the material, the first indexCount indices over the first vertexCount
    // vertices as a triangle list. With culling off the driver's back-face culling is switched off, and with a
    // depth test given the driver's depth test is switched to it, for this draw only: both are put back as
    // they were.
    void DrawGeometry(vantor::video::IVideoDriver& driver, const vantor::core::matrix4& world, uint32_t indexCount,
                      uint32_t vertexCount, bool culling, std::optional<bool> depthTest = std::nullopt);
    // The driver's built-in renderer "Unlit Textured Blend" as a new material; null without a driver.
    static vantor::Ptr<vantor::video::CMaterial> CreateUnlitBlendMaterial(vantor::video::IVideoDriver* driver);
    // A unit copy of the vector; a zero vector stays zero.
    static vantor::core::vector3df UnitOrZero(vantor::core::vector3df v) { return v.getLengthSQ() > 0.0f ? v.normalize() : v; }
    // The engine device's video driver, or null.
    static vantor::video::IVideoDriver* GetEngineDriver();

    std::vector<SClientVertex> m_vertices;
    std::vector<uint16_t> m_indices;
    vantor::core::aabbox3df m_box = vantor::core::aabbox3df::empty();
    vantor::Ptr<vantor::video::CMaterial> m_material;

private:
    // The streams over the vertex array and the index buffer, made for the driver on the first draw.
    bool CreateBuffers(vantor::video::IVideoDriver& driver);

    vantor::Ptr<vantor::video::CVertexStreams> m_streams;
    vantor::Ptr<vantor::video::IBuffer> m_vertexBuffer;
    vantor::Ptr<vantor::video::IBuffer> m_indexBuffer;
};
