/*
 * Signs the player in to the online services with two step machines that run side by side in each
 * update. The sign-in machine checks the version, signs in the account, connects the lobby,
 * collects ticker texts and hands out prizes; the back-end machine authorizes, then loads the
 * statistics, the unlock record and the price list. The account's progress starts the back end,
 * prizes wait until it is done, and a failure in one machine stops the other. Network calls do not
 * block: one step sends a request and a later step polls for its answer. When both machines are
 * done, the state replaces itself with the online menus, an invited room or the armory.
 */
#include "Screens/COnlineSignInState.h"

#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Math/GameRandom.h"
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuText.h"
#include "Menu/CMenuTextBox.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CPlayerStats.h"
#include "Screens/COnlineHubState.h"
#include "Screens/CRoomListState.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/MatchInvite.h"
#include "Screens/OnlineAvatarPicture.h"
#include "Screens/RankOrdinal.h"

#include "bkf/DataTextFormat.h"
#include "bkf/DebugOutput.h"
#include "bkot/TrackingManager.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

// Strings.
constexpr int32_t kNoticeNewerVersion = 1247;
constexpr int32_t kNoticeForcedUpdate = 1246;
constexpr int32_t kTickerLeader = 1667;
constexpr int32_t kTickerValuePair = 1669;
constexpr int32_t kTickerValueShare = 1668;
constexpr int32_t kTickerPlayersOnline = 1658;
constexpr int32_t kTickerFirstTournament = 1659;
constexpr int32_t kTickerSecondTournament = 1665;
constexpr int32_t kTickerClosingTournament = 1662;
constexpr int32_t kPrizeTournament = 1805;

// The pop-up's warm-up before the version notice shows.
constexpr int32_t kNoticeWarmUpMs = 5000;

// Prize kinds: the item tables in the order a prize falls through them, then experience and coins.
constexpr int32_t kPrizeServerChoice = 0;
constexpr int32_t kPrizeExperience = 7;
constexpr int32_t kPrizeCoins = 8;
// An item prize starts at its own kind in this list and moves right, without wrapping round. Kind
// 6 tries 6, 3, 5 and 4, but not 1 or 2.
constexpr std::array<int32_t, 6> kItemPrizeOrder = {1, 2, 6, 3, 5, 4};
// What a prize becomes when no table has anything left to unlock.
constexpr int32_t kFallbackExperience = 2500;
constexpr int32_t kFrameExperience = 802;
constexpr int32_t kFrameCoins = 803;

// Tracking events.
constexpr int32_t kTrackPrize = 28201;
constexpr int32_t kTrackSignedIn = 28575;
constexpr int32_t kTrackFirstLaunchOfDay = 28203;

// Prize steps.
enum : int32_t { kPrizeNext = 0, kPrizeXpReport = 1, kPrizeShow = 2, kPrizeTournamentInfo = 3, kPrizeWaiting = 4 };

// Never returns null, so the result can go straight into the formatting calls, even before the
// game exists.
const char* SignInString(int32_t id) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr ? game->GetString(id) : nullptr;
    return text != nullptr ? text : "";
}

void TrackSignIn(int32_t event, std::initializer_list<bkot::TrackingValue> values) {
    if (bkot::TrackingManager* tracking = bkot::TrackingManager::GetInstance()) {
        tracking->AddEvent(event, 0, values);
    }
}

} // namespace

COnlineSignInState::COnlineSignInState() : COnlineSignInState(MakeOnlineSignInServices()) {}

// Takes ownership of the services. The default constructor passes the real ones through here, so
// both ways of building the state share the same widget lookup.
COnlineSignInState::COnlineSignInState(std::unique_ptr<IOnlineSignInServices> services)
    : m_services(std::move(services)) {
    FindWidgets();
}

COnlineSignInState::~COnlineSignInState() = default;

// A widget that is missing or of another type leaves its pointer null, and each use checks for
// that. The steps therefore run on without their texts and pictures.
void COnlineSignInState::FindWidgets() {
    const CMenuManager* menus = CMenuManager::Get();
    if (menus == nullptr) {
        return;
    }
    m_noticeText = dynamic_cast<CMenuTextBox*>(menus->FindWidget(kNoticeTextId));
    m_updateButton = menus->FindWidget(kUpdateButtonId);
    m_laterButton = menus->FindWidget(kLaterButtonId);
    m_prizePicture = dynamic_cast<CMenuFramePreview*>(menus->FindWidget(kPrizePictureId));
    m_tournamentText = dynamic_cast<CMenuText*>(menus->FindWidget(kTournamentTextId));
    m_rankText = dynamic_cast<CMenuText*>(menus->FindWidget(kRankTextId));
    m_amountText = dynamic_cast<CMenuText*>(menus->FindWidget(kAmountTextId));
}

