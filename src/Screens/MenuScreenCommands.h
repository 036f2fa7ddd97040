#pragma once

#include <lua.hpp>

// The menu-script commands that move between menu screens, push, pop and poke game states, and reach a few
// application services. Screen changes are queued for the menu manager's next update, state pops for the end
// of the frame, so that a hook may ask for them from inside the very update that runs it.
namespace menucommands {

int AndroidLoginTextField(lua_State* state);
int EnterCustomerCare(lua_State* state);
int PopState(lua_State* state);
int Update5000(lua_State* state);
int GetAchievementIdFromSelection(lua_State* state);
int ExitGame(lua_State* state);
int GoToMenu(lua_State* state);
int PopUpMenu(lua_State* state);
int ChangeMenu(lua_State* state);
int GoToMenu2d(lua_State* state);
int GetVisitedScreensCount(lua_State* state);
int SendStateEvent(lua_State* state);
int Reset(lua_State* state);
int RefreshVisibleScreensTextures(lua_State* state);
int PushMenu(lua_State* state);
int UpdateCurrentState(lua_State* state);
int SetGoToMenuEventPending(lua_State* state);
int LoadProfile(lua_State* state);
int Is1024x768Res(lua_State* state);
int GoToOnlineArmory(lua_State* state);
int PushState(lua_State* state);
int ToggleVoiceChat(lua_State* state);
int UpdateVoiceChatStatusText(lua_State* state);
int InitTournamentRulesScreen(lua_State* state);
int IsOS(lua_State* state);

} // namespace menucommands
