/*
 * Browses the online tournaments by polling the match web component: requests go out from the
 * constructor, the commands and the arrival of the tournament list, and an update that finds a
 * ranking or leaderboard received fills the table from it. The shown tournament is only an index
 * into the component's list, looked up again where it is needed, while a flag chooses between the
 * top ranking and the player's own page. Each update steps the avatars, fills the screen,
 * refreshes the countdown and runs the menu commands last, because a command may take the state
 * off the stack. Joining sets up the lobby's room search and then pushes the join screen.
 */
#include "Screens/CTournamentState.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideShow.h"
#include "Menu/CMenuTable.h"
#include "Menu/CMenuText.h"
#include "Multiplayer/CKelvo.h"
#include "Multiplayer/CMatchServices.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/CTournamentJoinState.h"
#include "Screens/RankOrdinal.h"

#include "BKXPlayer/src/Online/CLobbyParameterAndQuery.h"

#include "bkf/DataTextFormat.h"

#include <array>
#include <memory>
#include <string>
#include <strings.h>

namespace {

constexpr int32_t kRankingPage = 10;
// The lobby's room search of a tournament: parameter 0, typed, holding the tournament id.
constexpr int32_t kTournamentQueryType = 2;
constexpr int32_t kSecondsPerDay = 86400;
constexpr int32_t kSecondsPerHour = 3600;
constexpr int32_t kSecondsPerMinute = 60;
// Time left: days and hours, hours and minutes, minutes and seconds.
constexpr int32_t kTimeDaysHours = 507;
constexpr int32_t kTimeHoursMinutes = 508;
constexpr int32_t kTimeMinutesSeconds = 509;
// Prize ranks of a range.
constexpr int32_t kRankRange = 505;

enum : int32_t { kRankingColumnRank = 0, kRankingColumnName = 1, kRankingColumnFigure = 2 };

// What a prize kind shows: its string (formatted with the amount for experience and coins) and its icon.
struct SPrizeKind {
    int32_t kind;
    int32_t stringId;
    int32_t iconId;
};
// The icon ids do not follow the kinds in step (kind 7 has 9073, kind 8 has 9072), so an icon
// cannot be computed from the kind.
constexpr SPrizeKind kPrizeKinds[] = {{1, 497, 9064}, {2, 498, 9065}, {3, 499, 9066}, {4, 500, 9067},
                                      {5, 501, 9070}, {6, 502, 9071}, {7, 503, 9073}, {8, 504, 9072}};
// Given back by PrizeKindOf for a kind outside the table; its own kind 0 is never compared.
constexpr SPrizeKind kOtherPrize = {0, 496, 9074};
constexpr int32_t kExperiencePrize = 7;
constexpr int32_t kCoinsPrize = 8;

// The rules screen's texts.
constexpr int32_t kWeaponsStay = 1108;
constexpr int32_t kWeaponsGo = 1109;
constexpr int32_t kAutoBalanceOn = 451;
constexpr int32_t kAutoBalanceOff = 452;
constexpr int32_t kOtherTimeLimit = 1712;
// Pairs of minutes and string id. InitRulesScreen shows kOtherTimeLimit for a length not listed
// here.
constexpr std::array<std::array<int32_t, 2>, 4> kTimeLimits = {{{5, 491}, {10, 492}, {15, 493}, {30, 494}}};

// Positions in a tournament's settings array, so the numbers must follow that array's layout; 3 to
// 5 are not read by this screen.
enum ESetting : size_t {
    kSettingMap = 0,
    kSettingMode = 1,
    kSettingTimeLimit = 2,
    kSettingWeaponsStay = 6,
    kSettingAutoBalance = 7
};

// Null as soon as one link of the chain is missing. Callers ask again on each use and do not keep
// the pointer in the state.
CMatchWebComponent* TournamentMatchWeb() {
    COnlineHub* hub = COnlineHub::Get();
    CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr;
    return services != nullptr ? &services->matchWeb() : nullptr;
}

// Null both when the widget is absent and when it is of another class, so the members set from it
// have to be checked before use.
template <class Widget> Widget* FindTournamentWidget(int32_t id) {
    const CMenuManager* menus = CMenuManager::Get();
    return menus != nullptr ? dynamic_cast<Widget*>(menus->FindWidget(id)) : nullptr;
}

// Falls back to an empty string, so the result can go straight into a format call without a null
// check.
const char* TournamentString(int32_t id) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr ? game->GetString(id) : nullptr;
    return text != nullptr ? text : "";
}

