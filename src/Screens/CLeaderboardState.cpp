/*
 * Shows a ranking that the match web component downloads. A request only starts the download; each
 * update then reads the component's request state and list, moves the avatar fetch on and rewrites
 * the table from scratch, so no copy of the entries is kept here. The kind of list received
 * decides which rows show, while the own-rank flag only decides whether the player's row is
 * selected. Menu commands run last in the update, because one of them takes this state off the
 * stack.
 */
#include "Screens/CLeaderboardState.h"

#include "Game/CGame.h"
#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuTable.h"
#include "Multiplayer/CKelvo.h"
#include "Multiplayer/CMatchServices.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/MatchInvite.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <strings.h>

namespace {

// The lists the screen asks for.
constexpr int32_t kOwnRankPage = 9;
constexpr int32_t kTopPlayersPage = 10;
// Rows of the own-rank window, and the rows above the player's.
constexpr int32_t kWindowRows = 10;
constexpr int32_t kRowsAbovePlayer = 5;

// Columns.
enum : int32_t {
    kColumnRank = 0,
    kColumnName = 1,
    kColumnLevel = 2,
    kColumnC = 3,
    kColumnD = 4,
    kColumnRatio = 5,
    kColumnB = 6,
    kColumnA = 7,
    kColumnFriend = 8,
};
constexpr int32_t kLevelFrame = 7;
// Added to the manager's rank frame to get the overlay: rank frame 3 draws overlay 21.
constexpr int32_t kRankIconBase = 18;

CMatchWebComponent* LeaderboardMatchWeb() {
    COnlineHub* hub = COnlineHub::Get();
    CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr;
    return services != nullptr ? &services->matchWeb() : nullptr;
}

std::string LeaderboardNumber(int32_t value) {
    return std::to_string(value);
}

// A d below 1 is not divided by, so c stands alone: 10 and 4 give "2.50", 7 and 0 give "7.00".
std::string LeaderboardRatio(int32_t c, int32_t d) {
    char text[32];
    std::snprintf(text, sizeof(text), "%0.2f", d >= 1 ? static_cast<double>(c) / d : static_cast<double>(c));
    return text;
}

// Two empty names do not match, so an entry without a name is not taken for the player when no
// user name is known.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return !a.empty() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

} // namespace

// The widgets are looked up once, by id. Either pointer stays null when the menus or the widget
// are absent, or when the table's id belongs to another widget type.
CLeaderboardState::CLeaderboardState(CKelvo* account) : m_account(account), m_avatars("avatar") {
    if (const CMenuManager* menus = CMenuManager::Get()) {
        m_table = dynamic_cast<CMenuTable*>(menus->FindWidget(kTableId));
        m_tabSwitch = menus->FindWidget(kTabSwitchId);
    }
}

// Also covers a state that goes without the "PopState" command, which releases the avatars itself.
CLeaderboardState::~CLeaderboardState() {
    m_avatars.Release(m_table, kColumnName);
}

// The account given at construction wins. The hub's is looked up on each call rather than kept, so
// the answer can change while the screen is open, and it is null without a hub.
CKelvo* CLeaderboardState::Account() const {
    if (m_account != nullptr) {
        return m_account;
    }
    COnlineHub* hub = COnlineHub::Get();
    return hub != nullptr ? hub->GetKelvo() : nullptr;
}

// A new list starts its avatars afresh: the old ones belong to the entries of the list before.
void CLeaderboardState::RestartFetch() {
    m_avatars.Release(m_table, kColumnName);
    m_avatars.Restart(Account());
}

void CLeaderboardState::RequestOwnRank() {
    if (CMatchWebComponent* web = LeaderboardMatchWeb()) {
        web->RequestLeaderboard(0, kOwnRankPage);
    }
    // Set even when no service took the request; the view then stands over an empty table.
    m_ownRankView = true;
}

void CLeaderboardState::RequestTopPlayers() {
    if (COnlineHub* hub = COnlineHub::Get()) {
        hub->SetTournamentId(0);
    }
    if (CMatchWebComponent* web = LeaderboardMatchWeb()) {
        web->RequestRanking(0, kTopPlayersPage, 0);
    }
    m_ownRankView = false;
}

int CLeaderboardState::Enter() {
    RestartFetch();
    CMenuGameState::Enter();
    RequestOwnRank();
    // Puts the tab switch on the list just requested, so that the two agree from the start.
    if (auto* tabs = dynamic_cast<CMenuAnimatedButton*>(m_tabSwitch)) {
        tabs->SelectOption(kOwnRankTabKey);
    }
    return 1;
}

void CLeaderboardState::Update() {
    CMenuGameState::Update();
    // Once the connection is found lost, neither the table nor the commands are handled in this
    // update.
    if (CheckConnectionLost() != 0) {
        return;
    }
    CMatchWebComponent* web = LeaderboardMatchWeb();
    CKelvo* account = Account();
    if (web != nullptr && account != nullptr) {
        const int32_t state = web->GetRequestState();
        // The avatars belong to entries of a received list, so the fetch waits while a request is
        // in any other state. It steps before the table is filled.
        if (state == CMatchWebComponent::kStateRankingReceived ||
            state == CMatchWebComponent::kStateLeaderboardReceived) {
            m_avatars.Step(*account, *web);
        }
    }
    FillTable(web);
    RunCommands();
}

