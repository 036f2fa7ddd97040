#pragma once

#include "Objects/CHandleTable.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/triangle3d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/IBuffer.h"

#include <array>
#include <cstdint>
#include <vector>

struct STrianglesInBox;

namespace vantor::video {
class CMaterial;
}

// What a decal follows: the game object of the collision mesh it lies on, and that mesh's own scene node
// (when it has one). A decal without one stays where it was made.
struct SDecalAttachment {
    ObjectHandle object;
    vantor::Ptr<vantor::scene::ISceneNode> node;

    bool IsSet() const { return !object.IsNone(); }
    // The object's current frame: its mesh node's absolute transformation, or its rotation and position.
    // False when the object is gone.
    bool GetTransformation(vantor::core::matrix4& out) const;
};

// One mark of the decal manager's pool (a bullet hole, a scorch): pieces of the collision triangles around
// the hit cut by a small triangular footprint, textured with one cell of the 4 x 4 atlas, kept in the frame
// of the object they lie on and lifted off the surface by the viewer's distance. The node stays at the origin
// under the global root: its vertices are in world space. The pool's nodes share one material.
class cdecal : public vantor::scene::ISceneNode {
public:
    // Position (3 floats), texture coordinates (2 floats), normal (3 floats), colour (4 bytes).
    static constexpr uint32_t kVertexSize = 36;
    static constexpr uint32_t kBufferVertices = 32;
    static constexpr uint32_t kMaxVertices = 30;
    static constexpr uint32_t kIndexCount = 48;
    static constexpr int32_t kLifetimeMs = 40000;

    cdecal();
    ~cdecal() override;

    bool onRegisterSceneNodeInternal(const void* context) override;
    void renderInternal(void* renderData) override;
    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    void getCullingData(vantor::scene::ICullingDataConsumer& consumer) override;
    vantor::Ptr<vantor::video::CMaterial> getMaterial(uint32_t index) override;
    uint32_t getMaterialCount() const override { return 1; }
    vantor::Ptr<vantor::scene::ISceneNode> clone() override { return nullptr; }

    // Keeps the shared material, makes the vertex streams and buffers and joins the global root.
    void Init(const vantor::Ptr<vantor::video::CMaterial>& material);
    void SetActive(bool active);
    void SetVisibleFlag(bool visible);
    void SetKind(int32_t kind) { m_kind = kind; }
    // The hit point, and its place in the attachment's frame (the attachment is kept).
    void SetPosition(const vantor::core::vector3df& position, const SDecalAttachment& attachment);
    void SetDirection(const vantor::core::vector3df& direction) { m_direction = direction; }
    // The footprint: side 0.4 x size, inradius and its square.
    void SetSize(float size);
    void SetLifetime(int32_t ms) { m_lifetimeMs = ms; }
    void ClearGeometry();
    // Cuts the footprint out of the kept triangles (all of the record, which faces against the direction)
    // and writes the pieces; see the source for the steps.
    void BuildGeometry(const STrianglesInBox& kept);
    // Counts the lifetime down, follows the attachment and rewrites the lifted vertices when the viewer's
    // distance changed by more than 3 units or the decal moved.
    void Update(int32_t elapsedMs);

    // The atlas cell centre of a kind: kinds 0 to 15 their cell, any other the fallback (0.5, 0.68).
    static void AtlasCentre(int32_t kind, float& u, float& v);
    // The lift off the surface seen from a distance: 0.002 per unit within 0.01 .. 0.1.
    static float LiftForDistance(float distance);

    bool IsActive() const { return m_active; }
    bool GetVisibleFlag() const { return m_visibleFlag; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetLifetime() const { return m_lifetimeMs; }
    const vantor::core::vector3df& GetDecalPosition() const { return m_position; }
    const vantor::core::vector3df& GetLocalPosition() const { return m_localPosition; }
    const SDecalAttachment& GetAttachment() const { return m_attachment; }
    float GetSquaredInradius() const { return m_squaredInradius; }
    float GetInradius() const { return m_inradius; }
    float GetFootprintSide() const { return m_side; }
    uint32_t GetVertexCount() const { return static_cast<uint32_t>(m_localPoints.size()); }
    uint32_t GetIndexCount() const { return m_indexCount; }
    float GetLastViewerDistance() const { return m_lastViewerDistance; }
    // The vertex's position, texture coordinates and normal as written.
    vantor::core::vector3df GetVertexPosition(uint32_t vertex) const;
    void GetVertexTexCoords(uint32_t vertex, float& u, float& v) const;
    vantor::core::vector3df GetVertexNormal(uint32_t vertex) const;

private:
    void WriteVertex(uint32_t vertex, const vantor::core::vector3df& position, float u, float v,
                     const vantor::core::vector3df& normal);
    // The attachment's frame now (the last one known once its object is gone; the identity without one).
    vantor::core::matrix4 CurrentTransformation();

    bool m_active = false;
    bool m_visibleFlag = false;
    std::vector<vantor::core::vector3df> m_localPoints;
    vantor::core::aabbox3df m_box = vantor::core::aabbox3df::empty();
    float m_lastViewerDistance = -1.0f;
    vantor::core::vector3df m_position;
    vantor::core::vector3df m_direction;
    vantor::core::vector3df m_localPosition;
    SDecalAttachment m_attachment;
    vantor::core::matrix4 m_lastTransformation;
    int32_t m_kind = 0;
    int32_t m_lifetimeMs = 0;
    float m_side = 1.0f;
    float m_size = 1.0f;
    float m_inradius = 0.0f;
    float m_squaredInradius = 0.0f;
    vantor::Ptr<vantor::video::CMaterial> m_material;
    vantor::Ptr<vantor::video::CVertexStreams> m_streams;
    vantor::Ptr<vantor::video::IBuffer> m_vertexBuffer;
    vantor::Ptr<vantor::video::IBuffer> m_indexBuffer;
    std::array<uint8_t, kBufferVertices * kVertexSize> m_vertices{};
    std::array<uint16_t, kIndexCount> m_indices{};
    uint32_t m_indexCount = 0;
};