int COnlineSignInState::Enter() {
    // A forced update stays asked for, so that the notice comes back on every visit.
    if (m_services->GetConfigStatus() != IOnlineSignInServices::kConfigForcedUpdate) {
        m_services->ResetConfigStatus();
    }
    return 1;
}

// The sign-in machine steps first, so a back end it starts takes its first step in the same
// update. Finish and a "PopState" command both take this state off the stack, so nothing may
// follow either of them here.
void COnlineSignInState::Update() {
    CMenuGameState::Update();
    StepSignIn();
    StepBackEnd();
    if (m_signInStep == kSignInDone && m_backEndStep == kBackEndDone) {
        Finish();
        return;
    }
    RunCommands();
}

// May be called from both machines. The log line is written before the step is overwritten,
// because it reports where the sign-in stood. StepSignIn passes the failure on to the back end at
// its next run.
void COnlineSignInState::FailWithErrorScreen() {
    // Once a sign-in: the steps say which service failed it.
    if (m_signInStep != kSignInFailed) {
        bkf::Printf("[online] sign-in failed at step %d, back-end step %d", static_cast<int>(m_signInStep),
                    static_cast<int>(m_backEndStep));
    }
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->ChangeScreen(kScreenError);
    }
    m_signInStep = kSignInFailed;
}

void COnlineSignInState::AddTickerText(const std::string& text) {
    if (GameMpManager* manager = GameMpManager::Get()) {
        manager->AddRotatingText(text);
    }
}

// --- Sign-in machine ------------------------------------------------------------------------------------------

void COnlineSignInState::ShowVersionNotice(int32_t stringId, bool laterOffered) {
    if (m_noticeText != nullptr) {
        m_noticeText->SetStringId(stringId);
    }
    if (m_updateButton != nullptr) {
        m_updateButton->SetEnabled(true);
    }
    if (m_laterButton != nullptr) {
        // A forced update both disables and hides the button, which leaves "Update" and "PopState"
        // as the ways on.
        m_laterButton->SetEnabled(laterOffered);
        m_laterButton->SetVisible(laterOffered);
    }
    // Step 1 parks the machine: StepSignIn does nothing in it, and RunCommands accepts "Update"
    // and "Later" in this step alone.
    m_signInStep = 1;
    if (CMenuManager* menus = CMenuManager::Get()) {
        // Moves the menus on by 5000 ms in a single call, so no step has to wait across frames
        // before the notice is opened.
        menus->Update(kNoticeWarmUpMs);
        menus->GoToScreenById(kScreenVersionNotice);
    }
}

// The order of the questions matters. A ready configuration decides at once, a pending request
// means asking again next frame, and only when neither holds is the status read: a forced update
// shows its notice, and anything else fails the sign-in.
void COnlineSignInState::StepVersionCheck() {
    if (m_services->IsServerConfigReady()) {
        if (m_services->IsNewerVersionPublished()) {
            ShowVersionNotice(kNoticeNewerVersion, true);
        } else {
            m_signInStep = 2;
        }
        return;
    }
    if (m_services->IsConfigRequestPending()) {
        return;
    }
    if (m_services->GetConfigStatus() == IOnlineSignInServices::kConfigForcedUpdate) {
        ShowVersionNotice(kNoticeForcedUpdate, false);
    } else {
        FailWithErrorScreen();
    }
}

// Polled each frame in step 3. An error id of -1 means no result yet and 0 means no error, but the
// account status must also be finished before its progress counts.
void COnlineSignInState::StepWaitForSignIn() {
    m_lastErrorId = m_services->GetAccountError();
    switch (m_lastErrorId) {
    case -1:
        return;
    case 0:
        if (m_services->GetAccountStatus() != IOnlineSignInServices::kAccountFinished) {
            return;
        }
        // Progress 1 can last for several frames. The test for back-end step 0 lets the login be
        // saved and the lobby server be requested just once, and setting step 1 starts the
        // back-end machine. This machine stays in step 3 until progress 2 allows the lobby
        // connection.
        if (m_services->GetAccountProgress() == 1 && m_backEndStep == 0) {
            m_services->SaveLoginInfo();
            m_services->RequestLobbyServer();
            m_backEndStep = 1;
        } else if (m_services->GetAccountProgress() == 2) {
            m_services->ConnectLobby();
            m_signInStep = 4;
        }
        return;
    case kErrorWrongPassword:
    case kErrorUnknownUser: {
        if (GetPendingInviteState() == INVITE_HANDLED) {
            SetPendingInviteState(3);
        }
        // An unknown user loses the stored name as well as the password; a wrong password keeps
        // the name.
        if (m_lastErrorId == kErrorUnknownUser) {
            m_services->ClearLoginUserName();
        }
        m_services->ClearLoginPassword();
        if (CMenuManager* menus = CMenuManager::Get()) {
            menus->ChangeScreen(m_lastErrorId == kErrorUnknownUser ? kScreenUnknownUser : kScreenWrongPassword);
        }
        // Set directly and not through FailWithErrorScreen, which would replace the screen chosen
        // above with the general error screen.
        m_signInStep = kSignInFailed;
        return;
    }
    default:
        FailWithErrorScreen();
        return;
    }
}

