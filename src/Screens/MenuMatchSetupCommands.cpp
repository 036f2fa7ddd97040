/*
 * Binds the Lua menu commands of the multiplayer setup, quick-play and room-search screens to
 * small handlers that read script arguments, call the managers and push results. Most handlers
 * only store or read one field of the match selection. Two fill a whole screen: one resets the
 * options to the defaults of the selected game mode, the other copies the settings of the current
 * room. Both write the selection first and bring the widgets in line from it, so that order
 * matters when either is changed. The search handler goes the other way and turns the filter
 * widgets into a lobby query.
 */
#include "Screens/MenuMatchSetupCommands.h"

#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSwitch.h"
#include "Menu/CMenuText.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/MenuCommandTable.h"
#include "Screens/MenuScriptArgs.h"
#include "Screens/MenuSelectionCommands.h"
#include "Screens/RoomSettingsText.h"

#include <array>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>

// Named as well as unnamed: the helpers share a generated source with the other files of the game.
namespace matchsetupcommands {
namespace {

using SMatchSelection = CMenuManager::SMatchSelection;

// The setup screen's widgets.
constexpr int32_t kGameModeButton = 150342;
// The time limit has one button for every mode, while the score limit has three and the player
// limit two. The row of a mode in kModeDefaults decides which of them it uses.
constexpr int32_t kTimeLimitButton = 150343;
constexpr int32_t kPlayersFreeForAllButton = 150344;
constexpr int32_t kModeOptionsWidget = 150346;
constexpr int32_t kLevelNameText = 150347;
constexpr int32_t kLevelNameText2 = 150341;
constexpr int32_t kScoreFreeForAllButton = 150348;
constexpr int32_t kScoreMode1Button = 150349;
constexpr int32_t kScoreTeamButton = 150350;
constexpr int32_t kPlayersTeamButton = 150351;
constexpr int32_t kAimAssistSwitch = 150359;
constexpr int32_t kAimAssistSwitch2 = 150363;
constexpr int32_t kWeaponsStaySwitch = 150361;
constexpr int32_t kWeaponsStaySwitch2 = 150365;
constexpr int32_t kAutoBalanceSwitch = 9005;
constexpr int32_t kAutoBalanceSwitch2 = 150364;
constexpr int32_t kKillChainsSwitch = 9006;
constexpr int32_t kKillChainsOnlineSwitch = 150366;
// The reset disables this switch and turns it off; no option of the match selection is shown on
// it.
constexpr int32_t kUnusedSwitch = 150360;
constexpr int32_t kPrivateMatchSwitch = 9023;
// The reset hides these six and enables them again before a mode shows its own three. A new limit
// button has to be listed here, or it stays on screen after the player changes to a mode that does
// not use it.
constexpr int32_t kLimitButtons[] = {kTimeLimitButton, kScoreFreeForAllButton,   kScoreMode1Button,
                                     kScoreTeamButton, kPlayersFreeForAllButton, kPlayersTeamButton};

// The room-search filter screen.
constexpr int32_t kFriendsOnlySwitch = 150391;
constexpr int32_t kFilterModeButton = 150392;
constexpr int32_t kFilterMapButton = 150393;
// The option for any mode. It becomes mode -1 in ApplyFilters, which leaves the mode out of the
// query.
constexpr int32_t kAnyModeStringId = 644;
constexpr int32_t kLobbyStateFriendRooms = 7;
constexpr int32_t kLobbyStateRoomList = 6;
constexpr int32_t kLobbySubStateSearch = 3;

// Null while there is no catalogue, so each caller tests it and falls back to a value of its own:
// 0 levels, an empty picture name or the name id -1.
const CLevelCatalogue* Catalogue() {
    return CLevelCatalogue::Get();
}

// A widget that is not found is skipped. The menu manager itself is used without a test, so a
// caller must already know that it exists; the same holds for SetEnabled.
void SetVisible(int32_t id, bool visible) {
    if (IMenuObject* widget = CMenuManager::Get()->FindWidget(id)) {
        widget->SetVisible(visible);
    }
}

void SetEnabled(std::initializer_list<int32_t> ids, bool enabled) {
    for (const int32_t id : ids) {
        if (IMenuObject* widget = CMenuManager::Get()->FindWidget(id)) {
            widget->SetEnabled(enabled);
        }
    }
}

// Changes the widgets only. The match selection is not written here, so a caller stores the option
// there itself.
void SetSwitches(std::initializer_list<int32_t> ids, bool on) {
    for (const int32_t id : ids) {
        if (auto* widget = FindMenuWidget<CMenuSwitch>(id)) {
            widget->SetOn(on);
        }
    }
}

// The connection flags: setting one makes the multiplayer manager's game kind its kind; clearing it gives
// kind 0 back only when the kind was its own, so that clearing another connection's flag keeps the kind.
template <bool SMatchSelection::*Flag, int32_t Kind> int SetConnectionFlag(lua_State* state) {
    // Setting one flag leaves the other connection flags as they are, so a script that changes the
    // connection clears the old flag with its own call. The two calls may come in either order:
    // clearing Bluetooth after setting online keeps the online kind, and clearing it before gives
    // kind 0, which the online call then replaces.
    const bool on = MenuFlagArg(state, 1);
    if (SMatchSelection* selection = MenuMatchSelection()) {
        selection->*Flag = on;
    }
    // Tested apart from the selection, so the flag is stored even when there is no multiplayer
    // manager.
    if (GameMpManager* multiplayer = GameMpManager::Get()) {
        if (on) {
            multiplayer->SetGameKind(Kind);
        } else if (multiplayer->GetGameKind() == Kind) {
            // Example: after Menu_SetBtGame(true), Menu_SetOnlineGame(false) compares the
            // Bluetooth kind with the online one, finds them different and does not get here, so
            // the match stays a Bluetooth one.
            multiplayer->SetGameKind(GameMpManager::GAME_KIND_NONE);
        }
    }
    // A Lua handler returns the number of values it pushed: 0 for the commands that only set
    // something, 1 for those that answer.
    return 0;
}

// --- Maps ---------------------------------------------------------------------------------------------------

int GetMPLevelsCount(lua_State* state) {
    lua_pushinteger(state, Catalogue() != nullptr ? Catalogue()->GetLevelCount() : 0);
    return 1;
}

int GetMPLevelSprite(lua_State* state) {
    // lua_pushstring makes its own copy of the text, so the pointer from c_str only has to last
    // until the end of this statement.
    lua_pushstring(state,
                   Catalogue() != nullptr ? Catalogue()->GetLoadingPicture(MenuIntegerArg(state, 1)).c_str() : "");
    return 1;
}

int GetMPLevelStringId(lua_State* state) {
    lua_pushinteger(state, Catalogue() != nullptr ? Catalogue()->GetLevelNameId(MenuIntegerArg(state, 1)) : -1);
    return 1;
}

int IsMPLevelAvailableForGameModeStrId(lua_State* state) {
    // The script names the mode by its string id, and this call takes that id as it is. The three
    // commands that step through the maps first turn it into a mode number.
    const bool available =
        CMenuManager::IsMPLevelAvailableForModeStringId(MenuIntegerArg(state, 1), MenuIntegerArg(state, 2));
    lua_pushboolean(state, available ? 1 : 0);
    return 1;
}

int GetFirstMPLevelAvailableForGameModeStrId(lua_State* state) {
    const int32_t mode = CMenuManager::GetGameModeFromStringId(MenuIntegerArg(state, 1));
    // Takes the mode alone, with its string id as argument 1; the next and previous commands have
    // the level there and the mode as argument 2.
    lua_pushinteger(state, CMenuManager::GetFirstMPLevelForMode(mode));
    return 1;
}

int GetNextMPLevelAvailableForGameModeStrId(lua_State* state) {
    const int32_t mode = CMenuManager::GetGameModeFromStringId(MenuIntegerArg(state, 2));
    // The level to step from is argument 1 and goes through unchanged, while the string id in
    // argument 2 is converted first. Swapping the two would still compile, since both are plain
    // integers.
    lua_pushinteger(state, CMenuManager::GetNextMPLevelForMode(MenuIntegerArg(state, 1), mode));
    return 1;
}

int GetPrevMPLevelAvailableForGameModeStrId(lua_State* state) {
    const int32_t mode = CMenuManager::GetGameModeFromStringId(MenuIntegerArg(state, 2));
    lua_pushinteger(state, CMenuManager::GetPrevMPLevelForMode(MenuIntegerArg(state, 1), mode));
    return 1;
}

// --- Mode and limits ----------------------------------------------------------------------------------------

int SetMPGameMode(lua_State* state) {
    if (SMatchSelection* selection = MenuMatchSelection()) {
        // The selection holds the mode number and not the string id that the script passes.
        // GetMPGameMode gives back this number, so a script cannot compare its answer with the id
        // it set.
        selection->gameMode = CMenuManager::GetGameModeFromStringId(MenuIntegerArg(state, 1));
    }
    return 0;
}

int GetMPGameMode(lua_State* state) {
    const SMatchSelection* selection = MenuMatchSelection();
    // -1 stands for no selection, so a script can tell it from mode 0.
    lua_pushinteger(state, selection != nullptr ? selection->gameMode : -1);
    return 1;
}

// One handler body for the three limits: the template argument picks the menu manager's method at
// compile time, and the script's argument is the id of the widget to read. A null manager leaves
// the limits alone.
template <void (CMenuManager::*Update)(int32_t)> int UpdateLimitFromObject(lua_State* state) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        (menus->*Update)(MenuIntegerArg(state, 1));
    }
    return 0;
}

