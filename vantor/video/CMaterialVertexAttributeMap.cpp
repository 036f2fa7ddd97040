/*
 * Keeps one attribute map slot per renderer pass in a flat array sized from the renderer's total
 * pass count. The accessors check a technique and pass pair against the renderer, then turn it
 * into the flat index. A null renderer gives zero slots.
 */
#include "vantor/video/CMaterialVertexAttributeMap.h"

namespace vantor::video {

// m_passCount must stay declared before m_maps: members initialise in declaration order, and the
// array is sized from it.
CMaterialVertexAttributeMap::CMaterialVertexAttributeMap(const Ptr<CMaterialRenderer>& renderer)
    : m_renderer(renderer), m_passCount(renderer != nullptr ? renderer->getTotalPassCount() : 0),
      m_maps(new Ptr<CVertexAttributeMap>[m_passCount]) {}

Ptr<CMaterialVertexAttributeMap> CMaterialVertexAttributeMap::allocate(const Ptr<CMaterialRenderer>& renderer,
                                                                       const CVertexStreams* streams) {
    Ptr<CMaterialVertexAttributeMap> map(new CMaterialVertexAttributeMap(renderer));
    for (uint32_t pass = 0; pass < map->m_passCount; ++pass) {
        map->m_maps[pass] = new CVertexAttributeMap(streams);
    }
    return map;
}

Ptr<CMaterialVertexAttributeMap> CMaterialVertexAttributeMap::allocateEmpty(const Ptr<CMaterialRenderer>& renderer) {
    return Ptr<CMaterialVertexAttributeMap>(new CMaterialVertexAttributeMap(renderer));
}

void CMaterialVertexAttributeMap::setAttributeMap(uint8_t technique, uint8_t pass,
                                                  const Ptr<CVertexAttributeMap>& map) {
    if (m_renderer == nullptr || m_renderer->getPass(technique, pass) == nullptr) {
        return;
    }
    m_maps[m_renderer->getPassIndex(technique, pass)] = map;
}

CVertexAttributeMap* CMaterialVertexAttributeMap::getAttributeMap(uint8_t technique, uint8_t pass) const {
    if (m_renderer == nullptr || m_renderer->getPass(technique, pass) == nullptr) {
        return nullptr;
    }
    // The slot keeps the reference and the caller gets a plain pointer, so replacing the slot may
    // free the map.
    return m_maps[m_renderer->getPassIndex(technique, pass)].get();
}

} // namespace vantor::video