// Reads the answer to the request for tournament 0 that step 4 sent. A web error ends the sign-in
// here, while an answer without leaders or with zero values only leaves out the matching ticker
// text.
void COnlineSignInState::StepProfile() {
    const int32_t state = m_services->GetWebRequestState();
    if (state == IOnlineSignInServices::kWebError) {
        FailWithErrorScreen();
        return;
    }
    if (state != IOnlineSignInServices::kWebInfoReceived) {
        return;
    }
    if (m_services->GetLeaderCount() > 0) {
        AddTickerText(bkf::FormatDataTextString(SignInString(kTickerLeader), m_services->GetLeaderName(0)));
    }
    int32_t first = 0;
    int32_t second = 0;
    m_services->GetValuePair(first, second);
    if (first != 0) {
        AddTickerText(bkf::FormatDataText(SignInString(kTickerValuePair), {first, second}));
    }
    int32_t third = 0;
    m_services->GetValueTriple(first, second, third);
    if (first != 0) {
        // The share is a whole percentage with the fraction cut off: 2 of 3 gives 66. A total
        // below 1 gives 0 instead of a division by zero, and 100.0 makes the product a double, so
        // a large count cannot overflow an int32_t.
        const int64_t share = second < 1 ? 0 : static_cast<int64_t>(third * 100.0 / second);
        AddTickerText(bkf::FormatDataText(SignInString(kTickerValueShare), {first, share}));
    }
    m_services->RequestUserByName(m_services->GetLoginUserName());
    // From here on the account progress works as a handshake. This state sets 4, 6 and 8 after
    // sending a request, and waits for 5, 7 and 9 before it goes on.
    m_services->SetAccountProgress(4);
    m_signInStep = 6;
}

void COnlineSignInState::StepAvatarPicture() {
    // Progress 7 alone is not enough: while the web request state still shows an experience report
    // as sent, the next request has to wait.
    if (m_services->GetAccountProgress() != 7 ||
        m_services->GetWebRequestState() == IOnlineSignInServices::kWebXpReportSent) {
        return;
    }
    // The picture is optional. Without a reply, or with one that gives no texture, the sign-in
    // goes on and sets no avatar.
    if (const std::optional<std::string> reply = m_services->GetAvatarReply()) {
        if (vantor::Ptr<vantor::video::ITexture> texture = MakeOnlineAvatarTexture(*reply, "myavatar")) {
            m_services->SetAvatarTexture(texture);
        }
    }
    m_services->RequestOnlineUserCount();
    m_services->SetAccountProgress(8);
    m_signInStep = 8;
}

