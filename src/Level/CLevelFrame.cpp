// One frame of the running level, in its fixed order, and the single-player timed lists it serves.

#include "AI/CAIController.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/ILevelUi.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Player/CPowerUpComponent.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include "Device/ScreenSize.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kMusicRestartMs = 20000;
constexpr int32_t kSkipButtonShowMs = 5000;
constexpr int32_t kDropLifetimeMs = 30001;
constexpr int32_t kMusicFadeInMs = 4000;

// A count-down of a timer that runs while it is 1 or more.
void CountDownLevelTimer(int32_t& timeLeft, int32_t elapsedMs) {
    if (timeLeft >= 1) {
        timeLeft -= elapsedMs;
    }
}

} // namespace

float CLevel::s_currentFov = CLevel::kDefaultFov;
float CLevel::s_lodScale = 1.0f;
bool CLevel::s_programFlag14 = false;

void CLevel::Update(int elapsedMs) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    m_frameMs = elapsedMs;
    // 2. The capture mode's rounds.
    if (session != nullptr && session->IsGameMode4()) {
        UpdateCapturePoints(elapsedMs);
    }
    // A client replays the host's NPC commands that are due.
    if (session != nullptr && !session->IsServer()) {
        session->ApplyDueNPCCommands();
    }
    // 4. The ambient music comes back every 20 to 40 seconds of play.
    m_musicTimerMs -= elapsedMs;
    if (m_musicEnabled && m_musicTimerMs <= 0) {
        m_musicTimerMs = kMusicRestartMs + RandomInt(kMusicRestartMs);
        CSoundManager* sound = CSoundManager::Get();
        if (sound != nullptr && m_levelProperties != nullptr) {
            sound->PlayMusic(m_levelProperties->ambientMusic.c_str(), -1, kMusicFadeInMs);
        }
    }
    // 5. Sounds attached to scene nodes follow them.
    m_levelTime += elapsedMs;
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->Update();
    }
    // 6. The skip button hides itself after five seconds; pressed while shown, it asks for the skip.
    if (m_skipButton.enabled && m_skipButton.visible && IsSkipButtonPressed()) {
        m_skipRequest = 1;
    }
    if (m_skipButton.enabled) {
        m_skipButton.shownMs += elapsedMs;
        if (m_skipButton.shownMs > kSkipButtonShowMs) {
            ShowSkipButton(false);
        }
    }
    // 7. The timed presentation: the screen effect, slow motion, the cut-scene bars and the timed text (the
    // plain white flash is aged by the overlay that draws it).
    UpdatePostEffect(elapsedMs);
    UpdateSlowMotion(elapsedMs);
    UpdateLetterbox(elapsedMs);
    UpdateTimedText(elapsedMs);
    UpdateColorGrading(elapsedMs);
    CountDownLevelTimer(m_scriptFadeTimeLeft, elapsedMs);
    CountDownLevelTimer(m_progressSavedTimeMs, elapsedMs);
    // The overlay ramp moves towards its target.
    m_overlayRamp.current = m_overlayRamp.current < m_overlayRamp.target
                                ? std::min(m_overlayRamp.current + elapsedMs, m_overlayRamp.target)
                                : std::max(m_overlayRamp.current - elapsedMs, m_overlayRamp.target);
    // 8. - 12. The current tutorial step, the quick-time events, the current interface view, the dialogue box and
    // the message lines.
    UpdateTutorialStep(elapsedMs);
    if (m_ui != nullptr) {
        m_ui->UpdateQte(elapsedMs);
        // The HUD sways after the active camera's turns and moves, and takes its shake.
        const vantor::scene::CSceneManager* scene = GetSceneManager();
        SyncHudCamera(scene != nullptr ? scene->getActiveCamera().get() : nullptr);
        m_ui->Update(elapsedMs);
    }
    // 15.
    if (m_aiController != nullptr) {
        m_aiController->Update(elapsedMs);
    }
    // 16. - 17.
    m_zoneManager.PreUpdate(elapsedMs);
    m_zoneManager.Update(elapsedMs);
    DeletePendingObjects();
    StorePreviousPositions();
    CObjectPoolManager::Update(elapsedMs);
    // 20. The participants' countdowns after a respawn and to a delayed death, their effects, where they stand
    // now for the shots' rewind, and the states of the vehicles this device simulates.
    if (session != nullptr) {
        session->UpdatePlayerCountdowns(elapsedMs);
        session->UpdateDelayedDeaths();
        session->UpdatePlayerEffects(elapsedMs);
        session->RecordParticipantPositions();
        session->SendVehicleStates();
        session->UpdateVehicleRespawnTimers(elapsedMs);
        session->SendMechStates();
        session->UpdateMechRespawnTimers(elapsedMs);
        session->UpdateAvatarDownloads();
        if (!session->IsServer()) {
            session->ReactivateRemotePlayers();
        }
        session->UpdateAnnouncer(elapsedMs);
        session->UpdatePowerUpRespawns();
        session->UpdateDroppedWeapons();
    }
    // 21.
    if (session == nullptr) {
        UpdatePowerUpRespawns();
        UpdateDroppedObjects();
    }
    // 26.
    if (CScriptManager* scripts = CScriptManager::GetInstance()) {
        scripts->Update(elapsedMs);
    }
    // 28.
    if (m_zoomTimeLeft >= 0) {
        UpdateCameraZoom(elapsedMs);
    }
    // 29. The lock-on marker follows the line of sight.
    UpdateLockOnMarker(elapsedMs);
    // 31.
    if (m_fogController != nullptr) {
        m_fogController->Update(elapsedMs);
    }
}

