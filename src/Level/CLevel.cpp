#include "Level/CLevel.h"

#include "AI/CAIController.h"
#include "AI/HFSMManager.h"
#include "AI/NPCBarksManager.h"
#include "Device/DeviceOptions.h"
#include "Events/GlobalEventManager.h"
#include "GameThread/GameThreadState.h"
#include "Level/CTemplateIrradianceVolume.h"
#include "Level/CZone.h"
#include "Level/ILevelHost.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/NodeGameDataFlags.h"
#include "Objects/Records/CComponentAIController.h"
#include "Objects/Records/CComponentDifficultyLevels.h"
#include "Objects/Records/CComponentEnemyGrenades.h"
#include "Objects/Records/CComponentHFSMController.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CGameCamera.h"
#include "Player/CWeaponUpgrades.h"
#include "Player/PlayerComponent.h"
#include "Player/THitRecord.h"
#include "Render/CEffectsManager.h"
#include "Render/CTrailManager.h"
#include "Render/EngineParticles.h"
#include "Render/ISceneFrameHost.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"
#include "lumet/EmitterFrameHooks.h"

#include "vantor/CDevice.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/io/IWriteFile.h"
#include "vantor/irradiance/CIrradianceManager.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {
CLevel* s_level = nullptr;
uint32_t s_levelsMade = 0;
float s_levelTimer = -1.0f;
bool s_levelTimerPaused = false;
bool s_startSpawnChosen = false;
// Instances a new scene-instance pool starts with.
constexpr int32_t kNewNodePoolSize = 7;

// The irradiance manager of the engine's scene (the video driver's), made on first use; null without a driver.
vantor::irradiance::CIrradianceManager* GetSceneIrradiance() {
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    return driver != nullptr ? driver->getIrradianceManager() : nullptr;
}

// The emitters' occlusion test: a closest-hit ray of the physics world (group 1, mask 0x76E7) from the active
// camera to the point hits something.
bool IsHiddenFromCamera(const vantor::core::vector3df& point) {
    constexpr uint16_t kOcclusionGroup = 1;
    constexpr uint16_t kOcclusionMask = 0x76E7;
    vantor::CDevice* device = GetEngineDevice();
    vantor::scene::CSceneManager* scene = device != nullptr ? device->getSceneManager() : nullptr;
    const vantor::scene::ICameraSceneNode* camera = scene != nullptr ? scene->getActiveCamera().get() : nullptr;
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (camera == nullptr || physics == nullptr) {
        return false;
    }
    vantor::core::vector3df hit;
    vantor::core::vector3df normal;
    return physics->RayTest(camera->getAbsolutePosition(), point, hit, normal, kOcclusionGroup, kOcclusionMask);
}

// The multiplayer manager while a multiplayer session exists, else null.
GameMpManager* LevelSession() {
    return GameMpManager::GetMultiplayerGame();
}

template <class Record>
const Record* LevelLibraryRecord(const CGameObjectManager& library, int32_t templateId, int32_t typeId) {
    return ComponentDataCast<Record>(library.GetComponentData(templateId, typeId));
}
} // namespace

CLevel* GetLevel() {
    return s_level;
}

float CLevel::GetLevelTimer() {
    return s_levelTimer;
}

void CLevel::SetLevelTimer(float seconds) {
    s_levelTimer = seconds;
}

void CLevel::SetLevelTimerPaused(bool paused) {
    s_levelTimerPaused = paused;
}

bool CLevel::IsLevelTimerPaused() {
    return s_levelTimerPaused;
}

bool CLevel::IsStartSpawnChosen() {
    return s_startSpawnChosen;
}

void CLevel::SetStartSpawnChosen(bool chosen) {
    s_startSpawnChosen = chosen;
}

void CLevel::SObjectives::Reset() {
    secondary.clear();
    done.clear();
    succeeded.clear();
    remove.clear();
    showHint = false;
    popupPending = false;
    primaryComplete = false;
    displayTimeMs = 0;
    panelAlpha = 0;
}