// Steps 9 to 12: their failures only skip their ticker texts.
void COnlineSignInState::StepTournamentNews() {
    // Step 9 reads the tournament list, 10 and 11 each read one tournament, and 12 reads the list
    // of closing ones. The switch is left by break when the news is over or has failed, and the
    // code below it then asks for the prizes. Step 12 comes after the prizes and ends the machine
    // instead.
    const int32_t state = m_services->GetWebRequestState();
    const bool failed = state == IOnlineSignInServices::kWebError;
    switch (m_signInStep) {
    case 9:
        if (state == IOnlineSignInServices::kWebTournamentsReceived) {
            const int32_t count = m_services->GetTournamentCount();
            if (count >= 1) {
                // The two picks are independent and may be the same tournament. With a single one
                // in the list both are index 0, and it is asked about twice.
                m_firstTournament = RandomInt(count);
                m_secondTournament = RandomInt(count);
                const int32_t id = m_services->GetTournamentId(m_firstTournament);
                m_services->SetTournamentId(id);
                m_services->RequestTournamentInfo(id, 1, 0);
                m_signInStep = 10;
                return;
            }
        }
        break;
    case 10:
    case 11:
        if (state == IOnlineSignInServices::kWebInfoReceived) {
            const bool first = m_signInStep == 10;
            const int32_t tournament = first ? m_firstTournament : m_secondTournament;
            if (m_services->GetLeaderCount() > 0) {
                AddTickerText(
                    bkf::FormatDataTextString(SignInString(first ? kTickerFirstTournament : kTickerSecondTournament),
                                              m_services->GetLeaderName(0), m_services->GetTournamentName(tournament)));
            }
            if (first) {
                // The first request passes offset 0 and this one a random offset, drawn from the
                // tournament's entry count. The name read in step 11 can therefore come from
                // further down the list than the leader.
                const int32_t offset = RandomInt(m_services->GetTournamentEntryCount(m_secondTournament));
                const int32_t id = m_services->GetTournamentId(m_secondTournament);
                m_services->SetTournamentId(id);
                m_services->RequestTournamentInfo(id, 1, offset);
                m_signInStep = 11;
                return;
            }
            break;
        }
        // No answer and no failure means the request is still running, so the step is kept.
        if (!failed) {
            return;
        }
        break;
    case 12:
        if (state == IOnlineSignInServices::kWebTournamentsReceived) {
            const int32_t count = m_services->GetTournamentCount();
            if (count >= 1) {
                AddTickerText(bkf::FormatDataTextString(SignInString(kTickerClosingTournament),
                                                        m_services->GetTournamentName(RandomInt(count))));
            }
            m_signInStep = kSignInDone;
        } else if (failed) {
            m_signInStep = kSignInDone;
        }
        return;
    default:
        return;
    }
    // Step 9 leaves the switch in three cases: an empty list, a failure, and an answer that has
    // not come yet. Only the last must stay in the step; the other two go on to the prizes.
    if (m_signInStep == 9 && state != IOnlineSignInServices::kWebTournamentsReceived && !failed) {
        return;
    }
    m_services->RequestPrizes();
    m_signInStep = 13;
}

// The numbers do not run in order. After 9, 10 and 11 comes 13; with prizes 14 and 15 follow, and
// then 12 leads to done. Without prizes 13 goes straight to 12.
void COnlineSignInState::StepSignIn() {
    const int32_t state = m_services->GetWebRequestState();
    switch (m_signInStep) {
    case 0:
        StepVersionCheck();
        break;
    case 2:
        // Step 2 lasts a single update, so the account request is sent once. "Later" on the
        // version notice also leads here.
        m_services->SignIn(m_services->GetLoginUserName(), m_services->GetLoginPassword());
        m_signInStep = 3;
        break;
    case 3:
        StepWaitForSignIn();
        break;
    case 4: {
        const int32_t connection = m_services->GetLobbyConnectionState();
        if (connection == IOnlineSignInServices::kLobbyFailed) {
            FailWithErrorScreen();
        } else if (connection == IOnlineSignInServices::kLobbyConnected) {
            m_services->SetTournamentId(0);
            // Sent before the step changes; step 5 reads the answer.
            m_services->RequestTournamentInfo(0, 1, 0);
            m_signInStep = 5;
        }
        break;
    }
    case 5:
        StepProfile();
        break;
    case 6:
        if (m_services->GetAccountProgress() == 5) {
            m_services->RequestUserAvatar();
            m_services->SetAccountProgress(6);
            m_signInStep = 7;
        }
        break;
    case 7:
        StepAvatarPicture();
        break;
    case 8:
        if (m_services->GetAccountProgress() == 9) {
            const int32_t playersOnline = m_services->GetOnlineUserCount();
            // A negative count only skips the ticker text. The tournament list is requested either
            // way.
            if (playersOnline >= 0) {
                AddTickerText(bkf::FormatDataText(SignInString(kTickerPlayersOnline), {playersOnline}));
            }
            m_services->RequestTournamentList(0);
            m_signInStep = 9;
        }
        break;
    case 9:
    case 10:
    case 11:
    case 12:
        StepTournamentNews();
        break;
    case 13:
        if (state == IOnlineSignInServices::kWebPrizesReceived) {
            if (m_services->GetPrizeCount() >= 1) {
                m_prizeIndex = 0;
                m_signInStep = 14;
            } else {
                m_services->RequestTournamentList(1);
                m_signInStep = 12;
            }
        } else if (state == IOnlineSignInServices::kWebError) {
            // Unlike the tournament news, a failed prize request ends the sign-in.
            FailWithErrorScreen();
        }
        break;
    case 14:
        // Prizes unlock entries on top of the player's record, so they wait until the back end has
        // fetched that record or set the profile to its defaults.
        if (m_backEndStep == kBackEndDone) {
            StepPrize();
        }
        break;
    case 15:
        if (state == IOnlineSignInServices::kWebClaimReceived) {
            m_services->RequestTournamentList(1);
            m_signInStep = 12;
        } else if (state == IOnlineSignInServices::kWebError) {
            FailWithErrorScreen();
        }
        break;
    case kSignInFailed:
        m_backEndStep = kBackEndFailed;
        break;
    default:
        // 1 waits for the version notice's buttons, 16 for the back end.
        break;
    }
}

