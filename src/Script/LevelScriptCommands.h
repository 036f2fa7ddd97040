#pragma once

#include <cstdint>
#include <string_view>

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

// Damage to an object, the local player or a trigger's target (DamageCommands.cpp).
int GiveDamage(lua_State* state);
int GiveDamageMC(lua_State* state);
int GiveDamageToScriptTarget(lua_State* state);

// The local player's special powers by name (PowerCommands.cpp).
int UnlockSpecialPower(lua_State* state);
int LockSpecialPower(lua_State* state);
int UseSpecialPower(lua_State* state);
int FireSpecialPower(lua_State* state);

// Health and invulnerability (HealthCommands.cpp).
int SetHealth(lua_State* state);
int GetHealth(lua_State* state);
int GetMaxHealth(lua_State* state);
int GetHealthMC(lua_State* state);
int SetInvulnerable(lua_State* state);
int SetInvulnerableAllMultiplayers(lua_State* state);
int SetInvulnerableTriggerTarget(lua_State* state);

// Splash damage, the enemies of a group, ignored and locked targets (EnemyCommands.cpp).
int GiveSplashDamage(lua_State* state);
int GetEnemies(lua_State* state);
int IgnoreTarget(lua_State* state);
int LockTarget(lua_State* state);

// The AI director's limits, awareness factor, group objectives and turrets (AICommands.cpp).
int SetMaxActiveEnemies(lua_State* state);
int SetMaxActiveEnemiesPercent(lua_State* state);
int RestoreMaxActiveEnemiesPercent(lua_State* state);
int SetMinEnemiesOnPlayer(lua_State* state);
int RestoreMinEnemiesOnPlayer(lua_State* state);
int SetGlobalAwarenessFactor(lua_State* state);
int SetGroupObjective(lua_State* state);
int GetNoTurrets(lua_State* state);

// NPCs' scripted orders, waiting for their ends, and the primary target (NpcCommands.cpp).
int WaitNpcCmdFinished(lua_State* state);
int Npc_SetPrimaryTarget(lua_State* state);
int NpcCmd_GetCurrentCmdId(lua_State* state);
int NpcCmd_MoveToObj(lua_State* state);
int NpcCmd_MoveToWp(lua_State* state);
int NpcCmd_JumpToWp(lua_State* state);
int NpcCmd_MoveTargetedToWp(lua_State* state);
int NpcCmd_TurnToWp(lua_State* state);
int NpcCmd_DoAction(lua_State* state);
int NpcCmd_DoActionAlign(lua_State* state);
int NpcCmd_ThrowObject(lua_State* state);
int NpcCmd_Crouch(lua_State* state);
int NpcCmd_TeleportToWp(lua_State* state);
int NpcCmd_TeleportToTarget(lua_State* state);
int NpcCmd_CancelAll(lua_State* state);
int NpcCmd_TakeCover(lua_State* state);
int NPCSuperSpeedToWaypoint(lua_State* state);
int Npc_GetPosture(lua_State* state);
int Npc_GetAccuracy(lua_State* state);
int Npc_GetAggressiveness(lua_State* state);
int LockEnemyAggro(lua_State* state);
int UnlockEnemyAggro(lua_State* state);
int KillAllEnemies(lua_State* state);
int EnterInvisibility(lua_State* state);
int ExitInvisibility(lua_State* state);

// The soldier's weapons, idle row, scripted attacks and barks (NpcBehaviourCommands.cpp, BarkCommands.cpp).
int Npc_SetBulletType(lua_State* state);
int Npc_SetCustomIdleState(lua_State* state);
int NpcAction_Attack(lua_State* state);
int Npc_SetAttackBehavior(lua_State* state);
int PlayNPCBark(lua_State* state);
int EnableAiNPCBarks(lua_State* state);
int DisableAiNPCBarks(lua_State* state);

// Requests of the objects' state machines (HfsmCommands.cpp).
int HFSM_SetState(lua_State* state);
int HFSM_SetSubState(lua_State* state);

