#pragma once

#include <cstdint>
#include <string>

// The input script's game controls ("FRAME control NAME [X Y]"). The platform's run loop hands each one to
// the hook that InstallScriptedControls sets, on the main thread; the game thread takes them at the start of
// its next frame (ApplyScriptedControls) and raises what the on-screen control would: the movement stick
// (13, 14), the look stick (9, 10), the fire controls (29 to 32) and the double tap (15), posted to the global
// event manager. "iron-sight" and "jump" act on the player directly, as their buttons do. The script's
// "wait play" steps hear, through the play hook, whether the player was in play at the last frame: a level
// running with the player alive, and a multiplayer match started. Its "wait screen ID" steps hear, through the
// screen hook, whether that menu screen was the last to come in front.
void InstallScriptedControls();
void UninstallScriptedControls();
// Queues one control (any thread).
void QueueScriptedControl(const std::string& name, float x, float y);
// Carries out the queued controls in order and notes whether the player is in play (game thread). Answers how
// many controls ran.
int ApplyScriptedControls();
// The menu screen that has come in front (any thread).
void NoteScriptedScreenInFront(int32_t screen);