// --- Prize hand-out -------------------------------------------------------------------------------------------

bool COnlineSignInState::UnlockItemPrize(int32_t kind) {
    // Looks for the place of the kind in the order, then takes the first table from there on that
    // still has something locked. Returns false when the rest of the order is used up, or when the
    // kind is not an item kind at all.
    size_t position = 0;
    while (position < kItemPrizeOrder.size() && kItemPrizeOrder[position] != kind) {
        ++position;
    }
    for (; position < kItemPrizeOrder.size(); ++position) {
        const int32_t tableKind = kItemPrizeOrder[position];
        const int32_t locked = m_services->CountLockedEntries(tableKind);
        if (locked <= 0) {
            continue;
        }
        // The count is above zero here, so there is something to draw from. The frame and the two
        // tracking values are kept in members because ShowPrize and ShowPrizeTournament need them
        // in later updates.
        const IOnlineSignInServices::SUnlockedPrize unlocked = m_services->UnlockEntry(tableKind, RandomInt(locked));
        m_prizeFrame = unlocked.frame;
        m_prizeTrackValue = unlocked.trackValue;
        m_prizeTrackCategory = unlocked.trackCategory;
        return true;
    }
    return false;
}

// Turns the prize at m_prizeIndex into a reward and picks the step that follows. Items and coins
// go straight to being shown, while experience first waits for the server's answer to the report.
void COnlineSignInState::HandOutPrize() {
    const IOnlineSignInServices::SPrize prize = m_services->GetPrize(m_prizeIndex);
    int32_t kind = prize.kind;
    int32_t amount = prize.amount;
    if (kind == kPrizeServerChoice) {
        // The draw is among tables, not entries: a table with one locked entry takes the same
        // single place in the list as one with thirty. When nothing is locked anywhere, the prize
        // becomes 2500 experience.
        std::vector<int32_t> candidates;
        for (const int32_t tableKind : kItemPrizeOrder) {
            if (m_services->CountLockedEntries(tableKind) > 0) {
                candidates.push_back(tableKind);
            }
        }
        if (candidates.empty()) {
            kind = kPrizeExperience;
            amount = kFallbackExperience;
        } else {
            kind = candidates[RandomInt(static_cast<int>(candidates.size()))];
        }
    }
    // Clears what the last prize left behind. An amount of 0 hides the amount text, and the values
    // of -1 keep experience and coins out of the prize tracking event.
    m_prizeAmount = 0;
    m_prizeTrackValue = -1;
    m_prizeTrackCategory = -1;
    const bool itemKind = std::find(kItemPrizeOrder.begin(), kItemPrizeOrder.end(), kind) != kItemPrizeOrder.end();
    if (itemKind) {
        if (UnlockItemPrize(kind)) {
            m_prizeStep = kPrizeShow;
            return;
        }
        // Reached when the kind's table and those after it in the order are used up. Kind 4 stands
        // last, so it becomes 2500 experience as soon as its own table is empty, even if table 1
        // still has locked entries.
        kind = kPrizeExperience;
        amount = kFallbackExperience;
    }
    if (kind == kPrizeExperience) {
        m_services->ReportXpPrize(amount);
        m_prizeFrame = kFrameExperience;
        m_prizeAmount = amount;
        m_prizeStep = kPrizeXpReport;
    } else if (kind == kPrizeCoins) {
        if (CGame* game = GetGameIfCreated()) {
            game->ModifyCoinsCount(amount);
        }
        m_prizeFrame = kFrameCoins;
        m_prizeAmount = amount;
        m_prizeStep = kPrizeShow;
    } else {
        // An unknown kind is passed over. The step stays at kPrizeNext, so the next update takes
        // the following prize.
        ++m_prizeIndex;
    }
}

// Sets the picture and the amount, and asks for the tournament the prize came from. The screen
// itself opens later, in ShowPrizeTournament, once that answer can fill in the name and rank.
void COnlineSignInState::ShowPrize() {
    if (m_prizePicture != nullptr) {
        m_prizePicture->SetDisplayFrame(m_prizeFrame);
    }
    const int32_t tournament = m_services->GetPrize(m_prizeIndex).tournamentId;
    m_services->SetTournamentId(tournament);
    m_services->RequestTournamentInfo(tournament, 1, 0);
    m_prizeStep = kPrizeTournamentInfo;
    if (m_amountText != nullptr) {
        if (m_prizeAmount != 0) {
            m_amountText->SetText(std::to_string(m_prizeAmount));
        }
        m_amountText->SetVisible(m_prizeAmount != 0);
    }
}

