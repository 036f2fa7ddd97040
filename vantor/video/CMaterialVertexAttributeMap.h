#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/CMaterialRenderer.h"

namespace vantor::video {

// Which vertex streams feed the attributes of a renderer's passes; handed to the driver with the material
// it belongs to. So far it only names its renderer: the per-pass stream maps join it with the shaders.
class CMaterialVertexAttributeMap : public virtual IReferenceCounted {
public:
    static Ptr<CMaterialVertexAttributeMap> allocateEmpty(const Ptr<CMaterialRenderer>& renderer) {
        return Ptr<CMaterialVertexAttributeMap>(new CMaterialVertexAttributeMap(renderer));
    }

    const Ptr<CMaterialRenderer>& getMaterialRenderer() const { return m_renderer; }

private:
    explicit CMaterialVertexAttributeMap(const Ptr<CMaterialRenderer>& renderer) : m_renderer(renderer) {}

    Ptr<CMaterialRenderer> m_renderer;
};

} // namespace vantor::video