// --- Connection ---------------------------------------------------------------------------------------------

int BTAvailable(lua_State* state) {
    const GameMpManager* multiplayer = GameMpManager::Get();
    // The conditional operator binds more loosely than &&, so both tests together choose between 1
    // and 0, and a missing manager answers false.
    lua_pushboolean(state, multiplayer != nullptr && multiplayer->IsBluetoothAvailable() ? 1 : 0);
    return 1;
}

// --- Quick play ---------------------------------------------------------------------------------------------

int SetMPQuickPlayPriorityObjectIds(lua_State* state) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        // The four arguments are passed on in the script's order, so the order in the script has
        // to match the parameters of SetQuickPlayLayout.
        menus->SetQuickPlayLayout(MenuIntegerArg(state, 1), MenuIntegerArg(state, 2), MenuIntegerArg(state, 3),
                                  MenuIntegerArg(state, 4));
    }
    return 0;
}

int OnClickMPQuickPlayPriorityButtonIdx(lua_State* state) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->SelectQuickPlaySlot(MenuIntegerArg(state, 1));
    }
    return 0;
}

int PopulateMPQuickPlaySelectedGameModesArray(lua_State* /*state*/) {
    if (CMenuManager* menus = CMenuManager::Get()) {
        menus->BuildQuickPlayModes();
    }
    return 0;
}