void COnlineSignInState::ShowPrizeTournament() {
    const int32_t index = m_services->FindTournamentIndex(m_services->GetPrize(m_prizeIndex).tournamentId);
    if (index >= 0 && m_tournamentText != nullptr) {
        m_tournamentText->SetText(
            bkf::FormatDataTextString(SignInString(kPrizeTournament), m_services->GetTournamentName(index)));
    }
    const int32_t rank = m_services->GetPlayerRank();
    if (rank >= 0 && m_rankText != nullptr) {
        m_rankText->SetText(bkf::FormatDataText(SignInString(RankOrdinalStringId(rank)), {rank}));
    }
    // The first two tests let through item prizes that have tracking values. The last two keep the
    // read of GetLeaderValue(rank) inside the leader list.
    if (m_prizeTrackValue >= 0 && m_prizeTrackCategory >= 0 && rank >= 0 && rank < m_services->GetLeaderCount()) {
        TrackSignIn(kTrackPrize,
                    {0, m_prizeTrackValue, m_prizeTrackCategory, rank + 1, m_services->GetLeaderValue(rank)});
    }
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->GoToScreenById(kScreenPrize);
    }
    // Set after the screen has opened; "Next Prize" is accepted in this step alone.
    m_prizeStep = kPrizeWaiting;
}

// Takes one prize at a time through its steps. A prize of 500 experience goes from next to the
// report, to show, to the tournament info and to waiting; the button then raises the index and
// returns to next. A web error in either waiting request fails the whole sign-in.
void COnlineSignInState::StepPrize() {
    const int32_t state = m_services->GetWebRequestState();
    switch (m_prizeStep) {
    case kPrizeNext:
        // The claim covers the prizes together and is sent once the last one has been dealt with.
        // The upload of the unlock record is queued just before it, so both follow the last
        // unlock.
        if (m_prizeIndex >= m_services->GetPrizeCount()) {
            m_services->QueueUnlockRecordUpload();
            m_services->ClaimPrizes();
            m_signInStep = 15;
        } else {
            HandOutPrize();
        }
        break;
    case kPrizeXpReport:
        if (state == IOnlineSignInServices::kWebXpReportReceived) {
            m_prizeStep = kPrizeShow;
        } else if (state == IOnlineSignInServices::kWebError) {
            FailWithErrorScreen();
        }
        break;
    case kPrizeShow:
        ShowPrize();
        break;
    case kPrizeTournamentInfo:
        if (state == IOnlineSignInServices::kWebInfoReceived) {
            ShowPrizeTournament();
        } else if (state == IOnlineSignInServices::kWebError) {
            FailWithErrorScreen();
        }
        break;
    default:
        // The prize screen waits for "Next Prize".
        break;
    }
}

// --- Back-end machine -----------------------------------------------------------------------------------------

void COnlineSignInState::StepBackEndRecord(bool statistics) {
    // Serves steps 9 and 10. With the flag set it waits for the storage client's first outcome and
    // then requests the statistics; without it, it reads those statistics and requests the unlock
    // record.
    const IOnlineSignInServices::SRequestOutcome outcome = m_services->GetStorageOutcome();
    // Not found counts as an answer, since a player may have no record yet. Any other failure
    // stops both machines.
    const bool notFound = outcome.failed && outcome.httpStatus == IOnlineSignInServices::kHttpNotFound;
    if (outcome.failed && !notFound) {
        FailWithErrorScreen();
        m_backEndStep = kBackEndFailed;
        return;
    }
    if (!notFound && !outcome.done) {
        return;
    }
    if (statistics) {
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            // Cleared before the request, so the record is later read into empty statistics.
            stats->Reset();
        }
        m_services->RequestStatsRecord();
        m_backEndStep = 10;
        return;
    }
    if (CPlayerStats* stats = CPlayerStats::Get()) {
        // A missing record is read as an empty text, which keeps a single path for new and known
        // players.
        stats->ParseText(notFound ? std::string() : m_services->GetStorageReply());
    }
    m_services->RequestUnlockRecord();
    m_backEndStep = 11;
}

