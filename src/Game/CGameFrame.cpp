// One game frame of the application object: its fixed order, its timing and its drawing.

#include "AI/CAIController.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Game/ScriptedControls.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "HUD/CGameTiltProcessor.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/TouchEventRing.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Level/CLevel.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/PlayerComponent.h"
#include "Progress/CConsumableInventory.h"
#include "Render/CEffectsManager.h"
#include "Screens/MatchInvite.h"
#include "Screens/MatchInviteActions.h"
#include "Screens/gxGameState.h"
#include "Sound/CMotionProcessor.h"
#include "Sound/CSoundManager.h"
#include "Store/CInAppStoreController.h"
#include "bkf/DebugOutput.h"
#include "bkot/TrackingManager.h"
#include "lumet/EmitterFrameHooks.h"

#include "vantor/CDevice.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr const char* kTitleMusic = "m_title.wav";
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int32_t kCooperativeGameMode = 7;

// The resume steps that do something; every other step only counts.
constexpr uint8_t kResumeResync = 1;
constexpr uint8_t kResumePauseMenu = 2;
constexpr uint8_t kResumeTitleMusic = 20;
constexpr uint8_t kResumeLastStep = 255;

bool IsOfKind(const gxGameState* state, int kind) {
    return state != nullptr && state->IsType(kind);
}

bool IsOfAnyKind(const gxGameState* state, std::initializer_list<int> kinds) {
    return std::any_of(kinds.begin(), kinds.end(), [state](int kind) { return IsOfKind(state, kind); });
}

// An interval times the time scale, as the integer the frame works with; a clock that went backwards
// reads as a huge unsigned interval and saturates instead of overflowing the conversion.
int64_t ScaleInterval(double interval, float scale) {
    const double scaled = interval * static_cast<double>(scale);
    if (!(scaled > 0.0)) {
        return 0;
    }
    return scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                              : static_cast<int64_t>(scaled);
}

int32_t ClampDelta(int64_t delta) {
    return static_cast<int32_t>(std::clamp<int64_t>(delta, 0, CGame::kMaxFrameDeltaMs));
}

bool IsMultiplayerGame(const GameMpManager* manager) {
    return manager != nullptr && manager->IsMultiplayer();
}

bool IsCooperativeServer(const GameMpManager& manager) {
    return manager.IsServer() && manager.GetGameMode() == kCooperativeGameMode;
}

// The player runs a scripted sequence (the player's vehicle, which would be asked first, does not exist yet).
bool IsPlayerInSequence(const CLevel& level) {
    const PlayerComponent* player = level.GetPlayerComponent();
    return player != nullptr && player->GetState() == PlayerComponent::kStateSequence;
}

// The zone manager's current zone is put at the player's.
void FollowPlayerZone(CLevel& level) {
    if (const CGameObject* player = level.GetPlayer()) {
        level.GetZoneManager()->AssignCurrentZone(player->GetZone());
    }
}

} // namespace

bool IsMultiplayerState(const gxGameState* state) {
    return IsOfAnyKind(state,
                       {CGame::STATE_IN_GAME, CGame::STATE_PAUSE, CGame::STATE_CHAT, CGame::STATE_MP_OVERLAY,
                        CGame::STATE_MATCH_RESULTS, CGame::STATE_MP_MENU, CGame::STATE_MESSAGE, CGame::STATE_CONTROLS});
}

void EnsureTitleMusic() {
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && !sound->IsSoundNamePlaying(kTitleMusic)) {
        sound->PlaySoundByName(kTitleMusic, 1, 0);
    }
}