int IsMPQuickPlayGameModeSelected(lua_State* state) {
    const CMenuManager* menus = CMenuManager::Get();
    // Pushes the number 1 or 0 and not a boolean. Lua treats 0 as true, so a script has to compare
    // the answer with a number instead of testing it directly.
    lua_pushinteger(state, menus != nullptr && menus->HasQuickPlayModes() ? 1 : 0);
    return 1;
}

// --- Whole screens ------------------------------------------------------------------------------------------

// A limit button's default: shown, its option of that index (modulo its count) selected, then applied.
struct SLimitDefault {
    int32_t button;
    // A position in the button's option list, not the limit itself: 10 on a player button means
    // the option at index 10, not ten players.
    int32_t option;
    // Called with the id of the button and not with the option, so the option has to be selected
    // before this runs.
    void (CMenuManager::*apply)(int32_t);
};

// The setup screen's defaults of a game mode named by its string id.
struct SModeDefaults {
    // Two ids let two modes share one row, as 638 and 639 do. A row for a single mode repeats its
    // id, so that the search can compare both entries without a special case.
    int32_t stringIds[2];
    // All three entries are expected to be filled, in the order time, score and players.
    SLimitDefault limits[3];
    // The buttons are still shown with their option selected and applied, but the player cannot
    // change them. Only the row of 641 uses this.
    bool limitsDisabled;
    // Friendly fire and weapons-stay have no field here, so the reset leaves both off in every
    // mode.
    bool aimAssist;
    bool autoBalance;
    bool killChains;
    // 0 ends the list.
    std::array<int32_t, 5> disabledSwitches;
    bool timeLimitEnabledAgain;
};