// Step 0 has no case, so the machine idles until StepWaitForSignIn sets step 1. The usual path is
// 1, 2, 8, 9, 10 and 11, with 12 or 13 added when the price list still has to come. Without a
// manager the price state counts as PRICES_NONE.
void COnlineSignInState::StepBackEnd() {
    GameMpManager* manager = GameMpManager::Get();
    const int32_t prices = manager != nullptr ? manager->GetPriceListState() : GameMpManager::PRICES_NONE;
    switch (m_backEndStep) {
    case 1:
        m_services->SetupBackEndLogin();
        // An authorization that is already done skips the wait in step 2.
        if (m_services->IsAuthorizationDone()) {
            m_backEndStep = 8;
        } else {
            m_services->StartAuthorization();
            m_backEndStep = 2;
        }
        break;
    case 2:
        if (m_services->IsAuthorizationDone()) {
            m_backEndStep = 8;
        } else if (m_services->IsAuthorizationFailed()) {
            FailWithErrorScreen();
            m_backEndStep = kBackEndFailed;
        }
        break;
    case 8:
        m_services->StartStorageClient();
        m_backEndStep = 9;
        break;
    case 9:
        StepBackEndRecord(true);
        break;
    case 10:
        StepBackEndRecord(false);
        break;
    case 11: {
        const IOnlineSignInServices::SRequestOutcome outcome = m_services->GetStorageOutcome();
        const bool notFound = outcome.failed && outcome.httpStatus == IOnlineSignInServices::kHttpNotFound;
        if (outcome.failed && !notFound) {
            FailWithErrorScreen();
            m_backEndStep = kBackEndFailed;
        } else if (notFound) {
            // No unlock record means a profile with default values. If the price list is there
            // already, it is applied again before the reset and the machine is done; otherwise
            // step 12 waits for the list and resets the profile then.
            if (prices == GameMpManager::PRICES_APPLIED && manager != nullptr) {
                manager->ApplyPriceList();
                manager->ResetMpProfileToDefaults();
                m_backEndStep = kBackEndDone;
            } else {
                RequestPriceData();
                m_backEndStep = 12;
            }
        } else if (outcome.done) {
            // The record exists, so the profile is kept. Step 13 differs from step 12 only in
            // leaving out the reset to defaults.
            if (prices == GameMpManager::PRICES_APPLIED) {
                m_backEndStep = kBackEndDone;
            } else {
                RequestPriceData();
                m_backEndStep = 13;
            }
        }
        break;
    }
    case 12:
    case 13:
        if (prices == GameMpManager::PRICES_REQUESTED) {
            break;
        }
        // Any state other than requested or applied counts as a failure. That includes
        // PRICES_NONE, which a missing manager gives.
        if (prices == GameMpManager::PRICES_APPLIED) {
            if (m_backEndStep == 12 && manager != nullptr) {
                manager->ResetMpProfileToDefaults();
            }
            m_backEndStep = kBackEndDone;
        } else {
            FailWithErrorScreen();
            m_backEndStep = kBackEndFailed;
        }
        break;
    case kBackEndFailed:
        // The counterpart of the failed case in StepSignIn: whichever machine fails first, the
        // other is stopped as well.
        m_signInStep = kSignInFailed;
        break;
    default:
        break;
    }
}

// --- Commands and the way out ----------------------------------------------------------------------------------

bool COnlineSignInState::RunCommands() {
    // The first command recognised ends the loop and the rest of the batch is dropped. Each button
    // is checked against the step that waits for it, so a press that comes too early or twice
    // changes nothing.
    const std::vector<vantor::core::stringc> commands = TakePendingCommands();
    for (const vantor::core::stringc& command : commands) {
        const std::string name = command.c_str();
        if (name == "Update") {
            if (m_signInStep == 1) {
                RequestUpdateStore();
            }
            return false;
        }
        if (name == "Later") {
            if (m_signInStep == 1) {
                // Step 2 takes up the sign-in where the notice had parked it.
                m_signInStep = 2;
                if (CMenuManager* menus = CMenuManager::Get()) {
                    menus->PrevScreenImmediate();
                }
            }
            return false;
        }
        if (name == "Next Prize") {
            // The first press leaves the waiting step, so a second one cannot skip a prize.
            if (m_prizeStep == kPrizeWaiting) {
                ++m_prizeIndex;
                m_prizeStep = kPrizeNext;
                if (CMenuManager* menus = CMenuManager::Get()) {
                    menus->PrevScreenImmediate();
                }
            }
            return false;
        }
        if (name == "PopState") {
            Cancel();
            return true;
        }
    }
    return false;
}

