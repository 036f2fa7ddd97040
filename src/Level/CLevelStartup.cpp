// The level's start-up after loading (PostLoad, one step a frame) and its start when play begins (Init); its
// restart and reset to a checkpoint are CLevelRestart's.

#include "AI/CAIController.h"
#include "AI/NPCBarksManager.h"
#include "Data/CDataStream.h"
#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/ILevelHost.h"
#include "Level/ILevelUi.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/CGrenadeComponent.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Physics/CCarCollisionWorld.h"
#include "Physics/CPlayerBikeComponent.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Physics/CPlayerRideComponents.h"
#include "Player/CGameCamera.h"
#include "Player/CPlayerCaughtComponent.h"
#include "Player/CPlayerCinematicComponent.h"
#include "Player/CPlayerLimitedControlComponent.h"
#include "Player/CPlayerSentinelComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/CWeaponUpgrades.h"
#include "Player/PlayerComponent.h"
#include "Script/CScriptManager.h"

#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kDefaultPlayerTemplate = 15;
constexpr int kLastPostLoadStep = 21;
constexpr int32_t kFirstRuntimeId = 900000;

// Loads the Lua text as a chunk of that name and runs it; nothing for an empty text.
void RunLevelChunk(CScriptManager& scripts, const vantor::core::stringc& text, const char* chunkName) {
    if (!text.empty()) {
        scripts.LoadChunk(text.c_str(), text.size(), chunkName, true);
    }
}

// One player outside a session; in one, every slot up to the local player's and those the session holds.
// A session's level makes a record for every player id, 0 to 11, each with its avatar; a single-player level
// makes its one player.
int StartingPlayerCount() {
    return GameMpManager::GetMultiplayerGame() != nullptr ? MpManager::kMaxPlayers : 1;
}

} // namespace

bool CLevel::PostLoad(int step) {
    switch (step) {
    case 0:
        // The cars of the level register again as they start.
        CCarCollisionWorld::ClearCarsOfLevel();
        break;
    case 4:
        // Shot messages name a weapon by its index among the library's weapon types.
        if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
            if (const CGameObjectManager* library = GetObjectManager()) {
                library->ForEachTemplateWithComponent(COMPONENT_WEAPON, [session](int32_t templateId, IComponentData*) {
                    session->AddWeaponType(templateId);
                });
                library->ForEachTemplateWithComponent(
                    CGrenadeComponent::kTypeId,
                    [session](int32_t templateId, IComponentData*) { session->AddGrenadeType(templateId); });
            }
            session->ResetOutgoingPacket();
            session->ResetPlayerPackets();
        }
        break;
    case 6:
        m_zoomTimeLeft = -1;
        m_requestedFov = kDefaultFov;
        m_zoomTargetFov = kDefaultFov;
        s_currentFov = kDefaultFov;
        m_lodScaleFlag = true;
        break;
    case 8:
        if (m_levelProperties != nullptr) {
            s_programFlag14 = m_levelProperties->flag14;
            ILevelHost* host = GetLevelHost();
            if (host != nullptr && (m_levelProperties->tutorialFlagA || m_levelProperties->tutorialFlagB)) {
                host->LoadLevelSprite("tutorial.bsprite");
            }
            if (host != nullptr && !m_levelProperties->textTable.empty()) {
                host->LoadLevelTextTables(m_levelProperties->textTable.c_str());
            }
            StartLevelScript();
        }
        break;
    case 10:
        m_whiteFlashTime = 0;
        break;
    case 12:
        CreatePlayers(StartingPlayerCount());
        break;
    case 14:
        // The scene takes its time from its own clock once.
        if (vantor::scene::CSceneManager* scene = GetSceneManager()) {
            scene->onAnimate(vantor::scene::CSceneManager::kReadTimer, false);
        }
        break;
    case 16:
        if (m_aiController != nullptr) {
            m_aiController->Reset();
        }
        break;
    case 17:
        m_damageDirection.timer = -1.0f;
        break;
    case 18:
        m_zoneManager.OnLevelLoaded();
        NPCBarksManager::CreateForLevel();
        // The store's records and pick-ups of this level; bought weapons are given again, consumables used.
        if (CWeaponUpgrades* upgrades = CWeaponUpgrades::Get()) {
            upgrades->BindLevel();
            upgrades->ApplyAll();
        }
        break;
    case 20:
        if (CScriptManager* scripts = CScriptManager::GetInstance()) {
            scripts->StopAllThreads();
        }
        break;
    default:
        break;
    }
    return step > kLastPostLoadStep;
}

void CLevel::StartLevelScript() {
    CScriptManager* scripts = CScriptManager::GetInstance();
    if (scripts == nullptr || m_levelProperties == nullptr || m_levelProperties->levelScript.empty()) {
        return;
    }
    RunLevelChunk(*scripts, m_levelProperties->levelScript, "level");
    const std::string hook = "Obj" + std::to_string(m_levelProperties->id) + "_OnEnter";
    m_onEnterRef = scripts->GetFunctionRef(hook.c_str());
    if (m_onEnterRef.IsFunction()) {
        scripts->StartThread(m_onEnterRef.Get(), 0, nullptr, -1);
    }
}