int CGame::UpdateFrame() {
    if (vantor::CDevice* device = GetEngineDevice()) {
        device->step();
    }
    m_frameCounter += 2;
    m_holdPresentation = false;

    if (m_resumeStep != 0) {
        RunResumeStep(m_stateStack.GetTop());
    }

    const int32_t now = GetTimeMs();

    GameMpManager* multiplayer = GameMpManager::Get();
    const bool packetReset = IsMultiplayerGame(multiplayer) && IsMultiplayerState(m_stateStack.GetTop());
    if (packetReset) {
        multiplayer->ResetOutgoingPacket();
        // A host drops the last frame's NPC commands (only the cooperative host sends them, and a queue nobody
        // sends would grow for the whole match); a client's list holds the received ones until their replay.
        if (multiplayer->IsServer()) {
            multiplayer->ClearNPCCommands();
        }
    }

    // Frame deltas: the interval times the time scale; in a level the game delta also runs slowed.
    const uint32_t interval = static_cast<uint32_t>(now) - static_cast<uint32_t>(m_lastFrameTime);
    const float timeScale = m_settings.gameSpeed;
    const int64_t scaled = ScaleInterval(interval, timeScale);
    int64_t gameDelta = scaled;
    CSoundManager* sound = CSoundManager::Get();
    if (IsOfKind(m_stateStack.GetTop(), STATE_IN_GAME)) {
        const int64_t timeLeft = static_cast<int64_t>(m_slowMotionTimeLeft) - scaled;
        if (timeLeft < 0) {
            m_slowMotionTimeLeft = 0;
            m_slowMotionFactor = 1.0f;
        } else {
            m_slowMotionTimeLeft = static_cast<int32_t>(timeLeft);
        }
        gameDelta = ScaleInterval(static_cast<double>(scaled), m_slowMotionFactor);
        if (sound != nullptr) {
            sound->SetPitchScale(timeScale * m_slowMotionFactor);
        }
    } else if (sound != nullptr) {
        sound->SetPitchScale(1.0f);
    }
    m_frameRealDelta = ClampDelta(scaled);
    m_frameGameDelta = ClampDelta(gameDelta);
    m_gameTime += m_frameGameDelta;
    m_lastFrameTime = now;

    RunGameFrame(m_frameGameDelta, m_frameRealDelta);

    // The user information goes to the lobby once per run, as soon as the player is logged in. It
    // needs the device's push token, which this device has not received, so the attempt ends there.
    if (COnlineHub* hub = COnlineHub::Get(); hub != nullptr && hub->IsLoggedIn() && !m_userInfoSent) {
        m_userInfoSent = true;
    }

    RunStoreAndRatingPrompts();

    if (m_stateStack.GetTop() == nullptr) {
        // Nothing to update or paint; said once per spell of an empty stack.
        if (!m_emptyStackLogged) {
            m_emptyStackLogged = true;
            bkf::Printf("[game] no state on the stack: frame left unpainted");
        }
    } else {
        m_emptyStackLogged = false;
        RunFastForward(m_stateStack.GetTop());

        // Every message received since the last frame takes effect before the level moves.
        multiplayer = GameMpManager::Get();
        if (packetReset && IsMultiplayerGame(multiplayer) && IsMultiplayerState(m_stateStack.GetTop())) {
            multiplayer->HandleincomingMessages();
        }

        gxGameState* updated = m_stateStack.UpdateTop();

        multiplayer = GameMpManager::Get();
        if (packetReset && IsMultiplayerGame(multiplayer) && IsMultiplayerState(m_stateStack.GetTop())) {
            // The host's per-player packets leave with the match's frame work, before the frame's broadcast.
            if (multiplayer->IsServer()) {
                multiplayer->MP_ServerSendShotCounters();
                multiplayer->MP_ServerSendForwardedMessages();
                multiplayer->ResetPlayerPackets();
            }
            multiplayer->MP_SendCommandsMessage();
            if (IsCooperativeServer(*multiplayer)) {
                multiplayer->SendNPCCommands();
            }
            // The players' positions leave in their own unreliable packet at the frame's end.
            multiplayer->SendPositions();
        }

        // A new top state has not been set up for drawing yet: the frame ends undrawn and unpresented.
        if (m_stateStack.GetTop() != updated) {
            m_holdPresentation = true;
            return 1;
        }
        if (!updated->IsType(STATE_SOCIAL)) {
            RenderFrame();
        }
    }

    while (m_pendingPops > 0) {
        --m_pendingPops;
        m_stateStack.PopState();
    }
    m_stateStack.ApplyRequested();
    // An invitation that arrived waits for a calm top state: no loading, logo, start-up or social screen.
    if (GetPendingInviteState() == INVITE_PENDING && MayAcceptPendingMatchInvite(m_stateStack.GetTop())) {
        AcceptPendingMatchInvite();
    }
    m_savesChanged = false;
    return 0;
}