// Clears the pending invite and the armory request, so that a later sign-in does not act on them.
// The lobby and the storage client are deleted while this state is still on the stack, and the pop
// comes last.
void COnlineSignInState::Cancel() {
    if (m_services->IsServerConfigReady() && m_services->HasAccount()) {
        m_services->CancelAccountRequests();
    }
    SetPendingInviteState(INVITE_NONE);
    if (GameMpManager* manager = GameMpManager::Get()) {
        manager->SetArmoryRequested(false);
    }
    m_services->DeleteLobby();
    m_services->DeleteStorageClient();
    if (CGame* game = GetGameIfCreated()) {
        game->GetStateStack().PopState();
    }
}

void COnlineSignInState::Finish() {
    // Only here has every service of the sign-in answered: a sign-in that fails later never says it.
    bkf::Printf("[online] signed in");
    // Puts back the 0 that the tournament news and the prizes replaced with ids of their own.
    m_services->SetTournamentId(0);
    CGame* game = GetGameIfCreated();
    GameMpManager* manager = GameMpManager::Get();
    const int32_t coins = game != nullptr ? game->GetCoinsCount() : 0;
    const int32_t level = manager != nullptr ? manager->GetLevelForXp(manager->GetExperience()) : 0;
    TrackSignIn(kTrackSignedIn, {0, coins, level, m_services->GetFriendCount(), m_services->GetLoginUserName()});
    // The flag is cleared once the event is sent, so a second sign-in in the same run does not
    // send it again.
    if (IsLaunchedOnNewDay()) {
        TrackSignIn(kTrackFirstLaunchOfDay, {0, "Apple"});
        SetLaunchedOnNewDay(false);
    }
    if (game == nullptr) {
        return;
    }
    // Everything below runs after this state has left the stack: nothing of it is touched but the services,
    // which the stack keeps alive until this update returns.
    CStateStack& stack = game->GetStateStack();
    CMenuManager* menus = CMenuManager::Get();
    // Popped before anything is pushed, so the new states take this one's place instead of lying
    // on top of it.
    stack.PopState();
    // Works on locals and constants alone, which lets it run after the pop. The menus change
    // before the hub state is created.
    const auto openOnlineMenus = [&] {
        if (manager != nullptr) {
            manager->SetGameKind(GameMpManager::GAME_KIND_ONLINE);
        }
        if (menus != nullptr) {
            menus->PrevScreenImmediate();
            menus->GoToScreenById(kScreenOnlineMenus);
        }
        stack.PushState(new COnlineHubState);
    };
    // A handled invite goes before an armory request, and each of its branches returns, so just
    // one destination is opened.
    if (GetPendingInviteState() == INVITE_HANDLED) {
        const int32_t kind = GetPendingInviteKind();
        if (kind == INVITE_FROM_LOBBY) {
            openOnlineMenus();
            if (menus != nullptr) {
                menus->GoToScreenById(kScreenInviterRooms);
                menus->RefreshVisibleScreens();
            }
            m_services->RequestUserRooms(GetPendingInviteUser());
            // The room list lies on top of the hub, so leaving it leads back there.
            stack.PushState(new CRoomListState);
            return;
        }
        if (kind == INVITE_FROM_SOCIAL_VIEWS) {
            if (manager != nullptr) {
                manager->SetGameKind(GameMpManager::GAME_KIND_ONLINE);
            }
            m_services->SendMatchInvite();
            SetPendingInviteState(INVITE_NONE);
            if (menus != nullptr) {
                menus->PrevScreenImmediate();
                menus->GoToScreenById(kScreenOnlineMenus);
            }
            stack.PushState(new COnlineHubState);
            if (menus != nullptr) {
                menus->RefreshVisibleScreens();
                menus->GoToScreenById(kScreenRoomSetup);
            }
            // Pushed on top of the hub, without the automatic start: the owner has to press the
            // button. The room setup screen is opened first, and the room state looks up its
            // widgets as it is built.
            stack.PushState(new COnlineRoomState(false));
            return;
        }
        // An invite of any other kind is dropped and no online state is pushed, so the state below
        // this one takes over.
        SetPendingInviteState(INVITE_NONE);
        return;
    }
    // The armory is a menu screen above the online menus, not a state of its own, so the hub is
    // the one state pushed here.
    if (manager != nullptr && manager->IsArmoryRequested()) {
        openOnlineMenus();
        if (menus != nullptr) {
            menus->RefreshVisibleScreens();
        }
        if (CPlayerStats* stats = CPlayerStats::Get()) {
            stats->SetPendingCoinReward(0);
        }
        if (menus != nullptr) {
            menus->GoToScreen(kScreenOnlineArmory);
        }
        return;
    }
    if (menus != nullptr) {
        menus->ChangeScreen(kScreenOnlineMenus);
    }
    // The ordinary way out, with neither an invite nor an armory request.
    stack.PushState(new COnlineHubState);
}
