/*
 * Answers menu scripts about the online account, the saved login and the friends, reports button
 * clicks and match choices to tracking, and offers a few developer commands. Handlers fetch the
 * hub, the managers and the game anew on each call and treat a missing one as an empty answer or
 * as nothing to do. Clicks are sent at once as events, whereas the match mode and the connection
 * role are only stored in the multiplayer manager.
 */
#include "Screens/MenuOnlineCommands.h"

#include "Game/CGame.h"
#include "Menu/CMenuManager.h"
#include "Menu/IMenuObject.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CPlayerStats.h"
#include "Screens/CGameSettings.h"
#include "Screens/MenuCommandTable.h"
#include "Screens/MenuScriptArgs.h"

#include "bkf/DebugOutput.h"
#include "bkot/TrackingManager.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>

// Named as well as unnamed: the helpers share a generated source with the other files of the game.
namespace onlinecommands {
namespace {

// The event of a front-end button the player used, and the purchase origins it may set.
constexpr int32_t kTrackButtonClick = 22379;
// The click table holds the online value, and TrackClick puts the offline one in its place when
// the match selection is not an online game.
constexpr int32_t kArmoryOnline = 28317;
constexpr int32_t kArmoryOffline = 22394;
// Names are sent through a buffer of this size with its terminator; longer ones are not sent at all.
constexpr size_t kFriendNameBufferBytes = 256;
// Example: 999 friends read as 999, and 1000 or more read as 999+.
constexpr int32_t kFriendCountShownAtMost = 999;

// Null both without a hub and while the hub has no account, so callers need only one test.
CKelvo* Account() {
    COnlineHub* hub = COnlineHub::Get();
    return hub != nullptr ? hub->GetKelvo() : nullptr;
}

bool IsOnlineGame() {
    CMenuManager* menus = CMenuManager::Get();
    return menus != nullptr && menus->GetMatchSelection().onlineGame;
}

// Returns the count of pushed values, so a handler can return this call directly.
int PushFlag(lua_State* state, bool flag) {
    lua_pushboolean(state, flag ? 1 : 0);
    return 1;
}

// --- Online session and friends ----------------------------------------------------------------------------

int GetMPUserName(lua_State* state) {
    // Reads the account's name, while IsUsernameNull looks at the name the hub keeps for the
    // login; the two need not agree.
    const CKelvo* account = Account();
    lua_pushstring(state, account != nullptr ? account->userName().c_str() : "");
    return 1;
}

int IsUsernameNull(lua_State* state) {
    const COnlineHub* hub = COnlineHub::Get();
    // Without a hub there is no name, so the answer is true. The password question works the same
    // way.
    return PushFlag(state, hub == nullptr || hub->GetUserName().empty());
}

int IsPasswordNull(lua_State* state) {
    const COnlineHub* hub = COnlineHub::Get();
    return PushFlag(state, hub == nullptr || hub->GetPassword().empty());
}

// Both questions read the one remember-me flag.
int IsMPLoginRememberMe(lua_State* state) {
    const COnlineHub* hub = COnlineHub::Get();
    return PushFlag(state, hub != nullptr && hub->IsRememberMe());
}

int SetMPLoginRememberMe(lua_State* state) {
    if (COnlineHub* hub = COnlineHub::Get()) {
        // Copies: the hub wipes its old password before it takes the new one.
        const std::string name = hub->GetUserName();
        const std::string password = hub->GetPassword();
        // The flag can only be set together with the name and the password, so the present ones
        // are passed in again to keep them.
        hub->SetLoginInfo(name, password, MenuFlagArg(state, 1));
    }
    return 0;
}

int GetFriendsCountString(lua_State* state) {
    CKelvo* account = Account();
    const int count = account != nullptr ? account->friends().GetFriendCount() : 0;
    // Large enough for each case: the capped text takes 5 bytes with its terminator, and no 32-bit
    // number takes more than 12.
    char text[16];
    if (count > kFriendCountShownAtMost) {
        std::snprintf(text, sizeof(text), "%d+", kFriendCountShownAtMost);
    } else {
        std::snprintf(text, sizeof(text), "%d", count);
    }
    lua_pushstring(state, text);
    return 1;
}

// An empty name sends nothing, and so does one that would not fit the request's name buffer.
int AddFriendByName(lua_State* state) {
    size_t length = 0;
    // A number names a player as its text does.
    const char* name =
        1 <= lua_gettop(state) && lua_isstring(state, 1) != 0 ? lua_tolstring(state, 1, &length) : nullptr;
    if (name == nullptr || length == 0) {
        return 0;
    }
    // The terminator needs a byte too, so 255 bytes still fit and 256 do not. The length is in
    // bytes, so a name with accented letters reaches the limit with fewer characters.
    if (length >= kFriendNameBufferBytes) {
        bkf::Printf("[menu] friend name of %zu bytes not sent", length);
        return 0;
    }
    // Filled with zeros, so the copied name is terminated without a further step.
    char buffer[kFriendNameBufferBytes] = {};
    std::memcpy(buffer, name, length);
    if (CKelvo* account = Account()) {
        account->friends().sendAddUserFriend(buffer, nullptr, false);
    }
    return 0;
}

// Only hides: an online game leaves the widget as it is, and a widget hidden earlier is not shown
// again here.
int DisableIfNotOnline(lua_State* state) {
    if (IsOnlineGame()) {
        return 0;
    }
    CMenuManager* menus = CMenuManager::Get();
    if (IMenuObject* widget = menus != nullptr ? menus->FindWidget(MenuIntegerArg(state, 1)) : nullptr) {
        widget->SetVisible(false);
    }
    return 0;
}

// --- Tracking ------------------------------------------------------------------------------------------------

// What a front-end button reports: its event value, and whether it opens the store (which sets the origin the
// next purchase reports: the store's own one, or that of adding funds).
enum class EPurchaseOrigin { kUnchanged, kStore, kAddFunds };
struct SClickName {
    const char* name;
    int32_t value;
    EPurchaseOrigin origin;
};

// Names are compared whole, so StoreArmory does not match Store. Those two report the same value,
// but only Store also sets the purchase origin. A name listed twice would use its first entry.
constexpr SClickName kClickNames[] = {
    {"StoreArmory", 28318, EPurchaseOrigin::kUnchanged},
    {"Store", 28318, EPurchaseOrigin::kStore},
    {"Armory", kArmoryOnline, EPurchaseOrigin::kStore},
    {"Settings", 22387, EPurchaseOrigin::kUnchanged},
    {"Sound", 22388, EPurchaseOrigin::kUnchanged},
    {"Controls", 22389, EPurchaseOrigin::kUnchanged},
    {"Advanced", 22390, EPurchaseOrigin::kUnchanged},
    {"Language", 22391, EPurchaseOrigin::kUnchanged},
    {"About", 22392, EPurchaseOrigin::kUnchanged},
    {"Tweeter", 22393, EPurchaseOrigin::kUnchanged},
    {"Leaderboard", 28319, EPurchaseOrigin::kUnchanged},
    {"LeaderboardMyRank", 28320, EPurchaseOrigin::kUnchanged},
    {"LeaderboardTopPlayers", 28321, EPurchaseOrigin::kUnchanged},
    {"Profile", 28322, EPurchaseOrigin::kUnchanged},
    {"ProfileMyStats", 28323, EPurchaseOrigin::kUnchanged},
    {"LevelBar", 28324, EPurchaseOrigin::kUnchanged},
    {"ProfileAchievments", 28325, EPurchaseOrigin::kUnchanged},
    {"ProfileMatchHistory", 28326, EPurchaseOrigin::kUnchanged},
    {"ProfileKillchains", 28327, EPurchaseOrigin::kUnchanged},
    {"ProfileKillSignature", 28328, EPurchaseOrigin::kUnchanged},
    {"BuyAddFunds", 28329, EPurchaseOrigin::kAddFunds},
    {"BuyNow", 28330, EPurchaseOrigin::kUnchanged},
    {"BuyCancel", 28331, EPurchaseOrigin::kUnchanged},
    {"Tournament", 29686, EPurchaseOrigin::kUnchanged},
    {"TournamentLeaderboardTop", 28332, EPurchaseOrigin::kUnchanged},
    {"TournamentLeaderboardMyRank", 28333, EPurchaseOrigin::kUnchanged},
    {"TournamentRules", 29687, EPurchaseOrigin::kUnchanged},
    {"Kelvo", 29689, EPurchaseOrigin::kUnchanged},
    {"XPM", 29688, EPurchaseOrigin::kUnchanged},
    {"InviteFriend", 29815, EPurchaseOrigin::kUnchanged},
    {"Friends", 31419, EPurchaseOrigin::kUnchanged},
    {"FriendsSelected", 31420, EPurchaseOrigin::kUnchanged},
    {"FriendsSelectedJoinMatch", 31421, EPurchaseOrigin::kUnchanged},
    {"FriendsSelectedAddFriend", 31422, EPurchaseOrigin::kUnchanged},
    {"FriendsSelectedInvite", 31423, EPurchaseOrigin::kUnchanged},
    {"FriendsSelectedStatistics", 31424, EPurchaseOrigin::kUnchanged},
    {"FriendsSelectedAchievements", 31425, EPurchaseOrigin::kUnchanged},
    {"NewVersionYes", 31429, EPurchaseOrigin::kUnchanged},
    {"NewVersionNo", 31430, EPurchaseOrigin::kUnchanged},
};

struct SChoiceName {
    const char* name;
    int32_t value;
};
constexpr SChoiceName kMatchModes[] = {
    {"Online", 28349}, {"OnlineTournament", 28350}, {"OnlineQuickPlay", 28351}, {"LocalWiFi", 28352}};
constexpr SChoiceName kConnectionRoles[] = {{"Host", 28354}, {"Join", 28353}};

// Ignores upper and lower case. Neither text may be null, which SendTrackingEvent checks before it
// compares anything.
bool Same(const char* a, const char* b) {
    return strcasecmp(a, b) == 0;
}

// A name that is not in the table reports nothing and leaves the purchase origin alone.
void TrackClick(const char* name) {
    for (const SClickName& entry : kClickNames) {
        if (!Same(name, entry.name)) {
            continue;
        }
        int32_t value = entry.value;
        // Example: Armory has 28317 in the table; outside an online game 22394 is sent instead.
        // The purchase origin is set in both cases.
        if (value == kArmoryOnline && !IsOnlineGame()) {
            value = kArmoryOffline;
        }
        if (bkot::TrackingManager* tracking = bkot::TrackingManager::GetInstance()) {
            tracking->AddEvent(kTrackButtonClick, 0, {value});
        }
        CGame* game = GetGameIfCreated();
        if (game != nullptr && entry.origin != EPurchaseOrigin::kUnchanged) {
            // The first argument tells the two origins apart: BuyAddFunds passes true, Store and
            // Armory pass false. Other buttons do not get here, so the origin set last stays in
            // force.
            game->SetTrackingCodes(entry.origin == EPurchaseOrigin::kAddFunds, 1);
        }
        return;
    }
}

// Takes the array by reference, so its length comes from the type and both choice tables can use
// it. Null means an unknown name, which the caller ignores.
template <size_t N> const SChoiceName* FindChoice(const SChoiceName (&choices)[N], const char* name) {
    for (const SChoiceName& choice : choices) {
        if (Same(name, choice.name)) {
            return &choice;
        }
    }
    return nullptr;
}

// Argument 1 picks the kind of report and argument 2 the name within it. An unknown kind does
// nothing.
int SendTrackingEvent(lua_State* state) {
    const char* kind = MenuTextArg(state, 1);
    const char* name = MenuTextArg(state, 2);
    if (kind == nullptr || name == nullptr) {
        return 0;
    }
    GameMpManager* manager = GameMpManager::Get();
    if (Same(kind, "Click")) {
        TrackClick(name);
    } else if (Same(kind, "MPMode")) {
        const SChoiceName* mode = FindChoice(kMatchModes, name);
        // Only these two kinds need the manager, so it is tested here and not at the top, and
        // clicks are still reported without it.
        if (mode != nullptr && manager != nullptr) {
            manager->SetTrackedMatchMode(mode->value);
        }
    } else if (Same(kind, "MPConnection")) {
        const SChoiceName* role = FindChoice(kConnectionRoles, name);
        if (role != nullptr && manager != nullptr) {
            manager->SetTrackedConnectionRole(role->value);
        }
    }
    return 0;
}

// --- Developer commands -------------------------------------------------------------------------------------

// The settings are not saved here: the next save writes the flag.
int UnlockPowers(lua_State* /*state*/) {
    if (CGameSettings* settings = CGameSettings::Get()) {
        settings->powersUnlocked = true;
    }
    return 0;
}

int UnlockWeapons(lua_State* /*state*/) {
    if (CPlayerStats* stats = CPlayerStats::Get()) {
        stats->RaiseToNextTiers();
    }
    return 0;
}

int AddCurrency(lua_State* state) {
    if (CGame* game = GetGameIfCreated()) {
        game->ModifyCoinsCount(MenuIntegerArg(state, 1));
    }
    return 0;
}

// One point short of the next level; at the top level there is no next threshold and the total stays.
int AddLevel(lua_State* /*state*/) {
    GameMpManager* manager = GameMpManager::Get();
    if (manager == nullptr) {
        return 0;
    }
    const int32_t next = manager->GetXpForNextLevel(manager->GetExperience());
    // A threshold of 0 would otherwise store -1. Example: with the next level at 5000 points the
    // total becomes 4999.
    if (next > 0) {
        manager->SetExperience(next - 1);
    }
    return 0;
}

int UploadCheats(lua_State* /*state*/) {
    COnlineHub* hub = COnlineHub::Get();
    CMatchServices* services = hub != nullptr ? hub->GetMatchServices() : nullptr;
    const GameMpManager* manager = GameMpManager::Get();
    if (services == nullptr) {
        return 0;
    }
    CMatchWebComponent::MatchStats stats;
    // Only the experience is filled in, and the other fields keep what the type gives them.
    // Without a manager 0 is uploaded.
    stats.experience = manager != nullptr ? manager->GetExperience() : 0;
    services->matchWeb().UploadMatchStats(stats);
    return 0;
}

// Menu_IsAutoLogin and Menu_IsMPLoginRememberMe share a handler, so a change to it affects both
// answers.
constexpr SMenuCommand kOnlineCommands[] = {
    {"Menu_GetMPUserName", GetMPUserName},
    {"Menu_IsUsernameNull", IsUsernameNull},
    {"Menu_IsPasswordNull", IsPasswordNull},
    {"Menu_IsMPLoginRememberMe", IsMPLoginRememberMe},
    {"Menu_IsAutoLogin", IsMPLoginRememberMe},
    {"Menu_SetMPLoginRememberMe", SetMPLoginRememberMe},
    {"Menu_GetFriendsCountString", GetFriendsCountString},
    {"Menu_AddFriendByName", AddFriendByName},
    {"Menu_DisableIfNotOnline", DisableIfNotOnline},
    {"Menu_SendTrackingEvent", SendTrackingEvent},
    {"Menu_UnlockPowers", UnlockPowers},
    {"Menu_UnlockWeapons", UnlockWeapons},
    {"Menu_AddCurrency", AddCurrency},
    {"Menu_AddLevel", AddLevel},
    {"Menu_UploadCheats", UploadCheats},
};

} // namespace
} // namespace onlinecommands

void RegisterOnlineCommands(CScriptManager& host) {
    // Has to be changed together with the table, or the build stops.
    static_assert(std::size(onlinecommands::kOnlineCommands) == 15);
    RegisterMenuCommands(host, onlinecommands::kOnlineCommands);
}