void ShowTournamentWidget(IMenuObject* widget, bool visible) {
    if (widget != nullptr) {
        widget->SetVisible(visible);
    }
}

void EnableTournamentWidget(IMenuObject* widget, bool enabled) {
    if (widget != nullptr) {
        widget->SetEnabled(enabled);
    }
}

const SPrizeKind& PrizeKindOf(int32_t kind) {
    for (const SPrizeKind& entry : kPrizeKinds) {
        if (entry.kind == kind) {
            return entry;
        }
    }
    return kOtherPrize;
}

// The literal text is emptied first, so that the widget is left with the string id alone.
// FillPrizes does the same for prizes without an amount.
void SetRulesTextId(int32_t widgetId, int32_t stringId) {
    if (CMenuText* text = FindTournamentWidget<CMenuText>(widgetId)) {
        text->SetText(std::string());
        text->SetStringId(stringId);
    }
}

} // namespace

CTournamentState::CTournamentState(CKelvo* account) : m_account(account), m_avatars("tavatar") {
    m_table = FindTournamentWidget<CMenuTable>(kRankingTableId);
    m_prizes = FindTournamentWidget<CMenuSlideShow>(kPrizeSlideShowId);
    m_joinWidget = FindTournamentWidget<IMenuObject>(kJoinWidgetId);
    m_leftArrow = FindTournamentWidget<IMenuObject>(kLeftArrowId);
    m_rightArrow = FindTournamentWidget<IMenuObject>(kRightArrowId);
    m_nameText = FindTournamentWidget<CMenuText>(kNameTextId);
    m_timeLeftText = FindTournamentWidget<CMenuText>(kTimeLeftTextId);
    m_timeLeftFrame = FindTournamentWidget<IMenuObject>(kTimeLeftFrameId);
    m_closingWidget = FindTournamentWidget<IMenuObject>(kClosingWidgetId);
    // With the list already received, the first tournament is requested and shown at once.
    // Otherwise the widgets wait for Update to see kStateTournamentsReceived.
    if (TournamentCount() >= 1) {
        RequestRanking();
        ShowTournament();
    }
}

// Names the column FillRanking puts the avatars in. The PopState command releases them too, so
// Release can run twice on the way out.
CTournamentState::~CTournamentState() {
    m_avatars.Release(m_table, kRankingColumnName);
}

// The hub is asked on each call, so an account that appears after construction is still found.
CKelvo* CTournamentState::Account() const {
    if (m_account != nullptr) {
        return m_account;
    }
    COnlineHub* hub = COnlineHub::Get();
    return hub != nullptr ? hub->GetKelvo() : nullptr;
}

// Signed on purpose: with an empty list, count minus one has to be -1 for the arrow test in
// ShowTournament, where an unsigned size would wrap to a huge number.
int32_t CTournamentState::TournamentCount() const {
    const CMatchWebComponent* web = TournamentMatchWeb();
    return web != nullptr ? static_cast<int32_t>(web->GetTournaments().size()) : 0;
}

// To be called when the table is about to show another ranking: the old avatars are let go before
// the fetch begins again.
void CTournamentState::RestartFetch() {
    m_avatars.Release(m_table, kRankingColumnName);
    m_avatars.Restart(Account());
}

int CTournamentState::Enter() {
    RestartFetch();
    CMenuGameState::Enter();
    return 1;
}

// The ranking of the shown tournament in the current view; the top view makes it the current tournament.
void CTournamentState::RequestRanking() {
    CMatchWebComponent* web = TournamentMatchWeb();
    const match_web::Tournament* tournament = web != nullptr ? web->GetTournament(m_index) : nullptr;
    if (tournament == nullptr) {
        return;
    }
    // The leaderboard view leaves the hub's tournament id as it was. Joining does not depend on
    // the view, since JoinTournament sets the id itself.
    if (m_topView) {
        if (COnlineHub* hub = COnlineHub::Get()) {
            hub->SetTournamentId(tournament->id);
        }
        web->RequestRanking(tournament->id, kRankingPage, 0);
    } else {
        web->RequestLeaderboard(tournament->id, kRankingPage);
    }
}

