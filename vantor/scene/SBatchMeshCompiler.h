#pragma once

#include "vantor/core/numberedSuffix.h"
#include "vantor/scene/CAppendMeshBuffer.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/IBatchCompileCallbacks.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/SBatchMetaInfo.h"
#include "vantor/scene/SCompileInfo.h"
#include "vantor/video/CBatchCompilingDriver.h"
#include "vantor/video/CBufferMapping.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRendererManager.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_BUFFER_USAGE.h"
#include "vantor/video/E_INDEX_TYPE.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/convertToTriangleIndices.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vantor::scene {

class CSceneManager;

// Turns what a list of scene nodes draws into a batch mesh (BatchMesh: a CBatchMesh). The compiler owns a batch
// driver; the scene manager draws the nodes through it (CSceneManager::compileBatches), and the driver appends
// every draw to its current batch and calls the compiler back: at the start of a batch (the compiler makes the
// batch's own material), for every appended draw (one segment, numbered over the whole run) and at the end of a
// batch (its appended data is copied into buffers of the batch). postProcess hands the records to the mesh's
// construct. The driver's triangle clustering is left off: a segment is a whole draw.
template <class BatchMesh> class SBatchMeshCompiler : public IBatchCompiler {
public:
    // Capacities in bytes of the vertex and index data one batch may hold; the callbacks (optional, not owned)
    // are called before the compiler's own work of each step; the usages are those of the buffers it makes.
    SBatchMeshCompiler(video::IVideoDriver* driver, CSceneManager* sceneManager, BatchMesh* mesh,
                       uint32_t vertexCapacity, uint32_t indexCapacity, ISegmentCompileCallback* segmentCallback,
                       IEndOfBatchCallback* endOfBatchCallback, IStartOfBatchCallback* startOfBatchCallback,
                       video::E_BUFFER_USAGE vertexUsage, video::E_BUFFER_USAGE indexUsage);
    ~SBatchMeshCompiler() override;
    SBatchMeshCompiler(const SBatchMeshCompiler&) = delete;
    SBatchMeshCompiler& operator=(const SBatchMeshCompiler&) = delete;

    // One segment: its construct record in the current batch, with the segment callback's extra data.
    void onSegmentCompiled(SCompileInfo& info) override;
    // Builds the mesh from the records and forgets them.
    void postProcess() override;
    video::IBatchDriver* getBatchDriver() override { return m_batchDriver.get(); }
    // End of a batch: its appended data goes into buffers of its own.
    void onEndOfBatch(CAppendMeshBuffer& buffer, video::CMaterial* material) override;
    // Start of a batch: a new record with the batch's own material, copied from the batch driver's.
    void onStartOfBatch(video::CMaterial* material) override;

    const std::vector<SBatchMetaInfo>& getMetaInfos() const { return m_metaInfos; }
    uint32_t getSegmentCounter() const { return m_segmentCounter; }

private:
    // The batch's own material: a renderer of one technique copying the source's current one under a unique
    // name, and a material of it named after the source's name and a ten-digit numbered suffix.
    Ptr<video::CMaterial> makeBatchMaterial(const video::CMaterial& source) const;
    // The streams of the appended layout over the new vertex buffer.
    static Ptr<video::CVertexStreams> makeVertexStreams(const CAppendMeshBuffer& buffer,
                                                        const Ptr<video::IBuffer>& vertices, uint32_t vertexBytes);

    Ptr<video::IVideoDriver> m_driver;
    Ptr<video::CBatchCompilingDriver> m_batchDriver;
    CSceneManager* m_sceneManager;
    std::vector<SBatchMetaInfo> m_metaInfos;
    video::E_BUFFER_USAGE m_vertexUsage;
    video::E_BUFFER_USAGE m_indexUsage;
    ISegmentCompileCallback* m_segmentCallback;
    IEndOfBatchCallback* m_endOfBatchCallback;
    IStartOfBatchCallback* m_startOfBatchCallback;
    uint32_t m_segmentCounter = 0;
    // Appended so far in the current batch; the vertex position wraps at 16 bits as the batch's indices do.
    uint16_t m_vertexPosition = 0;
    uint32_t m_indexPosition = 0;
    BatchMesh* m_mesh;
};

// --- Definitions ---

