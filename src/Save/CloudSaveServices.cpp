/*
 * Keeps three independent atomics behind plain getters and setters. Each setter stores with
 * release and each getter loads with acquire, so a thread that sees a new value also sees what the
 * setting thread wrote before it.
 */
#include "Save/CloudSaveServices.h"

#include <atomic>

namespace {

std::atomic<ICloudSaveDelegate*> s_delegate{nullptr};
std::atomic<bool> s_loadNeeded{true};
std::atomic<bool> s_playerChoseICloud{false};

} // namespace

ICloudSaveDelegate* GetICloudSaveDelegate() {
    return s_delegate.load(std::memory_order_acquire);
}

void SetICloudSaveDelegate(ICloudSaveDelegate* delegate) {
    s_delegate.store(delegate, std::memory_order_release);
}

bool GetICloudLoadNeeded() {
    return s_loadNeeded.load(std::memory_order_acquire);
}

void SetICloudLoadNeeded(bool needed) {
    s_loadNeeded.store(needed, std::memory_order_release);
}

bool GetPlayerChoseICloudSave() {
    return s_playerChoseICloud.load(std::memory_order_acquire);
}

void SetPlayerChoseICloudSave(bool chose) {
    s_playerChoseICloud.store(chose, std::memory_order_release);
}

// Three separate stores, not one step: another thread can read the delegate as null while a flag
// still has its old value.
void ResetCloudSaveServices() {
    SetICloudSaveDelegate(nullptr);
    SetICloudLoadNeeded(true);
    SetPlayerChoseICloudSave(false);
}
