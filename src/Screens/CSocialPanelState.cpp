/*
 * Shows one other player of the online service and offers to befriend, join or invite them. The
 * constructor asks for the player's statistics and history; after that each update moves several
 * waits on by polling the shared web, account and lobby objects. The avatar is fetched only once
 * the profile has arrived, and a join runs as a small state machine over several updates. Commands
 * run last in an update, so "Join Match" only marks the request and the next update sends it. The
 * player's own statistics are set aside while the other player's are loaded, and put back when the
 * panel is destroyed.
 */
#include "Screens/CSocialPanelState.h"

#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuProgressBar.h"
#include "Menu/CMenuTexturePreview.h"
#include "Multiplayer/CKelvo.h"
#include "Multiplayer/CLobbySkin.h"
#include "Multiplayer/CMatchServices.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CCreateMatchState.h"
#include "Screens/COnlineRoomState.h"
#include "Screens/OwnPlayerLine.h"
#include "Screens/CPlayerStatisticsState.h"
#include "Screens/MatchInviteActions.h"
#include "Screens/OnlineAvatarPicture.h"
#include "Screens/RoomSettingsText.h"
#include "Screens/WaitingRoomWidgets.h"

#include "bkf/DataTextFormat.h"
#include "bkf/DebugOutput.h"
#include "vantor/CDevice.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int32_t kNoRoomFormat = 13;
constexpr int32_t kLevelWord = 1111;
// Added to the rank for the second rank widget: rank 3 shows frame 3 in one and frame 11 in the
// other.
constexpr int32_t kRankFrameBase = 8;
// The profile's values in the order the service sends them: experience, evolve count, then the counters.
constexpr int kSocialProfileXp = 0;
constexpr int kSocialProfileEvolveCount = 1;
constexpr int kSocialProfileFirstCounter = 2;
// Hidden and shown as a group by ShowProfile, so that no values are seen before the player's own
// have arrived.
constexpr int32_t kProfileWidgets[] = {245169, 245171, 245145, 245147, 245149, 245141, 245143, 245174, 245173};

CMatchWebComponent* SocialMatchWeb() {
    COnlineHub* hub = COnlineHub::Get();
    CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr;
    return services != nullptr ? &services->matchWeb() : nullptr;
}

vantor::video::CTextureManager* SocialTextures() {
    vantor::CDevice* device = GetEngineDevice();
    vantor::video::IVideoDriver* driver = device != nullptr ? device->getVideoDriver() : nullptr;
    return driver != nullptr ? driver->getTextureManager() : nullptr;
}

// Gives an empty string instead of null, because the callers build a std::string from the result.
const char* SocialString(int32_t id) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr ? game->GetString(id) : nullptr;
    return text != nullptr ? text : "";
}

void GoToSocialScreen(int32_t id) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->GoToScreen(id);
    }
}

} // namespace

CSocialPanelState::CSocialPanelState(std::string name, CKelvo* account) : m_name(std::move(name)), m_account(account) {
    m_addFriend = waiting_room::Find(kAddFriendButton);
    m_join = waiting_room::Find(kJoinButton);
    m_invite = waiting_room::Find(kInviteButton);
    m_placeholder = waiting_room::Find(kAvatarPlaceholder);
    m_statistics = waiting_room::Find(kStatisticsButton);
    if (const CKelvo* kelvo = Account()) {
        const std::vector<std::string>& friends = kelvo->friendList();
        // The name must match exactly, letter case included. StepJoin offers "Add Friend" only
        // when it was not found here.
        m_isFriend = std::find(friends.begin(), friends.end(), m_name) != friends.end();
    }
    if (CMatchWebComponent* web = SocialMatchWeb()) {
        web->RequestUserStats(m_name, 0);
    }
    if (ConclaveManager* backEnd = ConclaveManager::Get()) {
        backEnd->RequestPlayerHistory(m_name);
    }
}

CSocialPanelState::~CSocialPanelState() {
    // The text is filled by the "Achievements" command alone, so a panel closed without it leaves
    // the statistics object untouched. The restore hangs on destruction: a state pushed over the
    // panel still finds the other player's values.
    if (CPlayerStats* stats = CPlayerStats::Get(); stats != nullptr && !m_ownStatistics.empty()) {
        stats->ParseText(m_ownStatistics);
    }
}

