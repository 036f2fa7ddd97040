#include "Level/CLevelRestart.h"

#include "AI/CAIController.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/ILevelHost.h"
#include "Level/ILevelUi.h"
#include "Objects/CGameObject.h"
#include "Player/CWeaponUpgrades.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Render/CEffectsManager.h"
#include "Render/CTrailManager.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"

void CLevelRestart::Restart(bool continueFromCheckpoint) {
    m_level.m_musicTimerMs = 0;
    m_level.m_musicEnabled = true;
    ILevelHost* host = GetLevelHost();
    if (host != nullptr) {
        host->SetTimeScale(ILevelHost::STimeScale{});
    }
    if (ILevelUi* ui = m_level.GetUi()) {
        ui->ResetQte();
    }
    if (CWeaponUpgrades* upgrades = CWeaponUpgrades::Get()) {
        upgrades->OnLevelRestart();
    }
    if (host == nullptr) {
        return;
    }
    if (continueFromCheckpoint) {
        host->RespawnAt(m_level.m_respawnSpawnPoint);
        return;
    }
    // Without the first split the level is read again (from the start); with it the player respawns at the
    // level's start.
    host->DeleteCheckpoint();
    if ((m_level.m_levelSplitMask & 1U) == 0) {
        host->ReloadLevel(m_level.m_levelName + ".lvc");
        return;
    }
    host->RespawnAt(m_level.m_levelStartSpawnPoint);
}

void CLevelRestart::SkipToNextCheckpoint() {
    const CSpawnPointObject* current = m_level.FindSpawnPoint(m_level.m_respawnSpawnPoint);
    const CSpawnPointObject* next = current != nullptr ? current->GetNextSpawnPoint() : nullptr;
    if (next == nullptr) {
        return;
    }
    m_level.m_respawnSpawnPoint = next->GetId();
    if (ILevelHost* host = GetLevelHost()) {
        host->SaveLevelCheckpoint();
    }
    Restart(true);
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName("sfx_menu_confirm.wav", -1, 0);
    }
}

void CLevelRestart::RestartFromCheckpoint() {
    const int32_t spawnPointId = m_spawnPointId;
    if (CAIController* ai = m_level.GetAIControllerOfLevel()) {
        ai->Reset();
    }
    if (ILevelUi* ui = m_level.GetUi()) {
        ui->HideDialogue();
    }
    m_level.HideDamageDirection();
    ShowInitialSkyBox();
    ClearTransientLayers();
    StopPreviousLife();
    ClearScriptState();
    ResetPerLifeState();
    BringPlayerBack(spawnPointId);
    // The new life's level script, as at the level's start: its hook runs before the checkpoint is read, so
    // what the checkpoint saved wins over what the hook sets up.
    m_level.StartLevelScript();
    m_level.ApplyColorGradingFromProperties();
    // The readers replace what they hold, so the checkpoint is read into a level whose lists were emptied.
    ILevelHost* host = GetLevelHost();
    if (host != nullptr && host->ReadCheckpointInMemory()) {
        bkf::Printf("[level] checkpoint %d read back", m_level.GetCheckpointNumber());
    }
    // The checkpoint brings back the weapons as saved; their upgrades apply on top.
    if (CWeaponUpgrades* upgrades = CWeaponUpgrades::Get()) {
        upgrades->ApplyAll();
    }
    if (const CGameObject* player = m_level.GetPlayer()) {
        const vantor::core::vector3df& at = player->GetPosition();
        bkf::Printf("[level] the player restarts at spawn point %d (%.1f, %.1f, %.1f)", spawnPointId, at.X, at.Y, at.Z);
    }
    if (CSpawnPointObject* spawnPoint = m_level.FindSpawnPoint(spawnPointId)) {
        spawnPoint->StartSpawnScript();
    }
}

void CLevelRestart::ShowInitialSkyBox() {
    m_level.m_currentSkyBox = m_level.m_defaultSkyBox;
    for (size_t i = 0; i < m_level.m_skyBoxes.size(); ++i) {
        if (const vantor::Ptr<CCustomSkyBoxSceneNode>& sky = m_level.m_skyBoxes[i].node) {
            sky->setVisible(static_cast<int32_t>(i) == m_level.m_currentSkyBox);
        }
    }
}

