/*
 * Indexes compiled batch segments by the scene node that drew them, then uses that index to carry
 * node visibility over to the batch mesh.
 */
#include "Render/CBatchSegNodeMap.h"

#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/SCompileInfo.h"

void CBatchSegNodeMap::onSegmentCompiled(vantor::scene::SCompileInfo& info) {
    m_records.push_back(std::make_unique<BatchSegmExtraData>(BatchSegmExtraData{info.meshBuffer, info.node}));
    // Each record has its own allocation, so this address stays valid when the vector grows.
    info.extraData = m_records.back().get();
    m_nodeMap[info.node].push_back(info.segment);
    ++m_segmentCount;
}

const std::vector<uint32_t>& CBatchSegNodeMap::GetSegments(const vantor::scene::ISceneNode* node) const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::vector<uint32_t> kNone;
    const auto found = m_nodeMap.find(node);
    return found != m_nodeMap.end() ? found->second : kNone;
}

void CBatchSegNodeMap::SyncSegmentVisibility(const CBatchSegNodeMap& map, CGameBatchMesh& mesh) {
    for (const auto& [node, segments] : map.m_nodeMap) {
        const bool visible = node != nullptr && node->isVisible();
        for (const uint32_t segment : segments) {
            // Numbers beyond the mesh's segments are skipped.
            if (segment < mesh.getTotalSegmentCount()) {
                mesh.setSegmentVisible(segment, visible);
            }
        }
    }
}
