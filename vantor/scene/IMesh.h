#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/aabbox3d.h"

#include <cstdint>

namespace vantor::video {
class CMaterial;
class CMaterialVertexAttributeMap;
} // namespace vantor::video

namespace vantor::scene {

class CMeshBuffer;

// A mesh: an ordered set of mesh buffers, each drawn with its own material and vertex-attribute map, and a
// bounding box. Index-taking operations answer null (or do nothing) for an index out of range.
class IMesh : public virtual IReferenceCounted {
public:
    // A new mesh sharing this one's buffers, materials and maps.
    virtual Ptr<IMesh> clone() const = 0;
    virtual uint32_t getMeshBufferCount() const = 0;
    virtual Ptr<CMeshBuffer> getMeshBuffer(uint32_t index) const = 0;
    virtual Ptr<video::CMaterial> getMaterial(uint32_t index) const = 0;
    virtual Ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(uint32_t index) const = 0;
    virtual void setMaterial(uint32_t index, const Ptr<video::CMaterial>& material,
                             const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) = 0;
    virtual const core::aabbox3df& getBoundingBox() const = 0;
    virtual void setBoundingBox(const core::aabbox3df& box) = 0;
};

} // namespace vantor::scene