constexpr auto kTime = &CMenuManager::UpdateTimeLimitFromObject;
constexpr auto kScore = &CMenuManager::UpdateScoreLimitFromObject;
constexpr auto kPlayers = &CMenuManager::UpdateMaxPlayersFromObject;

// Example: the row of 640 selects option 2 for the time, 3 on the free-for-all score button and 10
// on the free-for-all player button, turns aim assist on, and locks both weapons-stay switches and
// the auto-balance switch. Entries of disabledSwitches that a row does not give are 0.
const SModeDefaults kModeDefaults[] = {
    {{636, 636},
     {{kTimeLimitButton, 2, kTime}, {kScoreFreeForAllButton, 2, kScore}, {kPlayersFreeForAllButton, 10, kPlayers}},
     false,
     true,
     false,
     true,
     {kAutoBalanceSwitch},
     false},
    {{637, 637},
     {{kTimeLimitButton, 2, kTime}, {kScoreMode1Button, 2, kScore}, {kPlayersTeamButton, 4, kPlayers}},
     false,
     true,
     true,
     true,
     {},
     false},
    {{638, 639},
     {{kTimeLimitButton, 2, kTime}, {kScoreTeamButton, 1, kScore}, {kPlayersTeamButton, 4, kPlayers}},
     false,
     true,
     true,
     true,
     {},
     false},
    {{640, 640},
     {{kTimeLimitButton, 2, kTime}, {kScoreFreeForAllButton, 3, kScore}, {kPlayersFreeForAllButton, 10, kPlayers}},
     false,
     true,
     false,
     true,
     {kWeaponsStaySwitch, kWeaponsStaySwitch2, kAutoBalanceSwitch},
     false},
    {{641, 641},
     {{kTimeLimitButton, 0, kTime}, {kScoreFreeForAllButton, 0, kScore}, {kPlayersFreeForAllButton, 0, kPlayers}},
     true,
     true,
     false,
     false,
     {kWeaponsStaySwitch, kWeaponsStaySwitch2, kAutoBalanceSwitch, kKillChainsSwitch, kKillChainsOnlineSwitch},
     false},
    {{642, 642},
     {{kTimeLimitButton, 2, kTime}, {kScoreTeamButton, 1, kScore}, {kPlayersTeamButton, 4, kPlayers}},
     false,
     true,
     true,
     true,
     {},
     true},
    {{643, 643},
     {{kTimeLimitButton, 2, kTime}, {kScoreFreeForAllButton, 3, kScore}, {kPlayersFreeForAllButton, 10, kPlayers}},
     false,
     false,
     true,
     true,
     {kWeaponsStaySwitch, kWeaponsStaySwitch2},
     false},
};

// Looks at both ids of each row, so 639 misses 638 in the first place, matches in the second and
// gets the row the two share. Null means that the mode has no defaults, and the caller then keeps
// the cleared options.
const SModeDefaults* FindModeDefaults(int32_t stringId) {
    for (const SModeDefaults& defaults : kModeDefaults) {
        if (defaults.stringIds[0] == stringId || defaults.stringIds[1] == stringId) {
            return &defaults;
        }
    }
    return nullptr;
}

