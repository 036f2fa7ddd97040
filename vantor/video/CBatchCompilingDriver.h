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
class CSceneManager;
} // namespace vantor::scene

namespace vantor::video {

// Merges static scenery into large batch meshes: the scene is rendered once through this driver, which draws
// nothing. Every draw is optionally cut into spatially compact clusters of triangles (by a grid or a k-d tree),
// and each chunk is appended to the current append buffer through the batching policy of the material's
// shader. When the buffer cannot take the next chunk, or the next draw cannot share the batch material, the
// filled buffer goes to the end-of-batch callback and is emptied for the next batch.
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
    const Ptr<CBatchingPolicy>& getBatchingPolicy() const { return m_policy; }
    const Ptr<CMaterial>& getBatchMaterial() const { return m_batchMaterial; }

protected:
    // The batching policy of a shader, made once per shader.
    virtual Ptr<CBatchingPolicy> createBatchingPolicy(IShader& shader);

private:
    // Makes the current material's batch the open one, flushing the open batch when the material cannot join
    // it. False without a current material that has a shader.
    bool selectBatchFor(CMaterial& material, uint8_t technique);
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

    // The batching state: the append buffer, the open batch's policy and material, and one policy per shader.
    Ptr<scene::CAppendMeshBuffer> m_buffer;
    Ptr<CBatchingPolicy> m_policy;
    Ptr<CMaterial> m_batchMaterial;
    std::map<const IShader*, Ptr<CBatchingPolicy>> m_policies;

    // Working storage of one draw, kept to reuse its memory.
    std::vector<core::SKdBoxElement> m_elements;
    SClusterTable m_clusters;
    std::vector<SBatchChunk> m_chunks;
};

} // namespace vantor::video