// An account handed to the constructor wins over the hub's and is only borrowed: the destructor
// does not delete it. The hub's account is looked up anew on each call, so callers must handle
// null each time.
CKelvo* CSocialPanelState::Account() const {
    if (m_account != nullptr) {
        return m_account;
    }
    COnlineHub* hub = COnlineHub::Get();
    return hub != nullptr ? hub->GetKelvo() : nullptr;
}

void CSocialPanelState::Update() {
    CMenuGameState::Update();
    if (CheckConnectionLost() != 0) {
        return;
    }
    if (!m_shown) {
        ShowFirstFrame();
    }
    // Stands before the profile step, so the avatar starts one update after the profile has
    // arrived.
    if (m_profileLoaded && !m_avatarDone) {
        StepAvatar();
    }
    if (!m_profileLoaded) {
        ShowProfile();
    }
    StepJoin();
    RunCommands();
}

void CSocialPanelState::ShowFirstFrame() {
    m_shown = true;
    waiting_room::SetText(kNameText, m_name);
    auto* picture = waiting_room::FindAs<CMenuTexturePreview>(kAvatarPicture);
    if (picture != nullptr) {
        // The widget may still hold the picture of a player shown earlier, so it is emptied before
        // the placeholder takes its place.
        picture->SetTexture(nullptr);
    }
    waiting_room::SetVisible(picture, false);
    waiting_room::SetVisible(m_placeholder, true);
}

void CSocialPanelState::ShowAvatar(vantor::video::ITexture* texture) {
    auto* picture = waiting_room::FindAs<CMenuTexturePreview>(kAvatarPicture);
    if (picture != nullptr) {
        picture->SetTexture(texture);
    }
    waiting_room::SetVisible(picture, true);
    waiting_room::SetVisible(m_placeholder, false);
}

// Asks for the user's record, then for the avatar by the id in that record, and waits after each
// request for the account's matching "received" state. The account is shared with other screens,
// so m_avatarRequested and not the account's state tells whether this exchange has begun. The
// tests follow one another without else, so one call can pass through more than one stage.
void CSocialPanelState::StepAvatar() {
    // The same name serves the search below and the texture made from the reply; the two must
    // agree for a fetched avatar to be found again.
    const std::string textureName = "avatar_" + m_name;
    if (!m_avatarRequested) {
        // An avatar fetched before (another panel, the friends list) shows at once.
        if (vantor::video::CTextureManager* textures = SocialTextures()) {
            if (const vantor::Ptr<vantor::video::ITexture> known = textures->findTexture(textureName.c_str())) {
                ShowAvatar(known.get());
                m_avatarDone = true;
                return;
            }
        }
    }
    CKelvo* account = Account();
    // Nothing has been marked yet when the account is missing at the start, so the next update
    // simply tries again.
    if (account == nullptr) {
        return;
    }
    // Closes the exchange with or without a picture. After a failure the placeholder stays, and
    // m_avatarDone keeps Update from asking again.
    const auto finish = [&] {
        account->SetState(CKelvo::kStateAvatarWanted, CKelvo::kStateIdle);
        m_avatarDone = true;
    };
    if (!m_avatarRequested) {
        // The panel's exchange starts whatever state another screen left the account in.
        m_avatarRequested = true;
        if (!account->RequestUserByName(m_name)) {
            finish();
            return;
        }
        account->SetState(CKelvo::kStateUserRecordSent, CKelvo::kStateIdle);
    }
    if (account->state() == CKelvo::kStateUserRecordReceived) {
        if (!account->RequestUserAvatar(account->lastUserRecordId())) {
            finish();
            return;
        }
        account->SetState(CKelvo::kStateAvatarSent, CKelvo::kStateIdle);
    }
    if (account->state() == CKelvo::kStateAvatarReceived) {
        const std::string reply = account->lastAvatarReply();
        // A missing or unreadable reply finishes without a picture.
        if (!reply.empty()) {
            if (const vantor::Ptr<vantor::video::ITexture> texture =
                    MakeOnlineAvatarTexture(reply, textureName.c_str())) {
                ShowAvatar(texture.get());
            }
        }
        finish();
    }
}