// The fields took their first values with the pool base (steps 1 and 2). Steps the level has no part
// for yet (the particle system's occlusion test, the control schemes, the state-machine manager, the sky
// boxes) come with their subsystems.
CLevel::CLevel() : m_serial(++s_levelsMade), m_frameHost(*this, m_zoneManager), m_restart(*this) {
    // 4. The interface's level timer.
    s_levelTimer = -1.0f;
    s_levelTimerPaused = false;
    // 6. A level that still runs goes first, whole, before anything of this one is made; the session's
    // participants are emptied only after it, since its teardown takes their objects out of its zones.
    if (CLevel* previous = s_level) {
        delete previous;
        s_level = nullptr;
    }
    // 5. A multiplayer session starts the level without participants and without flags.
    if (GameMpManager* session = LevelSession()) {
        session->ClearPlayers();
        m_flagRecords[0].objectId = 0;
        m_flagRecords[1].objectId = 0;
    }
    m_engineParticlesBefore = LiveEngineParticleSystems();
    // 7. The level's own object library, the pools' source, and its difficulty levels.
    m_objectLibrary = std::make_unique<CGameObjectManager>(1);
    SetObjectManager(m_objectLibrary.get());
    m_difficultyLevels = LevelLibraryRecord<CComponentDifficultyLevels>(*m_objectLibrary, kDifficultyLevelsTemplateId,
                                                                        kDifficultyLevelsDataType);
    // 8. One effect pool per library effect.
    InitEffectPools();
    // 9. The level also hosts the game's frame while it runs.
    s_level = this;
    SetSceneFrameHost(&m_frameHost);
    // Emitters that ask for it are hidden while the world stands between them and the camera.
    lumet::SetOcclusionTest(&IsHiddenFromCamera);
    // 11. The interface and button pointers start empty; the timed texts are idle (with their subsystem).
    s_startSpawnChosen = false;
    ILevelHost* host = GetLevelHost();
    // 12. The in-game sprite sheets.
    if (host != nullptr) {
        host->LoadLevelSprites();
    }
    // 13. The control schemes, inactive, with the rest of the level's interface objects.
    m_ui = CreateLevelUi(*this);
    // 14. The script host (a fresh Lua state unless the menus made one) and the AI director.
    CScriptManager::CreateInstance();
    m_aiController = std::make_unique<CAIController>(
        LevelLibraryRecord<CComponentAIController>(*m_objectLibrary, kAIControllerTemplateId, kAIControllerDataType));
    m_hfsmManager = std::make_unique<HFSMManager>();
    m_hfsmManager->Init(LevelLibraryRecord<CComponentHFSMController>(*m_objectLibrary, kHFSMControllerTemplateId,
                                                                     kHFSMControllerDataType));
    // 15. The enemies' grenades.
    m_enemyGrenades = LevelLibraryRecord<CComponentEnemyGrenades>(
        *m_objectLibrary, LevelSession() != nullptr ? kEnemyGrenadesMultiplayerTemplateId : kEnemyGrenadesTemplateId,
        kEnemyGrenadesDataType);
    // 16.
    CreatePostEffects();
    // 18. Device motion as the player's settings say.
    if (host != nullptr) {
        host->ApplyDeviceMotionSetting();
    }
    // 19.
    m_fogController = std::make_unique<CFogController>(this);
    // 20.
    m_objectives.Reset();
}

