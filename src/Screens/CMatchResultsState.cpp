#include "Screens/CMatchResultsState.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CPainter2D.h"
#include "HUD/CUnlockPanel.h"
#include "HUD/LayoutScale.h"
#include "HUD/SpriteClipRect.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CConfirmDialogState.h"
#include "Screens/CGameplayState.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/CRatePromptState.h"
#include "Screens/CStateStack.h"
#include "Screens/ChatboardDialog.h"

#include <string>
#include <utility>

namespace {

// The buttons on the 480 x 320 design: quit at the left, continue at the right, both at the bottom.
constexpr int32_t kResultsQuitX = 59;
constexpr int32_t kResultsContinueX = 252;
constexpr int32_t kResultsButtonsY = 280;
constexpr int32_t kResultsButtonSound = 1;
constexpr int32_t kResultsTextAnchor = 34;
// Black at alpha 180.
constexpr uint32_t kResultsVeil = 0xB4000000u;
// The header: the team scores' labels.
constexpr int32_t kResultsTeamOneText = 1191;
constexpr int32_t kResultsTeamTwoText = 1192;
constexpr int kResultsOpaque = 255;

} // namespace

CMatchResultsState::CMatchResultsState(std::vector<UnlockableItem> unlocks) : m_unlocks(std::move(unlocks)) {}

CMatchResultsState::~CMatchResultsState() = default;

int CMatchResultsState::Enter() {
    Settle();
    MakeButtons();
    if (!m_unlocks.empty()) {
        m_unlockPanel = CUnlockPanel::Create(m_unlocks);
    }
    SetButtonsEnabled(AreButtonsAllowed());
    return 1;
}

void CMatchResultsState::Settle() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    CPlayerStats* stats = CPlayerStats::Get();
    if (stats != nullptr) {
        stats->IncrementStat(kMatchesStat);
    }
    m_online = !session->IsLocalConnection();
    m_gameMode = session->GetGameMode();
    m_teamMode = session->IsTeamGameMode();
    m_teamScores[0] = session->GetTeamScore(1);
    m_teamScores[1] = session->GetTeamScore(2);
    m_outcome = DecideMatchOutcome(*session);
    if (stats != nullptr) {
        if (m_outcome.won) {
            stats->IncrementStat(kWinsStat);
            if (const int32_t modeStat = VictoryStatOfMode(m_gameMode); modeStat >= 0) {
                stats->IncrementStat(modeStat);
            }
        } else {
            stats->IncrementStat(kLossesStat);
        }
    }
    if (m_online) {
        // The buttons wait for the end-of-match exchange; without it the screen leaves by itself.
        m_exchangeDone = false;
        m_timeoutMs = kOnlineTimeoutMs;
    }
}

void CMatchResultsState::MakeButtons() {
    const auto make = [](int32_t x, int32_t textId) {
        auto button = std::make_unique<CButtonSpr>(LayoutToScreenX(x), LayoutToScreenY(kResultsButtonsY),
                                                   ChatboardDialog::kSprite, ChatboardDialog::kOkFrame,
                                                   ChatboardDialog::kOkPressedFrame, textId, kResultsButtonSound);
        button->SetTextAnchor(kResultsTextAnchor);
        return button;
    };
    m_continueButton = make(kResultsContinueX, kContinueText);
    if (m_online) {
        m_secondButton = make(kResultsQuitX, kQuitText);
    }
}

bool CMatchResultsState::AreButtonsAllowed() const {
    return m_exchangeDone && m_unlockPanel == nullptr;
}

void CMatchResultsState::SetButtonsEnabled(bool enabled) {
    for (CButtonSpr* button : {m_continueButton.get(), m_secondButton.get()}) {
        if (button != nullptr) {
            button->SetEnabled(enabled);
        }
    }
}

void CMatchResultsState::FinishExchange() {
    m_exchangeDone = true;
    SetButtonsEnabled(AreButtonsAllowed());
}

void CMatchResultsState::Exit() {
    m_continueButton.reset();
    m_secondButton.reset();
}