// The arrows, the name and the prizes of the shown tournament.
void CTournamentState::ShowTournament() {
    const CMatchWebComponent* web = TournamentMatchWeb();
    const match_web::Tournament* tournament = web != nullptr ? web->GetTournament(m_index) : nullptr;
    // An arrow shows only towards a neighbour: of three tournaments, index 0 hides the left arrow
    // and index 2 the right one. With an empty list and index 0 both are hidden, as 0 < -1 fails.
    ShowTournamentWidget(m_leftArrow, m_index > 0);
    ShowTournamentWidget(m_rightArrow, m_index < TournamentCount() - 1);
    if (m_nameText != nullptr && tournament != nullptr) {
        m_nameText->SetText(tournament->name);
    }
    FillPrizes();
}

void CTournamentState::FillPrizes() {
    const CMatchWebComponent* web = TournamentMatchWeb();
    const match_web::Tournament* tournament = web != nullptr ? web->GetTournament(m_index) : nullptr;
    if (m_prizes == nullptr) {
        return;
    }
    // Emptied before the check for prizes, so a tournament without them does not keep the slides
    // of the one shown before.
    m_prizes->RemoveAllSlides();
    if (tournament == nullptr || tournament->prizes.empty()) {
        return;
    }
    for (size_t row = 0; row < tournament->prizes.size(); ++row) {
        const auto& [kind, firstRank, lastRank, amount] = tournament->prizes[row];
        // Child 0 serves as the pattern for the new slide. When no slide can be made the loop
        // ends, and those already filled stay.
        if (m_prizes->CreateSlideFromChild(0) == nullptr) {
            break;
        }
        // The row doubles as the slide's index, because the show was emptied above and each pass
        // adds one slide.
        const int32_t slide = static_cast<int32_t>(row);
        const SPrizeKind& shown = PrizeKindOf(kind);
        // Only the matching icon is switched on; the other icons keep the visibility they have in
        // the new slide.
        ShowTournamentWidget(m_prizes->GetSlideWidget(slide, shown.iconId), true);
        // A prize for ranks 1 to 1 takes the ordinal string of rank 1 with one number; one for
        // ranks 4 to 10 takes the range string with both.
        if (auto* rank = dynamic_cast<CMenuText*>(m_prizes->GetSlideWidget(slide, kPrizeRankTextId))) {
            rank->SetText(firstRank == lastRank
                              ? bkf::FormatDataText(TournamentString(RankOrdinalStringId(firstRank)), {firstRank})
                              : bkf::FormatDataText(TournamentString(kRankRange), {firstRank, lastRank}));
        }
        if (auto* text = dynamic_cast<CMenuText*>(m_prizes->GetSlideWidget(slide, kPrizeTextId))) {
            // The amount reaches the screen only for these two kinds; the others show a fixed
            // string.
            if (kind == kExperiencePrize || kind == kCoinsPrize) {
                text->SetText(bkf::FormatDataText(TournamentString(shown.stringId), {amount}));
            } else {
                text->SetText(std::string());
                text->SetStringId(shown.stringId);
            }
        }
    }
    // The slides are new, so selection and scroll position both go back to the first one.
    m_prizes->SelectSlide(0, false);
    m_prizes->ScrollToSlide(0, false, true);
}

// Runs on each update while a received state lasts, not once per reply, so an avatar that arrives
// later still gets into its cell. Both views read their rows from GetLeaderboard.
void CTournamentState::FillRanking(CMatchWebComponent& web) {
    if (m_table == nullptr) {
        return;
    }
    const int32_t count = static_cast<int32_t>(web.GetLeaderboard().size());
    m_table->SetRowCount(count);
    const COnlineHub* hub = COnlineHub::Get();
    const std::string userName = hub != nullptr ? hub->GetUserName() : std::string();
    int32_t playerRow = -1;
    for (int32_t row = 0; row < count; ++row) {
        const match_web::LeaderboardEntry& entry = web.GetLeaderboard()[static_cast<size_t>(row)];
        m_table->SetCellText(row, kRankingColumnRank, std::to_string(entry.id));
        // Cuts the displayed name at 64 bytes; the comparison with the user's name below uses the
        // full one.
        m_table->SetCellText(row, kRankingColumnName, entry.name.substr(0, kNameChars));
        m_avatars.ShowInCell(*m_table, row, kRankingColumnName, row);
        m_table->SetCellText(row, kRankingColumnFigure, std::to_string(entry.values[0]));
        // Ignores case. An empty user name matches no row, and if several rows match, the last one
        // counts.
        if (!userName.empty() && strcasecmp(entry.name.c_str(), userName.c_str()) == 0) {
            playerRow = row;
        }
    }
    // The top view passes -1, the same value as when the player is not in the list.
    m_table->SetSelectedRow(m_topView ? -1 : playerRow);
}

