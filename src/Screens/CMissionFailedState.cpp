#include "Screens/CMissionFailedState.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CAnimButton.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSprite.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "Level/CLevel.h"
#include "Screens/CConfirmDialogState.h"
#include "Screens/ChatboardDialog.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <memory>

namespace {

// The chat board's button animations, the frame whose size the buttons take, their gap from the centre line,
// the labels' lift in units of the vertical scale, and the labels.
constexpr int32_t kFailedIdleAnimation = 0;
constexpr int32_t kFailedPressedAnimation = 1;
constexpr int32_t kFailedActivationAnimation = 2;
constexpr int32_t kFailedButtonSizeFrame = 27;
constexpr int32_t kFailedButtonGap = 5;
constexpr float kFailedLabelShiftY = -1.5f;
constexpr int32_t kFailedRestartLabel = 770;
constexpr int32_t kFailedQuitLabel = 300;
// Staying in place when chosen.
constexpr int32_t kFailedFeedbackKind = 2;

// The fade's colour channel at t (0 to 1), from fully clear to the end colour's channel.
uint32_t FailedFadeChannel(uint32_t end, int shift, float t) {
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
    // Restart just above the design screen's centre, quit just below it, both the size of the sheet's button
    // frame; their labels sit a little above the middle in the medium font.
    CSprite* chatboard = ChatboardDialog::FindSheet();
    const int32_t width = chatboard != nullptr ? chatboard->GetFrameWidth(kFailedButtonSizeFrame) : 0;
    const int32_t height = chatboard != nullptr ? chatboard->GetFrameHeight(kFailedButtonSizeFrame) : 0;
    const int32_t cx = LayoutToScreenX(240);
    const int32_t cy = LayoutToScreenY(160);
    const auto textShiftY = static_cast<int32_t>(GetLayoutScaleY() * kFailedLabelShiftY);
    const auto addButton = [&](int32_t y, int32_t label) {
        auto button =
            std::make_unique<CAnimButton>(cx - width / 2, y, chatboard, kFailedIdleAnimation, kFailedPressedAnimation,
                                          kFailedActivationAnimation, label, kFailedFeedbackKind);
        button->SetFontKind(ChatboardDialog::kMediumFont);
        button->SetTextOffsets(0, textShiftY);
        m_buttons.Add(std::move(button));
    };
    addButton(cy - height / 2 - kFailedButtonGap, kFailedRestartLabel);
    addButton(cy + height / 2 + kFailedButtonGap, kFailedQuitLabel);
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
    return FailedFadeChannel(kEndColour, 24, t) | FailedFadeChannel(kEndColour, 16, t) |
           FailedFadeChannel(kEndColour, 8, t) | FailedFadeChannel(kEndColour, 0, t);
}

void CMissionFailedState::Paint() {
    if (gxGameState* below = GetPreviousState(0)) {
        below->Paint();
    }
    // The overlay and the buttons are 2-D drawing in the viewport's pixels, over the whole viewport, whatever
    // transforms and clip the game below left in force; the buttons keep their place on the stored screen,
    // centred on the viewport.
    const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
    const SClipRect clip = SpriteClipRect;
    const SClipRect viewport{0, 0, paint.width, paint.height};
    SetClipRectFrom(viewport);
    CPainter2D::Get().FillRect2D(GetOverlayColour(), viewport);
    SetClipRectFrom(clip);
    for (int i = 0; i < m_buttons.GetCount(); ++i) {
        CButton* button = m_buttons.Get(i);
        button->SetX(button->GetHomeX() + paint.shiftX);
        button->SetY(button->GetHomeY() + paint.shiftY);
    }
    m_buttons.Draw();
    ChatboardDialog::EndPaint(*this, paint);
}
