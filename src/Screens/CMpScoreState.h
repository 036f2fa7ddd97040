#pragma once

#include "Screens/PauseMenuLayout.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>
#include <memory>
#include <string>

class CButtonSpr;
class CFont;
class CPlayerRankingPanel;
class CSprite;

// The live score of a running multiplayer match, pushed by the HUD's scores button: the match under it keeps
// running and keeps being drawn. On the chat board's score panel it ranks the players, shows the time left of
// the match's time limit, its score goal and, in the team modes, both teams' scores; its close button takes it
// away.
class CMpScoreState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMpScore;
    // The text of an unlimited time or goal.
    static constexpr int32_t kUnlimitedText = 1712;

    CMpScoreState();
    ~CMpScoreState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override;
    void Exit() override;
    // The match below runs on; while this screen is on top the team scores are taken and the close button
    // is looked at.
    void Update() override;
    void Paint() override;

    CButtonSpr* GetCloseButton() const { return m_closeButton.get(); }
    CPlayerRankingPanel* GetRankingPanel() const { return m_ranking.get(); }
    // The time left as "minutes:seconds" (the unlimited text without a time limit) and the score goal.
    const std::string& GetTimeText() const { return m_timeText; }
    const std::string& GetGoalText() const { return m_goalText; }
    // The team lines' texts: the score of team 1 or 2 ("" outside the team modes).
    const char* GetTeamScoreText(int32_t team) const;

    // The time left of a limit in minutes after the match time, "%d:%02d"; 0:00 once it has run out.
    static std::string FormatTimeLeft(int32_t limitMinutes, int32_t matchTimeMs);

private:
    void PaintTexts(int32_t shiftX, int32_t shiftY);
    void PaintTeamLines(int32_t shiftX, int32_t shiftY);

    CSprite* m_sprite = nullptr;
    CFont* m_smallFont = nullptr;
    CFont* m_mediumFont = nullptr;
    SPauseMenuLayout m_layout;
    std::unique_ptr<CButtonSpr> m_closeButton;
    std::unique_ptr<CPlayerRankingPanel> m_ranking;
    std::string m_timeText;
    std::string m_goalText;
    char m_teamScores[2][8] = {};
};