// Without the service or a tournament the time left counts as 0, which takes the closing branch
// and keeps joining disabled.
void CTournamentState::ShowTimeLeft() {
    const CMatchWebComponent* web = TournamentMatchWeb();
    const int32_t left = web != nullptr && TournamentCount() > 0 ? web->GetTournamentTimeLeft(m_index) : 0;
    EnableTournamentWidget(m_joinWidget, false);
    // The limit itself is closed: 600 seconds left disables joining, 601 still allows it.
    if (left <= kClosingSeconds) {
        ShowTournamentWidget(m_timeLeftText, false);
        ShowTournamentWidget(m_timeLeftFrame, false);
        ShowTournamentWidget(m_closingWidget, true);
        return;
    }
    EnableTournamentWidget(m_joinWidget, true);
    // Example: 93784 seconds give 1 day and a rest of 7384, which is 2 hours, 3 minutes and 4
    // seconds; the text then shows 1 and 2. With 7384 seconds left it shows 2 and 3, with 1504 it
    // shows 25 and 4.
    const int32_t days = left / kSecondsPerDay;
    const int32_t rest = left % kSecondsPerDay;
    const int32_t hours = rest / kSecondsPerHour;
    const int32_t minutes = rest % kSecondsPerHour / kSecondsPerMinute;
    const int32_t seconds = rest % kSecondsPerMinute;
    std::string text;
    if (left >= kSecondsPerDay) {
        text = bkf::FormatDataText(TournamentString(kTimeDaysHours), {days, hours});
    } else if (rest >= kSecondsPerHour) {
        text = bkf::FormatDataText(TournamentString(kTimeHoursMinutes), {hours, minutes});
    } else {
        // Reached only with 601 to 3599 seconds left, so the minutes run from 10 to 59.
        text = bkf::FormatDataText(TournamentString(kTimeMinutesSeconds), {minutes, seconds});
    }
    if (m_timeLeftText != nullptr) {
        m_timeLeftText->SetText(text);
    }
    ShowTournamentWidget(m_timeLeftText, true);
    ShowTournamentWidget(m_timeLeftFrame, true);
    ShowTournamentWidget(m_closingWidget, false);
}

void CTournamentState::Update() {
    CMenuGameState::Update();
    // A lost connection ends the update here, before the table is filled or a command is taken.
    if (CheckConnectionLost() != 0) {
        return;
    }
    CMatchWebComponent* web = TournamentMatchWeb();
    CKelvo* account = Account();
    if (web != nullptr && account != nullptr) {
        // This copy serves the avatar step only. The checks below read the state again, as Step
        // works on the same component and RequestRanking sends a new request.
        const int32_t state = web->GetRequestState();
        if (state == CMatchWebComponent::kStateRankingReceived ||
            state == CMatchWebComponent::kStateLeaderboardReceived) {
            m_avatars.Step(*account, *web);
        }
    }
    if (web != nullptr && web->GetRequestState() == CMatchWebComponent::kStateTournamentsReceived &&
        TournamentCount() >= 1) {
        ShowTournament();
        // Set before the request, because RequestRanking chooses what to ask for by this flag. The
        // index is kept when the list arrives.
        m_topView = true;
        RequestRanking();
    }
    if (web != nullptr && (web->GetRequestState() == CMatchWebComponent::kStateRankingReceived ||
                           web->GetRequestState() == CMatchWebComponent::kStateLeaderboardReceived)) {
        FillRanking(*web);
    }
    ShowTimeLeft();
    // Has to stay last: after a pop no member may be touched. The answer can be dropped because
    // nothing follows.
    RunCommands();
}

