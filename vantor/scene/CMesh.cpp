/*
 * Keeps a mesh as a list of entries, each a buffer with its material and attribute map, and hands
 * them out by index. Adding a buffer leaves the stored box as it was, so recalculateBoundingBox
 * has to run once the buffers are in place. An index past the end gives null from the getters and
 * is ignored by setMaterial.
 */
#include "vantor/scene/CMesh.h"

#include <algorithm>

namespace vantor::scene {

namespace {

// The box of the positions of the buffer's vertex range; false when they cannot be read.
bool computeBufferBox(const CMeshBuffer& buffer, core::aabbox3df& box) {
    const video::CVertexStreams* streams = buffer.getVertexStreams().get();
    if (streams == nullptr) {
        return false;
    }
    const video::CPrimitiveStream& primitives = buffer.getPrimitiveStream();
    // An endVertex of 0 stands for an open range: with firstVertex 0 and 24 vertices in the
    // streams, 0 to 24 is measured.
    const uint32_t end = primitives.endVertex != 0 ? primitives.endVertex : streams->getVertexCount();
    return streams->computePositionBoundingBox(primitives.firstVertex, end, box);
}

} // namespace

void CMesh::addMeshBuffer(const Ptr<CMeshBuffer>& buffer, const Ptr<video::CMaterial>& material,
                          const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) {
    if (buffer) {
        m_buffers.push_back({buffer, material, attributeMap});
    }
}

void CMesh::recalculateBoundingBox() {
    // Without a readable buffer the box is the point (0, 0, 0).
    m_box = core::aabbox3df(core::vector3df(0.0f, 0.0f, 0.0f), core::vector3df(0.0f, 0.0f, 0.0f));
    bool first = true;
    for (const SBuffer& entry : m_buffers) {
        core::aabbox3df box;
        if (!computeBufferBox(*entry.meshBuffer, box)) {
            continue;
        }
        // The first readable box replaces the starting point instead of being merged with it;
        // otherwise a mesh lying from x = 5 to x = 9 would get a box from 0 to 9.
        if (first) {
            m_box = box;
            first = false;
            continue;
        }
        m_box.MinEdge =
            core::vector3df(std::min(m_box.MinEdge.X, box.MinEdge.X), std::min(m_box.MinEdge.Y, box.MinEdge.Y),
                            std::min(m_box.MinEdge.Z, box.MinEdge.Z));
        m_box.MaxEdge =
            core::vector3df(std::max(m_box.MaxEdge.X, box.MaxEdge.X), std::max(m_box.MaxEdge.Y, box.MaxEdge.Y),
                            std::max(m_box.MaxEdge.Z, box.MaxEdge.Z));
    }
}

Ptr<IMesh> CMesh::clone() const {
    const Ptr<CMesh> copy(new CMesh);
    // Copies the entries but not what they point at, so setMaterial on the copy leaves this mesh
    // alone.
    copy->m_buffers = m_buffers;
    copy->m_box = m_box;
    return copy;
}

Ptr<CMeshBuffer> CMesh::getMeshBuffer(uint32_t index) const {
    return index < m_buffers.size() ? m_buffers[index].meshBuffer : nullptr;
}

Ptr<video::CMaterial> CMesh::getMaterial(uint32_t index) const {
    return index < m_buffers.size() ? m_buffers[index].material : nullptr;
}

Ptr<video::CMaterialVertexAttributeMap> CMesh::getMaterialVertexAttributeMap(uint32_t index) const {
    return index < m_buffers.size() ? m_buffers[index].attributeMap : nullptr;
}

void CMesh::setMaterial(uint32_t index, const Ptr<video::CMaterial>& material,
                        const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) {
    if (index < m_buffers.size()) {
        m_buffers[index].material = material;
        m_buffers[index].attributeMap = attributeMap;
    }
}

} // namespace vantor::scene