void CGame::RunStoreAndRatingPrompts() {
    // The store page asked for by a promotion opens once no loading, logo or start-up screen is up.
    const gxGameState* top = m_stateStack.GetTop();
    if (IsStoreRequestPending() &&
        !IsOfAnyKind(top, {STATE_SOCIAL, STATE_LOADING, STATE_SOCIAL_LOADING, STATE_MENU_LOADING, STATE_STARTUP_DATA,
                           STATE_LOGO}) &&
        m_language != kLanguageNotChosen) {
        EnterAppStore(m_language);
    }
    if (ShouldAskForRating(GameMpManager::IsMultiplayerGame())) {
        FollowReviewLink(m_language);
    }
}

void CGame::RunResumeStep(gxGameState* top) {
    switch (m_resumeStep) {
    case kResumeResync:
        // The paused interval does not count as frame time.
        m_lastFrameTime = GetTimeMs();
        if (top == nullptr) {
            ++m_resumeStep;
        } else {
            if (!top->IsType(STATE_IN_GAME)) {
                ++m_resumeStep;
            }
            if (top->IsType(STATE_RESUMABLE)) {
                top->Resume();
            }
        }
        break;
    case kResumePauseMenu:
        if (IsOfKind(top, STATE_IN_GAME)) {
            if (CLevel* level = GetLevel()) {
                level->OpenPauseMenu();
            }
        }
        break;
    case kResumeTitleMusic:
        if (IsOfAnyKind(top, {STATE_MAIN_MENU, STATE_TITLE})) {
            EnsureTitleMusic();
        }
        m_resumeStep = kResumeLastStep;
        break;
    default:
        break;
    }
    ++m_resumeStep; // 8 bits: the last step wraps to 0, idle
}

void CGame::RunFastForward(gxGameState* top) {
    CLevel* level = GetLevel();
    if (!top->IsType(STATE_IN_GAME) || level == nullptr || level->GetSkipRequest() == 0) {
        return;
    }
    m_frameGameDelta = kFastForwardDeltaMs;
    g_fastForward = true;
    lumet::SetFastForward(true);
    if (level->GetSkipMode() == 2) {
        RunFastForwardStep();
    } else if (level->GetSkipMode() == 1) {
        // The steps may end the level or change the state: both are asked again before every step.
        for (;;) {
            level = GetLevel();
            gxGameState* current = m_stateStack.GetTop();
            if (level == nullptr || !IsOfKind(current, STATE_IN_GAME) || level->GetSkipMode() != 1 ||
                !IsPlayerInSequence(*level)) {
                break;
            }
            RunFastForwardStep();
            if (CLevel* stepped = GetLevel()) {
                stepped->PreUpdate();
            }
        }
    }
    g_fastForward = false;
    lumet::SetFastForward(false);
    if (level = GetLevel(); level != nullptr) {
        FollowPlayerZone(*level);
        level->SetSkipRequest(0);
    }
    m_stateStack.MarkChanged();
}

void CGame::RunFastForwardStep() {
    CSoundManager* sound = CSoundManager::Get();
    const bool playAllowed = sound != nullptr && sound->IsPlayAllowed();
    if (sound != nullptr) {
        sound->SetPlayAllowed(false);
    }
    // Through the stack: a state that leaves it during the step outlives its update.
    m_stateStack.UpdateTop();
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        events->Update();
    }
    if (CLevel* level = GetLevel()) {
        FollowPlayerZone(*level);
    }
    if (CSoundManager* current = CSoundManager::Get(); current != nullptr && current == sound) {
        current->SetPlayAllowed(playAllowed);
    }
}

