/*
 * Builds the game's nodes, meshes and textures from the records of a scene database and hands
 * anything it has no special case for to the base factory. Two flags steer mesh creation: the
 * scene flag selects buffer settings and the skin flag selects the class of skinned meshes.
 * createSkinnedMesh may clear the scene flag itself, so the order in which meshes are made
 * matters. The LOD setters keep the default distances and the table derived from them in step,
 * while root nodes receive the margin and the multiplier by address.
 */
#include "Render/CCustomColladaFactory.h"

#include "Data/GameTexture.h"
#include "GameThread/GameThreadState.h"
#include "Render/CColladaRootLODSceneNode.h"
#include "Render/CCoronaSceneNode.h"
#include "Render/CCustomColladaCameraSceneNode.h"
#include "Render/CCustomColladaLightSceneNode.h"
#include "Render/CCustomSkinnedMesh.h"
#include "Scene/NodePriority.h"

#include "vantor/CDevice.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/IMesh.h"
#include "vantor/video/ITexture.h"

#include <cstring>

#include <algorithm>
#include <limits>

// Constructed on the first call, which the language runs once even when threads race for it. The
// flags and LOD parameters are then shared by everyone who uses this instance.
CCustomColladaFactory& CCustomColladaFactory::GetInstance() {
    static CCustomColladaFactory instance;
    return instance;
}

// The distances have no initializer in the class, so they must be filled here: RebuildDefaultTable
// reads them all, even if only some levels were given a distance by then.
CCustomColladaFactory::CCustomColladaFactory() {
    std::fill(std::begin(m_defaultDistances), std::end(m_defaultDistances), std::numeric_limits<float>::max());
    InitLodDistanceTable(m_defaultTable);
}

// The margin and the multiplier go in by address, so a later setter call can reach a root that
// reads through them. Such a root must not outlive the factory.
vantor::Ptr<vantor::collada::CRootSceneNode>
CCustomColladaFactory::createRootSceneNode(const vantor::collada::CColladaDatabase& database) {
    return vantor::Ptr<vantor::collada::CRootSceneNode>(
        new CColladaRootLODSceneNode(database, &m_hysteresisMargin, &m_distanceMultiplier, m_defaultTable));
}

namespace {

// The buffer settings of meshes while the scene flag is set.
constexpr vantor::collada::SBufferSettings kSceneMeshBufferSettings{0, 1, 7};

} // namespace

// The detail test comes first, so a corona node can be dropped as well. A null record skips both
// tests and goes to the base factory; callers must accept a null result.
vantor::Ptr<vantor::scene::ISceneNode>
CCustomColladaFactory::createNode(const vantor::collada::CColladaDatabase& database,
                                  const vantor::collada::TResRef<vantor::collada::SNode>& record,
                                  vantor::collada::CRootSceneNode* root) {
    if (record && IsRemovedAtDetailLevel(record.get(vantor::collada::SNode::extra).followString(0))) {
        return nullptr;
    }
    const char* name = record ? record.get(vantor::collada::SNode::name) : nullptr;
    // The match is case-sensitive and may sit anywhere in the name: "lamp_coronas_01" becomes a
    // corona node, "Coronas" does not.
    if (name != nullptr && std::strstr(name, "coronas") != nullptr) {
        return vantor::Ptr<vantor::scene::ISceneNode>(new CCoronaSceneNode(database, record));
    }
    return CColladaFactory::createNode(database, record, root);
}

vantor::Ptr<vantor::collada::CColladaCameraSceneNode>
CCustomColladaFactory::createCamera(const vantor::collada::CColladaDatabase& database,
                                    const vantor::collada::TResRef<vantor::collada::SCamera>& record,
                                    vantor::collada::CRootSceneNode* /*root*/) {
    return vantor::Ptr<vantor::collada::CColladaCameraSceneNode>(new CCustomColladaCameraSceneNode(database, record));
}

vantor::Ptr<vantor::scene::CLightSceneNode>
CCustomColladaFactory::createLight(const vantor::collada::CColladaDatabase& database,
                                   const vantor::collada::TResRef<vantor::collada::SLight>& record,
                                   vantor::collada::CRootSceneNode* /*root*/) {
    return vantor::Ptr<vantor::scene::CLightSceneNode>(new CCustomColladaLightSceneNode(database, record));
}

