#include "Screens/CMissionFailedState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CButton.h"
#include "HUD/CPainter2D.h"
#include "HUD/SpriteClipRect.h"
#include "Level/CLevel.h"
#include "Screens/CConfirmDialogState.h"
#include "Sound/CSoundManager.h"

#include "vantor/CDevice.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <memory>

namespace {

// The fade's colour channel at t (0 to 1), from fully clear to the end colour's channel.
uint32_t FadedChannel(uint32_t end, int shift, float t) {
    const float value = static_cast<float>((end >> shift) & 0xFFu) * t;
    return static_cast<uint32_t>(std::clamp(static_cast<int>(value), 0, 255)) << shift;
}

} // namespace

CMissionFailedState::CMissionFailedState() {
    if (const CSoundManager* sound = CSoundManager::Get()) {
        m_musicId = sound->GetSoundId("m_mission_failed.sqn");
    }
}

int CMissionFailedState::Enter() {
    // Restart above the screen's centre, quit below it.
    const int32_t cx = ScreenWidth / 2;
    const int32_t cy = ScreenHeight / 2;
    m_buttons.Add(std::make_unique<CButton>(cx, cy - 5, 2));
    m_buttons.Add(std::make_unique<CButton>(cx, cy + 5, 2));
    m_buttons.SetEnabled(kRestartButton, false);
    m_buttons.SetEnabled(kQuitButton, false);
    return 1;
}

void CMissionFailedState::Exit() {
    if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && m_musicId >= 0) {
        sound->StopSoundAll(m_musicId, 200);
    }
    m_buttons.DestroyAll();
}

void CMissionFailedState::OnCommand(const vantor::core::stringc& command) {
    const int index = command == "restart" ? kRestartButton : command == "quit" ? kQuitButton : -1;
    if (index >= 0 && index < m_buttons.GetCount()) {
        m_buttons.Get(index)->SetActivationForced(true);
    }
}

void CMissionFailedState::Update() {
    const CGame* game = GetGameIfCreated();
    Step(game != nullptr ? game->GetFrameRealDelta() : 0);
}

void CMissionFailedState::Step(int32_t elapsedMs) {
    if (m_leaving) {
        return;
    }
    m_buttons.Update();
    // A press counts for one update only: one made while the buttons are disabled is lost.
    for (int i = 0; i < m_buttons.GetCount(); ++i) {
        m_buttons.Get(i)->SetActivationForced(false);
    }
    if (m_fadeMs > 0.0f) {
        m_fadeMs -= static_cast<float>(elapsedMs);
        if (m_fadeMs <= 0.0f) {
            m_fadeMs = 0.0f;
            if (CSoundManager* sound = CSoundManager::Get(); sound != nullptr && !sound->IsSoundIdPlaying(m_musicId)) {
                sound->StopAllSounds();
                sound->PlaySound(m_musicId, 0);
            }
            m_buttons.SetEnabled(kRestartButton, true);
            m_buttons.SetEnabled(kQuitButton, true);
        }
    }
    if (m_buttons.IsDone(kRestartButton)) {
        // The state leaves first; the level's restart then puts its own state over the level.
        m_leaving = true;
        if (CGame* game = GetGameIfCreated()) {
            game->AddPendingPops(1);
        }
        if (CLevel* level = GetLevel()) {
            level->RestartLevel(true);
        }
    } else if (m_buttons.IsDone(kQuitButton)) {
        // The quit is confirmed first; cancelled, the dialog leaves and Resume gives the buttons back.
        if (CGame* game = GetGameIfCreated()) {
            game->GetStateStack().PushState(new CConfirmDialogState(kQuitMessage, CConfirmDialogState::KIND_QUIT));
        }
    }
}

uint32_t CMissionFailedState::GetOverlayColour() const {
    const float t = std::clamp(1.0f - m_fadeMs / kFadeMs, 0.0f, 1.0f);
    return FadedChannel(kEndColour, 24, t) | FadedChannel(kEndColour, 16, t) | FadedChannel(kEndColour, 8, t) |
           FadedChannel(kEndColour, 0, t);
}

void CMissionFailedState::Paint() {
    if (gxGameState* below = GetPreviousState(0)) {
        below->Paint();
    }
    // The overlay and the buttons are 2-D drawing in the viewport's pixels, over the whole viewport, whatever
    // transforms and clip the game below left in force.
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    SClipRect viewport{0, 0, ScreenWidth, ScreenHeight};
    if (driver != nullptr) {
        driver->beginScene2D();
        if (const vantor::video::IRenderTarget* target = driver->getCurrentRenderTarget()) {
            viewport = SClipRect{0, 0, target->getViewport().getWidth(), target->getViewport().getHeight()};
        }
    }
    const SClipRect clip = SpriteClipRect;
    SetClipRectFrom(viewport);
    CPainter2D::Get().FillRect2D(GetOverlayColour(), viewport);
    SetClipRectFrom(clip);
    m_buttons.Draw();
    PaintAdditiveFrames(driver, false);
    if (driver != nullptr) {
        driver->endScene2D();
    }
}
