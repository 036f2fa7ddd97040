/*
 * Draws one mesh section, passing over a section without primitives, measures the positions in its
 * vertex range, and owns the driver binding whose address each draw hands to the driver.
 */
#include "vantor/scene/CMeshBuffer.h"

#include "vantor/video/CDriverBinding.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::scene {

CMeshBuffer::~CMeshBuffer() {
    delete m_binding;
}

bool CMeshBuffer::computeBoundingBox(core::aabbox3df& box) const {
    if (!m_streams) {
        return false;
    }
    const uint32_t end = m_primitives.endVertex != 0 ? m_primitives.endVertex : m_streams->getVertexCount();
    return m_streams->computePositionBoundingBox(m_primitives.firstVertex, end, box);
}

void CMeshBuffer::draw(video::IVideoDriver& driver) {
    if (m_primitives.count == 0) {
        return;
    }
    driver.draw(m_streams.get(), m_primitives, &m_binding);
}

} // namespace vantor::scene