// Actors' places, targets, attacks, spawning and identity (ActorCommands.cpp).
int Actor_SetPatrolArea(lua_State* state);
int Actor_GetPatrolRandomPoint(lua_State* state);
int Actor_MoveInPosition(lua_State* state);
int Actor_GetPositionAroundTarget(lua_State* state);
int Actor_GetClosestWayPoint(lua_State* state);
int Actor_GetClosestObject(lua_State* state);
int Actor_GetCurrentTarget(lua_State* state);
int Actor_LockCurrentTarget(lua_State* state);
int Actor_KeepTargetInSight(lua_State* state);
int Actor_GetPreferredRange(lua_State* state);
int Actor_IsTargetInRange(lua_State* state);
int Actor_GetZDistance(lua_State* state);
int Actor_IsFacingTarget(lua_State* state);
int Actor_GetTargetDamageRate(lua_State* state);
int Actor_IsAttacking(lua_State* state);
int Actor_CanAttack(lua_State* state);
int Actor_CanEvade(lua_State* state);
int Actor_DoAttack(lua_State* state);
int Actor_CancelAttack(lua_State* state);
int Actor_GetAttackTicket(lua_State* state);
int Actor_ReleaseAttackTicket(lua_State* state);
int Actor_SetAnimState(lua_State* state);
int Actor_GetStartSpawn(lua_State* state);
int Actor_SetStartSpawn(lua_State* state);
int Actor_HasPatrolPoint(lua_State* state);
int Actor_GetIDFromPtr(lua_State* state);
int Actor_GetPtrFromID(lua_State* state);

// Actors' movement orders (ActorOrderCommands.cpp).
int Actor_PushMovementOrder(lua_State* state);
int Actor_HasPendingMovementOrder(lua_State* state);
int Actor_HasMovementOrder(lua_State* state);
int Actor_IsExecutingMovementOrder(lua_State* state);
int Actor_CancelAllMovementOrders(lua_State* state);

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

// Spawning, placing and querying objects, states, sky boxes, sections, texts and the device (ObjectStateCommands.cpp).
int EnableInteract(lua_State* state);
int SpawnObject(lua_State* state);
int SetSkybox(lua_State* state);
int SetSkyboxRotation(lua_State* state);
int LoadLevelSections(lua_State* state);
int SetLevelObjective(lua_State* state);
int SetState(lua_State* state);
int GetState(lua_State* state);
int GetNoOldAliens(lua_State* state);
int GetTextFromStringName(lua_State* state);
int IsLowDevice(lua_State* state);
int IsLowDeviceForEffects(lua_State* state);
int ChangeLightMap(lua_State* state);
int LoadTexture(lua_State* state);
int GetRandom(lua_State* state);
int IsServer(lua_State* state);
int IsTriggerTarget(lua_State* state);
int WaitForServer(lua_State* state);
int SendResume(lua_State* state);
int EnableSpawnPoint(lua_State* state);
int DisableSpawnPoint(lua_State* state);
int Object_SetPosition(lua_State* state);
int Object_GetPosition(lua_State* state);
int GetObjType(lua_State* state);
int LoadObjectType(lua_State* state);
int TeleportToWaypoint(lua_State* state);
int GetZone(lua_State* state);

// Doors and elevators (DoorCommands.cpp).
int CloseDoor(lua_State* state);
int OpenDoor(lua_State* state);
int CloseAllDoors(lua_State* state);
int OpenAllDoors(lua_State* state);
int LockDoor(lua_State* state);
int UnlockDoor(lua_State* state);
int LockAllDoors(lua_State* state);
int UnlockAllDoors(lua_State* state);
int KeepDoorUnlocked(lua_State* state);
int LockElevator(lua_State* state);
int UnlockElevator(lua_State* state);

// The local player's weapons and ammunition (WeaponCommands.cpp).
int UnlockWeapon(lua_State* state);
int LockWeapon(lua_State* state);
int UseWeapon(lua_State* state);
int GiveAmmo(lua_State* state);

// Temporary material packs and their blend value (MaterialPackCommands.cpp).
int GameObject_MaterialPush(lua_State* state);
int GameObject_MaterialPop(lua_State* state);
int GameObject_MaterialChangeParam(lua_State* state);

// The player's rides, the bike's moves and the self-driving cars (VehicleCommands.cpp).
int PlayerBikeMoveTo(lua_State* state);
int SetBikeRoad(lua_State* state);
int SwitchToPlayerBike(lua_State* state);
int SwitchToPlayerOnFoot(lua_State* state);
int SwitchToCar(lua_State* state);
int SwitchToMachineGun(lua_State* state);
int SwitchToMech(lua_State* state);
int SwitchToPlayerControlledFly(lua_State* state);
int SwitchToPlayerLimitedControl(lua_State* state);
int FireCannon(lua_State* state);
int SetCarSpeed(lua_State* state);
int SetCarAcceleration(lua_State* state);
int SetCarBrakeSpeed(lua_State* state);
int StopCar(lua_State* state);
int SetCarStartingSpeed(lua_State* state);