// Relies on the caller having hidden and enabled the limit buttons first: it only shows the three
// of this mode and only disables widgets, so whatever an earlier mode left behind would remain.
void ApplyModeDefaults(CMenuManager& menus, const SModeDefaults& defaults) {
    SMatchSelection& selection = menus.GetMatchSelection();
    for (const SLimitDefault& limit : defaults.limits) {
        auto* button = FindMenuWidget<CMenuAnimatedButton>(limit.button);
        if (button == nullptr) {
            // Without its button a limit is not applied either, and the selection keeps the value
            // it had; the other limits still go on.
            continue;
        }
        button->SetVisible(true);
        button->SelectOptionAt(limit.option);
        (menus.*limit.apply)(limit.button);
        if (defaults.limitsDisabled) {
            // Comes after the option is selected and applied, so a locked button already shows the
            // limit that is in force.
            button->SetEnabled(false);
        }
    }
    if (defaults.timeLimitEnabledAgain) {
        SetEnabled({kTimeLimitButton}, true);
    }
    selection.aimAssist = defaults.aimAssist;
    selection.autoBalance = defaults.autoBalance;
    selection.killChains = defaults.killChains;
    for (const int32_t id : defaults.disabledSwitches) {
        // Skips the zeros that fill the unused places of the array, since 0 is not a widget id
        // here.
        if (id != 0) {
            SetEnabled({id}, false);
        }
    }
}

// Works in a fixed order: put widgets and options into a neutral state, read the mode from its
// button, apply the row of that mode, then copy the options to the switches. Applying the row any
// earlier would let the neutral state wipe it out.
int MPResetLevelSelectionDefaultsForCurrentGameMode(lua_State* /*state*/) {
    CMenuManager* menus = CMenuManager::Get();
    if (menus == nullptr) {
        return 0;
    }
    // Every limit button is hidden and unlocked, since the mode shown before may have used other
    // buttons or locked them, as 641 does.
    for (const int32_t button : kLimitButtons) {
        SetVisible(button, false);
        SetEnabled({button}, true);
    }
    SetVisible(kModeOptionsWidget, true);
    // Enabled before the mode's row is applied, because that row may lock some of these switches
    // again.
    SetEnabled({kModeOptionsWidget, kGameModeButton, kAimAssistSwitch, kAimAssistSwitch2, kWeaponsStaySwitch,
                kWeaponsStaySwitch2, kAutoBalanceSwitch, kKillChainsOnlineSwitch, kPrivateMatchSwitch},
               true);
    SetEnabled({kAutoBalanceSwitch2, kKillChainsSwitch, kUnusedSwitch}, false);

    SMatchSelection& selection = menus->GetMatchSelection();
    // The limits, the level and the connection flags are not cleared here. Limits change only
    // through the row of the mode, so a mode without a row keeps the earlier ones.
    selection.aimAssist = false;
    selection.friendlyFire = false;
    selection.weaponsStay = false;
    selection.autoBalance = false;
    selection.killChains = false;
    selection.privateMatch = false;

    const auto* modeButton = FindMenuWidget<CMenuAnimatedButton>(kGameModeButton);
    // The mode comes from the button and not from the selection, so a script has to select the
    // button's option before it calls this command. Without the button the id is -1 and no row is
    // looked up.
    const int32_t modeStringId = modeButton != nullptr ? modeButton->GetSelectedOptionId() : -1;
    selection.gameMode = CMenuManager::GetGameModeFromStringId(modeStringId);
    if (const SModeDefaults* defaults = modeStringId >= 0 ? FindModeDefaults(modeStringId) : nullptr) {
        ApplyModeDefaults(*menus, *defaults);
    }

    // The switches are written only now, when the options are final. Both widgets of an option get
    // the same value, and one that is not found is skipped.
    SetSwitches({kAimAssistSwitch, kAimAssistSwitch2}, selection.aimAssist);
    SetSwitches({kWeaponsStaySwitch, kWeaponsStaySwitch2}, selection.weaponsStay);
    SetSwitches({kAutoBalanceSwitch, kAutoBalanceSwitch2}, selection.autoBalance);
    // Kill chains are always on online and always off in a local match.
    selection.killChains = selection.onlineGame;
    // Only the switch that belongs to the kind of match is written: 150366 online, 9006 otherwise.
    SetSwitches({selection.onlineGame ? kKillChainsOnlineSwitch : kKillChainsSwitch}, selection.killChains);
    SetSwitches({kUnusedSwitch}, false);
    SetSwitches({kPrivateMatchSwitch}, selection.privateMatch);
    return 0;
}