// Called on each update until the reply is there. The web component is shared and can hold another
// player's statistics, so the name has to match as well as the state. Once m_profileLoaded is set
// the values are not read again.
void CSocialPanelState::ShowProfile() {
    const CMatchWebComponent* web = SocialMatchWeb();
    const bool arrived = web != nullptr && web->GetRequestState() == CMatchWebComponent::kStateUserStatsReceived &&
                         web->GetUserStatsName() == m_name;
    for (const int32_t id : kProfileWidgets) {
        waiting_room::SetVisible(waiting_room::Find(id), arrived);
    }
    if (!arrived) {
        return;
    }
    m_profileLoaded = true;
    // Turns an unknown or negative value into 0, so that the texts and the level lookup never see
    // one.
    const auto known = [&](int index) {
        const int32_t value = web->GetUserStat(index);
        return value == match_web::kUnknown || value < 0 ? 0 : value;
    };
    const GameMpManager* manager = GameMpManager::Get();
    const int32_t xp = known(kSocialProfileXp);
    const int32_t evolveCount = known(kSocialProfileEvolveCount);
    const int32_t level = manager != nullptr ? manager->GetLevelForXp(xp) : 0;
    const int32_t next = manager != nullptr ? manager->GetXpForNextLevel(xp) : 0;
    const int32_t rank = manager != nullptr ? manager->GetRankFrame(xp, evolveCount) : 0;
    waiting_room::SetText(kLevelText, std::string(SocialString(kLevelWord)) + " " + std::to_string(level));
    waiting_room::SetText(kXpText, std::to_string(xp) + "/" + std::to_string(next));
    // The counters follow the two leading values: counter 0 is read from value 2, counter 1 from
    // value 3.
    for (size_t counter = 0; counter < std::size(kCounterTexts); ++counter) {
        waiting_room::SetText(kCounterTexts[counter],
                              std::to_string(known(kSocialProfileFirstCounter + static_cast<int>(counter))));
    }
    if (auto* bar = waiting_room::FindAs<CMenuProgressBar>(kXpBar)) {
        // 1500 of 2000 fills the bar to 0.75. A next value of 0, which is also what a missing
        // manager gives, shows a full bar and keeps the division from having a zero divisor.
        bar->SetProgress(next > 0 ? std::clamp(static_cast<float>(xp) / static_cast<float>(next), 0.0f, 1.0f) : 1.0f);
    }
    if (auto* picture = waiting_room::FindAs<CMenuFramePreview>(kRankPicture)) {
        picture->SetDisplayFrame(rank);
    }
    if (auto* frame = waiting_room::FindAs<CMenuFramePreview>(kRankFrame)) {
        frame->SetDisplayFrame(rank + kRankFrameBase);
    }
}

// Goes from kJoinIdle to kJoinRequested to kJoinWaiting and back. Idle only refreshes the two
// buttons, requested sends the search, and waiting polls the lobby until the search has failed or
// succeeded.
void CSocialPanelState::StepJoin() {
    COnlineHub* hub = COnlineHub::Get();
    if (m_joinStep == kJoinIdle) {
        const ConclaveManager* backEnd = ConclaveManager::Get();
        waiting_room::SetEnabled(m_addFriend, !m_isFriend);
        // Joining is offered only while the back end has a room text for the player.
        waiting_room::SetEnabled(m_join, backEnd != nullptr && !backEnd->GetPlayerRoomText().empty());
        return;
    }
    if (hub == nullptr) {
        // Without a hub there is nothing left to wait for; going back to idle lets the buttons be
        // refreshed again.
        m_joinStep = kJoinIdle;
        return;
    }
    CLobbySkin& lobby = hub->GetLobby();
    if (m_joinStep == kJoinRequested) {
        waiting_room::SetEnabled(m_addFriend, false);
        waiting_room::SetEnabled(m_join, false);
        lobby.SetState(CLobbySkin::kStateRoomListA, CLobbySkin::kStateInLobby);
        lobby.FindRoomOfPlayer(m_name);
        // Set in the same update as the search, so that it is sent once; the result is first
        // looked at in the next update.
        m_joinStep = kJoinWaiting;
        return;
    }
    if (lobby.GetRequestState() == CLobbySkin::kRequestFailed) {
        m_joinStep = kJoinIdle;
        return;
    }
    if (lobby.GetRequestState() != CLobbySkin::kRequestSucceeded) {
        return;
    }
    // Set before the outcome is handled, so that an empty result, unreadable settings and a join
    // all leave the panel ready for another try.
    m_joinStep = kJoinIdle;
    if (lobby.GetRooms().empty()) {
        waiting_room::SetText(kNoRoomText, bkf::FormatDataTextString(SocialString(kNoRoomFormat), m_name));
        GoToSocialScreen(kNoRoomScreen);
        return;
    }
    JoinFoundRoom();
}

