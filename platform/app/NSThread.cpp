/*
 * Starts detached threads and passes functions to the main run loop, optionally blocking the
 * caller until they have run. A blocking call and its queued function share a completion record,
 * through which the main thread signals the caller.
 */
#include "platform/app/NSThread.h"

#include "platform/app/NSRunLoop.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::app {

namespace {

std::atomic<bool> g_multiThreaded{false};

} // namespace

bool NSThread::isMultiThreaded() {
    return g_multiThreaded.load(std::memory_order_acquire);
}

bool NSThread::detachNewThread(std::function<void()> function) {
    try {
        std::thread(std::move(function)).detach();
    } catch (const std::system_error&) {
        return false;
    }
    // Set after the thread was made, so a failed start leaves the mode as it was.
    g_multiThreaded.store(true, std::memory_order_release);
    return true;
}

bool NSThread::isMainThread() {
    return NSRunLoop::isMainThread();
}

bool NSThread::performOnMainThread(std::function<void()> function, bool wait) {
    NSRunLoop* main = NSRunLoop::mainRunLoop();
    // Waiting here on the main thread would block the very thread that has to run the function.
    if (main == nullptr || (wait && isMainThread())) {
        function();
        return true;
    }
    if (!wait) {
        return main->perform(std::move(function));
    }
    struct Completion {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    // Shared ownership keeps the lock and the condition alive until both the waiter and the queued
    // function have let go of them.
    auto completion = std::make_shared<Completion>();
    const bool queued = main->perform([function = std::move(function), completion] {
        function();
        std::lock_guard<std::mutex> hold(completion->lock);
        completion->finished = true;
        completion->done.notify_all();
    });
    if (!queued) {
        return false;
    }
    // A queued function always runs: in a pass of the main loop or when the loop closes.
    std::unique_lock<std::mutex> hold(completion->lock);
    completion->done.wait(hold, [&] { return completion->finished; });
    return true;
}

} // namespace platform::app