void CLevelRestart::ClearTransientLayers() {
    m_level.m_timedText.timeLeftMs = 0;
    m_level.m_lastScreenFlash.durationMs = 0;
    m_level.m_letterbox.current = 0;
    // The interface owns the animation; the level lets go of it.
    m_level.m_hudLayers.animPlayer = nullptr;
    // The white flash ends at once, without its fading tail.
    m_level.m_overlayFade.timeLeftMs = 0;
    m_level.m_overlayFade.alpha = 0;
    m_level.m_scriptFadeTimeLeft = -1;
    m_level.m_scriptFadeDurationMs = -1;
    m_level.m_scriptFadeKind = -1;
    m_level.DeleteMovementTutorialSteps();
}

void CLevelRestart::StopPreviousLife() {
    // A thread of the old life would keep its slot and its function key: its wait would complete in the new
    // life, and the same hook entered again would be refused as still running.
    if (CScriptManager* scripts = CScriptManager::GetInstance()) {
        scripts->StopAllThreads();
    }
    if (GlobalEventManager* events = GlobalEventManager::Get()) {
        events->ClearPostedEvents();
    }
    if (CTrailManager* trails = CTrailManager::Get()) {
        trails->ResetAll();
    }
}

void CLevelRestart::ClearScriptState() {
    if (auto* base = dynamic_cast<PlayerBaseComponent*>(m_level.GetPlayerBaseComponent())) {
        base->ClearScriptState();
    }
    m_level.m_levelObjectiveText = -1;
    m_level.m_dialogHistory.clear();
    m_level.m_objectives.Reset();
    if (ILevelUi* ui = m_level.GetUi()) {
        ui->ResetQte();
    }
    m_level.m_lookSensitivity = 1.0f;
    m_level.m_moveSensitivity = 1.0f;
    m_level.m_progressSavedTimeMs = 0;
    m_level.m_statusText.clear();
    if (CScriptManager* scripts = CScriptManager::GetInstance()) {
        scripts->ResetGlobals();
    }
}

void CLevelRestart::ResetPerLifeState() {
    m_level.m_attractionDirection = {};
    m_level.ReleaseAll();
    if (CEffectsManager* effects = CEffectsManager::Get()) {
        effects->ForgetReleased();
    }
    for (CZone* zone : m_level.m_zoneManager.GetZones()) {
        zone->Reset();
    }
    m_level.m_zoomTimeLeft = -1;
    m_level.m_lodScaleFlag = true;
    m_level.m_requestedFov = CLevel::kDefaultFov;
    CLevel::s_currentFov = CLevel::kDefaultFov;
    m_level.StopPostEffect();
    m_level.m_weaponZoomOffset = 0.0f;
    m_level.m_slowMotionKinds = 0;
    if (m_level.m_fogController != nullptr) {
        m_level.m_fogController->Reset();
    }
}

void CLevelRestart::BringPlayerBack(int32_t spawnPointId) {
    CSpawnPointObject* spawnPoint = m_level.FindSpawnPoint(spawnPointId);
    if (spawnPoint != nullptr) {
        m_level.m_respawnSpawnPoint = spawnPointId;
    }
    if (PlayerComponent* component = m_level.GetPlayerComponent()) {
        component->RestartAtCheckpoint();
    } else if (CGameObject* player = m_level.GetPlayer(); player != nullptr && spawnPoint != nullptr) {
        player->SetPosition(spawnPoint->GetPosition());
    }
}

// --- The level's operations --------------------------------------------------------------------------------

void CLevel::RestartLevel(bool continueFromCheckpoint) {
    ++m_missionStatistics.restarts;
    m_restart.Restart(continueFromCheckpoint);
    if (m_ui != nullptr) {
        m_ui->ResetHud();
        m_ui->ResetViews();
    }
}

void CLevel::SkipToNextCheckpoint() {
    m_restart.SkipToNextCheckpoint();
}

void CLevel::ResetForRespawn() {
    m_restart.ResetPerLifeState();
    if (m_ui != nullptr) {
        m_ui->ResetHud();
    }
}

void CLevel::RestartFromCheckpoint() {
    m_restart.RestartFromCheckpoint();
}

void CLevel::StopLetterbox() {
    m_letterbox.target = 0;
    m_letterbox.start = m_letterbox.current;
    m_letterbox.moving = false;
}
