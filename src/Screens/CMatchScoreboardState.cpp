/*
 * Shows a recorded match as a table of its players, with a second view that sets the best player
 * beside the local one. Enter finds both players' rows first and then fills the menu's widgets,
 * which are looked up by id. Update loads avatars step by step until they are done and then runs
 * the menu's commands, which switch views, open a player's social panel or pop the state. Row
 * numbers tie it together: table rows, avatar indices and m_names follow the order of the match's
 * player list.
 */
#include "Screens/CMatchScoreboardState.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuProgressBar.h"
#include "Menu/CMenuTable.h"
#include "Multiplayer/CKelvo.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CSocialPanelState.h"
#include "Screens/WaitingRoomWidgets.h"

#include <algorithm>
#include <string_view>

namespace {

enum : int32_t {
    kScoreboardColumnAvatar = 0,
    kScoreboardColumnRank = 1,
    kScoreboardColumnLevel = 2,
    kScoreboardColumnName = 3,
    kScoreboardColumnKills = 4,
    kScoreboardColumnDeaths = 5,
    kScoreboardColumnScore = 6,
};
// Row styles: the local player of the first team, the local player otherwise, another player, another player
// of the first team.
enum : int32_t { kStyleLocalFirstTeam = 0, kStyleLocal = 1, kStyleOther = 2, kStyleOtherFirstTeam = 3 };
constexpr uint8_t kFirstTeam = 1;
constexpr int32_t kLevelWordId = 1111;
constexpr int32_t kXpWordId = 1112;
constexpr int32_t kScoreWordId = 516;
constexpr int32_t kScoreboardFrench = 1;
// The trailing space belongs to the prefix; what follows its 13 characters is the player's name,
// taken whole.
constexpr std::string_view kSelectPlayer = "SelectPlayer ";

// Gives an empty text for a negative id, a missing game or an unknown string, so callers can build
// a std::string from the result without a null test.
const char* ScoreboardString(int32_t id) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr && id >= 0 ? game->GetString(id) : nullptr;
    return text != nullptr ? text : "";
}

// An empty name means there is no known user, and Enter then marks no row as local.
std::string LocalUserName() {
    const COnlineHub* hub = COnlineHub::Get();
    return hub != nullptr ? hub->GetUserName() : std::string();
}

} // namespace

CMatchScoreboardState::CMatchScoreboardState(const MH_Match& match, CKelvo* account)
    : m_match(match), m_account(account), m_avatars("avatar") {
    // The names keep the players' order, because ShowAvatars uses an avatar's index as its table
    // row.
    m_names.reserve(m_match.players.size());
    for (const MH_Player& player : m_match.players) {
        m_names.push_back(player.name);
    }
}

// Exit and the pop command release the avatars as well, so the release has to stand being
// repeated.
CMatchScoreboardState::~CMatchScoreboardState() {
    ReleaseAvatars();
}

// The account given to the constructor wins over the hub's. The hub is asked anew on each call,
// and the result can be null.
CKelvo* CMatchScoreboardState::Account() const {
    if (m_account != nullptr) {
        return m_account;
    }
    COnlineHub* hub = COnlineHub::Get();
    return hub != nullptr ? hub->GetKelvo() : nullptr;
}

int CMatchScoreboardState::Enter() {
    m_table = waiting_room::FindAs<CMenuTable>(kTableId);
    waiting_room::SetText(kFirstTeamScoreId, std::to_string(m_match.firstTeamScore));
    waiting_room::SetText(kSecondTeamScoreId, std::to_string(m_match.secondTeamScore));
    waiting_room::SetText(kTimeLimitId, std::to_string(m_match.timeLimit));
    waiting_room::SetText(kScoreLimitId, std::to_string(m_match.scoreLimit));
    const std::string userName = LocalUserName();
    // The first match wins, as a found row is no longer negative: for players A, B, B and user B
    // the local row is 1. The empty-name tests keep an unnamed player from being taken for the
    // user or the best player.
    for (size_t row = 0; row < m_match.players.size(); ++row) {
        const std::string& name = m_match.players[row].name;
        if (m_localRow < 0 && !userName.empty() && name == userName) {
            m_localRow = static_cast<int32_t>(row);
        }
        if (m_bestRow < 0 && !m_match.bestPlayerName.empty() && name == m_match.bestPlayerName) {
            m_bestRow = static_cast<int32_t>(row);
        }
    }
    // Both fills read the rows found above: the table for its row styles, the comparison for whom
    // to show.
    FillTable();
    FillComparison();
    // Without teams the team widgets are hidden, although the team scores were already written.
    if (!GameMpManager::IsTeamGameModeId(m_match.gameMode)) {
        for (const int32_t id : kTeamWidgetIds) {
            waiting_room::SetVisible(waiting_room::Find(id), false);
        }
    }
    ShowTable(true);
    m_avatars.Restart(Account());
    return 1;
}

