/*
 * Asks the player to confirm a restart or a quit and carries it out. Enter builds the two buttons,
 * Update waits until a choice has played out and then acts by the dialog's kind, and cancelling
 * only pops the dialog. In a multiplayer game Update also keeps the match below running. Quit
 * settles the online match before it clears the state stack, so it has to be the last thing an
 * update does.
 */
#include "Screens/CConfirmDialogState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CAnimButton.h"
#include "HUD/CFont.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/ChatboardDialog.h"
#include "Screens/OnlineMatchExit.h"
#include "Screens/StateTypeIds.h"

#include <memory>

namespace {

constexpr int32_t kConfirmIdleAnimation = 0;
constexpr int32_t kConfirmPressedAnimation = 1;
constexpr int32_t kConfirmActivationAnimation = 2;
constexpr int32_t kConfirmCancelLabel = 452;
constexpr int32_t kConfirmConfirmLabel = 451;
// This kind and the confirm kind 5 are staying kinds in CButtonGroup, so a choice counts as soon
// as its activation has played out, without the button leaving the screen.
constexpr int32_t kConfirmCancelFeedbackKind = 3;
constexpr int32_t kConfirmConfirmFeedbackKind = 5;
// Level tracking events.
constexpr int32_t kConfirmRestartLevelEvent = 28305;
constexpr int32_t kConfirmRestartCheckpointEvent = 28304;
constexpr int32_t kConfirmQuitEvent = 28694;
// In layout units: at a scale of 2 the text wraps at 624 pixels.
constexpr int32_t kConfirmMessageWrapWidth = 312;
constexpr size_t kConfirmWrappedMessageBytes = 1024;

} // namespace

CConfirmDialogState::CConfirmDialogState(int32_t messageId, int32_t kind) : m_messageId(messageId), m_kind(kind) {}

int CConfirmDialogState::Enter() {
    CSprite* chatboard = ChatboardDialog::FindSheet();
    // The order of adding fixes the indices: cancel is 0 and confirm is 1. The constants Update
    // passes to IsDone must agree with it.
    m_buttons.Add(std::make_unique<CAnimButton>(
        LayoutToScreenX(252), LayoutToScreenY(258), chatboard, kConfirmIdleAnimation, kConfirmPressedAnimation,
        kConfirmActivationAnimation, kConfirmCancelLabel, kConfirmCancelFeedbackKind));
    m_buttons.Add(std::make_unique<CAnimButton>(
        LayoutToScreenX(59), LayoutToScreenY(258), chatboard, kConfirmIdleAnimation, kConfirmPressedAnimation,
        kConfirmActivationAnimation, kConfirmConfirmLabel, kConfirmConfirmFeedbackKind));
    return 1;
}

void CConfirmDialogState::Exit() {
    // Enter appends to the group, so entering again without this would leave a second pair of
    // buttons behind the first.
    m_buttons.DestroyAll();
}

// Finds the state that must keep updating under the dialog, or null outside multiplayer, where the
// game stands still.
gxGameState* CConfirmDialogState::GetRunningStateBelow() const {
    gxGameState* below = GetPreviousState(0);
    if (!GameMpManager::IsMultiplayerGame() || below == nullptr) {
        return nullptr;
    }
    // The results screen is updated itself when it lies directly below; otherwise the state
    // directly below is skipped and the one under it runs.
    return below->IsType(StateTypeId::kMatchResults) ? below : GetPreviousState(1);
}

