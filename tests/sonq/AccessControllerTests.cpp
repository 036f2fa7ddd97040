#include "sonq/src/AccessController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Waits, at most ten seconds, until the flag is set.
bool WaitForFlag(const std::atomic<bool>& flag) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

TEST(AccessController, AWriterWaitsForReadersWhoNeverWaitForAWaitingWriter) {
    sonq::AccessController gate;
    gate.GetReadAccess();
    std::atomic<bool> asked{false};
    std::atomic<bool> writing{false};
    std::thread writer([&] {
        asked = true;
        gate.GetWriteAccess();
        writing = true;
        gate.ReleaseWriteAccess();
    });
    ASSERT_TRUE(WaitForFlag(asked));
    // A second reader comes in although a writer waits (with a waiting reader here, this would hang).
    gate.GetReadAccess();
    EXPECT_FALSE(writing);
    gate.ReleaseReadAccess();
    gate.ReleaseReadAccess();
    EXPECT_TRUE(WaitForFlag(writing));
    writer.join();

    // Both kinds of access are free again.
    gate.GetWriteAccess();
    gate.ReleaseWriteAccess();
    gate.GetReadAccess();
    gate.ReleaseReadAccess();
}

} // namespace
