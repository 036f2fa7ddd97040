#include "Objects/CGameObject.h"

#include "Objects/Records/CComponentMesh.h"

void CGameObject::SetMesh(const CComponentMesh* /*record*/, const vantor::Ptr<vantor::scene::ISceneNode>& node,
                          int32_t batchingMode) {
    m_batchingMode = batchingMode;
    if (node) {
        AttachSceneNode(node);
    }
}

void CGameObject::CreateCoverPoints(const CComponentBuiltinCover* record) {
    if (record == nullptr) {
        return;
    }
    m_coverPoints.insert(m_coverPoints.end(), record->coverPoints.begin(), record->coverPoints.end());
}
