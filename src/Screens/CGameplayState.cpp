#include "Screens/CGameplayState.h"

#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "HUD/CInGameInterface.h"
#include "HUD/CLevelUi.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CDecalManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/PlayerComponent.h"
#include "Render/CPSEffect.h"
#include "Render/CTracerSceneNode.h"
#include "Render/CVeskSceneManager.h"
#include "Screens/CMissionFailedState.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"
#include "lumet/CEmitterInstance.h"
#include "vantor/CDevice.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/IVideoDriver.h"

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
    return 0;
}

void CGameplayState::Suspend() {
    const CLevel* level = GetLevel();
    if (ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr) {
        ui->PushControlsState();
        for (int32_t role = ILevelUi::CONTROL_MOVE; role <= ILevelUi::CONTROL_POWERS; ++role) {
            ui->EnableControl(static_cast<ILevelUi::EControlRole>(role), false);
        }
    }
}

void CGameplayState::Resume() {
    const CLevel* level = GetLevel();
    if (ILevelUi* ui = level != nullptr ? level->GetUi() : nullptr) {
        ui->PopControlsState();
    }
}

void CGameplayState::Exit() {
    EndLevel();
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
    level->Update(elapsedMs);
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
    // The world, the HUD and the overlay with the level's controls, in their fixed order.
    if (auto* ui = dynamic_cast<CLevelUi*>(level->GetUi())) {
        ui->GetInGameInterface().DrawFrame();
    } else {
        SOverlayState noMessages;
        CInGameInterface(noMessages, level).DrawFrame();
    }
    PaintAdditiveFrames(driver, true);
}
