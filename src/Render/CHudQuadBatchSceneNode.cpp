/*
 * Collects rectangles in a vertex array sized once and draws the filled part in one call. The
 * index list is built in full by the constructor, because its pattern does not depend on the
 * contents. A frame runs Clear, then AddQuad for each rectangle, then the draw; m_vertexCount
 * marks how far the array is valid.
 */
#include "Render/CHudQuadBatchSceneNode.h"

#include <algorithm>

using vantor::core::vector3df;

namespace {

std::vector<uint16_t> BatchIndices(uint32_t capacity) {
    // Two triangles share the diagonal from corner 0 to corner 2. Index 8 belongs to the second
    // rectangle: 4 * (8 / 6) + kCorners[2] = 6.
    constexpr uint16_t kCorners[6] = {0, 1, 2, 0, 2, 3};
    std::vector<uint16_t> indices(static_cast<size_t>(capacity) * 6);
    for (size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<uint16_t>(4 * (i / 6) + kCorners[i % 6]);
    }
    return indices;
}

} // namespace

CHudQuadBatchSceneNode::CHudQuadBatchSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent, uint32_t capacity,
                                               bool builtIn)
    // 16-bit indices reach 16384 rectangles.
    : CClientGeometrySceneNode(parent, std::vector<SClientVertex>(static_cast<size_t>(std::min(capacity, 16384u)) * 4),
                               BatchIndices(std::min(capacity, 16384u))),
      m_capacity(std::min(capacity, 16384u)) {
    m_box = vantor::core::aabbox3df(vector3df(0, 0, 0), vector3df(0, 0, 0));
    if (builtIn) {
        m_material = CreateUnlitBlendMaterial(GetEngineDriver());
    }
}

void CHudQuadBatchSceneNode::SetTexture(vantor::video::ITexture* texture) {
    BindTexture(m_material.get(), texture);
    m_hasTexture = true;
}

bool CHudQuadBatchSceneNode::AddQuad(const SQuadRect& rectangle, const SQuadRect& textureRectangle,
                                     const vector3df& position) {
    if (static_cast<uint32_t>(m_vertexCount) + 4 > m_vertices.size()) {
        return false;
    }
    SClientVertex* quad = m_vertices.data() + m_vertexCount;
    WriteQuadVertices(quad, rectangle, textureRectangle, position);
    vantor::core::aabbox3df box = m_box;
    if (m_vertexCount == 0) {
        // The first rectangle starts the box at its own corner; growing the empty zero box instead
        // would stretch it to the origin.
        box.reset(quad[0].position);
    }
    for (int i = 0; i < 4; ++i) {
        box.addInternalPoint(quad[i].position);
    }
    setBoundingBox(box);
    m_vertexCount += 4;
    return true;
}

void CHudQuadBatchSceneNode::Clear() {
    setBoundingBox(vantor::core::aabbox3df(vector3df(0, 0, 0), vector3df(0, 0, 0)));
    m_vertexCount = 0;
}

void CHudQuadBatchSceneNode::renderInternal(void* /*renderData*/) {
    vantor::video::IVideoDriver* driver = GetDriver();
    if (driver == nullptr || m_vertexCount == 0) {
        return;
    }
    // Four vertices make six indices: 8 vertices filled give 12 indices, and the rest of the array
    // is left out.
    DrawGeometry(*driver, getAbsoluteTransformation(), static_cast<uint32_t>(m_vertexCount / 4 * 6),
                 static_cast<uint32_t>(m_vertexCount), true);
}
