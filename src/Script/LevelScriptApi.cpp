/*
 * Builds the script interface of a level: it ties the names that scripts call to C++ functions and
 * fills the script host with them and with tables of named numbers. RegisterLevelScriptApi drives
 * it, walking the command table in order, placing the posture numbers at a fixed point among the
 * commands, then adding the bark numbers, the state-machine part and, when one is set, the menu's
 * part. The menu's registration function is the only state here that changes, and it has to be set
 * before the registration runs. RegisterScriptConstants is the helper behind the number tables,
 * for the state-machine part as well.
 */
#include "Script/LevelScriptApi.h"

#include "Script/CScriptManager.h"
#include "Script/HfsmScriptApi.h"
#include "Script/LevelScriptCommands.h"

#include <cstddef>
#include <iterator>

namespace {

// Null means that no menu part is registered. The null is a constant initializer, so it is in
// place before any dynamic initialization of the program runs; a setter call made from another
// static object's constructor is therefore not overwritten later. Only
// SetMenuScriptApiRegistration writes it, and RegisterLevelScriptApi reads it as its last step.
MenuScriptApiRegistration s_menuScriptApiRegistration = nullptr;

// The level-script table; the number after each entry is its order. Commands of later parts of the game
// are in place already and do nothing until their part comes.
constexpr SScriptCommandEntry kLevelScriptCommands[] = {
    {"Wait", scriptcommands::Wait},                                                  // 0
    {"Enable", scriptcommands::Enable},                                              // 1
    {"Disable", scriptcommands::Disable},                                            // 2
    {"EnableGlobal", scriptcommands::EnableGlobal},                                  // 3
    {"DisableGlobal", scriptcommands::DisableGlobal},                                // 4
    {"EnableWaypoint", scriptcommands::EnableWaypoint},                              // 5
    {"DisableWaypoint", scriptcommands::DisableWaypoint},                            // 6
    {"EnableAI", scriptcommands::EnableAI},                                          // 7
    {"GiveUp", scriptcommands::GiveUp},                                              // 8
    {"PlayerBikeMoveTo", scriptcommands::PlayerBikeMoveTo},                          // 9
    {"SetBikeRoad", scriptcommands::SetBikeRoad},                                    // 10
    {"StartCinematic", scriptcommands::StartCinematic},                              // 11
    {"EndCinematic", scriptcommands::EndCinematic},                                  // 12
    {"StartFadeIn", scriptcommands::StartFadeIn},                                    // 13
    {"StartFadeOut", scriptcommands::StartFadeOut},                                  // 14
    {"StartTutorial", scriptcommands::StartTutorial},                                // 15
    {"StartJeepTutorial", scriptcommands::StartVehicleTutorial},                     // 16
    {"StartMechTutorial", scriptcommands::StartVehicleTutorial},                     // 17
    {"StartRotateTutorial", scriptcommands::StartRotateTutorial},                    // 18
    {"StartMoveTutorial", scriptcommands::StartMoveTutorial},                        // 19
    {"StartJumpTutorial", scriptcommands::StartJumpTutorial},                        // 20
    {"StartShootTutorial", scriptcommands::StartShootTutorial},                      // 21
    {"StartReloadTutorial", scriptcommands::StartReloadTutorial},                    // 22
    {"StartChangeWeaponTutorial", scriptcommands::StartChangeWeaponTutorial},        // 23
    {"StartShieldTutorial", scriptcommands::StartShieldTutorial},                    // 24
    {"StartGrenadeTutorial", scriptcommands::StartGrenadeTutorial},                  // 25
    {"StartDetonateTutorial", scriptcommands::StartDetonateTutorial},                // 26
    {"StartRushTutorial", scriptcommands::StartRushTutorial},                        // 27
    {"StartIronSightTutorial", scriptcommands::StartIronSightTutorial},              // 28
    {"StartSpecialPowerTutorial", scriptcommands::StartSpecialPowerTutorial},        // 29
    {"StartJeepMachineGunTutorial", scriptcommands::StartJeepMachineGunTutorial},    // 30
    {"StartJeepRocketTutorial", scriptcommands::StartJeepRocketTutorial},            // 31
    {"StartMechMachineGunTutorial", scriptcommands::StartMechMachineGunTutorial},    // 32
    {"StartMechRocketTutorial", scriptcommands::StartMechRocketTutorial},            // 33
    {"StopTutorial", scriptcommands::StopTutorial},                                  // 34
    {"EndTutorial", scriptcommands::EndTutorial},                                    // 35
    {"StartHudEffect", scriptcommands::NotBuiltYet},                                 // 36
    {"StopHudEffect", scriptcommands::StopHudEffect},                                // 37
    {"PlayerMoveToSpawnpoint", scriptcommands::PlayerMoveToSpawnpoint},              // 38
    {"PlayerSetPosition", scriptcommands::PlayerSetPosition},                        // 39
    {"TeleportPlayerToZone", scriptcommands::TeleportPlayerToZone},                  // 40
    {"PlayerLookTo", scriptcommands::PlayerLookTo},                                  // 41
    {"IsPlayerLookingAt", scriptcommands::IsPlayerLookingAt},                        // 42
    {"PlayerStartCrystalInteract", scriptcommands::NotBuiltYet},                     // 43
    {"PlayCameraAnim", scriptcommands::PlayCameraAnim},                              // 44
    {"PlayAnimation", scriptcommands::PlayAnimation},                                // 45
    {"ResetPlayerCamera", scriptcommands::ResetPlayerCamera},                        // 46
    {"StartCinematicObject", scriptcommands::StartCinematicObject},                  // 47
    {"EndCinematicObject", scriptcommands::EndCinematicObject},                      // 48
    {"CameraLookToWaypoint", scriptcommands::CameraLookToWaypoint},                  // 49
    {"CameraSwitchToPlayer", scriptcommands::CameraSwitchToPlayer},                  // 50
    {"HideObject", scriptcommands::Disable},                                         // 51
    {"ShowObject", scriptcommands::Enable},                                          // 52
    {"HideMessage", scriptcommands::HideMessage},                                    // 53
    {"ShowMessage", scriptcommands::ShowMessage},                                    // 54
    {"ShowDialogMessage", scriptcommands::ShowDialogMessage},                        // 55
    {"ShowMessage2", scriptcommands::ShowMessage2},                                  // 56
    {"ShowMessageEx", scriptcommands::ShowMessageEx},                                // 57
    {"ShowStatusMessage", scriptcommands::ShowStatusMessage},                        // 58
    {"ShowProgressSavedMessage", scriptcommands::ShowProgressSavedMessage},          // 59
    {"SwitchToPlayerBike", scriptcommands::SwitchToPlayerBike},                      // 60
    {"SwitchToPlayerOnFoot", scriptcommands::SwitchToPlayerOnFoot},                  // 61
    {"SwitchToCar", scriptcommands::SwitchToCar},                                    // 62
    {"SwitchToMachineGun", scriptcommands::SwitchToMachineGun},                      // 63
    {"SwitchToPlayerControlledFly", scriptcommands::SwitchToPlayerControlledFly},    // 64
    {"SwitchToMech", scriptcommands::SwitchToMech},                                  // 65
    {"SwitchToPlayerLimitedControl", scriptcommands::SwitchToPlayerLimitedControl},  // 66
    {"StartPostEffect_HurtDistort", scriptcommands::StartPostEffect_HurtDistort}, // 67
    {"StopPostEffects", scriptcommands::StopPostEffects},                                // 68
    {"StartMusic", scriptcommands::StartMusic},                                      // 69
    {"StopMusic", scriptcommands::StopMusic},                                        // 70
    {"StartSound", scriptcommands::StartSound},                                      // 71
    {"StartSoundFromEvent", scriptcommands::StartSoundFromEvent},                    // 72
    {"StartSoundAtWaypoint", scriptcommands::StartSoundAtWaypoint},                  // 73
    {"StopSound", scriptcommands::StopSound},                                        // 74
    {"StopSoundFromEvent", scriptcommands::StopSoundFromEvent},                      // 75
    {"SetInteractiveMusicState", scriptcommands::SetInteractiveMusicState},          // 76
    {"StartEffect", scriptcommands::StartEffect},                                    // 77
    {"StopEffect", scriptcommands::StopEffect},                                      // 78
    {"GiveDamage", scriptcommands::GiveDamage},                                      // 79
    {"GiveDamageMC", scriptcommands::GiveDamageMC},                                  // 80
    {"GiveDamageToScriptTarget", scriptcommands::GiveDamageToScriptTarget},          // 81
    {"FireCannon", scriptcommands::FireCannon},                                      // 82
    {"SetZNear", scriptcommands::SetZNear},                                          // 83
    {"SetZFar", scriptcommands::SetZFar},                                            // 84
    {"SetFOV", scriptcommands::SetFOV},                                              // 85
    {"ResetFOV", scriptcommands::ResetFOV},                                          // 86
    {"CameraShake", scriptcommands::CameraShake},                                    // 87
    {"WaitForEvent", scriptcommands::WaitForEvent},                                  // 88
    {"WaitForEnemiesDead", scriptcommands::WaitForEnemiesDead},                      // 89
    {"EnablePortal", scriptcommands::EnablePortal},                                  // 90
    {"DisablePortal", scriptcommands::DisablePortal},                                // 91
    {"EndLevel", scriptcommands::EndLevel},                                          // 92
    {"StartEndLevelEffect", scriptcommands::StartEndLevelEffect},                    // 93
    {"IsDead", scriptcommands::IsDead},                                              // 94
    {"GetNoEnemies", scriptcommands::GetNoEnemies},                                  // 95
    {"GetNoTurrets", scriptcommands::GetNoTurrets},                                  // 96
    {"SendEvent", scriptcommands::SendEvent},                                        // 97
    {"Fog_SetColor", scriptcommands::Fog_SetColor},                                   // 98
    {"Fog_SetNear", scriptcommands::Fog_SetNear},                                    // 99
    {"Fog_SetFar", scriptcommands::Fog_SetFar},                                      // 100
    {"Fog_SetDensity", scriptcommands::Fog_SetDensity},                                 // 101
    {"Fog_Reset", scriptcommands::Fog_Reset},                                        // 102
    {"Fog_AnimationStart", scriptcommands::Fog_AnimationStart},                             // 103
    {"Fog_AnimationStop", scriptcommands::Fog_AnimationStop},                              // 104
    {"Fog_SetLock", scriptcommands::Fog_SetLock},                                    // 105
    {"SetFogZColor", scriptcommands::SetFogZColor},                                  // 106
    {"UnlockWeapon", scriptcommands::UnlockWeapon},                                  // 107
    {"LockWeapon", scriptcommands::LockWeapon},                                      // 108
    {"UseWeapon", scriptcommands::UseWeapon},                                        // 109
    {"UnlockSpecialPower", scriptcommands::UnlockSpecialPower},                      // 110
    {"LockSpecialPower", scriptcommands::LockSpecialPower},                          // 111
    {"UseSpecialPower", scriptcommands::UseSpecialPower},                            // 112
    {"FireSpecialPower", scriptcommands::FireSpecialPower},                          // 113
    {"GiveAmmo", scriptcommands::GiveAmmo},                                          // 114
    {"SaveGame", scriptcommands::SaveGame},                                          // 115
    {"ObjectLinkToObjectNode", scriptcommands::ObjectLinkToObjectNode},              // 116
    {"SetSensitivity", scriptcommands::SetSensitivity},                              // 117
    {"ResetSensitivity", scriptcommands::ResetSensitivity},                          // 118
    {"SetMoveSensitivity", scriptcommands::SetMoveSensitivity},                      // 119
    {"SetCarSpeed", scriptcommands::SetCarSpeed},                                    // 120
    {"SetCarStartingSpeed", scriptcommands::SetCarStartingSpeed},                    // 121
    {"SetCarAcceleration", scriptcommands::SetCarAcceleration},                      // 122
    {"SetCarBrakeSpeed", scriptcommands::SetCarBrakeSpeed},                          // 123
    {"StopCar", scriptcommands::StopCar},                                            // 124
    {"EnablePath", scriptcommands::EnablePath},                                      // 125
    {"AddObjective", scriptcommands::AddObjective},                                  // 126
    {"RemoveObjective", scriptcommands::RemoveObjective},                            // 127
    {"SetPrimaryObjective", scriptcommands::SetPrimaryObjective},                    // 128
    {"PrimaryObjectiveComplete", scriptcommands::PrimaryObjectiveComplete},          // 129
    {"AddSecondaryObjective", scriptcommands::AddSecondaryObjective},                // 130
    {"SecondaryObjectiveComplete", scriptcommands::SecondaryObjectiveComplete},      // 131
    {"SetGroupObjective", scriptcommands::SetGroupObjective},                        // 132
    {"AddGroupObjective", scriptcommands::SetGroupObjective},                        // 133
    {"EnableSafeJump", scriptcommands::EnableSafeJump},                              // 134
    {"StartTimer", scriptcommands::StartTimer},                                      // 135
    {"PauseTimer", scriptcommands::PauseTimer},                                      // 136
    {"ResetTriggerRunCount", scriptcommands::ResetTriggerRunCount},                  // 137
    {"CloseDoor", scriptcommands::CloseDoor},                                        // 138
    {"OpenDoor", scriptcommands::OpenDoor},                                          // 139
    {"CloseAllDoors", scriptcommands::CloseAllDoors},                                // 140
    {"OpenAllDoors", scriptcommands::OpenAllDoors},                                  // 141
    {"LockDoor", scriptcommands::LockDoor},                                          // 142
    {"UnlockDoor", scriptcommands::UnlockDoor},                                      // 143
    {"LockAllDoors", scriptcommands::LockAllDoors},                                  // 144
    {"UnlockAllDoors", scriptcommands::UnlockAllDoors},                              // 145
    {"KeepDoorUnlocked", scriptcommands::KeepDoorUnlocked},                          // 146
    {"IsParalyzed", scriptcommands::IsParalyzed},                                    // 147
    {"LockElevator", scriptcommands::LockElevator},                                  // 148
    {"UnlockElevator", scriptcommands::UnlockElevator},                              // 149
    {"SetLODLevelDist", scriptcommands::SetLODLevelDist},                            // 150
    {"WaitForMultipleEvents", scriptcommands::WaitForMultipleEvents},                // 151
    {"EnterUnderwater", scriptcommands::EnterUnderwater},                            // 152
    {"ExitUnderwater", scriptcommands::ExitUnderwater},                              // 153
    {"SetHealth", scriptcommands::SetHealth},                                        // 154
    {"GetHealth", scriptcommands::GetHealth},                                        // 155
    {"GetMaxHealth", scriptcommands::GetMaxHealth},                                  // 156
    {"GetHealthMC", scriptcommands::GetHealthMC},                                    // 157
    {"SetInvulnerable", scriptcommands::SetInvulnerable},                            // 158
    {"SetInvulnerableAllMultiplayers", scriptcommands::SetInvulnerableAllMultiplayers}, // 159
    {"SetInvulnerableTriggerTarget", scriptcommands::SetInvulnerableTriggerTarget},  // 160
    {"EnableInteract", scriptcommands::EnableInteract},                              // 161
    {"StartBulletTime", scriptcommands::StartBulletTime},                            // 162
    {"SpawnObject", scriptcommands::SpawnObject},                                    // 163
    {"SetSkybox", scriptcommands::SetSkybox},                                        // 164
    {"SetSkyboxRotation", scriptcommands::SetSkyboxRotation},                        // 165
    {"LoadLevelSections", scriptcommands::LoadLevelSections},                        // 166
    {"SetControlSensitivity", scriptcommands::SetControlSensitivity},                // 167
    {"GetControlSensitivity", scriptcommands::GetControlSensitivity},                // 168
    {"SetLevelObjective", scriptcommands::SetLevelObjective},                        // 169
    {"SetState", scriptcommands::SetState},                                          // 170
    {"GetState", scriptcommands::GetState},                                          // 171
    {"SetCrtWeaponState", scriptcommands::SetCrtWeaponState},                        // 172
    {"GiveSplashDamage", scriptcommands::GiveSplashDamage},                          // 173
    {"GetNoOldAliens", scriptcommands::GetNoOldAliens},                              // 174
    {"GetTextFromStringName", scriptcommands::GetTextFromStringName},                // 175
    {"IsLowDevice", scriptcommands::IsLowDevice},                                    // 176
    {"KillAllEnemies", scriptcommands::KillAllEnemies},                              // 177
    {"Physics_SetUpdateTimeFactor", scriptcommands::Physics_SetUpdateTimeFactor},    // 178
    {"Test_distort_start", scriptcommands::Test_distort_start},                      // 179
    {"Test_distort_stop", scriptcommands::Test_distort_stop},                        // 180
    {"Test_change_blend", scriptcommands::Test_change_blend},                        // 181
    {"GameObject_Material_SetTechnique", scriptcommands::GameObject_Material_SetTechnique}, // 182
    {"GameObject_Material_SetParameterFloat", scriptcommands::GameObject_Material_SetParameterFloat}, // 183
    {"GameObject_Material_SetParameterVector3", scriptcommands::GameObject_Material_SetParameterVector3}, // 184
    {"GameObject_Material_SetParameterColor", scriptcommands::GameObject_Material_SetParameterColor}, // 185
    {"GameObject_Material_SetParameterColorf", scriptcommands::GameObject_Material_SetParameterColorf}, // 186
    {"GameObject_Material_SetParameterAnimatedFloat", scriptcommands::GameObject_Material_SetParameterAnimatedFloat}, // 187
    {"GameObject_MaterialPush", scriptcommands::GameObject_MaterialPush},            // 188
    {"GameObject_MaterialPop", scriptcommands::GameObject_MaterialPop},              // 189
    {"GameObject_MaterialChangeParam", scriptcommands::GameObject_MaterialChangeParam}, // 190
    {"GameObject_MotionOnPathStart", scriptcommands::GameObject_MotionOnPathStart},  // 191
    {"GameObject_MotionOnPathStop", scriptcommands::GameObject_MotionOnPathStop},    // 192
    {"GameObject_MotionOnPathStopAtWaypoint", scriptcommands::GameObject_MotionOnPathStopAtWaypoint}, // 193
    // 194
    {"GameObject_MotionOnPathChangeLinearVelocityMax", scriptcommands::GameObject_MotionOnPathChangeLinearVelocityMax},
    {"GameObject_MotionOnPathSetFollowTarget", scriptcommands::GameObject_MotionOnPathSetFollowTarget}, // 195
    {"SetAttractionDirection", scriptcommands::SetAttractionDirection},              // 196
    {"PlayerSetDirection", scriptcommands::PlayerSetDirection},                      // 197
    {"PlayerLookToDirection", scriptcommands::PlayerLookToDirection},                // 198
    {"PlayerLimitedControlStartHang", scriptcommands::PlayerLimitedControlStartHang},    // 199
    {"PlayerLimitedControlSetState", scriptcommands::PlayerLimitedControlSetState},      // 200
    {"PlayerLimitedControlUseGravity", scriptcommands::PlayerLimitedControlUseGravity},  // 201
    {"PlayerLimitedControlSetLimitYaw", scriptcommands::PlayerLimitedControlSetLimitYaw}, // 202
    {"PlayerLimitedControlSetLimitPitch", scriptcommands::PlayerLimitedControlSetLimitPitch}, // 203
    {"PlayerInteractWithSentinel", scriptcommands::PlayerInteractWithSentinel},      // 204
    {"PlayerSetJumpLimit", scriptcommands::PlayerSetJumpLimit},                      // 205
    {"PlayerSetJumpDamageFactor", scriptcommands::PlayerSetJumpDamageFactor},        // 206
    {"Player_EnableFallDamage", scriptcommands::Player_EnableFallDamage},            // 207
    {"QTEStart", scriptcommands::QTEStart},                                          // 208
    {"QTEStop", scriptcommands::QTEStop},                                            // 209
    {"QTEAddSlowTime", scriptcommands::QTEAddSlowTime},                              // 210
    {"NPCSuperSpeedToWaypoint", scriptcommands::NPCSuperSpeedToWaypoint},            // 211
    {"LockEnemyAggro", scriptcommands::LockEnemyAggro},                              // 212
    {"UnlockEnemyAggro", scriptcommands::UnlockEnemyAggro},                          // 213
    {"Vehicle_Stop", scriptcommands::Vehicle_Stop},                                  // 214
    {"Vehicle_FollowObject", scriptcommands::Vehicle_FollowObject},                  // 215
    {"Vehicle_FollowObject_OnPath", scriptcommands::Vehicle_FollowObject_OnPath},    // 216
    {"Vehicle_MoveOnPath", scriptcommands::Vehicle_MoveOnPath},                      // 217
    {"Vehicle_SetMaxSpeed", scriptcommands::Vehicle_SetMaxSpeed},                    // 218
    {"Vehicle_GetSpeedKmH", scriptcommands::Vehicle_GetSpeedKmH},                    // 219
    {"Vehicle_SetFollowDistance", scriptcommands::Vehicle_SetFollowDistance},        // 220
    {"Vehicle_Activate", scriptcommands::Vehicle_Activate},                          // 221
    {"Vehicle_Deactivate", scriptcommands::Vehicle_Deactivate},                      // 222
    {"Vehicle_SetYawLimits", scriptcommands::Vehicle_SetYawLimits},                  // 223
    {"Vehicle_SetDebug", scriptcommands::Vehicle_SetDebug},                          // 224
    {"Vehicle_SetSteeringMax", scriptcommands::Vehicle_SetSteeringMax},              // 225
    {"Vehicle_SetSteeringSpeed", scriptcommands::Vehicle_SetSteeringSpeed},          // 226
    {"ChangeLightMap", scriptcommands::ChangeLightMap},                              // 227
    {"EnableMotionBlur", scriptcommands::EnableMotionBlur},                          // 228
    {"PlayerEnableRush", scriptcommands::PlayerEnableRush},                          // 229
    {"LoadTexture", scriptcommands::LoadTexture},                                    // 230
    {"StartWobble", scriptcommands::StartWobble},                                    // 231
    {"StopWobble", scriptcommands::StopWobble},                                      // 232
    {"GetRandom", scriptcommands::GetRandom},                                        // 233
    {"IsServer", scriptcommands::IsServer},                                          // 234
    {"IsTriggerTarget", scriptcommands::IsTriggerTarget},                            // 235
    {"WaitForServer", scriptcommands::WaitForServer},                                // 236
    {"SendResume", scriptcommands::SendResume},                                      // 237
    {"EnableSpawnPoint", scriptcommands::EnableSpawnPoint},                          // 238
    {"DisableSpawnPoint", scriptcommands::DisableSpawnPoint},                        // 239
    {"Object_SetPosition", scriptcommands::Object_SetPosition},                      // 240
    {"Object_GetPosition", scriptcommands::Object_GetPosition},                      // 241
    {"SetGlobalAwarenessFactor", scriptcommands::SetGlobalAwarenessFactor},          // 242
    {"Hud_FlashbackStart", scriptcommands::Hud_FlashbackStart},                      // 243
    {"Hud_FlashbackStop", scriptcommands::Hud_FlashbackStop},                        // 244
    {"Hud_FlashbackShowPicture", scriptcommands::Hud_FlashbackShowPicture},          // 245
    {"PostEffect_FlashbackStart", scriptcommands::PostEffect_FlashbackStart},        // 246
    {"PostEffect_FlashbackStop", scriptcommands::PostEffect_FlashbackStop},          // 247
    {"PostEffect_HeatHazeStart", scriptcommands::PostEffect_HeatHazeStart},          // 248
    {"PostEffect_HeatHazeStop", scriptcommands::PostEffect_HeatHazeStop},            // 249
    {"PostEffect_Enable", scriptcommands::PostEffect_Enable},                        // 250
    {"PostEffect_SetVar", scriptcommands::PostEffect_SetVar},                        // 251
    {"PostEffect_SetParam", scriptcommands::PostEffect_SetParam},                    // 252
    {"HackTurret", scriptcommands::HackTurret},                                      // 253
    {"StartFlashEffect", scriptcommands::StartFlashEffect},                          // 254
    {"GetPlayerPositionFromCameraPosition", scriptcommands::GetPlayerPositionFromCameraPosition}, // 255
    {"EnableJetPackIndicator", scriptcommands::EnableJetPackIndicator},              // 256
    {"EnablePlayerJetpackAcc", scriptcommands::EnablePlayerJetpackAcc},              // 257
    {"SetLimitedControlStrafeSpeed", scriptcommands::SetLimitedControlStrafeSpeed},      // 258
    {"SetDSPPreset", scriptcommands::SetDSPPreset},                                  // 259
    {"GetObjType", scriptcommands::GetObjType},                                      // 260
    {"LoadObjectType", scriptcommands::LoadObjectType},                              // 261
    {"WaitNpcCmdFinished", scriptcommands::WaitNpcCmdFinished},                      // 262
    {"NpcCmd_GetCurrentCmdId", scriptcommands::NpcCmd_GetCurrentCmdId},              // 263
    {"NpcCmd_MoveToObj", scriptcommands::NpcCmd_MoveToObj},                          // 264
    {"NpcCmd_MoveToWp", scriptcommands::NpcCmd_MoveToWp},                            // 265
    {"NpcCmd_JumpToWp", scriptcommands::NpcCmd_JumpToWp},                            // 266
    {"NpcCmd_MoveTargetedToWp", scriptcommands::NpcCmd_MoveTargetedToWp},            // 267
    {"NpcCmd_TurnToWp", scriptcommands::NpcCmd_TurnToWp},                            // 268
    {"NpcCmd_TakeCover", scriptcommands::NpcCmd_TakeCover},                          // 269
    {"NpcCmd_DoAction", scriptcommands::NpcCmd_DoAction},                            // 270
    {"NpcCmd_DoActionAlign", scriptcommands::NpcCmd_DoActionAlign},                  // 271
    {"NpcCmd_ThrowObject", scriptcommands::NpcCmd_ThrowObject},                      // 272
    {"NpcCmd_Crouch", scriptcommands::NpcCmd_Crouch},                                // 273
    {"NpcCmd_TeleportToWp", scriptcommands::NpcCmd_TeleportToWp},                    // 274
    {"NpcCmd_TeleportToTarget", scriptcommands::NpcCmd_TeleportToTarget},            // 275
    {"NpcCmd_CancelAll", scriptcommands::NpcCmd_CancelAll},                          // 276
    {"Npc_SetPrimaryTarget", scriptcommands::Npc_SetPrimaryTarget},                  // 277
    {"Npc_SetCustomIdleState", scriptcommands::Npc_SetCustomIdleState},              // 278
    {"Npc_Link", scriptcommands::Npc_Link},                                          // 279
    {"Npc_UnLink", scriptcommands::Npc_UnLink},                                      // 280
    {"Npc_SetBulletType", scriptcommands::Npc_SetBulletType},                        // 281
    {"GetEnemies", scriptcommands::GetEnemies},                                      // 282
    {"HUD_StartFrost", scriptcommands::HUD_StartFrost},                              // 283
    {"HUD_StopFrost", scriptcommands::HUD_StopFrost},                                // 284
    {"HUD_SetFrostMaxFactor", scriptcommands::HUD_SetFrostMaxFactor},                // 285
    {"IgnoreTarget", scriptcommands::IgnoreTarget},                                  // 286
    {"LockTarget", scriptcommands::LockTarget},                                      // 287
    {"NpcAction_Attack", scriptcommands::NpcAction_Attack},                          // 288
    {"Npc_GetPosture", scriptcommands::Npc_GetPosture},                              // 289
    {"Npc_GetAccuracy", scriptcommands::Npc_GetAccuracy},                            // 290
    {"Npc_GetAggressiveness", scriptcommands::Npc_GetAggressiveness},                // 291
    {"Npc_SetAttackBehavior", scriptcommands::Npc_SetAttackBehavior},                // 292
    {"SetMaxActiveEnemiesPercent", scriptcommands::SetMaxActiveEnemiesPercent},      // 293
    {"RestoreMaxActiveEnemiesPercent", scriptcommands::RestoreMaxActiveEnemiesPercent}, // 294
    {"SetMaxActiveEnemies", scriptcommands::SetMaxActiveEnemies},                    // 295
    {"SetMinEnemiesOnPlayer", scriptcommands::SetMinEnemiesOnPlayer},                // 296
    {"RestoreMinEnemiesOnPlayer", scriptcommands::RestoreMinEnemiesOnPlayer},        // 297
    {"TeleportToWaypoint", scriptcommands::TeleportToWaypoint},                      // 298
    {"SetColorGrading", scriptcommands::SetColorGrading},                            // 299
    {"DisableColorGrading", scriptcommands::DisableColorGrading},                    // 300
    {"EnablePlayerDamageBlood", scriptcommands::EnablePlayerDamageBlood},            // 301
    {"EnterInvisibility", scriptcommands::EnterInvisibility},                        // 302
    {"ExitInvisibility", scriptcommands::ExitInvisibility},                          // 303
    {"QTE_Fire", scriptcommands::QTE_Fire},                                          // 304
    {"EnableHud", scriptcommands::EnableHud},                                        // 305
    {"EnableMoveControl", scriptcommands::EnableMoveControl},                        // 306
    {"EnableRotateControl", scriptcommands::EnableRotateControl},                    // 307
    {"EnableShootControl", scriptcommands::EnableShootControl},                      // 308
    {"EnableShootSecondControl", scriptcommands::EnableShootSecondControl},          // 309
    {"EnableJumpControl", scriptcommands::EnableJumpControl},                        // 310
    {"EnableIronSightControl", scriptcommands::EnableIronSightControl},              // 311
    {"EnableRushControl", scriptcommands::EnableRushControl},                        // 312
    {"EnableItemsControl", scriptcommands::EnableItemsControl},                      // 313
    {"EnableWeaponsControl", scriptcommands::EnableWeaponsControl},                  // 314
    {"EnablePowersControl", scriptcommands::EnablePowersControl},                    // 315
    {"EnableAiNPCBarks", scriptcommands::EnableAiNPCBarks},                          // 316
    {"DisableAiNPCBarks", scriptcommands::DisableAiNPCBarks},                        // 317
    {"PlayNPCBark", scriptcommands::PlayNPCBark},                                    // 318
    {"ForceInterfaceInCinematic", scriptcommands::ForceInterfaceInCinematic},        // 319
    {"IsLowDeviceForEffects", scriptcommands::IsLowDeviceForEffects},                // 320
    {"GetZone", scriptcommands::GetZone},                                            // 321
};

// Registered after the command of this order.
constexpr size_t kNpcTableAfter = 292; // "Npc_SetAttackBehavior"

// "NPC": the postures of an NPC.
constexpr SScriptConstant kNpcPostures[] = {
    {"PostureStand", 0},      {"PostureCover", 1},   {"PostureCoverFire", 2},
    {"PostureMachineGun", 3}, {"PostureHiCover", 4}, {"PostureCrouch", 5},
};

// "NPCBark": the kinds of the NPCs' barks.
constexpr SScriptConstant kNpcBarks[] = {
    {"TargetAhead", 1},
    {"TargetAtLeft", 2},
    {"TargetAtRight", 3},
    {"TargetBehind", 4},
    {"TargetSpot", 5},
    {"TargetLost", 6},
    {"AttackOnFlanks", 7},
    {"ThrowGrenade", 8},
    {"SearchArea", 9},
    {"Regroup", 10},
    {"Retreat", 11},
    {"SpreadOut", 12},
    {"TakingCover", 13},
    {"Chatter", 14},
    {"Injured", 15},
    {"Dying", 16},
    {"Losing", 17},
    {"InflictingDamage", 18},
    {"ReloadingWeapon", 19},
    {"GetInHighCover", 20},
    {"GetInLowCover", 21},
    {"GetOutOfCover", 22},
    {"PlayerAtMachineGun", 23},
    {"PlayerUsingRPG", 24},
    {"PlayertInJeep", 25},
    {"PlayertInMech", 26},
    {"PlayerThrowsGrenade", 27},
    {"PlayerUsingSniper", 28},
    {"PlayerUsingFlamethrower", 29},
    {"RFAirborne", 30},
    {"RFLanding", 31},
    {"RFHit", 32},
    {"RFTaunt", 33},
    {"Shifting", 34},
    {"ShTaunt", 35},
    {"RPGAttack", 36},
    {"RPGTaunt", 37},
    {"SniperTargetLocked", 38},
    {"SniperTargetLost", 39},
    {"SniperReload", 40},
    {"SniperTaunt", 41},
};

} // namespace