void CMatchScoreboardState::Exit() {
    ReleaseAvatars();
}

void CMatchScoreboardState::ReleaseAvatars() {
    m_avatars.Release(m_table, kScoreboardColumnAvatar);
}

void CMatchScoreboardState::FillTable() {
    if (m_table == nullptr) {
        return;
    }
    const bool teamMode = GameMpManager::IsTeamGameModeId(m_match.gameMode);
    const GameMpManager* manager = GameMpManager::Get();
    m_table->SetRowCount(static_cast<int32_t>(m_match.players.size()));
    for (size_t index = 0; index < m_match.players.size(); ++index) {
        const MH_Player& player = m_match.players[index];
        const auto row = static_cast<int32_t>(index);
        // Always false outside team modes, so there the rows use just the two styles without a
        // first team. In a team mode another player of team 1 gets style 3, and one of any other
        // team gets style 2.
        const bool firstTeam = teamMode && player.team() == kFirstTeam;
        const int32_t style = row == m_localRow ? (firstTeam ? kStyleLocalFirstTeam : kStyleLocal)
                                                : (firstTeam ? kStyleOtherFirstTeam : kStyleOther);
        m_table->SetRowStyle(row, style);
        // The placeholder stays until ShowAvatars has a picture for the row.
        m_table->SetCellFrame(row, kScoreboardColumnAvatar, kAvatarPlaceholderFrame, true);
        m_table->SetCellFrame(row, kScoreboardColumnRank, kRankCellFrame, true);
        m_table->SetCellOverlay(
            row, kScoreboardColumnRank,
            kRankIconBase + (manager != nullptr ? manager->GetRankFrame(player.xp(), player.evolveCount) : 0), false);
        m_table->SetCellText(row, kScoreboardColumnLevel,
                             std::to_string(manager != nullptr ? manager->GetLevelForXp(player.xp()) : 0));
        m_table->SetCellText(row, kScoreboardColumnName, player.name);
        m_table->SetCellText(row, kScoreboardColumnKills, std::to_string(player.kills()));
        m_table->SetCellText(row, kScoreboardColumnDeaths, std::to_string(player.deaths()));
        m_table->SetCellText(row, kScoreboardColumnScore, std::to_string(player.score()));
    }
}

void CMatchScoreboardState::FillComparison() {
    FillPlayerPanel(kBestPlayerTextIds, kBestPlayerBarId, m_bestRow);
    FillPlayerPanel(kLocalPlayerTextIds, kLocalPlayerBarId, m_localRow);
}

