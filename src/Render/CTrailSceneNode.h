#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>
#include <vector>

class CTrail;

// One ribbon of a trail (a wheel's tyre track): whenever the node has moved far enough it appends a pair of
// vertices across its path into its slice of the trail's vertex array and two triangles joining it to the
// previous pair. Its trail draws it; the node itself draws nothing. A full slice wraps: the last pair moves to
// the front and the oldest triangles give way, so the ribbon keeps its length.
class CTrailSceneNode : public vantor::scene::ISceneNode {
public:
    // Bytes of one vertex: position, texture coordinates (across, along), the point raised by one unit, colour.
    static constexpr uint32_t kVertexSize = 36;

    CTrailSceneNode();
    ~CTrailSceneNode() override;

    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    vantor::Ptr<vantor::scene::ISceneNode> clone() override { return nullptr; }

    // Adds a pair where the node stands when it is the first or the node moved the minimum step since the last.
    void AddPoint();
    // Adds delta to every vertex's alpha (clamped to 0..255); the smallest new alpha for a negative delta, the
    // largest for a positive one; 0 for a delta whose low byte is 0, 255 without a slice.
    int32_t AddAlpha(int32_t delta);
    // The ribbon starts over at the next point.
    void Reset();

    void SetColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    void SetAlpha(uint8_t alpha) { m_colour[3] = alpha; }
    const uint8_t* GetColour() const { return m_colour; }
    void SetFlip(bool flip) { m_flip = flip; }
    void SetAlongStep(float step) { m_alongStep = step; }

    CTrail* GetTrail() const { return m_trail; }
    uint16_t GetVertexCount() const { return m_vertexCount; }
    uint16_t GetVertexCapacity() const { return m_vertexCapacity; }
    uint16_t GetDrawnIndexCount() const { return m_drawnIndexCount; }
    uint16_t GetFirstVertex() const { return m_firstVertex; }
    const std::vector<uint16_t>& GetIndices() const { return m_indices; }
    // The vertex of the slice (kVertexSize bytes), null without a slice.
    const uint8_t* GetVertex(uint32_t index) const;

private:
    friend class CTrail;

    void WriteVertex(uint32_t index, const vantor::core::vector3df& position, float across, float along,
                     const vantor::core::vector3df& raised);

    CTrail* m_trail = nullptr;
    uint8_t m_colour[4] = {};
    float m_along = 0.0f;
    float m_across[2] = {0.0f, 1.0f};
    vantor::core::aabbox3df m_box{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    bool m_firstPointPending = true;
    vantor::core::vector3df m_lastPoint;
    uint16_t m_firstVertex = 0;
    uint16_t m_indexCapacity = 0;
    uint16_t m_drawnIndexCount = 0;
    std::vector<uint16_t> m_indices;
    uint16_t m_indexWrite = 0;
    uint8_t* m_slice = nullptr;
    uint16_t m_vertexCapacity = 0;
    uint16_t m_vertexCount = 0;
    float m_width = 0.0f;
    float m_minimumStep = 0.0f;
    float m_alongStep = 1.0f;
    bool m_flip = false;
};
