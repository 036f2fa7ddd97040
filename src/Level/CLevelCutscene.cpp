// Cut-scene mode (letterbox bars, interface and HUD hidden, player held, skip button) and the pause screen.

#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Level/ILevelUi.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/IComponent.h"
#include "Physics/CPlayerMechComponent.h"
#include "Player/PlayerComponent.h"
#include "Sound/CSoundManager.h"

#include <algorithm>

namespace {

// The kind of the game-play state on the state stack: the level is being played.
constexpr int32_t kPlayingStateKind = 2;

void PlayCutsceneSound(const char* name) {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName(name, -1, 0);
    }
}

} // namespace

// SkipCutscene is the counterpart that takes back the mode, the bars, the hidden controls and HUD,
// and the player's or mech's hold.
void CLevel::BeginCutscene(const std::vector<ObjectHandle>& /*objects*/, int32_t skipMode, bool flag) {
    ClearLockOnTarget();
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->BeginCutscene();
    }
    m_skipMode = skipMode;
    m_cutsceneMode = 1;
    m_cutsceneInterfaceFlag = flag;
    if (m_ui != nullptr) {
        m_ui->ShowControls(false);
    }
    SetHudVisible(false);
    // The bars start from where they stand, so a scene begun while they are still closing opens
    // them without a jump. Their position is counted in milliseconds, which is why the duration
    // serves as the open position.
    m_letterbox.start = m_letterbox.current;
    m_letterbox.target = m_letterbox.duration;
    m_letterbox.moving = true;
    // A player in a mech gives the mech the cut-scene.
    if (auto* mech = dynamic_cast<CPlayerMechComponent*>(GetPlayerMechComponent());
        mech != nullptr && mech->IsEnabled()) {
        mech->EnterCutsceneMode();
        // With a mech in use, the player component is not put into its cinematic state.
        return;
    }
    if (PlayerComponent* player = GetPlayerComponent()) {
        player->EnterCinematic(flag);
    }
}

void CLevel::SetInterfaceMode(int32_t mode) {
    if (m_ui != nullptr) {
        m_ui->SetInterfaceMode(mode);
    }
}

// Ends a cut-scene whether or not it was skipped; m_skipRequest only decides how the sounds end
// and whether the skip sound plays.
void CLevel::SkipCutscene() {
    m_interfaceForcedInCutscenes = false;
    auto* mech = dynamic_cast<CPlayerMechComponent*>(GetPlayerMechComponent());
    if (mech != nullptr && mech->IsEnabled()) {
        // A mech that has left the cut-scene mode by now keeps the control mode it has.
        if (mech->GetControlMode() == CPlayerMechComponent::MODE_CUTSCENE) {
            mech->RestoreControlMode();
        }
    } else if (PlayerComponent* player = GetPlayerComponent()) {
        player->LeaveCinematic();
    }
    if (m_ui != nullptr) {
        m_ui->ShowControls(true);
    }
    SetHudVisible(true);
    m_hudLayers.refresh = true;
    m_cutsceneMode = 0;
    m_letterbox.start = m_letterbox.current;
    m_letterbox.target = 0;
    m_letterbox.moving = true;
    ShowSkipButton(false);
    m_skipButton.pressed = false;
    const bool skipped = m_skipRequest != 0;
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->EndCutsceneSounds(skipped);
    }
    if (skipped) {
        PlayCutsceneSound("sfx_menu_skip_cutscene.wav");
    }
}

void CLevel::ToggleSkipButton() {
    const PlayerComponent* player = GetPlayerComponent();
    if (player == nullptr || !player->IsInCinematic() || m_skipMode == 0 || IsSkipButtonPressed()) {
        return;
    }
    m_skipButton.enabled = true;
    ShowSkipButton(!m_skipButton.visible);
}

void CLevel::ShowSkipButton(bool shown) {
    m_skipButton.visible = shown;
    // Each showing or hiding restarts the count by which Update hides the button after five
    // seconds.
    m_skipButton.shownMs = 0;
    if (m_ui != nullptr) {
        m_ui->ShowSkipButton(shown);
    }
}

bool CLevel::IsSkipButtonPressed() const {
    return m_skipButton.pressed || (m_ui != nullptr && m_ui->IsSkipButtonPressed());
}

// Moves the bars by the frame's time and stops exactly on the target. With a target of 500 and 16
// ms frames, 496 goes to min(512, 500) = 500; on the way back, 4 goes to max(-12, 0) = 0.
void CLevel::UpdateLetterbox(int elapsedMs) {
    if (!m_letterbox.moving) {
        return;
    }
    if (m_letterbox.current < m_letterbox.target) {
        m_letterbox.current = std::min(m_letterbox.current + elapsedMs, m_letterbox.target);
    } else {
        m_letterbox.current = std::max(m_letterbox.current - elapsedMs, m_letterbox.target);
    }
    if (m_letterbox.current == m_letterbox.target) {
        m_letterbox.moving = false;
    }
}

void CLevel::OpenPauseMenu() {
    ILevelHost* host = GetLevelHost();
    if (host == nullptr) {
        return;
    }
    // Asked before the push, since the pause menu is the top state afterwards.
    const bool playing = host->IsTopStateOfKind(kPlayingStateKind);
    host->PushPauseMenuState();
    if (!playing) {
        return;
    }
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && !GameMpManager::IsMultiplayerGame()) {
        sound->PauseAllSounds();
    }
    // Played after PauseAllSounds, which would otherwise pause this sound too.
    PlayCutsceneSound("sfx_menu_pause.wav");
}