void CLevel::StartCameraZoom(const vantor::Ptr<vantor::scene::ICameraSceneNode>& camera, float startFov,
                             float targetFov, int32_t durationMs) {
    m_zoomCamera = camera;
    m_zoomStartFov = startFov;
    m_zoomTargetFov = targetFov;
    m_zoomRate = durationMs > 0 ? 1.0f / static_cast<float>(durationMs) : 0.0f;
    m_zoomTimeLeft = durationMs;
    m_zoomFov = startFov;
}

void CLevel::UpdateCameraZoom(int elapsedMs) {
    m_zoomTimeLeft -= elapsedMs;
    float fov = m_zoomTimeLeft < 0 ? m_zoomTargetFov
                                   : m_zoomTargetFov + m_zoomRate * static_cast<float>(m_zoomTimeLeft) *
                                                           (m_zoomStartFov - m_zoomTargetFov);
    // A camera change ends the zoom at its target.
    const vantor::scene::CSceneManager* scene = GetSceneManager();
    if (scene == nullptr || scene->getActiveCamera().get() != m_zoomCamera.get()) {
        fov = m_zoomTargetFov;
        m_zoomTimeLeft = -1;
    }
    m_zoomFov = fov;
    const float aspect = ScreenWidth > 0 ? static_cast<float>(ScreenHeight) / static_cast<float>(ScreenWidth) : 1.0f;
    if (m_zoomCamera) {
        m_zoomCamera->setFovy(fov * aspect * std::numbers::pi_v<float> / 180.0f);
    }
    if (m_zoomTimeLeft < 0) {
        m_zoomCamera = nullptr;
    }
    if (m_lodScaleFlag) {
        const float ratio =
            std::tan(70.0f * std::numbers::pi_v<float> / 360.0f) / std::tan(fov * std::numbers::pi_v<float> / 360.0f);
        s_lodScale = ratio * ratio;
    }
    if (m_zoomTimeLeft < 0) {
        m_lodScaleFlag = true;
    }
}

void CLevel::UpdatePowerUpRespawns() {
    const int32_t now = GetTimeMs();
    for (size_t i = m_powerUpRespawns.size(); i-- > 0;) {
        const STimedObject entry = m_powerUpRespawns[i];
        CGameObject* object = m_zoneManager.FindObject(entry.objectId);
        const auto* powerUp =
            object != nullptr ? static_cast<const CPowerUpComponent*>(object->GetComponent(CPowerUpComponent::kTypeId))
                              : nullptr;
        if (powerUp != nullptr && powerUp->GetRespawnDelay() * 1000 < now - entry.timeMs) {
            object->SetActive(true);
            m_powerUpRespawns.erase(m_powerUpRespawns.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void CLevel::UpdateDroppedObjects() {
    const int32_t now = GetTimeMs();
    for (size_t i = m_droppedObjects.size(); i-- > 0;) {
        const STimedObject entry = m_droppedObjects[i];
        CGameObject* object = m_zoneManager.FindObject(entry.objectId);
        if (object != nullptr && now - entry.timeMs >= kDropLifetimeMs) {
            object->SetActive(false);
            m_droppedObjects.erase(m_droppedObjects.begin() + static_cast<std::ptrdiff_t>(i));
            object->ReturnToPool();
        }
    }
}

void CLevel::DeleteObjectAfterUpdate(CGameObject* object) {
    if (object != nullptr &&
        std::find(m_pendingDeletions.begin(), m_pendingDeletions.end(), object) == m_pendingDeletions.end()) {
        m_pendingDeletions.push_back(object);
    }
}

void CLevel::DeletePendingObjects() {
    // A destructor may ask for more deletions: they are taken in the same round.
    while (!m_pendingDeletions.empty()) {
        CGameObject* object = m_pendingDeletions.back();
        m_pendingDeletions.pop_back();
        delete object;
    }
}
