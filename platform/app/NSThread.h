#pragma once

#include <functional>

namespace platform::app {

// Main-thread services of the platform's thread class.
class NSThread {
public:
    static bool isMainThread();

    // True once a thread was detached through this class: the platform is then in multithreaded mode.
    static bool isMultiThreaded();
    // Runs the function on a new detached thread. False when no thread could be made.
    static bool detachNewThread(std::function<void()> function);

    // Runs the function on the main thread's run loop. On the main thread with wait set, it runs at
    // once. With wait set elsewhere, returns once it has run. Without a main run loop it runs at once
    // on the calling thread. False when the main loop has closed and the function was dropped.
    static bool performOnMainThread(std::function<void()> function, bool wait);
};

} // namespace platform::app