vantor::Ptr<vantor::video::ITexture>
CCustomColladaFactory::getTexture(const vantor::collada::CColladaDatabase& database,
                                  vantor::video::IVideoDriver* driver,
                                  vantor::collada::TResRef<vantor::collada::SImage> image) {
    const vantor::CDevice* device = GetEngineDevice();
    const char* fileName = image ? image.get(vantor::collada::SImage::fileName) : nullptr;
    // The game's loading goes through the engine device's driver only; scenes built for another driver (tools,
    // previews) keep the engine's lookup.
    if (fileName != nullptr && driver != nullptr && device != nullptr && device->getVideoDriver() == driver) {
        // A null result is no failure here: control falls through to the base lookup below, which
        // also serves images without a file name.
        if (vantor::Ptr<vantor::video::ITexture> texture = LoadGameTexture(fileName, true)) {
            return texture;
        }
    }
    return CColladaFactory::getTexture(database, driver, image);
}

vantor::Ptr<vantor::collada::IMesh>
CCustomColladaFactory::createSkinnedMesh(const vantor::collada::CColladaDatabase& database,
                                         vantor::video::IVideoDriver* driver,
                                         const vantor::collada::TResRef<vantor::collada::SController>& record,
                                         vantor::collada::CRootSceneNode* root) {
    // A skinned mesh reads its source geometry on the processor: the source's buffers, built next, keep the
    // engine's settings (client memory) rather than going to the device and dropping their copies.
    if (!m_levelSceneBuilding) {
        // This outlasts the call: meshes made later also get the engine's buffer settings until
        // SetSceneFlag(true). During a level's hold the flag is left alone, since
        // BeginLevelSceneBuilding has already cleared it and EndLevelSceneBuilding will restore
        // it.
        m_sceneFlag = 0;
    }
    if (m_skinFlag == 0) {
        return CColladaFactory::createSkinnedMesh(database, driver, record, root);
    }
    // The materials are bound after this returns: the mesh chooses their techniques as they come. Software
    // skinning reuses its result within a frame, as the engine's skinned meshes do.
    return vantor::Ptr<vantor::collada::IMesh>(new CCustomSkinnedMesh(database, driver, record, root, true));
}

// The flag is read at each call, so two meshes of one scene can get different settings if a
// skinned mesh was created between them.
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

void CCustomColladaFactory::BeginLevelSceneBuilding() {
    // Without this return a second call would save the flag the first one had cleared. With the
    // flag at 1, the first call saves 1 and sets 0; a second would save 0, and the 1 would be
    // lost.
    if (m_levelSceneBuilding) {
        return;
    }
    m_sceneFlagBeforeLevel = m_sceneFlag;
    m_sceneFlag = 0;
    m_levelSceneBuilding = true;
}

void CCustomColladaFactory::EndLevelSceneBuilding() {
    if (!m_levelSceneBuilding) {
        return;
    }
    // Overwrites whatever SetSceneFlag stored during the hold. The check above keeps an unmatched
    // call from bringing back a stale saved value.
    m_sceneFlag = m_sceneFlagBeforeLevel;
    m_levelSceneBuilding = false;
}

// The bounds depend on the distances, the distance factor and the margin, so a change of margin
// means redoing every level. The factor is read once, so that all levels use the same value.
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
    // A ratio of 2 stores 4 and 0.5 stores 0.25, and GetDistanceMultiplier returns this squared
    // value. The default table does not depend on it and needs no rebuild.
    m_distanceMultiplier = ratio * ratio;
}

void CCustomColladaFactory::SetLodDistance(int level, float distance) {
    if (level < 0 || level >= kLodLevelCount) {
        return;
    }
    // Stored as well as applied, so that a later RebuildDefaultTable keeps this level's distance.
    // An index outside 0 to kLodLevelCount - 1 changes nothing.
    m_defaultDistances[level] = distance;
    ApplyLodDistance(m_defaultTable, level, distance, GetLodDistanceFactor(), m_hysteresisMargin);
}

void CCustomColladaFactory::SetLodParameters(float margin, const float (&distances)[kLodLevelCount]) {
    // Must come before SetLodHysteresis, which rebuilds the table from these distances.
    std::copy(std::begin(distances), std::end(distances), m_defaultDistances);
    SetLodHysteresis(margin);
}
