#pragma once

#include "Render/BatchSegmExtraData.h"

#include "vantor/scene/IBatchCompileCallbacks.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace vantor::scene {
class ISceneNode;
struct SCompileInfo;
} // namespace vantor::scene

// The segment callback of one batching run of a zone's node group: it makes every compiled segment's record
// (which buffer, drawn by which node) and files the segment's number under its node, so that the zone can
// later show and hide a node's segments without touching the scene graph. The map lives for one run; the
// segments keep copies of its records.
class CBatchSegNodeMap : public vantor::scene::ISegmentCompileCallback {
public:
    using NodeMap = std::map<const vantor::scene::ISceneNode*, std::vector<uint32_t>>;

    CBatchSegNodeMap() = default;
    virtual ~CBatchSegNodeMap() = default;
    CBatchSegNodeMap(const CBatchSegNodeMap&) = delete;
    CBatchSegNodeMap& operator=(const CBatchSegNodeMap&) = delete;

    // Makes the segment's record, writes its address into the compile record and files the segment's number
    // (the record's segment) under its node.
    void onSegmentCompiled(vantor::scene::SCompileInfo& info) override;

    // Each node's segments take its visibility (both of its visibility bits set: visible).
    static void SyncSegmentVisibility(const CBatchSegNodeMap& map, CGameBatchMesh& mesh);

    uint32_t GetSegmentCount() const { return m_segmentCount; }
    const NodeMap& GetNodeMap() const { return m_nodeMap; }
    // The node's segment numbers in compile order; empty for a node that drew nothing.
    const std::vector<uint32_t>& GetSegments(const vantor::scene::ISceneNode* node) const;

private:
    std::vector<std::unique_ptr<BatchSegmExtraData>> m_records;
    uint32_t m_segmentCount = 0;
    NodeMap m_nodeMap;
};
