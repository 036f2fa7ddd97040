/*
 * Holds the values that the main thread and the game thread share, and the two locks that order
 * their work. Flags are stored with release and loaded with acquire, so a thread that sees a flag
 * set also sees what the other wrote before setting it. The lock functions count what each thread
 * holds, which lets lock and unlock pairs pass through while the mutexes are switched off. A main
 * thread that waits for the frame mutex keeps running its queued work and is woken by the unlock.
 */
#include "GameThread/GameThreadState.h"

#include "platform/app/NSRunLoop.h"
#include "vantor/CDevice.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

vantor::Ptr<vantor::CDevice> s_engineDevice;
// Raw pointers from here on: unlike the device reference above, they keep nothing alive, so
// whoever sets them must clear them before the object goes.
std::atomic<vantor::scene::CSceneManager*> s_sceneManager{nullptr};
std::atomic<CRootTouchZone*> s_viewTouchZone{nullptr};
std::atomic<bool> s_gameRunning{false};
std::atomic<bool> s_gamePaused{false};
std::atomic<bool> s_pauseRequest{false};
std::atomic<bool> s_resumeRequest{false};
std::atomic<bool> s_enteredBackground{false};
std::atomic<bool> s_deviceReady{false};
std::atomic<bool> s_startupDone{false};
std::atomic<int32_t> s_lastIdleTimerReset{0};

// The mutex objects live for the whole process; "destroying" them only switches the lock operations
// off, so that a thread inside a lock operation never meets a destroyed mutex.
std::recursive_mutex s_frameMutex;
std::recursive_mutex s_renderMutex;
std::atomic<bool> s_mutexesCreated{false};
// Set while the main thread waits for the frame mutex: an unlock wakes its run loop.
std::atomic<bool> s_mainThreadWaits{false};
// Locks this thread holds: an unlock after the mutexes were switched off still releases them.
thread_local int t_frameLocks = 0;
thread_local int t_renderLocks = 0;

} // namespace

vantor::CDevice* GetEngineDevice() {
    return s_engineDevice.get();
}

vantor::video::IVideoDriver* GetEngineVideoDriver() {
    return s_engineDevice ? s_engineDevice->getVideoDriver() : nullptr;
}

void SetEngineDevice(const vantor::Ptr<vantor::CDevice>& device) {
    s_engineDevice = device;
}

vantor::scene::CSceneManager* GetSceneManager() {
    return s_sceneManager.load(std::memory_order_acquire);
}

void SetSceneManager(vantor::scene::CSceneManager* manager) {
    s_sceneManager.store(manager, std::memory_order_release);
}

CRootTouchZone* GetViewTouchZone() {
    return s_viewTouchZone.load(std::memory_order_acquire);
}

void SetViewTouchZone(CRootTouchZone* zone) {
    s_viewTouchZone.store(zone, std::memory_order_release);
}

bool IsGameRunning() {
    return s_gameRunning.load(std::memory_order_acquire);
}

void SetGameRunning(bool running) {
    s_gameRunning.store(running, std::memory_order_release);
}

void StopGameLoop() {
    SetGameRunning(false);
}

bool IsGamePaused() {
    return s_gamePaused.load(std::memory_order_acquire);
}

void SetGamePaused(bool paused) {
    s_gamePaused.store(paused, std::memory_order_release);
}

bool IsPauseRequested() {
    return s_pauseRequest.load(std::memory_order_acquire);
}

void SetPauseRequest(bool requested) {
    s_pauseRequest.store(requested, std::memory_order_release);
}

bool IsResumeRequested() {
    return s_resumeRequest.load(std::memory_order_acquire);
}

void SetResumeRequest(bool requested) {
    s_resumeRequest.store(requested, std::memory_order_release);
}

bool HasEnteredBackground() {
    return s_enteredBackground.load(std::memory_order_acquire);
}

void SetEnteredBackground(bool entered) {
    s_enteredBackground.store(entered, std::memory_order_release);
}

bool IsDeviceReady() {
    return s_deviceReady.load(std::memory_order_acquire);
}

void SetDeviceReady() {
    s_deviceReady.store(true, std::memory_order_release);
}

bool IsStartupDone() {
    return s_startupDone.load(std::memory_order_acquire);
}

void SetStartupDone(bool done) {
    s_startupDone.store(done, std::memory_order_release);
}

int32_t GetLastIdleTimerReset() {
    return s_lastIdleTimerReset.load(std::memory_order_acquire);
}

