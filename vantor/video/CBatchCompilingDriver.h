#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/scene/SCompileInfo.h"
#include "vantor/video/CBatchingPolicy.h"
#include "vantor/video/IBatchDriver.h"
#include "vantor/video/makeBatchChunks.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vantor::scene {
class CAppendMeshBuffer;
class CMeshBuffer;
class CSceneManager;
} // namespace vantor::scene

namespace vantor::video {

// Merges static scenery into large batch meshes: the scene is rendered once through this driver, which draws
// nothing. Every draw is optionally cut into spatially compact clusters of triangles (by a grid or a k-d tree),
// and each chunk is appended to the current append buffer through the batching policy of the material's
// shader, which the shader manager keeps. setMaterial works as on every batching driver: a material that cannot
// share the open batch's material ends the batch. When the buffer cannot take the next chunk, or the material
// changes so, the filled buffer goes to the end-of-batch callback and is emptied for the next batch.
class CBatchCompilingDriver : public IBatchDriver {
public:
    // Capacities in bytes per append buffer; the scene manager names the node of each draw. The batch mesh
    // compiler passes index type 1 (16-bit indices).
    CBatchCompilingDriver(uint32_t vertexCapacity, uint32_t indexCapacity, IVideoDriver& source,
                          scene::CSceneManager* sceneManager, uint32_t indexType);
    ~CBatchCompilingDriver() override;

    void setStartOfBatchCallback(scene::IStartOfBatchCallback* callback) override { m_startOfBatch = callback; }
    void setEndOfBatchCallback(scene::IEndOfBatchCallback* callback) override { m_endOfBatch = callback; }
    void setSegmentCompileCallback(scene::ISegmentCompileCallback* callback) override { m_segmentCompiled = callback; }
    void setSegmentFilter(scene::ISegmentFilter* filter) override { m_segmentFilter = filter; }
    void compileSegment(const scene::SCompileInfo& record) override;

    // Compiles the draw for the scene manager's current render entry.
    void draw(const CVertexStreams* streams, const CPrimitiveStream& primitives, CDriverBinding** binding) override;
    // The same, with the segment callback told which mesh buffer the draw came from.
    void drawMeshBuffer(const scene::CMeshBuffer& buffer) override;
    // Hands the current batch to the end-of-batch callback (when it holds vertices) and empties it.
    bool flushBatch() override;

    // Clustering: grid cells of cellSize (zero: off) or k-d clusters of about clusterBudget bytes of vertex data
    // (0: off), whichever kdTreeMode selects. Off after construction.
    void setCellSize(const core::vector3df& cellSize) { m_cellSize = cellSize; }
    void setClusterBudget(uint32_t bytes) { m_clusterBudget = bytes; }
    void setKdTreeClustering(bool kdTreeMode) { m_kdTreeMode = kdTreeMode; }

    // Cuts and appends one draw made with the current material.
    void compileDraw(const CVertexStreams& streams, const CPrimitiveStream& primitives, CDriverBinding** binding,
                     scene::ISceneNode* node, void* nodeData);

    scene::CAppendMeshBuffer& getAppendMeshBuffer() const { return *m_buffer; }

private:
    // The source streams' clusters as chunks; the draw itself when it makes fewer than two clusters.
    void makeChunks(const CVertexStreams& streams, const CPrimitiveStream& primitives, bool cut);
    void appendChunk(const SBatchChunk& chunk, CMaterial& material, uint8_t technique, CDriverBinding** binding,
                     scene::ISceneNode* node, void* nodeData);

    uint32_t m_vertexCapacity;
    uint32_t m_indexCapacity;
    scene::IEndOfBatchCallback* m_endOfBatch = nullptr;
    scene::ISegmentCompileCallback* m_segmentCompiled = nullptr;
    scene::ISegmentFilter* m_segmentFilter = nullptr;
    scene::IStartOfBatchCallback* m_startOfBatch = nullptr;
    scene::SCompileInfo m_compileInfo;
    core::vector3df m_cellSize;
    uint32_t m_clusterBudget = 0;
    bool m_kdTreeMode = false;
    bool m_startOfBatchPending = true;
    scene::CSceneManager* m_sceneManager;
    // The mesh buffer of the draw in progress (drawMeshBuffer), or null.
    scene::CMeshBuffer* m_drawnMeshBuffer = nullptr;

    // The one append buffer, the driver's only batch buffer.
    Ptr<scene::CAppendMeshBuffer> m_buffer;

    // Working storage of one draw, kept to reuse its memory.
    std::vector<core::SKdBoxElement> m_elements;
    SClusterTable m_clusters;
    std::vector<SBatchChunk> m_chunks;
};

} // namespace vantor::video