// Cars that drive on their own and the player's jeep (VehicleControlCommands.cpp).
int Vehicle_Stop(lua_State* state);
int Vehicle_FollowObject(lua_State* state);
int Vehicle_FollowObject_OnPath(lua_State* state);
int Vehicle_MoveOnPath(lua_State* state);
int Vehicle_SetMaxSpeed(lua_State* state);
int Vehicle_GetSpeedKmH(lua_State* state);
int Vehicle_SetFollowDistance(lua_State* state);
int Vehicle_Activate(lua_State* state);
int Vehicle_Deactivate(lua_State* state);
int Vehicle_SetYawLimits(lua_State* state);
int Vehicle_SetDebug(lua_State* state);
int Vehicle_SetSteeringMax(lua_State* state);
int Vehicle_SetSteeringSpeed(lua_State* state);

// The level's timed screen effects, motion blur, the post effects "DOF" and "HEIGHTFOG", the reverb and the
// physics time step (ScreenEffectCommands.cpp).
int PostEffect_FlashbackStart(lua_State* state);
int PostEffect_FlashbackStop(lua_State* state);
int PostEffect_HeatHazeStart(lua_State* state);
int PostEffect_HeatHazeStop(lua_State* state);
int StartFlashEffect(lua_State* state);
int SetColorGrading(lua_State* state);
int DisableColorGrading(lua_State* state);
int EnableMotionBlur(lua_State* state);
int PostEffect_Enable(lua_State* state);
int PostEffect_SetVar(lua_State* state);
int PostEffect_SetParam(lua_State* state);
int SetDSPPreset(lua_State* state);
int Physics_SetUpdateTimeFactor(lua_State* state);
// The level's screen post effects (PostEffectCommands.cpp).
int StartPostEffect_HurtDistort(lua_State* state);
int StopPostEffects(lua_State* state);

// The level's fog (FogCommands.cpp).
int Fog_SetColor(lua_State* state);
int Fog_SetNear(lua_State* state);
int Fog_SetFar(lua_State* state);
int Fog_SetDensity(lua_State* state);
int Fog_Reset(lua_State* state);
int Fog_AnimationStart(lua_State* state);
int Fog_AnimationStop(lua_State* state);
int Fog_SetLock(lua_State* state);
int SetFogZColor(lua_State* state);
// Placing, turning and aiming the local player (PlayerCommands.cpp).
int PlayerMoveToSpawnpoint(lua_State* state);
int TeleportPlayerToZone(lua_State* state);
int PlayerSetPosition(lua_State* state);
int PlayerLookTo(lua_State* state);
int IsPlayerLookingAt(lua_State* state);
int PlayerSetDirection(lua_State* state);
int PlayerLookToDirection(lua_State* state);
int Player_EnableFallDamage(lua_State* state);
int Hud_FlashbackStart(lua_State* state);
int Hud_FlashbackStop(lua_State* state);
int Hud_FlashbackShowPicture(lua_State* state);
int HUD_StartFrost(lua_State* state);
int HUD_StopFrost(lua_State* state);
int HUD_SetFrostMaxFactor(lua_State* state);
int EnableSafeJump(lua_State* state);
int EnterUnderwater(lua_State* state);
int ExitUnderwater(lua_State* state);
int PlayerSetJumpLimit(lua_State* state);
int PlayerSetJumpDamageFactor(lua_State* state);
int PlayerEnableRush(lua_State* state);
int EnablePlayerJetpackAcc(lua_State* state);
int EnablePlayerDamageBlood(lua_State* state);
int Test_distort_start(lua_State* state);
int Test_distort_stop(lua_State* state);
int Test_change_blend(lua_State* state);
int QTE_Fire(lua_State* state);
int SetCrtWeaponState(lua_State* state);

// The player's game camera, the active camera and the look sensitivities (CameraCommands.cpp).
int ResetPlayerCamera(lua_State* state);
int CameraLookToWaypoint(lua_State* state);
int CameraSwitchToPlayer(lua_State* state);
int SetZNear(lua_State* state);
int SetZFar(lua_State* state);
int SetFOV(lua_State* state);
int ResetFOV(lua_State* state);
int CameraShake(lua_State* state);
int StartWobble(lua_State* state);
int StopWobble(lua_State* state);
int GetPlayerPositionFromCameraPosition(lua_State* state);
int SetSensitivity(lua_State* state);
int ResetSensitivity(lua_State* state);
int SetMoveSensitivity(lua_State* state);

// Cut-scene mode and cinematic objects (CinematicCommands.cpp).
int StartCinematicObject(lua_State* state);
int EndCinematicObject(lua_State* state);
int StartCinematic(lua_State* state);
int EndCinematic(lua_State* state);
int ForceInterfaceInCinematic(lua_State* state);

