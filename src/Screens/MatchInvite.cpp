/*
 * Keeps a single pending invitation for the whole process, so a new one overwrites the last. The
 * kind and the state are atomics; the name is a buffer guarded by a mutex.
 */
#include "Screens/MatchInvite.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace {

std::atomic<int32_t> s_state{INVITE_NONE};
std::atomic<int32_t> s_kind{0};
std::mutex s_userLock;
char s_user[kPendingInviteUserSize] = {};

} // namespace

void SetPendingMatchInvite(int32_t kind, const char* userName) {
    {
        std::lock_guard<std::mutex> hold(s_userLock);
        std::memset(s_user, 0, sizeof(s_user));
        if (userName != nullptr) {
            // Stops one byte short, so the zeroed last byte ends a name that strncpy cuts.
            std::strncpy(s_user, userName, sizeof(s_user) - 1);
        }
    }
    s_kind.store(kind, std::memory_order_relaxed);
    // Pairs with the acquire load in GetPendingInviteState: a thread that reads this pending state
    // also sees the kind stored above.
    s_state.store(INVITE_PENDING, std::memory_order_release);
}

int32_t GetPendingInviteState() {
    return s_state.load(std::memory_order_acquire);
}

void SetPendingInviteState(int32_t state) {
    s_state.store(state, std::memory_order_release);
}

int32_t GetPendingInviteKind() {
    return s_kind.load(std::memory_order_acquire);
}

std::string GetPendingInviteUser() {
    std::lock_guard<std::mutex> hold(s_userLock);
    return s_user;
}

void ResetPendingMatchInvite() {
    SetPendingMatchInvite(0, "");
    s_state.store(INVITE_NONE, std::memory_order_release);
}