// Fills the setup screen from the room the lobby holds at this moment. It does nothing unless the
// multiplayer manager reports a replay and the menus and the hub exist.
int SetReplayValues(lua_State* /*state*/) {
    CMenuManager* menus = CMenuManager::Get();
    const GameMpManager* multiplayer = GameMpManager::Get();
    COnlineHub* hub = COnlineHub::Get();
    if (menus == nullptr || multiplayer == nullptr || !multiplayer->IsReplay() || hub == nullptr) {
        return 0;
    }
    const CLobbySkin::SRoom& room = hub->GetLobby().GetCurrentRoom();
    SRoomSettings settings;
    // Parsed into a local first, so that settings which cannot be read leave both the selection
    // and the widgets untouched.
    if (!ParseRoomSettings(room.settings, settings)) {
        return 0;
    }
    SMatchSelection& selection = menus->GetMatchSelection();
    selection.mpLevel = settings.Level();
    selection.gameMode = settings.GameMode();
    selection.timeLimit = settings.TimeLimit();
    selection.scoreLimit = settings.ScoreLimit();
    selection.maxPlayers = settings.MaxPlayers();
    selection.aimAssist = settings.AimAssist();
    selection.weaponsStay = settings.WeaponsStay();
    selection.friendlyFire = settings.FriendlyFire();
    selection.autoBalance = settings.AutoBalance();
    selection.killChains = settings.KillChains();
    // The room stores the opposite sense, so a public room gives false. This value comes from the
    // room itself and not from its settings text.
    selection.privateMatch = !room.isPublic;

    // Without a catalogue the name id is -1, and that is what both text widgets are given.
    const int32_t levelNameId = Catalogue() != nullptr ? Catalogue()->GetLevelNameId(selection.mpLevel) : -1;
    for (const int32_t id : {kLevelNameText, kLevelNameText2}) {
        if (auto* text = FindMenuWidget<CMenuText>(id)) {
            text->SetStringId(levelNameId);
        }
    }
    if (auto* modeButton = FindMenuWidget<CMenuAnimatedButton>(kGameModeButton)) {
        modeButton->SelectOption(CMenuManager::GetGameModeStringId(selection.gameMode));
        // The mode is fixed to the one of the room, so the button shows it but cannot be used.
        // MPResetLevelSelectionDefaultsForCurrentGameMode enables it again.
        modeButton->SetEnabled(false);
    }
    menus->ShowReplayTimeLimit(selection.timeLimit);
    // The score and player limits are passed with the mode, since their buttons differ from mode
    // to mode; the time limit has a single button and needs no mode.
    menus->ShowReplayScoreLimit(selection.gameMode, selection.scoreLimit);
    menus->ShowReplayMaxPlayers(selection.gameMode, selection.maxPlayers);

    SetSwitches({kAimAssistSwitch2}, selection.aimAssist);
    SetSwitches({kWeaponsStaySwitch2}, selection.weaponsStay);
    SetSwitches({kAutoBalanceSwitch2}, selection.autoBalance);
    SetSwitches({kKillChainsOnlineSwitch}, selection.killChains);
    SetSwitches({kPrivateMatchSwitch}, selection.privateMatch);
    // Whether the match is private is taken over from the room and cannot be changed here; the
    // switch is enabled again by the reset.
    SetEnabled({kPrivateMatchSwitch}, false);
    return 0;
}

