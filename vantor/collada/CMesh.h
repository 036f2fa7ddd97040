#pragma once

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/IMesh.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"

#include <vector>

namespace vantor::collada {

class CMeshDataStream;

// The static mesh of a geometry record: one mesh buffer per buffer record of its mesh data, each with the
// material and vertex-attribute map bound to it, and the mesh data's box. With sharing, every mesh of the
// geometry uses the same mesh buffers (made once, under a process-wide lock, and kept beside the image). A
// database that streams its geometry reads the mesh data from its file when the first mesh of the geometry needs
// it; the data goes with the last such mesh.
class CMesh : public IMesh {
public:
    struct SBuffer {
        Ptr<scene::CMeshBuffer> meshBuffer;
        Ptr<video::CMaterial> material;
        Ptr<video::CMaterialVertexAttributeMap> attributeMap;
    };

    // Buffers whose records do not describe valid data stay null (logged).
    CMesh(const CColladaDatabase& database, video::IVideoDriver* driver, const TResRef<SGeometry>& geometry,
          const SBufferSettings& vertexSettings, const SBufferSettings& indexSettings, bool shareBuffers);
    ~CMesh() override;

    Ptr<scene::IMesh> clone() const override;
    uint32_t getMeshBufferCount() const override { return static_cast<uint32_t>(m_buffers.size()); }
    Ptr<scene::CMeshBuffer> getMeshBuffer(uint32_t index) const override;
    Ptr<video::CMaterial> getMaterial(uint32_t index) const override;
    Ptr<video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(uint32_t index) const override;
    void setMaterial(uint32_t index, const Ptr<video::CMaterial>& material,
                     const Ptr<video::CMaterialVertexAttributeMap>& attributeMap) override;
    const core::aabbox3df& getBoundingBox() const override { return m_box; }
    void setBoundingBox(const core::aabbox3df& box) override { m_box = box; }

    uint32_t getMeshType() const override { return EMT_STATIC; }
    TResRef<SMesh> getMeshData() const override;

    const TResRef<SGeometry>& getGeometryRecord() const { return m_geometry; }

private:
    CMesh(const CMesh& source);

    std::vector<SBuffer> m_buffers;
    Ptr<CMeshDataStream> m_stream;
    TResRef<SGeometry> m_geometry;
    core::aabbox3df m_box = core::aabbox3df::empty();
};

} // namespace vantor::collada