void CLeaderboardState::FillTable(CMatchWebComponent* web) {
    if (m_table == nullptr) {
        return;
    }
    const int32_t state = web != nullptr ? web->GetRequestState() : CMatchWebComponent::kStateNone;
    // Without the component the count is -1 and the state is none, which leads to the emptied
    // table below and keeps the null pointer from being read.
    const int32_t count = web != nullptr ? static_cast<int32_t>(web->GetLeaderboard().size()) : -1;
    int32_t first = 0;
    int32_t rows = 0;
    if (state == CMatchWebComponent::kStateRankingReceived && count >= 0) {
        rows = count;
    } else if (state == CMatchWebComponent::kStateLeaderboardReceived && count >= 0) {
        int32_t mine = 0;
        // An entry's id is its place in the ranking, hence the comparison with the player's rank.
        // If no entry matches, mine stays 0 and the window starts at the top of the list.
        for (int32_t index = 0; index < count; ++index) {
            if (web->GetLeaderboard()[static_cast<size_t>(index)].id == web->GetRank()) {
                mine = index;
            }
        }
        // With 100 entries and the player at index 12, first is 7 and rows is 10, so the player
        // stands in row 5. With 15 entries only 8 rows are left from index 7. At index 5 or less
        // the window starts at 0.
        first = mine > kRowsAbovePlayer - 1 ? mine - kRowsAbovePlayer : 0;
        rows = std::min(count - first, kWindowRows);
    } else {
        // Reached while a list is still on its way too, so the rows of the list before do not
        // linger.
        m_table->SetRowCount(0);
        return;
    }
    m_table->SetRowCount(rows);
    COnlineHub* hub = COnlineHub::Get();
    const std::string userName = hub != nullptr ? hub->GetUserName() : std::string();
    const CKelvo* account = Account();
    const GameMpManager* manager = GameMpManager::Get();
    int32_t playerRow = -1;
    for (int32_t row = 0; row < rows; ++row) {
        const int32_t index = first + row;
        const match_web::LeaderboardEntry& entry = web->GetLeaderboard()[static_cast<size_t>(index)];
        // Only the shown text is cut; the comparisons with the user name and the friends use the
        // full name.
        const std::string name = entry.name.substr(0, kNameChars);
        const bool isPlayer = entry.id == web->GetRank() || SameNameIgnoringCase(entry.name, userName);
        if (isPlayer) {
            playerRow = row;
        }
        // The figures are not shown in their stored order: columns 3 to 7 hold values[2],
        // values[3], their ratio, values[1] and values[0].
        const int32_t a = entry.values[0];
        const int32_t b = entry.values[1];
        const int32_t c = entry.values[2];
        const int32_t d = entry.values[3];
        const int32_t xp = entry.extra[0];
        const int32_t evolveCount = entry.extra[1];
        m_table->SetCellText(row, kColumnRank, LeaderboardNumber(entry.id));
        m_table->SetCellText(row, kColumnName, name);
        m_table->SetCellText(row, kColumnLevel, LeaderboardNumber(manager != nullptr ? manager->GetLevelForXp(xp) : 0));
        m_table->SetCellFrame(row, kColumnLevel, kLevelFrame, true);
        m_table->SetCellOverlay(row, kColumnLevel,
                                kRankIconBase + (manager != nullptr ? manager->GetRankFrame(xp, evolveCount) : 0),
                                false);
        m_table->SetCellText(row, kColumnC, LeaderboardNumber(c));
        m_table->SetCellText(row, kColumnD, LeaderboardNumber(d));
        m_table->SetCellText(row, kColumnRatio, LeaderboardRatio(c, d));
        m_table->SetCellText(row, kColumnB, LeaderboardNumber(b));
        m_table->SetCellText(row, kColumnA, LeaderboardNumber(a));
        const bool isFriend =
            account != nullptr && std::find(account->friendList().begin(), account->friendList().end(), entry.name) !=
                                      account->friendList().end();
        m_table->SetCellWidgetVisible(row, kColumnFriend, !isFriend && !SameNameIgnoringCase(entry.name, userName));
        // The cell goes by table row but the avatar by list index; the two differ as soon as the
        // window starts past 0.
        m_avatars.ShowInCell(*m_table, row, kColumnName, index);
    }
    // -1 selects no row: for the top players, and for an own-rank window in which the player was
    // not found.
    m_table->SetSelectedRow(m_ownRankView ? playerRow : -1);
}

// Acts on the first command it knows and drops the rest of the batch; unknown names are passed
// over. The batch is a local copy, so it outlives the pop.
bool CLeaderboardState::RunCommands() {
    const std::vector<vantor::core::stringc> commands = TakePendingCommands();
    for (const vantor::core::stringc& command : commands) {
        const std::string name = command.c_str();
        if (name == "PopState") {
            SetPendingInviteState(INVITE_NONE);
            // The avatars leave the table before the pop, while this state's members can still be
            // used.
            m_avatars.Release(m_table, kColumnName);
            if (CGame* game = GetGameIfCreated()) {
                game->GetStateStack().PopState();
            }
            return true;
        }
        if (name == "MyRank") {
            RequestOwnRank();
            RestartFetch();
            return false;
        }
        if (name == "TopPlayers") {
            RequestTopPlayers();
            RestartFetch();
            return false;
        }
    }
    return false;
}
