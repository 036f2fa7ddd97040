#pragma once

#include "Screens/CMenuGameState.h"
#include "Screens/RankingAvatarFetch.h"

#include <cstdint>
#include <vector>

class CKelvo;
class CMatchWebComponent;
class CMenuTable;
class IMenuObject;

// The online hub's leaderboard: the page around the player's own rank ("MyRank", shown first) or the top players
// ("TopPlayers") from the match web services, one row per entry with its rank, name and avatar, level and rank
// picture, figures and ratio, and a friend button for players who are neither friends nor the player. While a list
// shows, the entries' avatars are fetched one after the other through the account and shown as they arrive; they
// are released when the screen goes.
class CLeaderboardState : public CMenuGameState {
public:
    // The account that fetches the avatars; null takes the online hub's.
    explicit CLeaderboardState(CKelvo* account = nullptr);
    ~CLeaderboardState() override;

    int Enter() override;
    void Update() override;

    static constexpr int32_t kTableId = 150399;
    static constexpr int32_t kTabSwitchId = 150400;
    static constexpr int32_t kOwnRankTabKey = 590;
    // Ranking names are shown with at most this many characters.
    static constexpr size_t kNameChars = 64;

    bool IsOwnRankView() const { return m_ownRankView; }
    int32_t GetFetchedCount() const { return m_avatars.GetFetchedCount(); }

private:
    void RequestOwnRank();
    void RequestTopPlayers();
    void RestartFetch();
    void FillTable(CMatchWebComponent* web);
    // Answers whether the state left the stack.
    bool RunCommands();
    CKelvo* Account() const;

    CKelvo* m_account;
    CMenuTable* m_table = nullptr;
    IMenuObject* m_tabSwitch = nullptr;
    bool m_ownRankView = true;
    CRankingAvatarFetch m_avatars;
};
