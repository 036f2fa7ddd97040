#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <vector>

class CTrailSceneNode;

namespace vantor::video {
class CMaterial;
class CVertexStreams;
class IBuffer;
class ITexture;
} // namespace vantor::video

// Ribbons of any number of trail nodes drawn in one call: one material, one vertex array in which each node
// has a slice of 2P vertices, one index array gathered from the visible nodes at every draw.
class CTrail {
public:
    // The effect of "CustomEffects.bdae" a custom trail is drawn with.
    static constexpr const char* kCustomEffect = "Unlit Textured Additive Alpha Blend No Depth No Culling";
    // The built-in renderer of the others.
    static constexpr uint16_t kBuiltInRenderer = 7;

    CTrail(int32_t pointsPerNode, vantor::video::ITexture* texture, float width, float minimumStep, bool custom);
    CTrail(const CTrail&) = delete;
    CTrail& operator=(const CTrail&) = delete;
    // The nodes belong to the scene: they forget the trail.
    ~CTrail();

    // The node takes this trail's width and step and a slice; every ribbon restarts.
    void AddNode(CTrailSceneNode* node);
    // The node leaves; the others restart in their new slices. A node not in the list changes nothing.
    void RemoveNode(CTrailSceneNode* node);
    // Draws the ribbons of the visible nodes in one call; nothing without a camera, a driver or an index.
    void Render();

    const std::vector<CTrailSceneNode*>& GetNodes() const { return m_nodes; }
    int32_t GetPointsPerNode() const { return m_pointsPerNode; }
    int32_t GetVertexCount() const { return m_vertexCount; }
    const vantor::Ptr<vantor::video::CMaterial>& GetMaterial() const { return m_material; }
    const vantor::Ptr<vantor::video::CVertexStreams>& GetStreams() const { return m_streams; }
    // The indices gathered by the last draw.
    uint32_t GetGatheredIndexCount() const { return m_gathered; }

private:
    // New zero-filled arrays for every node, each node's slice restarted.
    void Rebuild();

    std::vector<CTrailSceneNode*> m_nodes;
    int32_t m_pointsPerNode;
    vantor::Ptr<vantor::video::CMaterial> m_material;
    float m_width;
    float m_minimumStep;
    std::vector<uint8_t> m_vertices;
    std::vector<uint16_t> m_indices;
    int32_t m_vertexCount = 0;
    int32_t m_indexCapacity = 0;
    uint32_t m_gathered = 0;
    vantor::Ptr<vantor::video::CVertexStreams> m_streams;
    vantor::Ptr<vantor::video::IBuffer> m_vertexBuffer;
    vantor::Ptr<vantor::video::IBuffer> m_indexBuffer;
};
