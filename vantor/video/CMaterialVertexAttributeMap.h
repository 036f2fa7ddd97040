#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CVertexAttributeMap.h"

#include <cstdint>
#include <memory>

namespace vantor::video {

class CVertexStreams;

// For one material renderer, the vertex attribute map of every pass of every technique (in the renderer's
// pass-table order), so that geometry drawn with a material of the renderer binds its streams for whichever
// pass the driver draws. Mesh buffers and scene nodes keep one beside each material.
class CMaterialVertexAttributeMap : public virtual IReferenceCounted {
public:
    // Every pass gets its own map built from the streams.
    static Ptr<CMaterialVertexAttributeMap> allocate(const Ptr<CMaterialRenderer>& renderer,
                                                     const CVertexStreams* streams);
    // Every pass entry empty, to be filled pass by pass.
    static Ptr<CMaterialVertexAttributeMap> allocateEmpty(const Ptr<CMaterialRenderer>& renderer);

    const Ptr<CMaterialRenderer>& getMaterialRenderer() const { return m_renderer; }
    uint32_t getPassCount() const { return m_passCount; }
    // Nothing happens for a pass the renderer lacks.
    void setAttributeMap(uint8_t technique, uint8_t pass, const Ptr<CVertexAttributeMap>& map);
    // Null for a pass the renderer lacks or an empty entry.
    CVertexAttributeMap* getAttributeMap(uint8_t technique, uint8_t pass) const;
    CVertexAttributeMap* getAttributeMapByPassIndex(uint32_t passIndex) const {
        return passIndex < m_passCount ? m_maps[passIndex].get() : nullptr;
    }

private:
    explicit CMaterialVertexAttributeMap(const Ptr<CMaterialRenderer>& renderer);

    Ptr<CMaterialRenderer> m_renderer;
    uint32_t m_passCount;
    std::unique_ptr<Ptr<CVertexAttributeMap>[]> m_maps;
};

} // namespace vantor::video
