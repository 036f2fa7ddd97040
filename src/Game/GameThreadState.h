#pragma once

#include "vantor/CDevice.h"

// Process-wide state of the game thread that the application object reads: the engine device every
// frame steps, and the flags that pause and resume check. The game thread sets the device at its
// start-up; tests set it too.

vantor::CDevice* GetEngineDevice();
// Replaces the reference (the previous one, if any, is released).
void SetEngineDevice(const vantor::Ptr<vantor::CDevice>& device);

// Set by the game thread when it starts, cleared at termination.
bool IsGameRunning();
void SetGameRunning(bool running);
// Set by CGame::Pause, cleared by CGame::Resume.
bool IsGamePaused();
void SetGamePaused(bool paused);

// GameThreadReady: set once by the game thread after it classified the device, before start-up;
// never cleared by the game. The game file system picks "_gl2" batch variants while it is set.
bool IsGameThreadReady();
void SetGameThreadReady(bool ready);
