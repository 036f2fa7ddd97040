#include "Screens/CGameplayState.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CInGameInterface.h"
#include "HUD/CSpriteManager.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CDecalManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Render/CPSEffect.h"
#include "Render/CTracerSceneNode.h"
#include "Render/CVeskSceneManager.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CMatchResultsState.h"
#include "Screens/CMissionFailedState.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"
#include "lumet/CEmitterInstance.h"
#include "vantor/CDevice.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <iterator>

namespace {

// The ranks' insignia sheet an online match shows.
constexpr const char* kGameplayRanksSprite = "ranks.bsprite";

// Lets go of the trigger of the player's weapon: the level's own player, and in a match every participant's.
void StopPlayerFiring(const CGameObject* player) {
    const auto* component =
        player != nullptr ? dynamic_cast<const PlayerComponent*>(player->GetComponent(COMPONENT_PLAYER)) : nullptr;
    if (CWeaponManager* weapons = component != nullptr ? component->GetWeaponManager() : nullptr) {
        weapons->StopFire(0);
    }
}

void StopAllPlayersFiring(const CLevel& level) {
    StopPlayerFiring(level.GetPlayer());
    if (const GameMpManager* match = GameMpManager::GetMultiplayerGame()) {
        for (const MpPlayer& participant : match->GetPlayers()) {
            if (participant.gameObject != level.GetPlayer()) {
                StopPlayerFiring(participant.gameObject);
            }
        }
    }
}

void ReleaseDriverResources() {
    vantor::CDevice* device = GetEngineDevice();
    if (vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr) {
        driver->releaseResources();
    }
}

} // namespace

CGameplayState::CGameplayState(std::unique_ptr<CLevel> level)
    : m_level(level.release()), m_levelSerial(m_level != nullptr ? m_level->GetSerial() : 0) {
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        events->AddReceiver(EVENT_TOUCH_SCREEN_PRESS, this);
    }
}

// The receiver's own destructor takes it off the event manager.
CGameplayState::~CGameplayState() {
    EndLevel();
}

void CGameplayState::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    if (event->GetId() != EVENT_TOUCH_SCREEN_PRESS || static_cast<const EvTouchScreenPress*>(event)->pressed == 0) {
        return;
    }
    if (CLevel* level = GetLevel()) {
        level->OnScreenPressed();
    }
}

CLevel* CGameplayState::GetLevel() const {
    CLevel* running = ::GetLevel();
    return m_level != nullptr && running == m_level && running->GetSerial() == m_levelSerial ? running : nullptr;
}

void CGameplayState::EndLevel() {
    delete GetLevel();
    m_level = nullptr;
}

int CGameplayState::Enter() {
    ResetTouchListeners();
    CLevel* level = GetLevel();
    if (level != nullptr && !m_started) {
        m_started = true;
        level->Init();
    }
    if (level != nullptr) {
        level->RestorePlayerPlacement();
    }
    if (CGame* game = GetGameIfCreated()) {
        game->GetStateStack().MarkChanged();
    }
    // An online match shows ranks.
    const GameMpManager* match = GameMpManager::GetMultiplayerGame();
    CSpriteManager* sprites = CSpriteManager::Get();
    if (match != nullptr && !match->IsLocalConnection() && sprites != nullptr) {
        sprites->LoadSprite(kGameplayRanksSprite, false, true, 0, -1);
    }
    return 0;
}

void CGameplayState::Suspend() {
    const CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    if (ILevelUi* ui = level->GetUi()) {
        ui->PushControlsState();
        for (int32_t role = ILevelUi::CONTROL_MOVE; role <= ILevelUi::CONTROL_POWERS; ++role) {
            ui->EnableControl(static_cast<ILevelUi::EControlRole>(role), false);
        }
    }
    // A finger held on the fire button when the screen covered the level would otherwise fire on beneath it.
    StopAllPlayersFiring(*level);
}

void CGameplayState::Resume() {
    const CLevel* level = GetLevel();
    if (ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr) {
        ui->PopControlsState();
    }
}

void CGameplayState::Exit() {
    EndLevel();
    ReleaseDriverResources();
    if (CSpriteManager* sprites = CSpriteManager::Get()) {
        sprites->UnloadSprite(kGameplayRanksSprite);
    }
}

void CGameplayState::Update() {
    if (m_pendingState != nullptr) {
        // This state and its level go here; nothing below may touch them.
        if (CGame* game = GetGameIfCreated()) {
            game->GetStateStack().ChangeState(m_pendingState.release(), true);
            return;
        }
    }
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    if (WatchPlayerDeath(*level)) {
        return;
    }
    const CGame* game = GetGame();
    const int elapsedMs = game != nullptr ? game->GetFrameGameDelta() : 0;
    // The match's messages, start and clock before the level moves; the host's match work after it.
    GameMpManager* match = GameMpManager::GetMultiplayerGame();
    if (match != nullptr) {
        match->UpdateMatch();
    }
    level->Update(elapsedMs);
    if (match != nullptr && match == GameMpManager::GetMultiplayerGame()) {
        match->UpdateMatchFrame();
        // A lost connection takes the player out through its popup.
        if (const int32_t kind = match->TakePendingPopup(); kind >= 0) {
            if (CGame* running = GetGameIfCreated()) {
                running->GetStateStack().RequestPush(new CConnectionLostState(kind));
            }
        }
    }
    if (CDecalManager* decals = CDecalManager::Get()) {
        decals->Update(elapsedMs);
    }
    // With the physics worker the level begins the step when the frame starts drawing.
    if (CPhysicsWorld* physics = CPhysicsWorld::Get(); physics != nullptr) {
        if (physics->IsThreaded()) {
            physics->ScheduleStep(elapsedMs);
        } else {
            physics->StepSimulation(elapsedMs);
        }
    }
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame();
        session != nullptr && session->IsShowResultsRequested()) {
        ShowMatchResults(*session, *level);
    }
}

