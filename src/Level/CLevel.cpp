#include "Level/CLevel.h"

#include "Events/GlobalEventManager.h"
#include "GameThread/GameThreadState.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/NodeGameDataFlags.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentIrradianceVolume.h"
#include "Objects/Records/CComponentMesh.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/PlayerComponent.h"

#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/io/IWriteFile.h"
#include "vantor/irradiance/CIrradianceManager.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/IVideoDriver.h"

#include <string>

#include <cstring>

namespace {
CLevel* s_level = nullptr;

// The irradiance manager of the engine's scene (the video driver's), made on first use; null without a driver.
vantor::irradiance::CIrradianceManager* GetSceneIrradiance() {
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    return driver != nullptr ? driver->getIrradianceManager() : nullptr;
}
} // namespace

CLevel* GetLevel() {
    return s_level;
}

CLevel::CLevel() {
    s_level = this;
}

CLevel::~CLevel() {
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->ClearPostedEvents();
        global->ApplyQueuedRemovals();
        global->Clear();
    }
    // The level's irradiance volumes go with it.
    if (vantor::irradiance::CIrradianceManager* irradiance = GetSceneIrradiance()) {
        irradiance->clear();
    }
    if (s_level == this) {
        s_level = nullptr;
    }
    // The records go with the level: the lights it still holds must not point at them.
    for (const vantor::Ptr<vantor::scene::ISceneNode>& light : m_lightNodes) {
        light->setGameData(nullptr);
    }
}

void CLevel::Update(int elapsedMs) {
    m_levelTime += elapsedMs;
    m_zoneManager.PreUpdate(elapsedMs);
    m_zoneManager.Update(elapsedMs);
    StorePreviousPositions();
    CObjectPoolManager::Update(elapsedMs);
}

TGameData* CLevel::GetGameDataBuffer() {
    return &m_gameData.emplace_back();
}

void CLevel::AddLightNode(const vantor::Ptr<vantor::scene::ISceneNode>& light, bool flag) {
    if (!light) {
        return;
    }
    m_lightNodes.push_back(light);
    if (flag) {
        SetNodeGameDataFlags(light.get(), TGameData::LEVEL_LIGHT, true);
    }
}

vantor::Ptr<vantor::scene::ISceneNode> CLevel::FindLightNode(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (const vantor::Ptr<vantor::scene::ISceneNode>& light : m_lightNodes) {
        const vantor::scene::ISceneNode* parent = light->getParent();
        if (std::strcmp(light->getName(), name) == 0 ||
            (parent != nullptr && std::strcmp(parent->getName(), name) == 0)) {
            return light;
        }
    }
    return nullptr;
}

TGameDataLightMat* CLevel::InternLightMaterialData(const TGameDataLightMat& key) {
    for (const std::unique_ptr<TGameDataLightMat>& record : m_lightMaterialData) {
        if (*record == key) {
            return record.get();
        }
    }
    m_lightMaterialData.push_back(std::make_unique<TGameDataLightMat>(key));
    return m_lightMaterialData.back().get();
}

bool CLevel::LoadIrradianceVolume(CDataStream& stream) {
    CComponentBase placement;
    CComponentMesh mesh;
    CComponentIrradianceVolume volume;
    CComponentBase::Load(placement, stream);
    CComponentMesh::Load(mesh, stream);
    CComponentIrradianceVolume::Load(volume, stream);

    const std::string fileName = m_levelName + "_" + std::to_string(placement.id) + ".irr";
    vantor::CDevice* device = GetEngineDevice();
    vantor::io::IFileSystem* fileSystem = device != nullptr ? device->getFileSystem() : nullptr;
    vantor::irradiance::CIrradianceManager* irradiance = GetSceneIrradiance();
    if (fileSystem == nullptr || irradiance == nullptr || !fileSystem->fileExists(fileName.c_str())) {
        return false;
    }
    irradiance->load(fileName.c_str());
    return true;
}