bool CTournamentState::RunCommands() {
    const std::vector<vantor::core::stringc> commands = TakePendingCommands();
    const int32_t count = TournamentCount();
    for (const vantor::core::stringc& command : commands) {
        const std::string name = command.c_str();
        if (name == "PopState") {
            if (COnlineHub* hub = COnlineHub::Get()) {
                hub->SetTournamentId(0);
            }
            // Done before the pop, while the state's members can still be used; the return then
            // drops the commands that are left.
            m_avatars.Release(m_table, kRankingColumnName);
            if (CGame* game = GetGameIfCreated()) {
                game->GetStateStack().PopState();
            }
            return true;
        }
        if (name == "JoinTournament") {
            // Ends the pass, with or without a tournament to join.
            if (count > 0) {
                JoinTournament();
                return true;
            }
            return false;
        }
        // Besides skipping commands that need a tournament, this keeps the modulo below from
        // dividing by zero.
        if (count == 0) {
            continue;
        }
        if (name == "TopClicked" || name == "MyRankClicked") {
            m_topView = name == "TopClicked";
            RequestRanking();
            RestartFetch();
        } else if (name == "LeftArrow" || name == "RightArrow") {
            // Wraps both ways: with three tournaments, left from 0 gives (0 + 3 - 1) % 3 = 2 and
            // right from 2 gives 0. Adding the count keeps the left step from going negative.
            m_index = name == "LeftArrow" ? (m_index + count - 1) % count : (m_index + 1) % count;
            RequestRanking();
            ShowTournament();
            RestartFetch();
        }
    }
    return false;
}

void CTournamentState::JoinTournament() {
    COnlineHub* hub = COnlineHub::Get();
    CMatchWebComponent* web = TournamentMatchWeb();
    const match_web::Tournament* tournament = web != nullptr ? web->GetTournament(m_index) : nullptr;
    if (hub == nullptr || tournament == nullptr) {
        return;
    }
    hub->SetTournamentId(tournament->id);
    // The tournament's data text goes into the line of a room made for it.
    web->SetText(tournament->text);
    CLobbySkin& lobby = hub->GetLobby();
    auto query = std::make_unique<CLobbyParameterAndQuery>();
    query->setParameter(0, kTournamentQueryType, std::to_string(tournament->id).c_str());
    // The query is handed over before the room list is requested, so that the search is limited to
    // this tournament's rooms.
    lobby.SetGameParameterQuery(std::move(query));
    lobby.SetState(CLobbySkin::kStateRoomListA, CLobbySkin::kStateInLobby);
    lobby.RequestRoomList();
    // Passes the index, not the tournament pointer; the pushed state waits for the rooms asked for
    // above.
    GetGame()->GetStateStack().PushState(new CTournamentJoinState(m_index));
}

// Looks its widgets up on each call rather than in the constructor, as they belong to another
// screen. Without a tournament the texts stay as they are.
void CTournamentState::InitRulesScreen() {
    const CMatchWebComponent* web = TournamentMatchWeb();
    const match_web::Tournament* tournament = web != nullptr ? web->GetTournament(m_index) : nullptr;
    if (tournament == nullptr) {
        return;
    }
    if (CMenuText* name = FindTournamentWidget<CMenuText>(kRulesNameId)) {
        name->SetText(tournament->name);
    }
    if (const CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
        SetRulesTextId(kRulesMapId, catalogue->GetLevelNameId(tournament->settings[kSettingMap]));
    }
    SetRulesTextId(kRulesModeId, CMenuManager::GetGameModeStringId(tournament->settings[kSettingMode]));
    // Stays in place unless a pair matches: 10 minutes gives 492, 20 minutes keeps 1712.
    int32_t timeLimit = kOtherTimeLimit;
    for (const auto& [minutes, stringId] : kTimeLimits) {
        if (tournament->settings[kSettingTimeLimit] == minutes) {
            timeLimit = stringId;
        }
    }
    SetRulesTextId(kRulesTimeLimitId, timeLimit);
    SetRulesTextId(kRulesWeaponsStayId, tournament->settings[kSettingWeaponsStay] != 0 ? kWeaponsStay : kWeaponsGo);
    SetRulesTextId(kRulesAutoBalanceId,
                   tournament->settings[kSettingAutoBalance] != 0 ? kAutoBalanceOn : kAutoBalanceOff);
}
