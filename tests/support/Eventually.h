#pragma once

#include <chrono>
#include <thread>

namespace vesk::testing {

// Polls a condition that another thread will make true, yielding between looks; false when it is still
// false after the time-out. Tests wait on threads with this instead of sleeping a fixed time.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

} // namespace vesk::testing
