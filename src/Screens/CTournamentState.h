#pragma once

#include "Screens/CMenuGameState.h"
#include "Screens/RankingAvatarFetch.h"

#include <cstdint>
#include <string>
#include <vector>

class CKelvo;
class CMatchWebComponent;
class CMenuSlideShow;
class CMenuTable;
class CMenuText;
class IMenuObject;

// The online tournaments: one tournament of the match web services' list at a time (arrows step through it,
// wrapping), with its name, the time left, its prizes in a slideshow and a ranking table of the top players or of
// the page around the player's own rank, whose avatars are fetched one entry after the other. The menus' rules
// screen is filled from the shown tournament.
class CTournamentState : public CMenuGameState {
public:
    // The account that fetches the avatars; null takes the online hub's.
    explicit CTournamentState(CKelvo* account = nullptr);
    ~CTournamentState() override;

    int Enter() override;
    void Update() override;
    void Resume() override {}
    // Fills the tournament rules screen from the shown tournament.
    void InitRulesScreen();

    static constexpr int32_t kRankingTableId = 3047;
    static constexpr int32_t kPrizeSlideShowId = 9062;
    static constexpr int32_t kJoinWidgetId = 3046;
    static constexpr int32_t kMyRankTabId = 3050;
    static constexpr int32_t kTopTabId = 3051;
    static constexpr int32_t kLeftArrowId = 3052;
    static constexpr int32_t kRightArrowId = 3053;
    static constexpr int32_t kNameTextId = 3054;
    static constexpr int32_t kTimeLeftFrameId = 3055;
    static constexpr int32_t kTimeLeftTextId = 3056;
    static constexpr int32_t kClosingWidgetId = 9075;
    // Inside each prize slide.
    static constexpr int32_t kPrizeRankTextId = 9068;
    static constexpr int32_t kPrizeTextId = 9069;
    // The rules screen.
    static constexpr int32_t kRulesNameId = 9038;
    static constexpr int32_t kRulesMapId = 9037;
    static constexpr int32_t kRulesModeId = 9057;
    static constexpr int32_t kRulesTimeLimitId = 9058;
    static constexpr int32_t kRulesWeaponsStayId = 9059;
    static constexpr int32_t kRulesAutoBalanceId = 9060;
    // Below this many seconds left the tournament takes no more players.
    static constexpr int32_t kClosingSeconds = 600;
    static constexpr size_t kNameChars = 64;

    int32_t GetIndex() const { return m_index; }
    bool IsTopView() const { return m_topView; }
    int32_t GetFetchedCount() const { return m_avatars.GetFetchedCount(); }

private:
    int32_t TournamentCount() const;
    void RequestRanking();
    void ShowTournament();
    void FillPrizes();
    void FillRanking(CMatchWebComponent& web);
    void ShowTimeLeft();
    void RestartFetch();
    // Makes the shown tournament the current one, asks the lobby for its rooms and pushes the join screen.
    void JoinTournament();
    // Answers whether the state left the stack.
    bool RunCommands();
    CKelvo* Account() const;

    CKelvo* m_account;
    CMenuTable* m_table = nullptr;
    CMenuSlideShow* m_prizes = nullptr;
    IMenuObject* m_joinWidget = nullptr;
    IMenuObject* m_leftArrow = nullptr;
    IMenuObject* m_rightArrow = nullptr;
    CMenuText* m_nameText = nullptr;
    CMenuText* m_timeLeftText = nullptr;
    IMenuObject* m_timeLeftFrame = nullptr;
    IMenuObject* m_closingWidget = nullptr;
    int32_t m_index = 0;
    bool m_topView = true;
    CRankingAvatarFetch m_avatars;
};