// The teardown: what the level made goes, in the order of the steps below. A destroyed object leaves the
// zones' lists at once, and the zone manager's teardown makes pooled objects and players forget their
// zones, so nothing deleted later is reached through a zone. Steps the level has no part for yet
// (interfaces, buttons, popups, HUD, control schemes, sky boxes and the trail manager) come with their
// subsystems.
CLevel::~CLevel() {
    // The level's bodies leave the physics world with their objects: a step on the worker ends first.
    if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        physics->WaitStep();
    }
    ReleaseSceneFlag();
    if (GetSceneFrameHost() == &m_frameHost) {
        SetSceneFrameHost(nullptr);
    }
    lumet::SetOcclusionTest({});
    // Objects a hook asked to delete go first, while their zones still list them.
    DeletePendingObjects();
    if (CWeaponUpgrades* upgrades = CWeaponUpgrades::Get()) {
        upgrades->UnbindLevel();
    }
    GameMpManager* session = LevelSession();
    ILevelHost* host = GetLevelHost();

    // 1. Sound and released effects stop; the tutorial's sheets go.
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->EndCutsceneSounds(true);
        sound->StopAllSounds();
        sound->StopLevelSounds();
        sound->ClearAttachedEmitters();
    }
    if (CEffectsManager* effects = CEffectsManager::Get()) {
        effects->ForgetReleased();
    }
    if (host != nullptr) {
        host->UnloadTutorialSprites();
    }
    ReleasePostEffects();
    // 2. The fog, and the trail the loading screen added.
    m_fogController.reset();
    if (CTrailManager* trails = CTrailManager::Get()) {
        trails->RemoveFirstTrails();
    }
    // 3. The local player's behaviour and rides stop.
    if (PlayerComponent* player = GetPlayerComponent()) {
        player->SetEnabled(false);
    }
    DeactivatePlayerRideComponents();
    // 4. The single-player player object.
    if (session == nullptr) {
        m_player.reset();
    }
    // 5.
    NPCBarksManager::DestroyForLevel();
    // 7. The level properties, the zones with what they own (the zone manager itself stays, empty, for the
    // pools' objects that still reach it), and the collision zones' components (the set itself outlives the
    // pools' objects, whose behaviours still leave it); the session's participants go.
    m_levelProperties.reset();
    m_zoneManager.Clear();
    m_collisionZoneSet.Clear();
    if (session != nullptr) {
        session->ClearPlayers();
        session->ClearVehicles();
        session->ClearMechs();
        session->ClearWeaponTypes();
    }
    m_participantObjects.clear();
    // 12. - 13. The interface objects, before the sprite sheets they draw from.
    m_ui.reset();
    // 9. The level's texts and in-game sprite sheets.
    if (host != nullptr) {
        host->UnloadLevelResources();
    }
    // 10. The AI director, the state machines still held and the script host, with every script thread.
    m_aiController.reset();
    m_hfsmManager.reset();
    CScriptManager::DestroyInstance();
    // 11.
    m_powerUpRespawns.clear();
    m_droppedObjects.clear();
    m_camera.reset();
    m_lockOnMarker.reset();
    m_hudObjects.clear();
    if (m_levelCamera) {
        vantor::scene::CSceneManager* scene = GetSceneManager();
        // The camera the scene had before the level looks again (the front end's).
        if (scene != nullptr && scene->getActiveCamera().get() == m_levelCamera.get()) {
            scene->setActiveCamera(m_cameraBeforeLevel);
        }
        m_levelCamera->remove();
        m_levelCamera = nullptr;
    }
    for (const vantor::Ptr<vantor::scene::ISceneNode>& node : m_hiddenBeforeLevel) {
        node->setVisible(true);
    }
    m_hiddenBeforeLevel.clear();
    // 14. Every pooled object and effect, then the library they were built from.
    DestroyPools();
    m_objectLibrary.reset();
    SetObjectManager(nullptr);
    // 15. The sky boxes leave the scene.
    for (SSkyBox& sky : m_skyBoxes) {
        if (sky.node) {
            sky.node->remove();
        }
    }
    m_skyBoxes.clear();
    m_nodePools.clear();
    // 16. The global event manager drops its receivers and queues.
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->ClearPostedEvents();
        global->ApplyQueuedRemovals();
        global->Clear();
    }
    // 17. The level's irradiance volumes and physics world.
    if (vantor::irradiance::CIrradianceManager* irradiance = GetSceneIrradiance()) {
        irradiance->clear();
    }
    if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        physics->DestroyWorld();
    }
    // 18. The records go with the level: the lights it still holds must not point at them.
    for (const vantor::Ptr<vantor::scene::ISceneNode>& light : m_lightNodes) {
        light->setGameData(nullptr);
    }
    m_lightNodes.clear();
    m_gameDataList.Clear();
    // The engine's particle systems went with the zones' scenes: the render data they shared goes too.
    ReleaseLevelEngineParticles(m_engineParticlesBefore);
    // 19.
    if (s_level == this) {
        s_level = nullptr;
    }
    // 20. The other members go in reverse order of declaration, then the pool base.
}

