/*
 * Lets menu scripts steer the front end by turning Lua arguments into calls on the menu manager,
 * the game's state stack and a few services. Arguments are read by position with the
 * MenuScriptArgs helpers, and each return value tells Lua how many results were pushed. The object
 * that does the work is looked up anew on each call; where it does not exist, the command does
 * nothing or pushes a default. Commands meant for one kind of state go through TopState, which
 * leaves them without effect while another kind is on top.
 */
#include "Screens/MenuScreenCommands.h"

#include "Multiplayer/GameMpManager.h"

#include "Device/DeviceInfo.h"
#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Menu/CMenuManager.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CAchievementStates.h"
#include "Screens/CFriendsListState.h"
#include "Screens/CMenuGameState.h"
#include "Screens/CStoreState.h"
#include "Screens/CTournamentState.h"
#include "Screens/MenuScriptArgs.h"
#include "bkot/TrackingManager.h"

#include <strings.h>

#include <cstring>
#include <functional>
#include <memory>

namespace menucommands {

namespace {

constexpr int32_t kCustomerCareEvent = 22379;
constexpr int32_t kCustomerCareCode = 28335;
constexpr int32_t kScreenMenuSettleMs = 5000;

// Null until the game object has been created. The pointer reaches into that object, so callers
// fetch it for each use instead of keeping it.
CStateStack* Stack() {
    CGame* game = GetGameIfCreated();
    return game != nullptr ? &game->GetStateStack() : nullptr;
}

// The top state when it is of that class; null on an empty stack or for another kind of state.
template <class State> State* TopState() {
    CStateStack* stack = Stack();
    return stack != nullptr ? dynamic_cast<State*>(stack->GetTop()) : nullptr;
}

// Pairs a script name with a factory. The factory receives the Lua state so that an entry can read
// further arguments, as AchievementsDetails does with argument 2; the name itself is argument 1.
struct SNamedState {
    const char* name;
    std::function<gxGameState*(lua_State*)> make;
};

// The states Menu_PushState names, compared without regard to case.
const SNamedState kNamedStates[] = {
    {"Store", [](lua_State*) -> gxGameState* { return new CStoreState; }},
    {"AchievementsCareer", [](lua_State*) -> gxGameState* { return new CAchievementCategoryState(0); }},
    {"AchievementsActions", [](lua_State*) -> gxGameState* { return new CAchievementCategoryState(1); }},
    {"AchievementsGameModes", [](lua_State*) -> gxGameState* { return new CAchievementCategoryState(2); }},
    {"AchievementsWeapons", [](lua_State*) -> gxGameState* { return new CAchievementCategoryState(3); }},
    {"AchievementsSpecial", [](lua_State*) -> gxGameState* { return new CAchievementSpecialState(7); }},
    {"AchievementsKillchain", [](lua_State*) -> gxGameState* { return new CAchievementCategoryState(4); }},
    {"AchievementsPerks", [](lua_State*) -> gxGameState* { return new CAchievementCategoryState(5); }},
    {"AchievementsItems", [](lua_State*) -> gxGameState* { return new CAchievementCategoryState(6); }},
    {"AchievementsDetails",
     [](lua_State* state) -> gxGameState* { return new CAchievementDetailsState(MenuIntegerArg(state, 2)); }},
    {"FriendsList", [](lua_State*) -> gxGameState* { return new CFriendsListState; }},
};

} // namespace

// Does nothing and returns no results, but a function behind the name keeps a script's call from
// failing as a call of a nil value.
int AndroidLoginTextField(lua_State* /*state*/) {
    return 0;
}

int EnterCustomerCare(lua_State* /*state*/) {
    if (bkot::TrackingManager* tracker = bkot::TrackingManager::GetInstance()) {
        tracker->AddEvent(kCustomerCareEvent, 0, {kCustomerCareCode});
    }
    OpenCustomerCare();
    return 0;
}

int PopState(lua_State* /*state*/) {
    if (CGame* game = GetGameIfCreated()) {
        game->AddPendingPops(1);
    }
    return 0;
}

int Update5000(lua_State* /*state*/) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Update(kScreenMenuSettleMs);
    }
    return 0;
}

// Maps a position in the shown list, counted from 1, to an achievement id. With the ids 12, 30 and
// 7 shown, position 3 reads index 2 and answers 7; positions 0 and 4 answer -1, as does a top
// state of another kind.
int GetAchievementIdFromSelection(lua_State* state) {
    int32_t id = -1;
    if (const auto* list = TopState<CAchievementCategoryState>()) {
        const int32_t position = MenuIntegerArg(state, 1);
        const std::vector<int32_t>& shown = list->GetShownAchievementIds();
        if (position >= 1 && static_cast<size_t>(position) <= shown.size()) {
            id = shown[static_cast<size_t>(position) - 1];
        }
    }
    lua_pushinteger(state, id);
    return 1;
}

