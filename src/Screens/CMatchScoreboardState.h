#pragma once

#include "IO/Network/ConclaveManager/MatchRecord.h"
#include "Screens/CMenuGameState.h"
#include "Screens/RankingAvatarFetch.h"

#include <cstdint>
#include <string>
#include <vector>

class CKelvo;
class CMenuTable;

// One match of the history: its players in a table (rank, level, name, kills, deaths, score) with their
// avatars fetched one player after the other, and a comparison panel of the best player and the local player
// ("Report" shows it, "Scoreboard" the table again). "SelectPlayer NAME" opens another player's social panel.
// The avatar textures go with the screen.
class CMatchScoreboardState : public CMenuGameState {
public:
    static constexpr int32_t kTableFrameId = 6042;
    static constexpr int32_t kTableId = 6043;
    static constexpr int32_t kTeamWidgetIds[] = {6091, 6044, 6045, 6046, 6047};
    static constexpr int32_t kFirstTeamScoreId = 6047;
    static constexpr int32_t kSecondTeamScoreId = 6046;
    static constexpr int32_t kTimeLimitId = 6050;
    static constexpr int32_t kScoreLimitId = 6051;
    static constexpr int32_t kComparisonPanelId = 6048;
    // The comparison panel's texts of the best player and of the local player, in this order: name, level,
    // rank name, score, XP within the level; then the XP bar.
    static constexpr int32_t kBestPlayerTextIds[] = {6052, 6053, 6054, 6055, 6056};
    static constexpr int32_t kBestPlayerBarId = 6057;
    static constexpr int32_t kLocalPlayerTextIds[] = {6062, 6063, 6064, 6065, 6066};
    static constexpr int32_t kLocalPlayerBarId = 6067;
    // Column 0 until the avatar arrives, and the ranks' frame of column 1.
    static constexpr int32_t kAvatarPlaceholderFrame = 492;
    static constexpr int32_t kRankCellFrame = 41;
    static constexpr int32_t kRankIconBase = 28;

    // The account that fetches the avatars; null takes the online hub's.
    explicit CMatchScoreboardState(const MH_Match& match, CKelvo* account = nullptr);
    ~CMatchScoreboardState() override;

    int Enter() override;
    void Exit() override;
    void Update() override;

    int32_t GetLocalRow() const { return m_localRow; }
    int32_t GetBestRow() const { return m_bestRow; }
    bool IsSelectionEnabled() const { return m_selectionEnabled; }
    int32_t GetFetchedCount() const { return m_avatars.GetFetchedCount(); }

private:
    void FillTable();
    void FillComparison();
    void FillPlayerPanel(const int32_t (&textIds)[5], int32_t barId, int32_t row);
    void ShowTable(bool table);
    void ShowAvatars();
    void ReleaseAvatars();
    // Answers whether the state left the stack.
    bool RunCommands();
    CKelvo* Account() const;

    MH_Match m_match;
    CKelvo* m_account;
    std::vector<std::string> m_names;
    CRankingAvatarFetch m_avatars;
    int32_t m_localRow = -1;
    int32_t m_bestRow = -1;
    bool m_selectionEnabled = false;
    CMenuTable* m_table = nullptr;
};