void CLevel::CreatePlayers(int playerCount) {
    if (m_objectLibrary == nullptr) {
        return;
    }
    if (GameMpManager::GetMultiplayerGame() != nullptr) {
        CreateMpPlayers(playerCount);
        return;
    }
    int32_t playerTemplate = m_levelProperties != nullptr ? m_levelProperties->playerTemplate : -1;
    if (playerTemplate == -1) {
        playerTemplate = kDefaultPlayerTemplate;
    }
    SetPlayer(std::unique_ptr<CGameObject>(m_objectLibrary->CreateObject(playerTemplate, nullptr, nullptr)));
    CreateCameraForPlayer();
}

void CLevel::CreateCameraForPlayer() {
    // The camera object comes from template 6 as a level record of it would: the library makes a game camera
    // only for records, and the template's entries are shared, so the record is empty.
    CDataStream noInstanceData(4);
    CGameObject* camera = m_objectLibrary->CreateObjectFromStream(CGameCamera::kTemplateId, noInstanceData, nullptr);
    SetCamera(std::unique_ptr<CGameCamera>(dynamic_cast<CGameCamera*>(camera)));
    // The player's cinematic look-around drives this camera.
    if (auto* cinematic = dynamic_cast<CPlayerCinematicComponent*>(GetPlayerCinematicComponent())) {
        cinematic->SetCamera(m_camera.get());
    }
    // So do the player's caught and limited-control modes.
    CGameObject* player = GetPlayer();
    IComponent* caughtMode = player != nullptr ? player->GetComponent(CPlayerCaughtComponent::kTypeId) : nullptr;
    if (auto* caught = dynamic_cast<CPlayerCaughtComponent*>(caughtMode)) {
        caught->SetCamera(m_camera.get());
    }
    if (auto* limited = dynamic_cast<CPlayerLimitedControlComponent*>(GetPlayerLimitedControlComponent())) {
        limited->SetCamera(m_camera.get());
    }
    // The sentinel takeover hands this camera to the creature and back.
    if (auto* sentinel = dynamic_cast<CPlayerSentinelComponent*>(GetPlayerSentinelComponent())) {
        sentinel->SetCamera(m_camera.get());
    }
    // The jeep's chase camera takes this camera over while the player drives.
    if (auto* jeep = dynamic_cast<CPlayerJeepComponent*>(GetPlayerJeepComponent())) {
        jeep->SetCamera(m_camera.get());
    }
    // The player's hover-bike, car, mounted gun and mech keep it as theirs too.
    if (auto* bike = dynamic_cast<CPlayerBikeComponent*>(GetPlayerBikeComponent())) {
        bike->SetCamera(m_camera.get());
    }
    if (auto* car = dynamic_cast<CPlayerCarComponent*>(GetPlayerCarComponent())) {
        car->SetCamera(m_camera.get());
    }
    if (auto* gun = dynamic_cast<CPlayerMachineGunComponent*>(GetPlayerMachineGunComponent())) {
        gun->SetCamera(m_camera.get());
    }
    if (auto* mech = dynamic_cast<CPlayerMechComponent*>(GetPlayerMechComponent())) {
        mech->SetCamera(m_camera.get());
    }
}

void CLevel::StartPlayerView() {
    if (m_camera == nullptr) {
        return;
    }
    // The player took its weapon as it was made, before its camera existed: the camera looks through the weapon
    // in hand now (through a camera of its own scene without one), and stands at the player's eye for the
    // level's first frame.
    const PlayerComponent* player = GetPlayerComponent();
    const CWeaponManager* weapons = player != nullptr ? player->GetWeaponManager() : nullptr;
    const vantor::Ptr<vantor::scene::ISceneNode> weaponCamera =
        weapons != nullptr ? weapons->GetCurrentWeaponCamera() : vantor::Ptr<vantor::scene::ISceneNode>();
    m_camera->FollowNode(weaponCamera, weaponCamera != nullptr, false);
    m_camera->MakeActive();
}