// Makes one global script table out of a list of names and numbers, in three steps on the host:
// open a table, fill it, name it. The span is only read during the call, and a plain array
// converts to it with its length, so the callers pass no count. The room is a separate number
// written by hand at each call; nothing here compares it with the length of the list.
void RegisterScriptConstants(const char* name, std::span<const SScriptConstant> constants, int room) {
    CScriptManager* host = CScriptManager::GetInstance();
    // Both registration functions have checked the host before they come here, so for them this
    // test does not fire. It covers a direct call made while there is no host, which then leaves
    // no table and reports nothing.
    if (host == nullptr) {
        return;
    }
    // The calls that follow name no table, so they depend on the host working on the one opened
    // here. Keep the three steps together: another table opened between this line and SetGlobal
    // would disturb that. The room is a starting size and not a limit, as "MO" shows, which asks
    // for 7 and stores 9. Too small a number costs some growing of the table, too large a one some
    // memory.
    host->NewTable(room);
    // The list decides how many keys are set, whatever the room says. An empty list skips the loop
    // and still gives an empty table its global name, so a script that indexes it reads nil and
    // does not fail on a missing table. A name listed twice would end with its later number, since
    // a Lua table holds one value for a key.
    for (const SScriptConstant& constant : constants) {
        host->SetTableNumber(constant.name, constant.value);
    }
    // Naming comes last, when all the numbers are in, and it also finishes the work on the open
    // table, so it must run once for each NewTable. From here on a script reads the numbers as
    // fields: with "NPC" as the name, NPC.PostureCrouch gives 5. A field name that is not in the
    // list gives nil without an error, so renaming a constant does not show up until a script uses
    // the number.
    host->SetGlobal(name);
}

