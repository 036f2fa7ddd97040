#include "Render/CZoneSceneNode.h"

void CZoneSceneNode::DestroyBatchGroup(BatchGroup& group) {
    group.batchNode = nullptr;
    group.set.Reset();
    group.infos = {};
    group.nodes = {};
}