void CLevel::Init() {
    // 5. The timed lists start empty; objects made during play take ids from 900000.
    m_powerUpRespawns.clear();
    m_droppedObjects.clear();
    m_nextRuntimeId = kFirstRuntimeId;
    // 3. The skip button starts disabled.
    m_skipButton = {};
    // 8. The player objects come into the world; in a session every participant but the local one stays
    // inactive.
    std::vector<CGameObject*> players{m_player.get(), static_cast<CGameObject*>(m_camera.get())};
    for (const std::unique_ptr<CGameObject>& participant : m_participantObjects) {
        players.push_back(participant.get());
    }
    const CGameObject* localPlayer = GetPlayer();
    for (CGameObject* player : players) {
        if (player != nullptr) {
            player->Init(nullptr);
            player->LoadSceneNode();
            player->SetId(CGameObject::NewUniqueId());
        }
    }
    for (const std::unique_ptr<CGameObject>& participant : m_participantObjects) {
        if (participant.get() != localPlayer) {
            participant->SetActive(false);
        }
    }
    // The player stands at the level's start, in its zone. The level camera, the view of a level without a
    // player camera, looks out from there along the spawn point's heading as a game camera would: along its
    // local +Y axis, +Z up.
    if (CSpawnPointObject* start = FindSpawnPoint(m_respawnSpawnPoint)) {
        if (m_player != nullptr) {
            m_player->SetPosition(start->GetPosition());
            // Shots count only from a shooter in an active zone, and the player's portal steps start
            // from its zone: without one it could hit nothing and never change zones.
            m_player->SetZone(start->GetZone());
        }
        m_zoneManager.SetCurrentZone(start->GetZone());
        if (m_levelCamera) {
            const vantor::core::vector3df& position = start->GetPosition();
            const vantor::core::matrix4 heading = RotationMatrixFromDegrees(start->GetRotation());
            m_levelCamera->setPosition(position);
            m_levelCamera->setTarget(position + heading.rotateVect(vantor::core::vector3df(0.0f, 100.0f, 0.0f)));
            m_levelCamera->setUpVector(heading.rotateVect(vantor::core::vector3df(0.0f, 0.0f, 1.0f)));
            m_levelCamera->updateAbsolutePosition();
        }
    }
    StartPlayerView();
    // A session's positions travel over the box of what the physics world holds once the players stand in it. A
    // client catches up with the running match once its level stands: the host's answer (the players, the match's
    // state) comes during play, after the participants above were set up.
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame()) {
        session->InitPositionQuantization();
        session->OnLevelInit();
        // Every visibility zone of the level exists now.
        session->CreateCompleteVisibilityList();
        if (!session->IsServer()) {
            session->MP_ClientSendRequestSnapshotMessage();
        }
    }
    // The lock-on marker of the player's weapons, hidden until a lock starts.
    CreateLockOnMarker();
    // 11. The interface views, with the player's controls layout and side; the normal one shows.
    CreateInterfaces();
    if (m_ui != nullptr) {
        m_ui->ResetQte();
    }
    // 12.
    SetupHudEffects();
    // 14. Every player (each participant's object in a session) takes the vehicle its spawn point names.
    for (CGameObject* player : players) {
        if (auto* component =
                player != nullptr ? dynamic_cast<PlayerComponent*>(player->GetComponent(COMPONENT_PLAYER)) : nullptr) {
            component->EnterSpawnVehicle();
        }
    }
    // 16. Without a default sky box the last one shows.
    if (m_defaultSkyBox == -1) {
        m_defaultSkyBox = static_cast<int32_t>(m_skyBoxes.size()) - 1;
    }
    m_currentSkyBox = m_defaultSkyBox;
    for (size_t i = 0; i < m_skyBoxes.size(); ++i) {
        if (const vantor::Ptr<CCustomSkyBoxSceneNode>& sky = m_skyBoxes[i].node) {
            sky->SetSkyRotation(vantor::core::quaternion());
            sky->setVisible(static_cast<int32_t>(i) == m_currentSkyBox);
        }
    }
    // 20. The shaders' level parameters; a parameter the shader set lacks is skipped.
    SetLevelShaderParameters();
    // 21. Colour grading from the level properties: on with their post-effect texture, off without one.
    ApplyColorGradingFromProperties();
    // 22.
    m_hurtFlashCooldownMs = 0;
    m_slowMotionKinds = 0;
    StopPostEffect();
    if (m_fogController != nullptr) {
        m_fogController->Reset();
    }
    m_interfaceForcedInCutscenes = false;
}

void CLevel::SetLevelShaderParameters() const {
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    vantor::video::CGlobalMaterialParameterManager* globals =
        driver != nullptr ? driver->getGlobalMaterialParameterManager() : nullptr;
    if (globals == nullptr) {
        return;
    }
    constexpr uint16_t kNone = vantor::video::CGlobalMaterialParameterManager::kNoId;
    if (const uint16_t bias = globals->getParameterID("TexLodBias"); bias != kNone && m_levelProperties != nullptr) {
        globals->setParameterFloat(bias, 0, m_levelProperties->textureLodBias);
    }
    if (const uint16_t viewport = globals->getParameterID("ViewportSizeInv");
        viewport != kNone && ScreenWidth > 0 && ScreenHeight > 0) {
        globals->setParameterVector2(viewport, 0,
                                     vantor::core::vector2d<float>(1.0f / static_cast<float>(ScreenWidth),
                                                                   1.0f / static_cast<float>(ScreenHeight)));
    }
}