template <class BatchMesh>
SBatchMeshCompiler<BatchMesh>::SBatchMeshCompiler(video::IVideoDriver* driver, CSceneManager* sceneManager,
                                                  BatchMesh* mesh, uint32_t vertexCapacity, uint32_t indexCapacity,
                                                  ISegmentCompileCallback* segmentCallback,
                                                  IEndOfBatchCallback* endOfBatchCallback,
                                                  IStartOfBatchCallback* startOfBatchCallback,
                                                  video::E_BUFFER_USAGE vertexUsage, video::E_BUFFER_USAGE indexUsage)
    : m_driver(driver), m_batchDriver(new video::CBatchCompilingDriver(vertexCapacity, indexCapacity, *driver,
                                                                       sceneManager, video::EIT_16BIT)),
      m_sceneManager(sceneManager), m_vertexUsage(vertexUsage), m_indexUsage(indexUsage),
      m_segmentCallback(segmentCallback), m_endOfBatchCallback(endOfBatchCallback),
      m_startOfBatchCallback(startOfBatchCallback), m_mesh(mesh) {
    m_batchDriver->setStartOfBatchCallback(this);
    m_batchDriver->setEndOfBatchCallback(this);
    m_batchDriver->setSegmentCompileCallback(this);
}

template <class BatchMesh> SBatchMeshCompiler<BatchMesh>::~SBatchMeshCompiler() {
    m_metaInfos.clear();
    m_batchDriver->setStartOfBatchCallback(nullptr);
    m_batchDriver->setEndOfBatchCallback(nullptr);
    m_batchDriver->setSegmentCompileCallback(nullptr);
}

template <class BatchMesh> void SBatchMeshCompiler<BatchMesh>::onStartOfBatch(video::CMaterial* material) {
    if (m_startOfBatchCallback != nullptr) {
        m_startOfBatchCallback->onStartOfBatch(material);
    }
    m_metaInfos.emplace_back();
    if (material != nullptr) {
        SBatchMetaInfo& record = m_metaInfos.back();
        record.material = makeBatchMaterial(*material);
        record.ownRenderer = record.material != nullptr ? record.material->getMaterialRenderer() : nullptr;
    }
}

template <class BatchMesh>
Ptr<video::CMaterial> SBatchMeshCompiler<BatchMesh>::makeBatchMaterial(const video::CMaterial& source) const {
    const Ptr<video::CMaterialRenderer>& renderer = source.getMaterialRenderer();
    video::CMaterialRendererManager* manager = m_driver->getMaterialRendererManager();
    if (renderer == nullptr || manager == nullptr) {
        return nullptr;
    }
    const core::stringc rendererName = manager->makeUniqueName(renderer->getName());
    const Ptr<video::CMaterialRenderer> own = manager->getMaterialRenderer(
        manager->createSingleTechniqueRenderer(renderer, source.getTechnique(), rendererName.c_str()));
    if (own == nullptr) {
        return nullptr;
    }
    own->initDefaultParameterValues();
    std::string name = source.getName();
    if (!name.empty()) {
        name += '_';
    }
    name += core::numberedSuffix(10).c_str();
    Ptr<video::CMaterial> material = video::CMaterial::allocate(own, name.c_str());
    if (material != nullptr) {
        video::CMaterial::copyPassParameters(*material, source);
        material->setAttachedObject(source.getAttachedObject());
    }
    return material;
}

template <class BatchMesh> void SBatchMeshCompiler<BatchMesh>::onSegmentCompiled(SCompileInfo& info) {
    assert(!m_metaInfos.empty() && "a segment before the start of its batch");
    if (m_metaInfos.empty() || info.primitives == nullptr) {
        return;
    }
    info.extraData = nullptr;
    if (m_segmentCallback != nullptr) {
        SCompileInfo copy = info;
        copy.segment = m_segmentCounter;
        m_segmentCallback->onSegmentCompiled(copy);
        info.flags = copy.flags;
        info.extraData = copy.extraData;
    }
    const video::CPrimitiveStream& primitives = *info.primitives;
    SSegmentConstructInfo record;
    record.segment = m_segmentCounter++;
    const auto vertexCount = static_cast<uint16_t>(primitives.endVertex - primitives.firstVertex);
    record.vertexStart = m_vertexPosition;
    record.vertexEnd = record.vertexStart + vertexCount;
    // The batch holds the draw as a triangle list: strips, fans and quads take the room of their triangles.
    const uint32_t indexCount =
        3 * video::getTriangleIndexCount(primitives.primitiveType, 0, primitives.getPrimitiveCount(),
                                         primitives.isIndexed());
    record.indexStart = m_indexPosition;
    record.indexEnd = record.indexStart + indexCount;
    record.flags = info.flags;
    record.extraData = info.extraData;
    m_vertexPosition = static_cast<uint16_t>(m_vertexPosition + vertexCount);
    m_indexPosition += indexCount;
    if (info.meshBuffer != nullptr && info.meshBuffer->isDynamic()) {
        record.sourceBuffer = info.meshBuffer;
        record.boxSource = info.node;
    }
    record.layer = info.node != nullptr ? static_cast<int16_t>(info.node->getRenderingLayer()) : 0;
    m_metaInfos.back().segments.push_back(std::move(record));
}

