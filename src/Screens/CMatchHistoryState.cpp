/*
 * Fills the match table by a chain of requests to the back end, one outstanding at a time. Enter
 * sends the first request, and each Update takes a finished reply, adds its row and sends the next
 * request. Received records are kept in row order, so a slide command can find the record of its
 * row. Commands run last in the update because they may take this state off the stack.
 */
#include "Screens/CMatchHistoryState.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuTable.h"
#include "Screens/CMatchScoreboardState.h"
#include "Screens/CommandIndex.h"
#include "Screens/WaitingRoomWidgets.h"

#include <array>
#include <string>

namespace {

constexpr int32_t kSecondTeamWord = 1191;
constexpr int32_t kFirstTeamWord = 1192;
constexpr int32_t kBestPlayerWord = 1265;
constexpr int32_t kWonWord = 1264;
constexpr int32_t kLostWord = 1263;
constexpr int32_t kHistoryFrench = 1;
constexpr std::array<uint8_t, 4> kWonColour = {0, 255, 0, 255};
constexpr std::array<uint8_t, 4> kLostColour = {255, 0, 0, 255};
constexpr std::string_view kHistorySelectSlide = "SelectSlide ";

const char* HistoryString(int32_t id) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr ? game->GetString(id) : nullptr;
    return text != nullptr ? text : "";
}

// French puts a blank before its colons.
std::string HistorySeparator() {
    const CGame* game = GetGameIfCreated();
    return game != nullptr && game->GetLanguage() == kHistoryFrench ? " " : "";
}

} // namespace

CMatchHistoryState::CMatchHistoryState() {
    m_list = waiting_room::FindAs<CMenuTable>(kListId);
    m_empty = waiting_room::Find(kEmptyWidgetId);
}

int CMatchHistoryState::Enter() {
    // The table is found among the menu's widgets, not made here, so it may still hold rows from
    // before; new rows are appended to its count.
    if (m_list != nullptr) {
        m_list->SetRowCount(0);
    }
    ConclaveManager* backEnd = ConclaveManager::Get();
    // No back end counts as no matches. This is also why backEnd can be used without a test
    // further down: a count of at least 1 proves it is there.
    m_count = backEnd != nullptr ? backEnd->GetMatchHistoryCount() : 0;
    if (m_count < 1) {
        waiting_room::SetVisible(m_empty, true);
        return 1;
    }
    waiting_room::SetVisible(m_empty, false);
    // Indices start at 0 with the newest record last. With 3 matches this asks for 2 and sets the
    // next index to 1; the replies then ask for 1 and 0, and -1 ends the chain.
    backEnd->RequestMatchHistory(m_count - 1);
    m_nextIndex = m_count - 2;
    m_waiting = true;
    return 1;
}

void CMatchHistoryState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    TakeReply();
    RunCommands();
}

void CMatchHistoryState::TakeReply() {
    ConclaveManager* backEnd = ConclaveManager::Get();
    // m_waiting makes sure each reply is taken once; without it the same record would be added
    // again on every update.
    if (!m_waiting || backEnd == nullptr || !backEnd->IsMatchHistoryReplied()) {
        return;
    }
    m_waiting = false;
    if (backEnd->IsMatchHistoryError()) {
        // An error ends the chain: no row, no further request.
        return;
    }
    // The record is stored even when the table widget is missing; AddRow alone depends on the
    // widget.
    m_matches.push_back(backEnd->GetMatchHistoryRecord());
    AddRow(m_matches.back());
    // The newest kMaxMatches records, records count - 1 down to count - kMaxMatches.
    if (m_nextIndex >= 0 && m_nextIndex >= m_count - kMaxMatches) {
        backEnd->RequestMatchHistory(m_nextIndex);
        --m_nextIndex;
        m_waiting = true;
    }
}

void CMatchHistoryState::AddRow(const MH_Match& match) {
    if (m_list == nullptr) {
        return;
    }
    // The old row count is the zero-based index of the row about to be added.
    const int32_t row = m_list->GetRowCount();
    m_list->SetRowCount(row + 1);
    const std::string separator = HistorySeparator();
    m_list->SetCellText(row, 0,
                        waiting_room::GameModeName(match.gameMode) + " / " + waiting_room::LevelName(match.levelIndex));
    m_list->SetCellText(row, 1,
                        HistoryString(kSecondTeamWord) + separator + ": " + std::to_string(match.secondTeamScore) +
                            " / " + HistoryString(kFirstTeamWord) + separator + ": " +
                            std::to_string(match.firstTeamScore));
    m_list->SetCellText(row, 2, HistoryString(kBestPlayerWord) + separator + ": " + match.bestPlayerName);
    // Only result 1 counts as won; every other value is shown as lost.
    const bool won = match.result == 1;
    m_list->SetCellText(row, 3, HistoryString(won ? kWonWord : kLostWord));
    m_list->SetCellTextColour(row, 3, won ? kWonColour : kLostColour);
}

// Returns at the first command that changes the stack, and the commands taken after it are
// dropped.
bool CMatchHistoryState::RunCommands() {
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        const std::string_view name(command.c_str());
        if (name == "PopState") {
            GetGame()->GetStateStack().PopState();
            return true;
        }
        int32_t slide = 0;
        // Slides count from 1; a number outside the rows received does nothing.
        if (ParseCommandIndex(name, kHistorySelectSlide, slide) && slide >= 1 &&
            static_cast<size_t>(slide) <= m_matches.size()) {
            if (CMenuManager* menus = CMenuManager::Get()) {
                menus->GoToScreen(kScoreboardScreen);
            }
            // Slides count from 1 and the vector from 0: "SelectSlide 3" opens m_matches[2].
            GetGame()->GetStateStack().PushState(new CMatchScoreboardState(m_matches[static_cast<size_t>(slide) - 1]));
            return true;
        }
    }
    return false;
}
