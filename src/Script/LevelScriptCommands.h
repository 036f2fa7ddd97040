#pragma once

struct lua_State;

// The C functions behind the script commands, named after their globals. Each reads its arguments as
// ScriptCommandArgs.h says and returns the number of results it pushed; a waiting command returns the
// yield of its wait request (CScriptThread) and must run inside a script thread.
namespace scriptcommands {

// A command whose behaviour comes with a later part of the game: it changes nothing and returns no
// results.
int NotBuiltYet(lua_State* state);

// Waits (WaitCommands.cpp).
int Wait(lua_State* state);
int WaitForEvent(lua_State* state);
int WaitForEnemiesDead(lua_State* state);
int WaitForMultipleEvents(lua_State* state);

// The countdown, the checkpoint save and the level's end (LevelEndCommands.cpp).
int EndLevel(lua_State* state);
int StartEndLevelEffect(lua_State* state);
int SaveGame(lua_State* state);
int StartTimer(lua_State* state);
int PauseTimer(lua_State* state);

// Objects, waypoints, portals and triggers (ObjectCommands.cpp).
int Enable(lua_State* state);
int Disable(lua_State* state);
int EnableGlobal(lua_State* state);
int DisableGlobal(lua_State* state);
int EnableAI(lua_State* state);
int EnablePortal(lua_State* state);
int DisablePortal(lua_State* state);
int IsDead(lua_State* state);
int IsParalyzed(lua_State* state);
int GetNoEnemies(lua_State* state);
int SetLODLevelDist(lua_State* state);
int SendEvent(lua_State* state);
int ObjectLinkToObjectNode(lua_State* state);
int EnableWaypoint(lua_State* state);
int DisableWaypoint(lua_State* state);
int ResetTriggerRunCount(lua_State* state);

// The AI director's limits, awareness factor, group objectives and turrets (AICommands.cpp).
int SetMaxActiveEnemies(lua_State* state);
int SetMinEnemiesOnPlayer(lua_State* state);
int RestoreMinEnemiesOnPlayer(lua_State* state);
int SetGlobalAwarenessFactor(lua_State* state);
int SetGroupObjective(lua_State* state);
int GetNoTurrets(lua_State* state);

// Objects as handles (ActorCommands.cpp).
int Actor_GetIDFromPtr(lua_State* state);
int Actor_GetPtrFromID(lua_State* state);

// Motion on paths and riding on objects (ObjectMotionCommands.cpp).
int GameObject_MotionOnPathStart(lua_State* state);
int GameObject_MotionOnPathStop(lua_State* state);
int GameObject_MotionOnPathStopAtWaypoint(lua_State* state);
int GameObject_MotionOnPathChangeLinearVelocityMax(lua_State* state);
int GameObject_MotionOnPathSetFollowTarget(lua_State* state);
int Npc_Link(lua_State* state);
int Npc_UnLink(lua_State* state);

// The looks of an object's materials (MaterialCommands.cpp).
int GameObject_Material_SetTechnique(lua_State* state);
int GameObject_Material_SetParameterFloat(lua_State* state);
int GameObject_Material_SetParameterVector3(lua_State* state);
int GameObject_Material_SetParameterColor(lua_State* state);
int GameObject_Material_SetParameterColorf(lua_State* state);
int GameObject_Material_SetParameterAnimatedFloat(lua_State* state);

} // namespace scriptcommands
