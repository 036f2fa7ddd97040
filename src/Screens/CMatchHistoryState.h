#pragma once

#include "IO/Network/ConclaveManager/MatchRecord.h"
#include "Screens/CMenuGameState.h"

#include <cstdint>
#include <vector>

class CMenuTable;
class IMenuObject;

// The player's last online matches, newest first and at most kMaxMatches, one row per match: mode and level,
// the team scores, the best player and the result. The records are read from the back end one after the
// other, each request sent once the one before was answered; an error reply ends the chain. "SelectSlide n"
// opens the scoreboard of the n-th row.
class CMatchHistoryState : public CMenuGameState {
public:
    static constexpr int32_t kListId = 8015;
    static constexpr int32_t kEmptyWidgetId = 8021;
    static constexpr int32_t kScoreboardScreen = 6034;
    static constexpr int32_t kMaxMatches = 100;

    CMatchHistoryState();

    int Enter() override;
    void Exit() override {}
    void Update() override;

    const std::vector<MH_Match>& GetMatches() const { return m_matches; }
    bool IsWaiting() const { return m_waiting; }

private:
    void TakeReply();
    void AddRow(const MH_Match& match);
    // Answers whether the state left the stack.
    bool RunCommands();

    CMenuTable* m_list = nullptr;
    IMenuObject* m_empty = nullptr;
    int32_t m_count = 0;
    int32_t m_nextIndex = -1;
    bool m_waiting = false;
    std::vector<MH_Match> m_matches;
};