// Stands in the table for "StartHudEffect" (order 36) and "PlayerStartCrystalInteract" (order 43).
// The names have to exist even though nothing happens, because calling an undefined global is an
// error in Lua and would end the script's run at that line. To give one of them a real effect,
// change the function in its table entry and leave this one alone, as the other name still uses
// it.
int scriptcommands::NotBuiltYet(lua_State* /*state*/) {
    // For a function called from Lua the returned int is the number of results, so 0 means none.
    // The script goes on with its next statement, and a variable assigned from the call becomes
    // nil. The arguments are never looked at, so any number and type of them is accepted.
    return 0;
}

// Gives the level commands alone: the 34 state-machine and actor commands have their own getter,
// and what the menu's function registers is in neither list. The view can be taken at any time,
// with or without a host, because the table is a compile-time constant.
std::span<const SScriptCommandEntry> GetLevelScriptCommands() {
    // The array turns into a span of 322 entries without a copy, and the index is the order:
    // element 92 is "EndLevel". A search by name finds one entry, but a search by function may
    // find two, since some names share one: Enable stands at 1 and at 52 ("ShowObject"), Disable
    // at 2 and at 51 ("HideObject"), and SetGroupObjective at 132 and 133.
    return kLevelScriptCommands;
}

// Lets the menu add its own commands without this code having to know them. Call it before
// RegisterLevelScriptApi: the value is looked at once, at the end of that function, so a function
// set afterwards waits for the next registration and is not run by this call.
void SetMenuScriptApiRegistration(MenuScriptApiRegistration registration) {
    // There is one place and not a list, so a second call replaces the first function, which then
    // is not run. Passing null takes the menu part out again. Code that wants to add to an earlier
    // function can fetch that one with the getter first and call it from its own.
    s_menuScriptApiRegistration = registration;
}