// StepJoin calls this only after finding the hub present and the room list not empty; neither is
// checked again here, so another caller would have to do the same.
void CSocialPanelState::JoinFoundRoom() {
    CLobbySkin& lobby = COnlineHub::Get()->GetLobby();
    SRoomSettings settings;
    // The line came over the network: one that does not read joins nothing (the reader logged it).
    if (!ParseRoomSettings(lobby.GetRooms().front().settings, settings)) {
        return;
    }
    if (CLevelCatalogue* catalogue = CLevelCatalogue::Get()) {
        catalogue->SetCurrentLevel(settings.Level());
    }
    // The room's match settings become the multiplayer manager's.
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        SMatchSelection options;
        options.mpLevel = settings.Level();
        options.gameMode = settings.GameMode();
        options.timeLimit = settings.TimeLimit();
        options.scoreLimit = settings.ScoreLimit();
        options.maxPlayers = settings.MaxPlayers();
        options.aimAssist = settings.AimAssist();
        options.weaponsStay = settings.WeaponsStay();
        options.friendlyFire = settings.FriendlyFire();
        options.autoBalance = settings.AutoBalance();
        options.killChains = settings.KillChains();
        multiplayer->ApplyMatchOptions(options);
    }
    lobby.SetState(CLobbySkin::kStateJoiningRoom, CLobbySkin::kStateInLobby);
    // Index 0 is the room whose settings were read through front() above; the two must name the
    // same one.
    lobby.JoinRoom(0, OwnPlayerLine());
    GoToSocialScreen(kRoomScreen);
    GetGame()->GetStateStack().PushState(new COnlineRoomState(false));
}

// Returns true when a command has popped this state or pushed another, which also ends the batch.
// "Add Friend", "Join Match" and "Achievements" stay on the panel's state, so the loop goes on to
// the next command.
bool CSocialPanelState::RunCommands() {
    for (const vantor::core::stringc& command : TakePendingCommands()) {
        const std::string name = command.c_str();
        if (name == "PopState") {
            GetGame()->GetStateStack().PopState();
            return true;
        }
        if (name == "Add Friend") {
            if (CKelvo* account = Account()) {
                account->friends().sendAddUserFriend(m_name.c_str(), nullptr, false);
            }
            GoToSocialScreen(kFriendAddedScreen);
        } else if (name == "Join Match") {
            // Only marks the request: StepJoin has already run in this update and sends the search
            // in the next one.
            m_joinStep = kJoinRequested;
        } else if (name == "Invite Match") {
            SendInviteMessage(m_name.c_str());
            if (CMenuManager* menus = CMenuManager::Get()) {
                menus->GoToScreenById(kCreateMatchScreen);
            }
            GetGame()->GetStateStack().PushState(new CCreateMatchState);
            return true;
        } else if (name == "Statistics") {
            if (CMatchWebComponent* web = SocialMatchWeb()) {
                web->RequestUserStats(m_name, 0);
            }
            if (ConclaveManager* backEnd = ConclaveManager::Get()) {
                backEnd->RequestPlayerStatistics(m_name);
            }
            GoToSocialScreen(kStatisticsScreen);
            GetGame()->GetStateStack().PushState(new CPlayerStatisticsState);
            return true;
        } else if (name == "Achievements") {
            const ConclaveManager* backEnd = ConclaveManager::Get();
            CPlayerStats* stats = CPlayerStats::Get();
            if (backEnd != nullptr && stats != nullptr && !backEnd->GetPlayerStatisticsText().empty()) {
                // The achievement screens read the statistics object: it holds the other player's states
                // while the panel is open, and the player's own come back with the panel, so that they are
                // never saved or uploaded as the other's.
                if (m_ownStatistics.empty()) {
                    // Kept from the first time only. On a second "Achievements" the object already
                    // holds the other player's values, and storing those would lose the player's
                    // own.
                    m_ownStatistics = stats->ToText();
                }
                stats->ParseText(backEnd->GetPlayerStatisticsText());
            }
            GoToSocialScreen(kAchievementsScreen);
        }
    }
    return false;
}