void CLevel::ForgetZoneInPlayers(const CZone* zone) {
    const auto forget = [zone](CGameObject* object) {
        if (object != nullptr && (object->GetZone() == zone || object->GetHomeZone() == zone)) {
            object->ForgetZones();
        }
    };
    forget(m_player.get());
    forget(m_camera.get());
    for (const std::unique_ptr<CGameObject>& participant : m_participantObjects) {
        forget(participant.get());
    }
    if (GameMpManager* session = LevelSession()) {
        for (const MpPlayer& participant : session->GetPlayers()) {
            forget(participant.gameObject);
        }
    }
}

void CLevel::SetPlayer(std::unique_ptr<CGameObject> player) {
    m_player = std::move(player);
}

void CLevel::SetCamera(std::unique_ptr<CGameCamera> camera) {
    m_camera = std::move(camera);
}

void CLevel::PreUpdate() {
    for (CZone* zone : m_zoneManager.GetZones()) {
        zone->ApplyPendingObjects();
    }
}

bool CLevel::IsPhysicsStepDue() const {
    const CPhysicsWorld* physics = CPhysicsWorld::Get();
    return physics != nullptr && physics->HasWorld();
}

bool CLevel::KeepsObject(const CGameObject* object) const {
    if (object == m_player.get() || object == m_camera.get()) {
        return true;
    }
    if (const GameMpManager* session = LevelSession()) {
        for (const MpPlayer& participant : session->GetPlayers()) {
            if (participant.gameObject == object) {
                return true;
            }
        }
    }
    return false;
}

void CLevel::SetLevelProperties(std::unique_ptr<CComponentLevelProperties> properties) {
    m_levelProperties = std::move(properties);
}

vantor::video::SColor CLevel::GetDefaultFogColor() const {
    if (m_levelProperties == nullptr) {
        return vantor::video::SColor(255, 255, 255, 255);
    }
    const std::array<uint8_t, 4> color = m_levelProperties->ForViewDistanceLevel(GetDeviceViewDistanceLevel()).color;
    return vantor::video::SColor(color[0], color[1], color[2], color[3]);
}

float CLevel::GetDefaultFogNear() const {
    return m_levelProperties != nullptr ? m_levelProperties->ForViewDistanceLevel(GetDeviceViewDistanceLevel()).fogNear
                                        : kDefaultFogNear;
}

float CLevel::GetDefaultFogFar() const {
    return m_levelProperties != nullptr ? m_levelProperties->ForViewDistanceLevel(GetDeviceViewDistanceLevel()).fogFar
                                        : kDefaultFogFar;
}

bool CLevel::IsHoverBikeAllowed() const {
    return m_levelProperties != nullptr && m_levelProperties->hoverBikeAllowed;
}

void CLevel::StartTimer(float seconds) {
    if (HasActiveInterface()) {
        s_levelTimer = seconds;
    }
}

void CLevel::PauseTimer(bool paused) {
    if (HasActiveInterface()) {
        s_levelTimerPaused = paused;
    }
}

void* CLevel::GetGameDataBuffer(size_t /*size*/) {
    return m_gameDataList.Allocate();
}