// Returns what was last set, or null when nothing was, so a caller has to test the result before
// calling through it. Reading it neither runs nor clears the function, and registering does not
// clear it either: it stays set for a later registration.
MenuScriptApiRegistration GetMenuScriptApiRegistration() {
    return s_menuScriptApiRegistration;
}

// Fills the host in a fixed order: commands 0 to 292, the table "NPC", commands 293 to 321, the
// table "NPCBark", then the state-machine part with its 34 commands and the tables "MO" and
// "HFSM", and last the menu part. That makes 356 commands and four tables before the menu's own.
// Nothing here remembers that it has run, so a second call goes through all the steps again on
// whatever host is there then.
void RegisterLevelScriptApi() {
    CScriptManager* host = CScriptManager::GetInstance();
    // Leaving here skips the whole list of steps, the menu's function included, so that function
    // is not called when there is no host. The function returns nothing, so a caller that
    // registers too early gets no sign of it and has to create the host first and call again.
    if (host == nullptr) {
        return;
    }
    // The order numbers beside the entries are written by hand, and this stops the build when the
    // count changes without them. Treat a failure as a prompt to renumber the comments and to look
    // at kNpcTableAfter too, which is a position in the same table. The check knows only the
    // count: an entry moved from one place to another passes it, and so does one entry replaced by
    // another.
    static_assert(std::size(kLevelScriptCommands) == 322);
    // The 6 stands here and again as the room passed below, so change both together. The names
    // carry the numbers 0 to 5, written out in the list and not taken from the position, so moving
    // a line does not change what a script reads.
    static_assert(std::size(kNpcPostures) == 6);
    // The count and the highest number agree only because the barks are numbered from 1 without a
    // gap. A bark put in the middle would either need a number of its own at the end, 42, or shift
    // the numbers of those after it, and scripts that hold plain numbers instead of the names
    // would then mean other barks.
    static_assert(std::size(kNpcBarks) == 41);
    // Counts with an index, where the state-machine registration walks its entries directly,
    // because the position is needed below to place the posture table. The bound is taken from the
    // array, so a new entry is registered without touching the loop.
    for (size_t order = 0; order < std::size(kLevelScriptCommands); ++order) {
        // The host is given the entry inside the constant table and not a temporary, so the entry
        // and its name stay valid after this function has returned. Entries that share a function
        // are registered one by one under their own names, as with "StartJeepTutorial" and
        // "StartMechTutorial", which both run StartVehicleTutorial.
        host->RegisterCommand(kLevelScriptCommands[order]);
        // The test comes after the command is registered, so the table follows that command. At
        // order 291 "Npc_GetAggressiveness" goes in and nothing else happens; at 292
        // "Npc_SetAttackBehavior" goes in and then the table; at 293 the commands go on with
        // "SetMaxActiveEnemiesPercent". An entry added ahead of 292 moves "Npc_SetAttackBehavior"
        // to 293, and the constant has to move with it. A value of 322 or more would match no
        // order, and the table would be left out without a message.
        if (order == kNpcTableAfter) {
            // Runs once, as the order passes the constant a single time. The helper opens and
            // names its table within this one call, so the host is back to plain command
            // registration before the next turn of the loop.
            RegisterScriptConstants("NPC", kNpcPostures, 6);
        }
    }
    // Scripts find a bark by the exact spelling in the list, so 25 is read as
    // NPCBark.PlayertInJeep; changing the spelling of a name there changes what scripts have to
    // write. The numbers start at 1 here and at 0 in "NPC", so a number from one table means
    // something else in the other.
    RegisterScriptConstants("NPCBark", kNpcBarks, 41);
    // Comes back here after adding its own commands and tables; it tests the host again for
    // itself, which cannot stop it here unless the host went away during the steps above. It is a
    // separate function with its own table, so its orders start again at 0 and do not continue
    // from 321.
    RegisterHfsmScriptApi();
    // The menu part is optional, and calling through a null function pointer would crash, so the
    // test has to stay. Being last, the menu's function finds the level commands and the four
    // number tables already registered.
    if (s_menuScriptApiRegistration != nullptr) {
        // The function takes no arguments and its outcome is not looked at, so it has to fetch the
        // script host for itself, as the functions here do, and deal with its own failures. It
        // runs inside this registration, so it must not call RegisterLevelScriptApi, which would
        // come back to this line without end.
        s_menuScriptApiRegistration();
    }
}