void CLevel::SetPooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    if (index < 0) {
        return;
    }
    if (static_cast<size_t>(index) >= m_pooledSceneNodes.size()) {
        m_pooledSceneNodes.resize(static_cast<size_t>(index) + 1);
    }
    m_pooledSceneNodes[static_cast<size_t>(index)] = node;
}

vantor::Ptr<vantor::scene::ISceneNode> CLevel::AcquirePooledSceneNode(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_pooledSceneNodes.size()) {
        return nullptr;
    }
    vantor::Ptr<vantor::scene::ISceneNode> node;
    node.swap(m_pooledSceneNodes[static_cast<size_t>(index)]);
    if (node) {
        node->setVisible(true);
    }
    return node;
}

void CLevel::ReleasePooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    if (node) {
        node->remove();
    }
    SetPooledSceneNode(index, node);
}

PlayerComponent* CLevel::GetPlayerComponent() const {
    if (m_player == nullptr) {
        return nullptr;
    }
    return static_cast<PlayerComponent*>(m_player->GetComponent(COMPONENT_PLAYER));
}

IComponent* CLevel::GetPlayerMechComponent() const {
    constexpr int32_t kPlayerMech = 52;
    return m_player != nullptr ? m_player->GetComponent(kPlayerMech) : nullptr;
}

CGameObject* CLevel::FindObjectInActiveZones(int32_t id) const {
    for (const CZone* zone : m_zoneManager.GetZones()) {
        if (zone->GetActiveCount() > 0) {
            if (CGameObject* object = zone->FindObject(id)) {
                return object;
            }
        }
    }
    return nullptr;
}

bool CLevel::RayCast(const vantor::core::vector3df& start, const vantor::core::vector3df& offset,
                     vantor::core::vector3df& point, vantor::core::vector3df& normal, uint16_t group, uint16_t mask,
                     CGameObject* const* ignore) const {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    return physics != nullptr && physics->RayTest(start, start + offset, point, normal, group, mask, ignore);
}

bool CLevel::RayCastWithIgnore(float radius, const vantor::core::vector3df& start, const vantor::core::vector3df& end,
                               vantor::core::vector3df& point, vantor::core::vector3df& normal, uint16_t group,
                               uint16_t mask, CGameObject* const* ignore) const {
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    float fraction = 0.0f;
    CGameObject* object = nullptr;
    return physics != nullptr &&
           physics->SphereSweepTest(radius, start, end, point, normal, fraction, object, group, mask, ignore);
}

CGameObject* CLevel::GetPhysicsBodyHandle() const {
    const CPhysicsWorld* physics = CPhysicsWorld::Get();
    return physics != nullptr ? physics->GetLastHitObject() : nullptr;
}

void CLevel::StartScreenFlash(int32_t playerIndex, int32_t objectId, int32_t durationMs, int32_t value,
                              int32_t /*unused1*/, int32_t /*unused2*/, int32_t fadeOutMs, float fadeRate) {
    m_lastScreenFlash = {playerIndex, objectId, durationMs, value, fadeOutMs, fadeRate};
    ++m_screenFlashCount;
}

bool CLevel::LoadHudLayout(vantor::io::IReadFile& file) {
    int32_t version = 0;
    const int32_t size = file.getSize() - file.getPos();
    if (size < static_cast<int32_t>(sizeof version) || file.read(&version, sizeof version) != sizeof version ||
        version != kHudLayoutVersion) {
        return false;
    }
    std::vector<uint8_t> records(static_cast<size_t>(size) - sizeof version);
    const auto count = static_cast<int32_t>(records.size());
    if (count > 0 && file.read(records.data(), count) != count) {
        return false;
    }
    m_hudLayoutRecords = std::move(records);
    return true;
}

bool CLevel::SaveHudLayout(vantor::io::IWriteFile& file) {
    const int32_t version = kHudLayoutVersion;
    const auto count = static_cast<int32_t>(m_hudLayoutRecords.size());
    return file.write(&version, sizeof version) == sizeof version &&
           (count == 0 || file.write(m_hudLayoutRecords.data(), count) == count);
}
