/*
 * Runs the on-screen controls editor on top of a level. Entering builds the two buttons and
 * switches the level's current interface to layout editing; each update feeds that interface and
 * then acts on the buttons. The interface is looked up again at each use instead of being stored,
 * and each use allows for it being absent. Exiting ends the editing and frees the buttons.
 */
#include "Screens/CControlsCustomizeState.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameSaves.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CHud.h"
#include "HUD/CLevelUi.h"
#include "HUD/CSprite.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/ChatboardDialog.h"


namespace {

constexpr int32_t kDefaultsLabel = 454;
constexpr int32_t kDoneLabel = 387;
constexpr int32_t kDefaultsSoundKind = 1;
constexpr int32_t kDoneSoundKind = 3;
// The HUD's buttons that would take the drags while the controls are moved.
constexpr int32_t kHiddenHudButtons[] = {19, 28, 29};

} // namespace

// Gives null when there is no level, when its UI is not a CLevelUi, or when that UI has no current
// view, so callers test the result before using it.
CLevelInterface* CControlsCustomizeState::EditedInterface() {
    CLevel* level = GetLevel();
    auto* ui = level != nullptr ? dynamic_cast<CLevelUi*>(level->GetUi()) : nullptr;
    return ui != nullptr ? ui->GetCurrentView() : nullptr;
}

int CControlsCustomizeState::Enter() {
    const CGame* game = GetGameIfCreated();
    const float scaleY = game != nullptr ? game->GetScaleY() : 1.0f;
    CSprite* sheet = ChatboardDialog::FindSheet();
    const int32_t frameWidth = sheet != nullptr ? sheet->GetFrameWidth(ChatboardDialog::kOkFrame) : 0;
    // Centres the button by its frame width. Without the sheet the width counts as 0 and the left
    // edge lands on the middle of the screen.
    const int32_t x = ScreenWidth / 2 - frameWidth / 2;
    // The 75 is scaled and truncated before the scaled 20 is added, and the sum is truncated
    // again. At a scale of 1.5 that is 112 + 30 = 142, and the done button below goes to 142 +
    // 52.5, cut to 194.
    const int32_t y1 = static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(75.0f * scaleY)) + 20.0f * scaleY);
    m_defaultsButton = std::make_unique<CButtonSpr>(x, y1, ChatboardDialog::kSprite, ChatboardDialog::kOkFrame,
                                                    ChatboardDialog::kOkPressedFrame, kDefaultsLabel,
                                                    kDefaultsSoundKind);
    m_doneButton = std::make_unique<CButtonSpr>(x, static_cast<int32_t>(static_cast<float>(y1) + 35.0f * scaleY),
                                                ChatboardDialog::kSprite, ChatboardDialog::kOkFrame,
                                                ChatboardDialog::kOkPressedFrame, kDoneLabel, kDoneSoundKind);
    for (CButtonSpr* button : {m_defaultsButton.get(), m_doneButton.get()}) {
        button->SetTextAnchor(ChatboardDialog::kCentredAnchor);
    }
    if (CLevelInterface* view = EditedInterface()) {
        view->SetLayoutEditing(true);
        CLevel* level = GetLevel();
        if (auto* ui = level != nullptr ? dynamic_cast<CLevelUi*>(level->GetUi()) : nullptr) {
            for (int32_t index : kHiddenHudButtons) {
                ui->GetHud().HideButton(index);
            }
        }
    }
    return 1;
}

// Turns editing off here as well, so it also ends when the state is left by another way than the
// done button. Update and Paint use the buttons without a null test and must not run after this.
void CControlsCustomizeState::Exit() {
    if (CLevelInterface* view = EditedInterface()) {
        view->SetLayoutEditing(false);
    }
    m_defaultsButton.reset();
    m_doneButton.reset();
}

void CControlsCustomizeState::Update() {
    CLevelInterface* view = EditedInterface();
    const CGame* game = GetGameIfCreated();
    if (view != nullptr) {
        view->Update(game != nullptr ? game->GetFrameTime() : 0);
    }
    m_defaultsButton->Update();
    m_doneButton->Update();
    // In a multiplayer game the state underneath has to keep running, so it is updated from here;
    // in single player this method leaves it alone.
    if (GameMpManager::IsMultiplayerGame()) {
        if (gxGameState* running = GetPreviousState(1)) {
            running->Update();
        }
    }
    // The defaults button wins if both are activated in the same update: the positions are reset
    // and the editor stays open, with nothing saved yet.
    if (m_defaultsButton->IsActivated()) {
        if (view != nullptr) {
            view->ResetControlPositions();
        }
    } else if (m_doneButton->IsActivated()) {
        // The layout is saved while the editor is still open, and the pop comes last because it
        // ends this state.
        SaveInterfaceLayout();
        if (view != nullptr) {
            view->SetLayoutEditing(false);
        }
        if (CGame* running = GetGameIfCreated()) {
            running->GetStateStack().PopState();
        }
    }
}

void CControlsCustomizeState::Paint() {
    if (gxGameState* game = GetPreviousState(1)) {
        game->Paint();
    }
    const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
    m_defaultsButton->Paint(255);
    m_doneButton->Paint(255);
    ChatboardDialog::EndPaint(*this, paint);
}
