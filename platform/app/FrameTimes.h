#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace platform::app {

// What the program's frames cost, for the run's summary line: per frame the time the frame's thread worked on it
// (from the end of the previous frame's wait for the screen to the end of this frame, wall clock) and the
// processor time the whole process spent meanwhile (every thread: the game's, the main one and the renderer's
// workers). Measured in real time whatever the run's clock. The frames' thread records, any thread may read.
class FrameTimes {
public:
    // A frame's work ends (before it waits for the screen): its costs are added.
    void frameEnded();
    // The frame's wait for the screen is over: the next frame's work starts.
    void waitEnded();
    void reset();

    uint64_t frames() const { return m_frames.load(std::memory_order_acquire); }
    // Averages and the longest work, in milliseconds; 0 before the first frame.
    double averageWorkMs() const;
    double longestWorkMs() const;
    double averageProcessorMs() const;
    // " (a frame: 4.2 ms of work, at most 9.1 ms, and 6.0 ms of processor time on average)", or empty without
    // frames.
    std::string summary() const;

private:
    std::atomic<uint64_t> m_frames{0};
    std::atomic<uint64_t> m_workNs{0};
    std::atomic<uint64_t> m_longestWorkNs{0};
    std::atomic<uint64_t> m_processorNs{0};
    // Where the current frame's work started (monotonic clock, process processor time); 0: not yet.
    std::atomic<uint64_t> m_workStart{0};
    std::atomic<uint64_t> m_processorStart{0};
};

} // namespace platform::app