void CGame::RunGameFrame(int32_t gameDelta, int32_t realDelta) {
    bkf::App::Update();

    m_playTimeSinceReport += gameDelta;
    m_externalDisplayTime += gameDelta;

    if (CLevel* level = GetLevel()) {
        level->PreUpdate();
        // The consumables cool down while a level plays.
        if (CConsumableInventory* consumables = CConsumableInventory::Get()) {
            consumables->Tick(gameDelta);
        }
    }
    if (CGameTiltProcessor* tilt = CGameTiltProcessor::Get()) {
        tilt->BeginFrame();
    }
    if (CMotionProcessor* motion = CMotionProcessor::Get()) {
        motion->BeginFrame();
    }
    if (CRootTouchZone* root = CRootTouchZone::Get()) {
        DispatchTouchEvents(*root);
    }
    ApplyScriptedControls();
    if (CPhysicsWorld* physics = CPhysicsWorld::Get()) {
        physics->WaitStep();
    }
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        events->Update();
    }
    if (CEffectsManager* effects = CEffectsManager::Get()) {
        effects->Update();
    }
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        multiplayer->UpdateTransport();
    }
    if (COnlineHub* hub = COnlineHub::Get()) {
        // Asking re-sends a configuration request that ended without an error of its own.
        hub->IsReady();
        hub->Update();
    }
    if (ConclaveManager* conclave = ConclaveManager::Get()) {
        conclave->Update();
    }
    if (m_storeGlue != nullptr) {
        m_storeGlue->ProcessDeliveries();
    }
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->Update(realDelta);
    }

    if (g_showFrameRate) {
        const vantor::video::IVideoDriver* driver = nullptr;
        if (const vantor::CDevice* device = GetEngineDevice()) {
            driver = device->getVideoDriver();
        }
        char line[32];
        std::snprintf(line, sizeof line, "FPS:%3d", driver != nullptr ? static_cast<int>(driver->getFPS(0)) : 0);
        m_frameRateLine = line;
    }
    if (g_showNpcList) {
        if (const CAIController* ai = GetAIController()) {
            m_npcLine = "NPCs (" + std::to_string(ai->GetActiveEnemyCount()) + "):";
            for (const CGameObject* enemy : ai->GetActiveEnemies()) {
                m_npcLine += " " + std::to_string(enemy->GetId());
            }
            const std::vector<CGameObject*> spawners = ai->GetSpawnManagers();
            m_npcLine += "\nSpMgrs (" + std::to_string(spawners.size()) + "):";
            for (const CGameObject* spawner : spawners) {
                m_npcLine += " " + std::to_string(spawner->GetId());
            }
        }
    }
}

void CGame::RenderFrame() {
    gxGameState* top = m_stateStack.GetTop();
    const bool stencil = GetCreationSettings().stencil;
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;

    uint32_t clearFlags = vantor::video::ECB_DEPTH;
    if (!IsOfKind(top, STATE_IN_GAME)) {
        if (driver != nullptr) {
            driver->setClearColor(vantor::video::SColor(kOpaqueBlack));
        }
        clearFlags |= vantor::video::ECB_COLOR;
    }
    if (stencil) {
        clearFlags |= vantor::video::ECB_STENCIL;
    }

    m_displayMutex.Lock();
    WaitForDisplaySetup();
    m_renderedDisplay = 1;
    for (int screen = 1; screen < m_displayCount; ++screen) {
        if (driver != nullptr && driver->hasScreen(screen)) {
            const bool keepOrientation = driver->getRenderTargetCount() == 1;
            const int orientation = driver->getOrientation();
            driver->beginScene(screen);
            driver->setOrientation(0);
            driver->clearBuffers(clearFlags);
            if (top != nullptr) {
                top->Paint();
            }
            driver->endScene();
            driver->swapBuffers(screen);
            if (keepOrientation) {
                driver->setOrientation(orientation);
            }
        }
        m_renderedDisplay = screen + 1;
    }
    m_renderedDisplay = 0;
    RenderMainDisplay(clearFlags);
    m_displayMutex.Unlock();
}

void CGame::RenderMainDisplay(uint32_t clearFlags) {
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    if (driver != nullptr) {
        driver->beginScene(0);
        driver->clearBuffers(clearFlags);
        DrawEngineScene();
    }
    if (gxGameState* top = m_stateStack.GetTop()) {
        top->Paint();
    }
    if (driver != nullptr) {
        driver->endScene();
        driver->swapBuffers(0);
    }
}

void CGame::DrawEngineScene() {
    // Outside a level the engine's scene (the bundle's sample scene) is drawn under the screen's own painting;
    // in a level the in-game state draws the world itself. Without an active camera nothing is looked at. Nothing
    // shows under the logo state either (its movie covers the whole screen) nor before it: a run's first frames are
    // the logo's.
    vantor::scene::CSceneManager* scene = GetSceneManager();
    const gxGameState* top = m_stateStack.GetTop();
    if (scene == nullptr || scene->getActiveCamera() == nullptr || top == nullptr ||
        IsOfAnyKind(top, {STATE_IN_GAME, STATE_LOGO})) {
        return;
    }
    scene->onAnimate(vantor::scene::CSceneManager::kReadTimer, false);
    scene->drawAll(nullptr, false, true);
}