void CConfirmDialogState::Update() {
    // The network game keeps running under the dialog.
    if (gxGameState* running = GetRunningStateBelow()) {
        running->Update();
    }
    // Runs before the IsDone checks, which read the choice this call records.
    m_buttons.Update();
    if (m_buttons.IsDone(kConfirmButton)) {
        switch (m_kind) {
        case KIND_RESTART_LEVEL:
        case KIND_RESTART_CHECKPOINT:
            // The restart takes this dialog off the stack with the rest above the level.
            if (CLevel* level = GetLevel()) {
                level->RestartLevel(m_kind == KIND_RESTART_CHECKPOINT);
            }
            ChatboardDialog::SendTrackingEvent(
                m_kind == KIND_RESTART_CHECKPOINT ? kConfirmRestartCheckpointEvent : kConfirmRestartLevelEvent, false);
            break;
        case KIND_QUIT:
            Quit();
            // Returns at once because Quit has cleared the stack and this dialog with it.
            return;
        default:
            break;
        }
    } else if (m_buttons.IsDone(kCancelButton)) {
        if (CGame* game = GetGameIfCreated()) {
            game->GetStateStack().PopState();
        }
    }
}

void CConfirmDialogState::Quit() {
    // Read before the lobby is left, so the decision to end the match below rests on the situation
    // at the time of quitting.
    const bool multiplayer = GameMpManager::IsMultiplayerGame();
    if (online_match_exit::LeaveLobby()) {
        // The results screen below has already paid and reported the match.
        const gxGameState* below = GetPreviousState(0);
        // Paying here as well would settle the same match twice.
        if (below == nullptr || !below->IsType(StateTypeId::kMatchResults)) {
            online_match_exit::PayQuitMatch();
        }
    }
    // The tournament flag is read before EndMatch, while the match it describes has not been ended
    // yet.
    ChatboardDialog::SendTrackingEvent(kConfirmQuitEvent, ChatboardDialog::IsOnlineTournamentMatch());
    if (multiplayer) {
        online_match_exit::EndMatch();
    }
    // Clears the stack, this dialog included: nothing of it is touched after.
    ChatboardDialog::ReturnToMenus();
}

void CConfirmDialogState::Paint() {
    // Draws the state two below, leaving out the one directly beneath, so that screen does not
    // show through behind the dialog.
    if (gxGameState* game = GetPreviousState(1)) {
        game->Paint();
    }
    const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
    // Leaves before the clip rectangle is changed, so there is nothing to restore on this path.
    if (ChatboardDialog::PaintNoticeInstead(paint)) {
        return;
    }
    const int32_t shiftX = paint.shiftX;
    const int32_t shiftY = paint.shiftY;
    ChatboardDialog::FillVeil(paint.width, paint.height);
    // A copy of the global clip rectangle, from which the shifted one is made and which is put
    // back after the buttons are drawn.
    const SClipRect clip = SpriteClipRect;
    ChatboardDialog::SetShiftedClip(clip, shiftX, shiftY);
    if (CSprite* chatboard = ChatboardDialog::FindSheet()) {
        chatboard->PaintFrame(ChatboardDialog::kDialogFrame, static_cast<float>(LayoutToScreenX(0) + shiftX),
                              static_cast<float>(LayoutToScreenY(0) + shiftY), 0, 255);
    }
    if (m_messageId != kNoMessage) {
        const float scale = GetLayoutScaleX();
        char wrapped[kConfirmWrappedMessageBytes] = {};
        if (CFont* font = CSpriteManager::GetCachedFont(ChatboardDialog::kMediumFont)) {
            // Wraps into a local buffer at the scaled width; the buffer's size is passed along as
            // the limit for the wrapped text.
            font->WrapText(ChatboardDialog::LocalisedString(m_messageId), wrapped, sizeof(wrapped),
                           static_cast<int>(scale * kConfirmMessageWrapWidth), ' ');
            ChatboardDialog::DrawText(wrapped, LayoutToScreenX(240) + shiftX, LayoutToScreenY(120) + shiftY,
                                      ChatboardDialog::kCentredAnchor);
        }
    }
    for (int i = 0; i < m_buttons.GetCount(); ++i) {
        CButton* button = m_buttons.Get(i);
        // Set from the home position each frame instead of being added to the current one, so the
        // shift never accumulates and needs no undoing.
        button->SetX(button->GetHomeX() + shiftX);
        button->SetY(button->GetHomeY() + shiftY);
    }
    m_buttons.Draw();
    SetClipRectFrom(clip);
    ChatboardDialog::EndPaint(*this, paint);
}
