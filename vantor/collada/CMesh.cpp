#include "vantor/collada/CMesh.h"

#include "bkf/SpinLock.h"
#include "vantor/collada/CMeshDataStream.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/createMeshBuffer.h"
#include "vantor/io/CFileBlockReader.h"
#include "vantor/io/IReadFile.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::collada {

namespace {

// Guards the run-time slots of every database's mesh data (the shared mesh buffers and the GPU buffers they use)
// and, as the lock of the streamed blocks, every file's list of loaded blocks.
bkf::SpinLock& meshBufferLock() {
    return CStreamedBlock::getLock();
}

} // namespace

void IMesh::setTransform(video::IVideoDriver* driver, const core::matrix4& nodeMatrix) {
    if (driver != nullptr) {
        driver->setTransform(video::ETS_WORLD, nodeMatrix);
    }
}

CMesh::CMesh(const CColladaDatabase& database, video::IVideoDriver* driver, const TResRef<SGeometry>& geometry,
             const SBufferSettings& vertexSettings, const SBufferSettings& indexSettings, bool shareBuffers)
    : IMesh(database), m_geometry(geometry) {
    setId(geometry.get(SGeometry::name));
    CResFile* file = database.getFile();
    if (file == nullptr || !geometry) {
        return;
    }
    bkf::ScopedLock hold(meshBufferLock());
    TResRef<SMesh> meshData;
    SMeshDataSlots* slots = nullptr;
    if (database.getRoot().get(SResRoot::geometryStreamed) > 0) {
        const Ptr<io::IReadFile> source = file->openForStreaming();
        const Ptr<io::CFileBlockReader> reader(source != nullptr ? new io::CFileBlockReader(source) : nullptr);
        m_stream = CMeshDataStream::acquire(*file, geometry.get(SGeometry::meshStream), reader.get());
        if (m_stream == nullptr) {
            return;
        }
        meshData = m_stream->getMeshData();
        slots = &m_stream->getSlots();
    } else {
        meshData = geometry.get(SGeometry::mesh);
        slots = file->getMeshDataSlots(meshData);
    }
    if (!meshData || slots == nullptr) {
        return;
    }
    const int32_t count = meshData.get(SMesh::buffers).size();
    m_buffers.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const auto index = static_cast<uint32_t>(i);
        Ptr<scene::CMeshBuffer> meshBuffer;
        if (shareBuffers && index < slots->buffers.size()) {
            meshBuffer = slots->buffers[index].sharedMeshBuffer;
        }
        if (meshBuffer == nullptr) {
            meshBuffer = createMeshBuffer(driver, meshData, *slots, index, vertexSettings, indexSettings);
            if (shareBuffers && index < slots->buffers.size()) {
                slots->buffers[index].sharedMeshBuffer = meshBuffer;
            }
        }
        m_buffers.push_back({meshBuffer, nullptr, nullptr});
    }
    const auto box = meshData.get(SMesh::boundingBox);
    m_box = core::aabbox3df(core::vector3df(box[0], box[1], box[2]), core::vector3df(box[3], box[4], box[5]));
}

CMesh::CMesh(const CMesh& source)
    : IMesh(source.m_database), m_buffers(source.m_buffers), m_geometry(source.m_geometry), m_box(source.m_box) {
    m_objectId = source.m_objectId;
}

CMesh::~CMesh() {
    // The mesh buffers go first, so that the stream sees which of its buffers are still used elsewhere.
    m_buffers.clear();
    if (m_stream != nullptr) {
        // The last mesh frees the stream, which leaves the loaded list under the same lock it is found with.
        bkf::ScopedLock hold(meshBufferLock());
        m_stream = nullptr;
    }
}

Ptr<scene::IMesh> CMesh::clone() const {
    return Ptr<scene::IMesh>(new CMesh(*this));
}

Ptr<scene::CMeshBuffer> CMesh::getMeshBuffer(uint32_t index) const {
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

TResRef<SMesh> CMesh::getMeshData() const {
    if (m_stream != nullptr) {
        return m_stream->getMeshData();
    }
    // A clone of a streamed mesh has no stream of its own: its buffers keep what they draw alive.
    if (m_database.getRoot().get(SResRoot::geometryStreamed) > 0) {
        return {};
    }
    return m_geometry.get(SGeometry::mesh);
}

} // namespace vantor::collada