int ExitGame(lua_State* /*state*/) {
    return 0;
}

int GoToMenu(lua_State* state) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        // A missing or non-numeric id arrives as 0 and is passed on like any other, here and in
        // the other screen commands.
        menus->RequestGoToScreen(MenuIntegerArg(state, 1));
    }
    return 0;
}

int PopUpMenu(lua_State* state) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->RequestPopupScreen(MenuIntegerArg(state, 1));
    }
    return 0;
}

int ChangeMenu(lua_State* state) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->RequestChangeScreen(MenuIntegerArg(state, 1));
    }
    return 0;
}

int GoToMenu2d(lua_State* state) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->SelectOverlayScreen(MenuIntegerArg(state, 1));
    }
    return 0;
}

int GetVisitedScreensCount(lua_State* state) {
    const CMenuManager* menus = CMenuManager::Get();
    lua_pushinteger(state, menus != nullptr ? static_cast<lua_Integer>(menus->GetStack().size()) : 0);
    return 1;
}

int SendStateEvent(lua_State* state) {
    CStateStack* stack = Stack();
    gxGameState* top = stack != nullptr ? stack->GetTop() : nullptr;
    const char* text = MenuTextArg(state, 1);
    if (top != nullptr) {
        // A missing or non-text argument still sends a command, with empty text, so that no null
        // pointer goes into the string.
        top->OnCommand(vantor::core::stringc(text != nullptr ? text : ""));
    }
    return 0;
}

int Reset(lua_State* /*state*/) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->Reset();
    }
    return 0;
}

int RefreshVisibleScreensTextures(lua_State* /*state*/) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->RefreshVisibleScreens();
    }
    return 0;
}

int PushMenu(lua_State* state) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->GoToScreenById(MenuIntegerArg(state, 1));
    }
    return 0;
}

int UpdateCurrentState(lua_State* /*state*/) {
    // Asked from inside the top state's update, the extra update runs once that update has returned.
    if (TopState<CMenuGameState>() != nullptr) {
        // Stack() cannot be null here, because TopState has just found a state on it.
        Stack()->UpdateTopAgain();
    }
    return 0;
}

int SetGoToMenuEventPending(lua_State* state) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        // Any value but nil and false counts as true, so a script that passes 0 turns the mark on;
        // a call without an argument clears it.
        menus->SetCommandPending(MenuFlagArg(state, 1));
    }
    return 0;
}

int LoadProfile(lua_State* /*state*/) {
    if (COnlineHub* hub = COnlineHub::Get()) {
        // Both buffers are one byte longer than a login field and start zeroed, which leaves room
        // for the terminator after a field of full length.
        char name[COnlineHub::kLoginFieldBytes + 1] = {};
        char password[COnlineHub::kLoginFieldBytes + 1] = {};
        if (KelvoReadUserInfo(name, sizeof(name), password, sizeof(password))) {
            hub->LoadLoginInfo(name, password);
        }
        std::memset(password, 0, sizeof(password));
    }
    return 0;
}

int Is1024x768Res(lua_State* state) {
    lua_pushboolean(state, IsIPadScreen() ? 1 : 0);
    return 1;
}

int GoToOnlineArmory(lua_State* /*state*/) {
    if (GameMpManager* manager = GameMpManager::Get()) {
        // Set before StartMenus so that the request is already in place when the menus start.
        // Without a multiplayer manager the menus still start, with no request made.
        manager->SetArmoryRequested(true);
    }
    if (CGame* game = GetGameIfCreated()) {
        game->StartMenus();
    }
    return 0;
}

int PushState(lua_State* state) {
    const char* name = MenuTextArg(state, 1);
    CStateStack* stack = Stack();
    if (name == nullptr || stack == nullptr) {
        return 0;
    }
    for (const SNamedState& named : kNamedStates) {
        // The names differ even when case is ignored, so at most one entry matches and one state
        // is created although the loop runs on. Both "store" and "STORE" push a new CStoreState;
        // an unknown name pushes nothing.
        if (strcasecmp(name, named.name) == 0) {
            stack->PushState(named.make(state));
        }
    }
    return 0;
}

int ToggleVoiceChat(lua_State* /*state*/) {
    return 0;
}

int UpdateVoiceChatStatusText(lua_State* /*state*/) {
    return 0;
}

int InitTournamentRulesScreen(lua_State* /*state*/) {
    if (CTournamentState* tournament = TopState<CTournamentState>()) {
        tournament->InitRulesScreen();
    }
    return 0;
}

// The name is compared only with "any", without regard to case; other names and a missing one
// answer false.
int IsOS(lua_State* state) {
    const char* name = MenuTextArg(state, 1);
    lua_pushboolean(state, name != nullptr && strcasecmp(name, "any") == 0 ? 1 : 0);
    return 1;
}

} // namespace menucommands