TGameData* CLevel::CreateGameData() {
    auto* data = new (GetGameDataBuffer(sizeof(TGameData))) TGameData();
    data->OnAttach();
    return data;
}

void CLevel::RegisterLight(const vantor::Ptr<vantor::scene::ISceneNode>& light, bool mark) {
    if (!light) {
        return;
    }
    m_lightNodes.push_back(light);
    if (mark) {
        SetNodeGameDataFlags(light.get(), TGameData::LEVEL_LIGHT, true);
    }
}

vantor::Ptr<vantor::scene::ISceneNode> CLevel::FindLight(const char* name) const {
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

TGameDataLightMat* CLevel::FindOrAddLightMat(const TGameDataLightMat& value) {
    return m_lightMats.FindOrAdd(value);
}

bool CLevel::LoadIrradianceVolume(CDataStream& stream) {
    CTemplateIrradianceVolume record;
    record.Load(stream);

    const std::string fileName = m_levelName + "_" + std::to_string(record.base.id) + ".irr";
    vantor::CDevice* device = GetEngineDevice();
    vantor::io::IFileSystem* fileSystem = device != nullptr ? device->getFileSystem() : nullptr;
    vantor::irradiance::CIrradianceManager* irradiance = GetSceneIrradiance();
    if (fileSystem == nullptr || irradiance == nullptr || !fileSystem->fileExists(fileName.c_str())) {
        return false;
    }
    irradiance->load(fileName.c_str());
    return true;
}

int32_t CLevel::FindOrCreateNodePool(const char* path, bool withShadows) {
    if (path == nullptr || path[0] == '\0') {
        return -1;
    }
    const std::string_view full(path);
    const size_t slash = full.find_last_of("\\/");
    const std::string name(slash == std::string_view::npos ? full : full.substr(slash + 1));
    auto found = std::find_if(m_nodePools.begin(), m_nodePools.end(),
                              [&](const SNodePool& entry) { return entry.name == name; });
    if (found == m_nodePools.end()) {
        auto pool = std::make_unique<CScNodesPool>(path);
        pool->ReleaseAll(kNewNodePoolSize);
        m_nodePools.push_back({name, std::move(pool)});
        found = m_nodePools.end() - 1;
    }
    if (withShadows) {
        found->pool->EnableShadows();
    }
    return static_cast<int32_t>(found - m_nodePools.begin());
}

CScNodesPool* CLevel::GetNodePool(int32_t index) const {
    return index >= 0 && index < GetNodePoolCount() ? m_nodePools[static_cast<size_t>(index)].pool.get() : nullptr;
}

void CLevel::SetPooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    if (index < 0 || !node) {
        return;
    }
    while (GetNodePoolCount() <= index) {
        m_nodePools.push_back({std::string(), std::make_unique<CScNodesPool>(std::string())});
    }
    m_nodePools[static_cast<size_t>(index)].pool->Add(node);
}

vantor::Ptr<vantor::scene::ISceneNode> CLevel::AcquirePooledSceneNode(int32_t index) {
    CScNodesPool* pool = GetNodePool(index);
    return pool != nullptr ? pool->Acquire() : nullptr;
}

void CLevel::ReleasePooledSceneNode(int32_t index, const vantor::Ptr<vantor::scene::ISceneNode>& node) {
    if (!node) {
        return;
    }
    node->remove();
    if (CScNodesPool* pool = GetNodePool(index)) {
        pool->Release(node.get());
    }
}

void CLevel::StartScreenFlash(int32_t playerIndex, int32_t objectId, int32_t durationMs, int32_t value,
                              int32_t /*unused1*/, int32_t /*unused2*/, int32_t fadeOutMs, float fadeRate) {
    m_lastScreenFlash = {playerIndex, objectId, durationMs, value, fadeOutMs, fadeRate};
    ++m_screenFlashCount;
}