// The screens that may lie over a running match go (the pause menu, two match pop-ups of types 75 and 76, the
// controls editor, the message notice and the match menu), and the results come up over the level.
void CGameplayState::ShowMatchResults(GameMpManager& session, CLevel& level) {
    static constexpr int kScreensOverMatch[] = {
        StateTypeId::kPauseMenu, 75, 76, StateTypeId::kControlsCustomize, StateTypeId::kMessageNotice,
        StateTypeId::kMatchMenu};
    if (PlayerComponent* player = level.GetPlayerComponent()) {
        player->FadeOutBreathing();
    }
    session.SetShowResultsRequested(false);
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    CStateStack& stack = game->GetStateStack();
    const gxGameState* top = stack.GetTop();
    if (top != nullptr && std::any_of(std::begin(kScreensOverMatch), std::end(kScreensOverMatch),
                                      [top](int type) { return top->IsType(type); })) {
        stack.PopToKind(kTypeId);
    }
    stack.PushState(new CMatchResultsState());
}

bool CGameplayState::WatchPlayerDeath(CLevel& level) {
    const CGameObject* player = level.GetPlayer();
    if (GameMpManager::IsMultiplayerGame() || player == nullptr || !player->IsDead()) {
        m_deathTimeMs = 0;
        m_deathSeen = false;
        return false;
    }
    if (CSoundManager* sound = CSoundManager::Get()) {
        const int32_t music = sound->GetSoundId("m_mission_failed.sqn");
        if (!sound->IsSoundIdPlaying(music)) {
            sound->PlaySound(music, 0);
        }
    }
    CGame* game = GetGame();
    if (!m_deathSeen) {
        m_deathSeen = true;
        bkf::Printf("[level] the player died");
    }
    m_deathTimeMs += game != nullptr ? game->GetFrameRealDelta() : 0;
    const PlayerComponent* component = level.GetPlayerComponent();
    const bool sequenceEnded = component != nullptr && component->IsDeathAnimationDone();
    if (!sequenceEnded && m_deathTimeMs <= kDeathMenuDelayMs) {
        return false;
    }
    level.StopPostEffect();
    m_deathTimeMs = 0;
    m_deathSeen = false;
    if (game != nullptr) {
        game->GetStateStack().RequestPush(new CMissionFailedState());
    }
    bkf::Printf("[level] mission failed: restart from the checkpoint or quit");
    return true;
}

namespace {

// The particle materials of every effect the level has ready, and the shots' tracers, are set and drawn once
// (nothing visible), so that the first shot's tracer, sparks or blood find their batch layouts and the driver's
// shaders made.
void WarmUpEffectMaterials(const CLevel& level, vantor::video::IVideoDriver* driver,
                           const vantor::scene::ICameraSceneNode& camera) {
    const vantor::core::vector3df eye = camera.getAbsolutePosition();
    const vantor::core::vector3df inView = eye + (camera.getTarget() - eye).normalize();
    for (const CObjectPoolManager::TEffectsPool& entry : level.GetEffectPools()) {
        if (entry.pool == nullptr || entry.pool->GetCapacity() == 0) {
            continue;
        }
        for (const vantor::Ptr<lumet::CEmitterInstance>& emitter : entry.pool->GetEffect(0)->GetEmitters()) {
            if (emitter) {
                emitter->WarmUpMaterial(driver, inView);
            }
        }
    }
    // The pooled shots' tracers hang under the global root, hidden until a shot flies.
    vantor::scene::ISceneNode* root = GetGlobalRootNode();
    for (vantor::scene::ISceneNode* node = root != nullptr ? root->getFirstChild() : nullptr; node != nullptr;
         node = node->getNextSibling()) {
        if (node->getType() == CTracerSceneNode::kType && driver != nullptr) {
            static_cast<CTracerSceneNode*>(node)->WarmUpMaterial(*driver, inView);
        }
    }
}

} // namespace

void CGameplayState::Paint() {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    vantor::scene::CSceneManager* scene = GetSceneManager();
    const bool camera = scene != nullptr && scene->getActiveCamera() != nullptr;
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    if (driver != nullptr && level->GetSkyBoxes().empty()) {
        driver->setClearColor(vantor::video::SColor(0xFF000000u));
        driver->clearBuffers(vantor::video::ECB_COLOR);
    }
    if (camera && !m_postEffectsWarm) {
        // The level's first frame is drawn once through the screen-copy passes and each post effect before
        // it is drawn for the screen: the frame that first needs one (the iron sight's) then finds their
        // materials, batch layouts and the driver's shaders made, instead of making them while the game
        // runs. What it drew lies under the real frame, which covers it; only the depth it left is cleared.
        m_postEffectsWarm = true;
        if (auto* vesk = dynamic_cast<CVeskSceneManager*>(scene)) {
            scene->onAnimate(vantor::scene::CSceneManager::kReadTimer, false);
            // The particles are warmed in the post effects' target (a frame under the iron sight) and on screen.
            const auto warmUpEffects = [&] { WarmUpEffectMaterials(*level, driver, *scene->getActiveCamera()); };
            vesk->WarmUpPostEffects(warmUpEffects);
            warmUpEffects();
            if (driver != nullptr) {
                driver->clearBuffers(vantor::video::ECB_DEPTH | vantor::video::ECB_STENCIL);
            }
        }
    }
    // The world, the HUD and the overlay with the level's controls, in their fixed order; a level without an
    // interface still shows its world.
    if (!level->DrawInterface()) {
        SOverlayState noMessages;
        CInGameInterface(noMessages, level).DrawFrame();
    }
    PaintAdditiveFrames(driver, true);
}