// Reads the filter widgets, builds a query of up to three parameters and asks the lobby for rooms.
// Outside an online game, or without a hub, it ends before the lobby is touched.
int ApplyFilters(lua_State* /*state*/) {
    const SMatchSelection* selection = MenuMatchSelection();
    if (selection == nullptr) {
        return 0;
    }
    const auto* friendsOnly = FindMenuWidget<CMenuSwitch>(kFriendsOnlySwitch);
    const auto* modeButton = FindMenuWidget<CMenuAnimatedButton>(kFilterModeButton);
    const auto* mapButton = FindMenuWidget<CMenuAnimatedButton>(kFilterMapButton);

    // -1 means any map. The button holds only the string id of a name, so the level is found by
    // comparing that id with each level's; the first match ends the loop. If level 2 carries the
    // shown name, map becomes 2.
    int32_t map = -1;
    const CLevelCatalogue* catalogue = Catalogue();
    const int32_t mapStringId = mapButton != nullptr ? mapButton->GetStringId() : -1;
    for (int32_t level = 0; catalogue != nullptr && level < catalogue->GetLevelCount() && map < 0; ++level) {
        if (catalogue->GetLevelNameId(level) == mapStringId) {
            map = level;
        }
    }
    int32_t modeStringId = modeButton != nullptr ? modeButton->GetStringId() : -1;
    // A negative string id means that the button shows no text of its own, so the id of its
    // selected option is used instead.
    if (modeStringId < 0 && modeButton != nullptr) {
        modeStringId = modeButton->GetSelectedOptionId();
    }
    const int32_t mode = modeStringId == kAnyModeStringId ? -1 : CMenuManager::GetGameModeFromStringId(modeStringId);

    COnlineHub* hub = COnlineHub::Get();
    if (!selection->onlineGame || hub == nullptr) {
        return 0;
    }
    // Set to 0 before parameter 0 is filled from it, so that an id left from an earlier tournament
    // does not narrow this search.
    hub->SetTournamentId(0);
    auto query = std::make_unique<CLobbyParameterAndQuery>();
    query->SetParameter(0, CLobbyParameterAndQuery::kKindText, std::to_string(hub->GetTournamentId()));
    // A parameter is added only for a chosen filter. With map 2 and any mode the query holds
    // parameter 0 and parameter 1 with the text 2, and parameter 2 is missing.
    if (map != -1) {
        query->SetParameter(1, CLobbyParameterAndQuery::kKindText, std::to_string(map));
    }
    if (mode != -1) {
        query->SetParameter(2, CLobbyParameterAndQuery::kKindText, std::to_string(mode));
    }
    CLobbySkin& lobby = hub->GetLobby();
    // The query is moved into the call, so the local pointer must not be used after this line. It
    // is set before the request goes out, so the request finds the new filters.
    lobby.SetGameParameterQuery(std::move(query));
    // A missing switch counts as off and leads to the general room list.
    if (friendsOnly != nullptr && friendsOnly->IsOn()) {
        lobby.SetLobbyState(kLobbyStateFriendRooms, kLobbySubStateSearch);
        lobby.RequestFriendRooms(true);
    } else {
        lobby.SetLobbyState(kLobbyStateRoomList, kLobbySubStateSearch);
        lobby.RequestRoomList();
    }
    return 0;
}

