#include "Render/CCustomColladaFactory.h"

#include "Render/CColladaRootLODSceneNode.h"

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