void CMatchResultsState::OnCommand(const vantor::core::stringc& command) {
    if (command == "continue" && m_continueButton != nullptr) {
        m_continueButton->SetActivationForced(true);
    }
}

void CMatchResultsState::Update() {
    const CGame* game = GetGameIfCreated();
    Step(game != nullptr ? game->GetFrameRealDelta() : 0);
}

void CMatchResultsState::Step(int32_t elapsedMs) {
    if (m_leaving) {
        return;
    }
    CGame* game = GetGameIfCreated();
    const bool onTop = game != nullptr && game->GetStateStack().GetTop() == this;
    if (m_online && m_timeoutMs > 0 && onTop) {
        m_timeoutMs -= elapsedMs;
        if (m_timeoutMs <= 0) {
            m_timeoutMs = 0;
            Leave();
            return;
        }
    }
    if (m_unlockPanel != nullptr) {
        if (!m_unlockPanel->Advance()) {
            m_unlockPanel.reset();
            SetButtonsEnabled(AreButtonsAllowed());
        }
        return;
    }
    if (!onTop || m_continueButton == nullptr) {
        return;
    }
    m_continueButton->Update();
    if (m_secondButton != nullptr) {
        m_secondButton->Update();
    }
    const bool next = m_continueButton->IsActivated();
    const bool quit = !next && m_secondButton != nullptr && m_secondButton->IsActivated();
    m_continueButton->SetActivationForced(false);
    if (quit) {
        game->GetStateStack().PushState(new CConfirmDialogState(kQuitQuestion, CConfirmDialogState::KIND_QUIT));
    } else if (next) {
        Leave();
    }
}

void CMatchResultsState::Leave() {
    CGame* game = GetGameIfCreated();
    if (game == nullptr) {
        return;
    }
    m_leaving = true;
    CStateStack& stack = game->GetStateStack();
    auto* playing = dynamic_cast<CGameplayState*>(GetPreviousState(0));
    if (playing != nullptr && ShouldAskForRating(true)) {
        stack.PopState();
        playing->SetPendingState(new CRatePromptState(true, true, false));
        return;
    }
    // The clear destroys this state: nothing of it is touched after.
    stack.Clear();
    stack.PushState(new CMenuLoadingState(false, false));
}

void CMatchResultsState::Paint() {
    if (gxGameState* below = GetPreviousState(0)) {
        below->Paint();
    }
    const ChatboardDialog::SPaint paint = ChatboardDialog::BeginPaint();
    if (ChatboardDialog::PaintNoticeInstead(paint)) {
        return;
    }
    // The unlock panel is modal: its own veil covers the summary until the last unlock is confirmed.
    if (m_unlockPanel != nullptr) {
        m_unlockPanel->Paint();
        ChatboardDialog::EndPaint(*this, paint);
        return;
    }
    const SClipRect clip = SpriteClipRect;
    const SClipRect viewport{0, 0, paint.width, paint.height};
    SetClipRectFrom(viewport);
    CPainter2D::Get().FillRect2D(kResultsVeil, viewport);
    SetClipRectFrom(clip);
    if (m_teamMode) {
        const int32_t x = LayoutToScreenX(240) + paint.shiftX;
        const std::string first =
            std::string(ChatboardDialog::LocalisedString(kResultsTeamOneText)) + " " + std::to_string(m_teamScores[0]);
        const std::string second =
            std::string(ChatboardDialog::LocalisedString(kResultsTeamTwoText)) + " " + std::to_string(m_teamScores[1]);
        ChatboardDialog::DrawText(first.c_str(), x, LayoutToScreenY(40) + paint.shiftY, kResultsTextAnchor);
        ChatboardDialog::DrawText(second.c_str(), x, LayoutToScreenY(60) + paint.shiftY, kResultsTextAnchor);
    }
    for (CButtonSpr* button : {m_continueButton.get(), m_secondButton.get()}) {
        if (button != nullptr && button->IsEnabled()) {
            button->SetX(button->GetHomeX() + paint.shiftX);
            button->SetY(button->GetHomeY() + paint.shiftY);
            button->Paint(kResultsOpaque);
        }
    }
    ChatboardDialog::EndPaint(*this, paint);
}
