#pragma once

#include "Screens/PauseMenuLayout.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>
#include <memory>

class CButtonSpr;
class CFont;
class CSprite;

// The live score of a running multiplayer match, pushed by the HUD's scores button: the match under it keeps
// running and keeps being drawn. It shows the match's time and goal and, in the team modes, both teams'
// scores on the chat board's score panel; its close button takes it away. The match sets no time or score
// limit yet, so both read as unlimited.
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
    // The team lines' texts: the score of team 1 or 2 ("" outside the team modes).
    const char* GetTeamScoreText(int32_t team) const;

private:
    void PaintTexts(int32_t shiftX, int32_t shiftY);
    void PaintTeamLines(int32_t shiftX, int32_t shiftY);

    CSprite* m_sprite = nullptr;
    CFont* m_smallFont = nullptr;
    CFont* m_mediumFont = nullptr;
    SPauseMenuLayout m_layout;
    std::unique_ptr<CButtonSpr> m_closeButton;
    char m_teamScores[2][8] = {};
};
