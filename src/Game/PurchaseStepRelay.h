#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

// The store glue's purchase step belongs to the main thread, once per tick of the frame driver, and runs
// under the frame mutex so that it never overlaps a game frame. A tick that finds the mutex held waits for
// it (serving the game thread's main-thread work meanwhile, so a frame that waits for the main thread still
// ends) and asks the game thread to let it in before the next frame. Trying the mutex alone lost the step
// whenever the game thread took the mutex again at once after a frame (frames back to back, as under
// virtual time): the store's list stayed unbuilt for as long as the frames ran.
class PurchaseStepRelay {
public:
    using Step = std::function<void(int32_t elapsedMs)>;
    using Ending = std::function<bool()>;

    // ending answers whether the run is ending (by default, whether the application was asked to terminate).
    explicit PurchaseStepRelay(Step step, Ending ending = {});

    // Main thread, each tick: the step, under the frame mutex. A tick that waits for the mutex gives its step
    // up once the run is ending, so that the main thread gets to the termination while a frame (a level
    // script that runs until it is stopped) still holds the mutex.
    void Tick(int32_t elapsedMs);
    // Game thread, between two frames (not holding the frame mutex): returns once no tick waits for the mutex,
    // so a waiting tick's step runs before the next frame.
    void LetWaitingTickIn() const;

private:
    Step m_step;
    Ending m_ending;
    std::atomic<bool> m_tickWaits{false};
};
