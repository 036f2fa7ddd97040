#include "Game/GameDelegateServices.h"

#include "Save/SaveFileContainer.h"

#include <atomic>

namespace {

std::atomic<bool> s_firstLaunch{true};
std::atomic<int32_t> s_launchKind{0};
std::atomic<bool> s_launchedFromPromotion{false};

} // namespace

bool GetLowMemoryCheckDone() {
    return IsLowDiskCheckDone();
}

void SetLowMemoryCheckDone(bool done) {
    SetLowDiskCheckDone(done);
}

bool IsFirstLaunch() {
    return s_firstLaunch.load(std::memory_order_acquire);
}

void SetFirstLaunch(bool firstLaunch) {
    s_firstLaunch.store(firstLaunch, std::memory_order_release);
}

int32_t GetLaunchKind() {
    return s_launchKind.load(std::memory_order_acquire);
}

void SetLaunchKind(int32_t kind) {
    s_launchKind.store(kind, std::memory_order_release);
}

bool IsLaunchedFromPromotion() {
    return s_launchedFromPromotion.load(std::memory_order_acquire);
}

void SetLaunchedFromPromotion(bool launched) {
    s_launchedFromPromotion.store(launched, std::memory_order_release);
}

void ResetGameDelegateServices() {
    SetLowMemoryCheckDone(true);
    SetFirstLaunch(true);
    SetLaunchKind(0);
    SetLaunchedFromPromotion(false);
}
