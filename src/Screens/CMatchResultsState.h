#pragma once

#include "Multiplayer/UnlockableItem.h"
#include "Screens/MatchEndExchange.h"
#include "Screens/MatchOutcome.h"
#include "Screens/MatchRewards.h"
#include "Screens/PauseMenuLayout.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CButtonSpr;
class CMatchXpPanel;
class CPlayerRankingPanel;
class CTabBar;
class CUnlockPanel;

// The screen over a finished multiplayer match. On entry it settles the match for this device's player: the
// matches, wins and losses counted in the player statistics and the winning team decided, recorded in the session
// and its stream played; a client closes its connection to the match's peers at once (the host when the player
// leaves, when online also telling the lobby whether the player plays again); online, the match
// points paid as experience and coins, and the items of the levels gained added to the unlocks. While on top it shows
// the match summary over the dimmed level: the time left and the goal, the team scores, two tabs (the experience
// and rank panel, and the players' ranking), a continue button and, online, a second button that asks to quit;
// online both stay off until the end-of-match exchange is done, and the screen leaves by itself after 30 s. What
// the match unlocked shows on the unlock panel over it, one unlock at a time, the buttons and tabs off until the
// last is confirmed. Continue leaves for the menus, through the rating prompt when it applies.
class CMatchResultsState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMatchResults;
    static constexpr int32_t kOnlineTimeoutMs = 30000;
    static constexpr int32_t kContinueText = 302;
    static constexpr int32_t kQuitText = 300;
    // The quit's confirmation.
    static constexpr int32_t kQuitQuestion = 434;
    // Player statistics: matches played, matches won, matches lost.
    static constexpr int32_t kMatchesStat = 3;
    static constexpr int32_t kWinsStat = 4;
    static constexpr int32_t kLossesStat = 5;
    // The tabs: the experience and rank panel, then the players' ranking.
    static constexpr int32_t kProgressTab = 0;
    static constexpr int32_t kPlayersTab = 1;
    // The frame behind the tabs: the progress tab's, the players' tab's online and offline.
    static constexpr int32_t kProgressBackground = 56;
    static constexpr int32_t kPlayersOnlineBackground = 66;
    static constexpr int32_t kPlayersOfflineBackground = 57;

    explicit CMatchResultsState(std::vector<UnlockableItem> unlocks = {});
    ~CMatchResultsState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override;
    void Exit() override;
    void Update() override;
    void Paint() override;
    // "continue" presses the continue button for the next update.
    void OnCommand(const vantor::core::stringc& command) override;

    // One update of elapsedMs.
    void Step(int32_t elapsedMs);
    // The online end-of-match exchange has finished: the buttons come on.
    void FinishExchange();
    const CMatchEndExchange& GetExchange() const { return m_exchange; }

    const CUnlockPanel* GetUnlockPanel() const { return m_unlockPanel.get(); }
    const std::vector<UnlockableItem>& GetUnlocks() const { return m_unlocks; }
    const SMatchOutcome& GetOutcome() const { return m_outcome; }
    const SMatchRewards& GetRewards() const { return m_rewards; }
    bool IsOnline() const { return m_online; }
    int32_t GetTimeoutMs() const { return m_timeoutMs; }
    const CButtonSpr* GetContinueButton() const { return m_continueButton.get(); }
    const CButtonSpr* GetSecondButton() const { return m_secondButton.get(); }
    CTabBar* GetTabs() const { return m_tabs.get(); }
    const CMatchXpPanel* GetProgressPanel() const { return m_progressPanel.get(); }
    const CPlayerRankingPanel* GetPlayersPanel() const { return m_playersPanel.get(); }
    int32_t GetBackgroundFrame() const { return m_backgroundFrame; }

private:
    void Settle();
    void MakeButtons();
    void MakeTabs();
    void PaintHeader(int32_t shiftX, int32_t shiftY);
    void SetButtonsEnabled(bool enabled);
    bool AreButtonsAllowed() const;
    // Leaves for the menus: through the rating prompt made the pending state of the match's playing state below,
    // else the stack cleared for the menus' loading. Nothing of this state is touched after.
    void Leave();

    std::vector<UnlockableItem> m_unlocks;
    std::unique_ptr<CUnlockPanel> m_unlockPanel;
    std::unique_ptr<CButtonSpr> m_continueButton;
    std::unique_ptr<CButtonSpr> m_secondButton;
    std::unique_ptr<CTabBar> m_tabs;
    std::unique_ptr<CMatchXpPanel> m_progressPanel;
    std::unique_ptr<CPlayerRankingPanel> m_playersPanel;
    SPauseMenuLayout m_layout;
    int32_t m_backgroundFrame = kProgressBackground;
    // The header's lines, fixed when the match ended.
    std::string m_timeText;
    std::string m_goalText;
    SMatchOutcome m_outcome;
    SMatchRewards m_rewards;
    CMatchEndExchange m_exchange;
    bool m_online = false;
    bool m_exchangeDone = true;
    bool m_leaving = false;
    int32_t m_timeoutMs = 0;
    // The player's tournament rank when the match ended (online).
    int32_t m_tournamentRank = 0;
    int32_t m_gameMode = -1;
    bool m_teamMode = false;
    int32_t m_teamScores[2] = {0, 0};
};
