#include "Render/CCustomColladaFactory.h"

#include "Render/CColladaRootLODSceneNode.h"
#include "Scene/NodePriority.h"

#include "vantor/collada/DatabaseRecords.h"

#include <algorithm>
#include <limits>

CCustomColladaFactory& CCustomColladaFactory::GetInstance() {
    static CCustomColladaFactory instance;
    return instance;
}

CCustomColladaFactory::CCustomColladaFactory() {
    std::fill(std::begin(m_defaultDistances), std::end(m_defaultDistances), std::numeric_limits<float>::max());
    InitLodDistanceTable(m_defaultTable);
}

vantor::Ptr<vantor::collada::CRootSceneNode>
CCustomColladaFactory::createRootSceneNode(const vantor::collada::CColladaDatabase& database) {
    return vantor::Ptr<vantor::collada::CRootSceneNode>(
        new CColladaRootLODSceneNode(database, &m_hysteresisMargin, &m_distanceMultiplier, m_defaultTable));
}

namespace {

// The buffer settings of meshes while the scene flag is set.
constexpr vantor::collada::SBufferSettings kSceneMeshBufferSettings{0, 1, 7};

} // namespace

vantor::Ptr<vantor::scene::ISceneNode>
CCustomColladaFactory::createNode(const vantor::collada::CColladaDatabase& database,
                                  const vantor::collada::TResRef<vantor::collada::SNode>& record,
                                  vantor::collada::CRootSceneNode* root) {
    if (record && IsRemovedAtDetailLevel(record.get(vantor::collada::SNode::extra).followString(0))) {
        return nullptr;
    }
    return CColladaFactory::createNode(database, record, root);
}

void CCustomColladaFactory::getMeshVertexBufferSettings(vantor::collada::SBufferSettings& out,
                                                        const vantor::collada::CColladaDatabase& database,
                                                        vantor::collada::TResRef<vantor::collada::SMesh> mesh) {
    if (m_sceneFlag != 0) {
        out = kSceneMeshBufferSettings;
    } else {
        CColladaFactory::getMeshVertexBufferSettings(out, database, mesh);
    }
}

void CCustomColladaFactory::getMeshIndexBufferSettings(vantor::collada::SBufferSettings& out,
                                                       const vantor::collada::CColladaDatabase& database,
                                                       vantor::collada::TResRef<vantor::collada::SMesh> mesh) {
    if (m_sceneFlag != 0) {
        out = kSceneMeshBufferSettings;
    } else {
        CColladaFactory::getMeshIndexBufferSettings(out, database, mesh);
    }
}

void CCustomColladaFactory::RebuildDefaultTable() {
    const float factor = GetLodDistanceFactor();
    m_defaultTable[0] = 0.0f;
    for (int level = 0; level < kLodLevelCount; ++level) {
        ApplyLodDistance(m_defaultTable, level, m_defaultDistances[level], factor, m_hysteresisMargin);
    }
}

void CCustomColladaFactory::SetLodHysteresis(float margin) {
    m_hysteresisMargin = margin;
    RebuildDefaultTable();
}

void CCustomColladaFactory::SetDistanceMultiplier(float ratio) {
    m_distanceMultiplier = ratio * ratio;
}

void CCustomColladaFactory::SetLodDistance(int level, float distance) {
    if (level < 0 || level >= kLodLevelCount) {
        return;
    }
    m_defaultDistances[level] = distance;
    ApplyLodDistance(m_defaultTable, level, distance, GetLodDistanceFactor(), m_hysteresisMargin);
}

void CCustomColladaFactory::SetLodParameters(float margin, const float (&distances)[kLodLevelCount]) {
    std::copy(std::begin(distances), std::end(distances), m_defaultDistances);
    SetLodHysteresis(margin);
}
