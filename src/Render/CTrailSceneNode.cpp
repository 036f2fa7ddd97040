/*
 * Turns the path of a moving node into a ribbon. AddPoint reads the node's absolute
 * transformation, writes a vertex pair into the slice through WriteVertex and adds the joining
 * triangles to the node's own index list. The vertex count, index write position and drawn index
 * count must stay in step, also when the slice wraps. AddAlpha changes stored vertices in place.
 */
#include "Render/CTrailSceneNode.h"

#include "Render/CTrail.h"

#include <algorithm>
#include <cstring>

CTrailSceneNode::CTrailSceneNode() : ISceneNode(-1, {}, {}, {1.0f, 1.0f, 1.0f}) {}

CTrailSceneNode::~CTrailSceneNode() {
    // A node that goes first leaves its trail, which must not reach it again.
    if (m_trail != nullptr) {
        m_trail->RemoveNode(this);
    }
}

void CTrailSceneNode::SetColour(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    m_colour[0] = red;
    m_colour[1] = green;
    m_colour[2] = blue;
    m_colour[3] = alpha;
}

const uint8_t* CTrailSceneNode::GetVertex(uint32_t index) const {
    return m_slice != nullptr && index < m_vertexCapacity ? m_slice + static_cast<size_t>(index) * kVertexSize
                                                          : nullptr;
}

// Eight floats fill bytes 0 to 31, the colour bytes 32 to 35. AddPoint has checked the slice
// before.
void CTrailSceneNode::WriteVertex(uint32_t index, const vantor::core::vector3df& position, float across, float along,
                                  const vantor::core::vector3df& raised) {
    uint8_t* vertex = m_slice + static_cast<size_t>(index) * kVertexSize;
    const float values[8] = {position.X, position.Y, position.Z, across, along, raised.X, raised.Y, raised.Z};
    std::memcpy(vertex, values, sizeof values);
    std::memcpy(vertex + 32, m_colour, 4);
}

void CTrailSceneNode::AddPoint() {
    // A node without a slice (no trail, or none left for it) has nowhere to write.
    if (m_slice == nullptr || m_vertexCapacity < 4) {
        return;
    }
    const vantor::core::vector3df q = getAbsolutePosition();
    const float* m = getAbsoluteTransformation().M;
    // The first three matrix values are the node's x axis, so s reaches half the width toward
    // negative x, and the node's scale changes the ribbon's width.
    const vantor::core::vector3df s = vantor::core::vector3df(-m[0], -m[1], -m[2]) * (m_width / 2.0f);
    const vantor::core::vector3df raised = q + vantor::core::vector3df(0.0f, 1.0f, 0.0f);
    // With 8 vertices and 18 indices the triangles join pairs 0-1, 1-2 and 2-3. The wrap copies
    // pair 3 to the front and shifts the list to 1-2, 2-3, 2-3, drawing 12 indices. The next step
    // rewrites pair 1, so its triangles must replace the 1-2 entry in slot 0.
    if (m_vertexCount >= m_vertexCapacity) {
        std::memmove(m_slice, m_slice + static_cast<size_t>(m_vertexCount - 2) * kVertexSize, 2 * kVertexSize);
        m_vertexCount = 2;
        m_indexWrite = 0;
        m_drawnIndexCount = static_cast<uint16_t>(m_indexCapacity - 6);
        std::memmove(m_indices.data(), m_indices.data() + 6, (m_indexCapacity - 6) * sizeof(uint16_t));
    }
    const float c0 = m_across[0];
    const float c1 = m_across[1];
    if (m_firstPointPending) {
        m_along = 0.0f;
        WriteVertex(m_vertexCount, q + s, m_flip ? c1 : c0, 0.0f, raised);
        WriteVertex(m_vertexCount + 1, q - s, m_flip ? c0 : c1, 0.0f, raised);
        m_vertexCount = static_cast<uint16_t>(m_vertexCount + 2);
        m_firstPointPending = false;
    } else {
        // m_lastPoint moves only when a pair is added, so slow movement adds up over several
        // calls.
        if ((q - m_lastPoint).getLengthSQ() < m_minimumStep * m_minimumStep) {
            return;
        }
        m_along += m_alongStep;
        // Indices count from the start of the trail's array: with first vertex 100 and two
        // vertices stored, the triangles are 102, 101, 100 and 102, 103, 101.
        const auto base = static_cast<uint16_t>(m_firstVertex + m_vertexCount);
        const uint16_t step[6] = {base,
                                  static_cast<uint16_t>(base - 1),
                                  static_cast<uint16_t>(base - 2),
                                  base,
                                  static_cast<uint16_t>(base + 1),
                                  static_cast<uint16_t>(base - 1)};
        if (m_indexWrite + 6 <= m_indexCapacity) {
            std::copy(step, step + 6, m_indices.begin() + m_indexWrite);
            m_indexWrite = static_cast<uint16_t>(m_indexWrite + 6);
        }
        WriteVertex(m_vertexCount, q + s, m_flip ? c0 : c1, m_along, raised);
        WriteVertex(m_vertexCount + 1, q - s, m_flip ? c1 : c0, m_along, raised);
        m_vertexCount = static_cast<uint16_t>(m_vertexCount + 2);
        if (m_drawnIndexCount < m_indexCapacity) {
            m_drawnIndexCount = static_cast<uint16_t>(m_drawnIndexCount + 6);
        }
    }
    m_lastPoint = q;
}

int32_t CTrailSceneNode::AddAlpha(int32_t delta) {
    if ((delta & 0xFF) == 0) {
        return 0;
    }
    if (m_vertexCapacity == 0 || m_slice == nullptr) {
        return 255;
    }
    int32_t extreme = delta < 0 ? 255 : 0;
    // Covers the whole capacity, written or not. A delta of -10 turns alphas 5 and 200 into 0 and
    // 190 and returns 0; m_colour is untouched, so later pairs start unfaded.
    for (int32_t v = m_vertexCapacity - 1; v >= 0; --v) {
        uint8_t& alpha = m_slice[static_cast<size_t>(v) * kVertexSize + 35];
        const int32_t value = std::clamp(delta + alpha, 0, 255);
        alpha = static_cast<uint8_t>(value);
        extreme = delta < 0 ? std::min(extreme, value) : std::max(extreme, value);
    }
    return extreme;
}

// Old vertices and indices stay in memory; the zero counts hide them, and the pending flag makes
// the next point skip the distance test.
void CTrailSceneNode::Reset() {
    m_vertexCount = 0;
    m_indexWrite = 0;
    m_drawnIndexCount = 0;
    m_firstPointPending = true;
    m_lastPoint = {};
}
