#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <functional>

class CRootTouchZone;

namespace vantor {
class CDevice;
}
namespace vantor::scene {
class CSceneManager;
}
namespace vantor::video {
class IVideoDriver;
}

// The size of the game thread's process-buffer arena (its scratch heap), set by the start-up.
inline constexpr uint32_t kGameThreadProcessBufferSize = 266240;

// Process-wide state of the game thread: the engine device every frame steps, the flags through which
// the platform's main thread and the game thread talk, and the two recursive mutexes. Flags are atomic
// (acquire/release): the main thread writes the requests, the game thread reads and clears them.

vantor::CDevice* GetEngineDevice();
// The engine device's video driver; null without a device.
vantor::video::IVideoDriver* GetEngineVideoDriver();
// Replaces the reference (the previous one, if any, is released).
void SetEngineDevice(const vantor::Ptr<vantor::CDevice>& device);
// The engine device's scene manager, recorded by the start-up.
vantor::scene::CSceneManager* GetSceneManager();
void SetSceneManager(vantor::scene::CSceneManager* manager);
// The root touch zone copied by the start-up; the view drops touches while it is null.
CRootTouchZone* GetViewTouchZone();
void SetViewTouchZone(CRootTouchZone* zone);

// Set by the game thread when it starts, cleared at termination.
bool IsGameRunning();
void SetGameRunning(bool running);
// Clears the game-running flag: the game thread ends its loop after the current frame.
void StopGameLoop();
// Set by CGame::Pause, cleared by CGame::Resume.
bool IsGamePaused();
void SetGamePaused(bool paused);
// Requests of the delegate, consumed by the next frame.
bool IsPauseRequested();
void SetPauseRequest(bool requested);
bool IsResumeRequested();
void SetResumeRequest(bool requested);
bool HasEnteredBackground();
void SetEnteredBackground(bool entered);
// Set once the device has been classified, before start-up; never cleared (but by a reset). The game
// file system picks "_gl2" batch variants while it is set.
bool IsDeviceReady();
void SetDeviceReady();
// Set at the end of the start-up.
bool IsStartupDone();
void SetStartupDone(bool done);
// Time (GetTimeMs) of the last refresh of the platform's idle timer.
int32_t GetLastIdleTimerReset();
void SetLastIdleTimerReset(int32_t timeMs);

// The frame mutex (around the start-up and every frame, and the delegate's life-cycle handlers) and the
// render mutex (inside a frame), both recursive. Lock operations do nothing until the mutexes are
// created. On the platform's main thread, waiting for the frame mutex runs the work queued for the
// main thread meanwhile, so that a game thread that waits for the main thread while it holds the
// frame mutex is served and cannot deadlock with it.
void CreateFrameMutexes();
void DestroyFrameMutexes();
bool AreFrameMutexesCreated();
void LockFrameMutex();
// Takes the frame mutex only when it is free at once (true); also true, holding nothing, before the
// mutexes exist.
bool TryLockFrameMutex();
// Waits for the frame mutex as LockFrameMutex does, but gives up (false, holding nothing) once giveUp answers
// true: a wait on the main thread must not outlast the run's ending while a frame holds the mutex.
bool LockFrameMutexUnless(const std::function<bool()>& giveUp);
void UnlockFrameMutex();
void LockRenderMutex();
void UnlockRenderMutex();

// Every value above back to its initial state (tests; the device-motion state has its own reset).
void ResetGameThreadState();