template <class BatchMesh>
Ptr<video::CVertexStreams> SBatchMeshCompiler<BatchMesh>::makeVertexStreams(const CAppendMeshBuffer& buffer,
                                                                            const Ptr<video::IBuffer>& vertices,
                                                                            uint32_t vertexBytes) {
    uint32_t mask = 0;
    for (const uint8_t attribute : buffer.getStreamList()) {
        mask |= 1u << attribute;
    }
    Ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
    const video::CVertexStreams& from = *buffer.getVertexStreams();
    uint32_t stride = 0;
    for (const uint8_t attribute : buffer.getStreamList()) {
        const video::SVertexStream* source = from.findStream(attribute);
        video::SVertexStream* target = streams->findStream(attribute);
        if (source == from.end() || target == streams->end()) {
            continue;
        }
        target->buffer = vertices;
        target->offset = source->offset;
        target->componentType = source->componentType;
        target->componentCount = source->componentCount;
        target->stride = source->stride;
        stride = source->stride;
    }
    streams->setVertexCount(vertices != nullptr && stride != 0 ? vertexBytes / stride : 0);
    streams->updateFlags(false);
    return streams;
}

template <class BatchMesh>
void SBatchMeshCompiler<BatchMesh>::onEndOfBatch(CAppendMeshBuffer& buffer, video::CMaterial* material) {
    if (m_endOfBatchCallback != nullptr) {
        m_endOfBatchCallback->onEndOfBatch(buffer, material);
    }
    assert(!m_metaInfos.empty() && "the end of a batch that did not start");
    if (m_metaInfos.empty()) {
        return;
    }
    const uint32_t vertexBytes = buffer.getVertexBytesUsed();
    const uint32_t indexBytes = buffer.getIndexBytesUsed();
    const Ptr<video::IBuffer> vertices = m_driver->createBuffer(
        video::EBT_VERTEX, m_vertexUsage, vertexBytes, vertexBytes != 0 ? new uint8_t[vertexBytes] : nullptr, true);
    const Ptr<video::IBuffer> indices = m_driver->createBuffer(
        video::EBT_INDEX, m_indexUsage, indexBytes, indexBytes != 0 ? new uint8_t[indexBytes] : nullptr, true);
    {
        const video::CBufferMapping fromVertices(buffer.getVertexBuffer(), video::IBuffer::kAccessRead);
        const video::CBufferMapping fromIndices(buffer.getIndexBuffer(), video::IBuffer::kAccessRead);
        const video::CBufferMapping toVertices(vertices, video::IBuffer::kAccessWriteClient);
        const video::CBufferMapping toIndices(indices, video::IBuffer::kAccessWriteClient);
        if (fromVertices.getData() != nullptr && toVertices.getData() != nullptr) {
            std::memcpy(toVertices.getData(), fromVertices.getData(), vertexBytes);
        }
        if (fromIndices.getData() != nullptr && toIndices.getData() != nullptr) {
            std::memcpy(toIndices.getData(), fromIndices.getData(), indexBytes);
        }
    }
    const Ptr<video::CVertexStreams> streams = makeVertexStreams(buffer, vertices, vertexBytes);
    video::CPrimitiveStream primitives;
    primitives.indexBuffer = indices;
    primitives.indexOffset = 0;
    primitives.count = buffer.getIndexSize() != 0 ? indexBytes / buffer.getIndexSize() : 0;
    primitives.firstVertex = 0;
    primitives.endVertex = streams->getVertexCount();
    primitives.indexType = static_cast<uint16_t>(buffer.getPrimitiveStream().indexType);
    primitives.primitiveType = video::EPT_TRIANGLES;
    m_metaInfos.back().buffer = Ptr<CMeshBuffer>(new CMeshBuffer(streams, primitives));
    m_vertexPosition = 0;
    m_indexPosition = 0;
}

template <class BatchMesh> void SBatchMeshCompiler<BatchMesh>::postProcess() {
    if (m_mesh != nullptr) {
        m_mesh->construct(m_metaInfos, m_segmentCounter, m_driver.get(), m_vertexUsage, m_indexUsage);
    }
    m_metaInfos.clear();
}

} // namespace vantor::scene