// The five ids are, in order, name, level, rank name, score and experience; the array reference
// makes the compiler check their number. A negative row means the player was not found: the texts
// are blanked and the bar is left as it is.
void CMatchScoreboardState::FillPlayerPanel(const int32_t (&textIds)[5], int32_t barId, int32_t row) {
    if (row < 0) {
        for (const int32_t id : textIds) {
            waiting_room::SetText(id, std::string());
        }
        return;
    }
    const MH_Player& player = m_match.players[static_cast<size_t>(row)];
    const GameMpManager* manager = GameMpManager::Get();
    const int32_t level = manager != nullptr ? manager->GetLevelForXp(player.xp()) : 0;
    int32_t low = 0;
    int32_t high = 0;
    if (manager != nullptr) {
        manager->GetLevelXpRange(level, low, high);
    }
    // Progress is counted from the start of the level: 1300 points in a level from 1000 to 1500
    // give 300 of 500, shown as "300/500" with the bar at 0.6. Points below the start count as 0.
    const int32_t within = std::max(player.xp() - low, 0);
    const int32_t span = std::max(high - low, 0);
    const CGame* game = GetGameIfCreated();
    // In French a space goes before the colon after the score's label.
    const bool french = game != nullptr && game->GetLanguage() == kScoreboardFrench;
    waiting_room::SetText(textIds[0], player.name);
    waiting_room::SetText(textIds[1], std::string(ScoreboardString(kLevelWordId)) + " " + std::to_string(level));
    waiting_room::SetText(textIds[2],
                          ScoreboardString(manager != nullptr ? manager->GetRankNameStringId(player.xp()) : -1));
    waiting_room::SetText(textIds[3], std::string(ScoreboardString(kScoreWordId)) + (french ? " : " : ": ") +
                                          std::to_string(player.score()));
    waiting_room::SetText(textIds[4], std::string(ScoreboardString(kXpWordId)) + " " + std::to_string(within) + "/" +
                                          std::to_string(span));
    if (auto* bar = waiting_room::FindAs<CMenuProgressBar>(barId)) {
        // An empty span, as without the manager, shows a full bar and avoids dividing by zero.
        bar->SetProgress(span > 0 ? std::clamp(static_cast<float>(within) / static_cast<float>(span), 0.0f, 1.0f)
                                  : 1.0f);
    }
}

// The table and the comparison are never shown together, and player selection follows the table,
// so SelectPlayer commands are ignored while the comparison is up.
void CMatchScoreboardState::ShowTable(bool table) {
    waiting_room::SetVisible(waiting_room::Find(kTableId), table);
    waiting_room::SetVisible(waiting_room::Find(kTableFrameId), table);
    waiting_room::SetVisible(waiting_room::Find(kComparisonPanelId), !table);
    m_selectionEnabled = table;
}

void CMatchScoreboardState::ShowAvatars() {
    if (m_table == nullptr) {
        return;
    }
    // Runs after each avatar step and sets the pictures that have arrived so far; a row without
    // one keeps its placeholder. The frame is set to -1 first, so the texture takes its place.
    for (int32_t row = 0; row < m_table->GetRowCount(); ++row) {
        if (vantor::video::ITexture* avatar = m_avatars.GetAvatar(row)) {
            m_table->SetCellFrame(row, kScoreboardColumnAvatar, -1, false);
            m_table->SetCellTexture(row, kScoreboardColumnAvatar, avatar);
        }
    }
}

void CMatchScoreboardState::Update() {
    CMenuGameState::Update();
    // After a lost connection nothing more is done in this update, neither avatars nor commands.
    if (CheckConnectionLost() != 0) {
        return;
    }
    if (CKelvo* account = Account(); account != nullptr && !m_avatars.IsDone()) {
        m_avatars.Step(*account, m_names);
        ShowAvatars();
    }
    // Comes last because a command may pop this state.
    RunCommands();
}

bool CMatchScoreboardState::RunCommands() {
    // Commands run in order until one pops or covers this state; the rest of the batch is then
    // dropped and true returned. Switching views lets the loop go on.
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        const std::string_view name(command.c_str());
        if (name == "PopState") {
            // Released before the pop, while the state and its table pointer are still in use.
            ReleaseAvatars();
            GetGame()->GetStateStack().PopState();
            return true;
        }
        if (name == "Report") {
            ShowTable(false);
        } else if (name == "Scoreboard") {
            ShowTable(true);
        } else if (m_selectionEnabled && name.substr(0, kSelectPlayer.size()) == kSelectPlayer) {
            const std::string player(name.substr(kSelectPlayer.size()));
            // A missing name or the user's own opens no panel, and the next command is tried.
            if (player.empty() || player == LocalUserName()) {
                continue;
            }
            if (CMenuManager* menus = CMenuManager::Get()) {
                menus->GoToScreen(CSocialPanelState::kPanelScreen);
            }
            GetGame()->GetStateStack().PushState(new CSocialPanelState(player));
            return true;
        }
    }
    return false;
}