void SetLastIdleTimerReset(int32_t timeMs) {
    s_lastIdleTimerReset.store(timeMs, std::memory_order_release);
}

void CreateFrameMutexes() {
    s_mutexesCreated.store(true, std::memory_order_release);
}

void DestroyFrameMutexes() {
    s_mutexesCreated.store(false, std::memory_order_release);
}

bool AreFrameMutexesCreated() {
    return s_mutexesCreated.load(std::memory_order_acquire);
}

// Each lock needs its own unlock, as the mutex is recursive. A call made while the mutexes are off
// adds nothing to the count, so its unlock finds zero and does nothing.
void LockFrameMutex() {
    if (!AreFrameMutexesCreated()) {
        return;
    }
    platform::app::NSRunLoop* main = platform::app::NSRunLoop::mainRunLoop();
    if (main != nullptr && platform::app::NSRunLoop::isMainThread()) {
        // The flag goes up before the first try, so an unlock after a failed try always wakes the loop.
        s_mainThreadWaits.store(true, std::memory_order_release);
        // The condition itself takes the mutex, so it is already held when the wait ends. A main
        // thread that holds it from an outer call succeeds at the first try.
        main->runQueuedFunctionsUntil([] { return s_frameMutex.try_lock(); });
        s_mainThreadWaits.store(false, std::memory_order_release);
    } else {
        s_frameMutex.lock();
    }
    ++t_frameLocks;
}

// With the mutexes off this answers true at once, holding nothing and without asking giveUp.
bool LockFrameMutexUnless(const std::function<bool()>& giveUp) {
    if (!AreFrameMutexesCreated()) {
        return true;
    }
    bool locked = false;
    const auto lockedOrGivenUp = [&] {
        // The mutex is tried first, so a free one is taken even when giveUp would already answer
        // true; giveUp runs on the waiting thread, and only after a failed try.
        locked = s_frameMutex.try_lock();
        return locked || giveUp();
    };
    platform::app::NSRunLoop* main = platform::app::NSRunLoop::mainRunLoop();
    if (main != nullptr && platform::app::NSRunLoop::isMainThread()) {
        s_mainThreadWaits.store(true, std::memory_order_release);
        main->runQueuedFunctionsUntil(lockedOrGivenUp);
        s_mainThreadWaits.store(false, std::memory_order_release);
    } else {
        // Polled instead of blocked on, because a plain lock() could not return when giveUp turns
        // true while another thread keeps the mutex.
        while (!lockedOrGivenUp()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (locked) {
        ++t_frameLocks;
    }
    return locked;
}

bool TryLockFrameMutex() {
    if (!AreFrameMutexesCreated()) {
        return true;
    }
    if (!s_frameMutex.try_lock()) {
        return false;
    }
    ++t_frameLocks;
    return true;
}

void UnlockFrameMutex() {
    // Unlocking a standard mutex that the thread does not own is undefined behaviour, so the count
    // decides here, not the created flag.
    if (t_frameLocks == 0) {
        return;
    }
    --t_frameLocks;
    s_frameMutex.unlock();
    // Checked after the release, so the woken main thread can find the mutex free. After an inner
    // unlock of a nested lock it is still held; the main thread's try then fails and it waits on.
    if (s_mainThreadWaits.load(std::memory_order_acquire)) {
        if (platform::app::NSRunLoop* main = platform::app::NSRunLoop::mainRunLoop()) {
            main->wakeUp();
        }
    }
}

// Unlike the frame mutex, a wait here blocks on every thread, the main thread included, and runs
// no queued work meanwhile.
void LockRenderMutex() {
    if (!AreFrameMutexesCreated()) {
        return;
    }
    s_renderMutex.lock();
    ++t_renderLocks;
}

void UnlockRenderMutex() {
    if (t_renderLocks == 0) {
        return;
    }
    --t_renderLocks;
    s_renderMutex.unlock();
}

// The mutex switch and the per-thread lock counts are left alone, so a lock held across a reset is
// still released by its unlock.
void ResetGameThreadState() {
    SetEngineDevice(nullptr);
    SetSceneManager(nullptr);
    SetViewTouchZone(nullptr);
    SetGameRunning(false);
    SetGamePaused(false);
    SetPauseRequest(false);
    SetResumeRequest(false);
    SetEnteredBackground(false);
    // Stored directly, because SetDeviceReady can only raise the flag.
    s_deviceReady.store(false, std::memory_order_release);
    SetStartupDone(false);
    SetLastIdleTimerReset(0);
}
