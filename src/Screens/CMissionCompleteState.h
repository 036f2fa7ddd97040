#pragma once

#include "Screens/MissionScore.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CButtonSpr;
class CComponentLevelStatistics;
class CFont;
class CLevel;
class CSprite;

// The score sheet over a campaign mission that was won, pushed by the level script's "EndLevel". On entry it
// scores the mission with the level's score table, pays the score out as upgrade credits, unlocks the next
// campaign level, drops the checkpoint and saves; while on top its rows fly in one after another over the dimmed
// level and their numbers count up. Next loads the following level, menu goes back to the menus; either may go
// through the rating prompt first.
class CMissionCompleteState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMissionComplete;
    // The object library's score table.
    static constexpr int32_t kScoreTableTemplate = 3038;
    // A weapon the player leaves behind at the end of a mission.
    static constexpr int32_t kMissionOnlyWeapon = 2012;
    static constexpr const char* kMusic = "m_mission_completed.wav";
    static constexpr int32_t kPanelFrame = 210;
    static constexpr int32_t kCreditsFrame = 192;
    static constexpr int32_t kTitleText = 707;
    static constexpr int32_t kCampaignDoneText = 898;
    static constexpr int32_t kMenuText = 300;
    static constexpr int32_t kNextText = 302;
    static constexpr float kDimAlpha = 128.0f;
    // Every sheet element flies in over this time, 300 ms after the one before; its number then counts up.
    static constexpr int32_t kStepMs = 300;
    static constexpr int32_t kScoreEvent = 28196;

    CMissionCompleteState();
    ~CMissionCompleteState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // Settles the mission with the running level's score table and statistics.
    int Enter() override;
    // Scores the play with the table (none scores 0, logged), pays it, unlocks the next campaign level, saves and
    // builds the buttons.
    int Settle(const CComponentLevelStatistics* table, const SMissionPlay& play);
    // The level's score table from its object library, or null.
    static const CComponentLevelStatistics* FindScoreTable(const CLevel* level);
    // What the level counted of its play, with its par times.
    static SMissionPlay ReadPlay(CLevel* level);
    void Exit() override;
    void Update() override;
    void Resume() override {}
    void Paint() override;
    // "next" and "menu" press that button for the next update.
    void OnCommand(const vantor::core::stringc& command) override;

    // The sheet's clock advances by elapsedMs; a chosen button leaves.
    void Step(int32_t elapsedMs);

    const SMissionScore& GetScore() const { return m_score; }
    const std::string& GetNextLevelFile() const { return m_nextLevelFile; }
    bool IsCampaignFinished() const { return m_campaignFinished; }
    bool IsOutsideCampaign() const { return m_outsideCampaign; }
    const CButtonSpr* GetNextButton() const { return m_nextButton.get(); }
    const CButtonSpr* GetMenuButton() const { return m_menuButton.get(); }
    int32_t GetElapsedMs() const { return m_elapsedMs; }
    // The total the sheet shows at its present count.
    int32_t GetShownTotal() const;
    bool IsTimeCounted() const { return m_shown.timeCounted; }
    // The counters as the sheet's clock has them (what a paint at this time shows).
    void CountUp();

private:
    // Unlocks the following campaign level, drops the checkpoint and saves the settings and the profile.
    void SettleProgress();
    void ScoreAndPay(const CComponentLevelStatistics* table, const SMissionPlay& play);
    void MakeButtons();
    void LeaveForNextLevel();
    void LeaveForMenus();
    bool ShouldPromptRating() const;
    void PaintSheet(int32_t width, int32_t height);

    std::string m_nextLevelFile;
    const CComponentLevelStatistics* m_scoreTable = nullptr;
    CSprite* m_panelSprite = nullptr;
    CFont* m_textFont = nullptr;
    CFont* m_titleFont = nullptr;
    std::unique_ptr<CButtonSpr> m_nextButton;
    std::unique_ptr<CButtonSpr> m_menuButton;
    bool m_outsideCampaign = false;
    bool m_campaignFinished = false;
    float m_dimAlpha = kDimAlpha;
    int32_t m_panelLeft = 0;
    int32_t m_titleTextId = -1;
    SMissionPlay m_play;
    SMissionScore m_score;
    int32_t m_elapsedMs = 0;
    SMissionShown m_shown;
    int32_t m_shownAccuracyPercent = 0;
    int32_t m_shownTimeMs = 0;
    bool m_leaving = false;
};
