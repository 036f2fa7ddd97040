/*
 * Keeps the engine device and the flags shared between threads. Flags are stored with release and
 * loaded with acquire order, so a thread that sees a flag set also sees what the setter wrote
 * before it.
 */
#include "Game/GameThreadState.h"

#include <atomic>

namespace {

// This counted reference keeps the device alive. GetEngineDevice hands out a bare pointer, so
// callers must not hold it across SetEngineDevice.
vantor::Ptr<vantor::CDevice> s_engineDevice;
// Written by the game thread, read by the platform's main thread.
std::atomic<bool> s_gameRunning{false};
std::atomic<bool> s_gamePaused{false};
std::atomic<bool> s_gameThreadReady{false};

} // namespace

vantor::CDevice* GetEngineDevice() {
    return s_engineDevice.get();
}

void SetEngineDevice(const vantor::Ptr<vantor::CDevice>& device) {
    s_engineDevice = device;
}

bool IsGameRunning() {
    return s_gameRunning.load(std::memory_order_acquire);
}

void SetGameRunning(bool running) {
    s_gameRunning.store(running, std::memory_order_release);
}

bool IsGamePaused() {
    return s_gamePaused.load(std::memory_order_acquire);
}

void SetGamePaused(bool paused) {
    s_gamePaused.store(paused, std::memory_order_release);
}

bool IsGameThreadReady() {
    return s_gameThreadReady.load(std::memory_order_acquire);
}

void SetGameThreadReady(bool ready) {
    s_gameThreadReady.store(ready, std::memory_order_release);
}
