#pragma once

#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/IMesh.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"

#include <vector>

namespace vantor::scene {

// The plain mesh: a list of buffer entries assembled in code (generated shapes, terrain). Meshes are shared by
// counted references; a clone shares the entries' buffers, materials and maps.
class CMesh : public IMesh {
public:
    struct SBuffer {
        Ptr<CMeshBuffer> meshBuffer;
        Ptr<video::CMaterial> material;
        Ptr<video::CMaterialVertexAttributeMap> attributeMap;
    };

    // Nothing for a null buffer.
    void addMeshBuffer(const Ptr<CMeshBuffer>& buffer, const Ptr<video::CMaterial>& material,
                       const Ptr<video::CMaterialVertexAttributeMap>& attributeMap);
    // The union of the buffers' position boxes; the point (0, 0, 0) without buffers.
    void recalculateBoundingBox();

    Ptr<IMesh> clone() const override;
    uint32_t getMeshBufferCount() const override { return static_cast<uint32_t>(m_buffers.size()); }
    Ptr<CMeshBuffer> getMeshBuffer(uint32_t index) const override;
    Ptr<video::CMaterial> getMaterial(uint32_t index) const override;
    Ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(uint32_t index) const override;
    void setMaterial(uint32_t index, const Ptr<video::CMaterial>& material,
                     const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) override;
    const core::aabbox3df& getBoundingBox() const override { return m_box; }
    void setBoundingBox(const core::aabbox3df& box) override { m_box = box; }

private:
    std::vector<SBuffer> m_buffers;
    core::aabbox3df m_box = core::aabbox3df::empty();
};

} // namespace vantor::scene