// The level script's screen fade (FadeCommands.cpp).
int StartFadeIn(lua_State* state);
int StartFadeOut(lua_State* state);

// Clips on level objects and camera clips (AnimationCommands.cpp).
int PlayAnimation(lua_State* state);
int PlayCameraAnim(lua_State* state);

// The player's controls, the HUD and the quick-time events (ControlCommands.cpp).
int StartBulletTime(lua_State* state);
int SetControlSensitivity(lua_State* state);
int GetControlSensitivity(lua_State* state);
int SetAttractionDirection(lua_State* state);
int EnableMoveControl(lua_State* state);
int EnableRotateControl(lua_State* state);
int EnableShootControl(lua_State* state);
int EnableShootSecondControl(lua_State* state);
int EnableJumpControl(lua_State* state);
int EnableIronSightControl(lua_State* state);
int EnableRushControl(lua_State* state);
int EnablePowersControl(lua_State* state);
int EnableItemsControl(lua_State* state);
int EnableWeaponsControl(lua_State* state);
int EnableHud(lua_State* state);
int EnableJetPackIndicator(lua_State* state);
int QTEStart(lua_State* state);
int QTEStop(lua_State* state);
int QTEAddSlowTime(lua_State* state);

// The player taking over a turret or a sentinel creature (TakeOverCommands.cpp).
int HackTurret(lua_State* state);
int PlayerInteractWithSentinel(lua_State* state);

// A drone leaving its route (DroneCommands.cpp).
int GiveUp(lua_State* state);

// Driving the player's limited control (PlayerModeCommands.cpp).
int PlayerLimitedControlStartHang(lua_State* state);
int PlayerLimitedControlSetState(lua_State* state);
int PlayerLimitedControlUseGravity(lua_State* state);
int PlayerLimitedControlSetLimitYaw(lua_State* state);
int PlayerLimitedControlSetLimitPitch(lua_State* state);
int SetLimitedControlStrafeSpeed(lua_State* state);

// Tutorial mode and its steps (TutorialCommands.cpp).
int StartTutorial(lua_State* state);
int EndTutorial(lua_State* state);
int StopTutorial(lua_State* state);
int StartVehicleTutorial(lua_State* state);
int StopHudEffect(lua_State* state);
int StartRotateTutorial(lua_State* state);
int StartMoveTutorial(lua_State* state);
int StartJumpTutorial(lua_State* state);
int StartShootTutorial(lua_State* state);
int StartReloadTutorial(lua_State* state);
int StartChangeWeaponTutorial(lua_State* state);
int StartShieldTutorial(lua_State* state);
int StartGrenadeTutorial(lua_State* state);
int StartDetonateTutorial(lua_State* state);
int StartRushTutorial(lua_State* state);
int StartIronSightTutorial(lua_State* state);
int StartSpecialPowerTutorial(lua_State* state);
int StartJeepMachineGunTutorial(lua_State* state);
int StartJeepRocketTutorial(lua_State* state);
int StartMechMachineGunTutorial(lua_State* state);
int StartMechRocketTutorial(lua_State* state);

// Conversations, message lines, the timed text and the status line (MessageCommands.cpp).
int HideMessage(lua_State* state);
int ShowMessage(lua_State* state);
int ShowDialogMessage(lua_State* state);
int ShowMessage2(lua_State* state);
int ShowMessageEx(lua_State* state);
int ShowStatusMessage(lua_State* state);
int ShowProgressSavedMessage(lua_State* state);
// The font kind of a "ShowMessage2" font name (0 big, 1 medium, 2 small, -1 none) and of a "ShowMessageEx" one.
int32_t FontKindFromName(std::string_view name);
int32_t TimedTextFontKind(std::string_view name);

// The level's objectives, objective markers and guide path (ObjectiveCommands.cpp).
int SetPrimaryObjective(lua_State* state);
int PrimaryObjectiveComplete(lua_State* state);
int AddSecondaryObjective(lua_State* state);
int SecondaryObjectiveComplete(lua_State* state);
int AddObjective(lua_State* state);
int RemoveObjective(lua_State* state);
int EnablePath(lua_State* state);

// Music, sounds and the particle effects of objects (SoundCommands.cpp).
int StartMusic(lua_State* state);
int StopMusic(lua_State* state);
int StartSound(lua_State* state);
int StartSoundFromEvent(lua_State* state);
int StartSoundAtWaypoint(lua_State* state);
int StopSound(lua_State* state);
int StopSoundFromEvent(lua_State* state);
int SetInteractiveMusicState(lua_State* state);
int StartEffect(lua_State* state);
int StopEffect(lua_State* state);

} // namespace scriptcommands