// The names are what the menu scripts call, so their spelling has to stay as it is even where it
// differs from the handler's. Plain fields share the templated getters and setters;
// Menu_SetMPFragLimit writes scoreLimit.
constexpr SMenuCommand kMatchSetupCommands[] = {
    {"Menu_GetMPLevelSprite", GetMPLevelSprite},
    {"Menu_GetMPLevelsCount", GetMPLevelsCount},
    {"Menu_GetMPLevelStringId", GetMPLevelStringId},
    {"Menu_IsMPLevelAvaiableForGameModeStrId", IsMPLevelAvailableForGameModeStrId},
    {"Menu_GetFirstMPLevelAvaiableForGameModeStrId", GetFirstMPLevelAvailableForGameModeStrId},
    {"Menu_GetNextMPLevelAvaiableForGameModeStrId", GetNextMPLevelAvailableForGameModeStrId},
    {"Menu_GetPrevMPLevelAvaiableForGameModeStrId", GetPrevMPLevelAvailableForGameModeStrId},
    {"Menu_SetMPLevel", SetMatchSelectionValue<&SMatchSelection::mpLevel>},
    {"Menu_GetMPLevel", GetMatchSelectionValue<&SMatchSelection::mpLevel>},
    {"Menu_SetMPAimAssist", SetMatchSelectionFlag<&SMatchSelection::aimAssist>},
    {"Menu_SetMPFriendlyFire", SetMatchSelectionFlag<&SMatchSelection::friendlyFire>},
    {"Menu_SetMPWeaponsStay", SetMatchSelectionFlag<&SMatchSelection::weaponsStay>},
    {"Menu_SetMPAutoBalance", SetMatchSelectionFlag<&SMatchSelection::autoBalance>},
    {"Menu_SetMPKillChains", SetMatchSelectionFlag<&SMatchSelection::killChains>},
    {"Menu_SetMPPrivateMatch", SetMatchSelectionFlag<&SMatchSelection::privateMatch>},
    {"Menu_GetMPAimAssist", GetMatchSelectionFlag<&SMatchSelection::aimAssist>},
    {"Menu_GetMPFriendlyFire", GetMatchSelectionFlag<&SMatchSelection::friendlyFire>},
    {"Menu_GetMPWeaponsStay", GetMatchSelectionFlag<&SMatchSelection::weaponsStay>},
    {"Menu_GetMPAutoBalance", GetMatchSelectionFlag<&SMatchSelection::autoBalance>},
    {"Menu_GetMPKillChains", GetMatchSelectionFlag<&SMatchSelection::killChains>},
    {"Menu_GetMPPrivateMatch", GetMatchSelectionFlag<&SMatchSelection::privateMatch>},
    {"Menu_SetMPGameMode", SetMPGameMode},
    {"Menu_GetMPGameMode", GetMPGameMode},
    {"Menu_SetMPTimeLimit", SetMatchSelectionValue<&SMatchSelection::timeLimit>},
    {"Menu_SetMPFragLimit", SetMatchSelectionValue<&SMatchSelection::scoreLimit>},
    {"Menu_SetMPMaxPlayers", SetMatchSelectionValue<&SMatchSelection::maxPlayers>},
    {"Menu_SetBtGame", SetConnectionFlag<&SMatchSelection::btGame, GameMpManager::GAME_KIND_BLUETOOTH>},
    {"Menu_IsBtGame", GetMatchSelectionFlag<&SMatchSelection::btGame>},
    {"Menu_SetOnlineGame", SetConnectionFlag<&SMatchSelection::onlineGame, GameMpManager::GAME_KIND_ONLINE>},
    {"Menu_IsOnlineGame", GetMatchSelectionFlag<&SMatchSelection::onlineGame>},
    {"Menu_SetLocalGame", SetConnectionFlag<&SMatchSelection::localGame, GameMpManager::GAME_KIND_LOCAL_WIFI>},
    {"Menu_IsLocalGame", GetMatchSelectionFlag<&SMatchSelection::localGame>},
    {"Menu_SetServer", SetMatchSelectionFlag<&SMatchSelection::server>},
    {"Menu_IsServer", GetMatchSelectionFlag<&SMatchSelection::server>},
    {"Menu_SetClient", SetMatchSelectionFlag<&SMatchSelection::client>},
    {"Menu_IsClient", GetMatchSelectionFlag<&SMatchSelection::client>},
    {"Menu_BTAvailable", BTAvailable},
    {"Menu_ApplyFilters", ApplyFilters},
    {"Menu_MPResetLevelSelectionDefaultsForCurrentGameMode", MPResetLevelSelectionDefaultsForCurrentGameMode},
    {"Menu_SetReplayValues", SetReplayValues},
    {"Menu_UptateMPTimeLimitFromObject", UpdateLimitFromObject<&CMenuManager::UpdateTimeLimitFromObject>},
    {"Menu_UptateMPScoreLimitFromObject", UpdateLimitFromObject<&CMenuManager::UpdateScoreLimitFromObject>},
    {"Menu_UptateMPMaxPlayersFromObject", UpdateLimitFromObject<&CMenuManager::UpdateMaxPlayersFromObject>},
    {"Menu_SetMPQuickPlayPriorityObjectIds", SetMPQuickPlayPriorityObjectIds},
    {"Menu_OnClickMPQuickPlayPriorityButtonIdx", OnClickMPQuickPlayPriorityButtonIdx},
    {"Menu_PopulateMPQuickPlaySelectedGameModesArray", PopulateMPQuickPlaySelectedGameModesArray},
    {"Menu_IsMPQuickPlayGameModeSelected", IsMPQuickPlayGameModeSelected},
};
// Stops the build when an entry is added or lost without this number being changed too.
static_assert(std::size(kMatchSetupCommands) == 47);

} // namespace
} // namespace matchsetupcommands

void RegisterMatchSetupCommands(CScriptManager& host) {
    RegisterMenuCommands(host, matchsetupcommands::kMatchSetupCommands);
}
