/*
 * Adds up what frames cost, in wall-clock and processor time, and turns the sums into averages.
 * waitEnded notes both clocks as a frame's work starts, and frameEnded adds the difference to the
 * totals, so the two are called in turn. The counters are separate atomics, which lets another
 * thread read them while frames are being recorded.
 */
#include "platform/app/FrameTimes.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace platform::app {

namespace {

uint64_t Nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// Nanoseconds in, milliseconds out: 8400000 over 2 frames gives 4.2. A count of 0 gives 0 instead
// of a division by zero.
double Milliseconds(uint64_t total, uint64_t count) {
    return count == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(count) / 1e6;
}

} // namespace

void FrameTimes::frameEnded() {
    const uint64_t workStart = m_workStart.load(std::memory_order_acquire);
    const uint64_t processorStart = m_processorStart.load(std::memory_order_acquire);
    // No start was noted since construction or the last reset, so there is nothing to measure from
    // and the frame is not counted.
    if (workStart == 0) {
        return;
    }
    const uint64_t work = Nanoseconds(CLOCK_MONOTONIC) - workStart;
    m_workNs.fetch_add(work, std::memory_order_acq_rel);
    m_processorNs.fetch_add(Nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - processorStart, std::memory_order_acq_rel);
    uint64_t longest = m_longestWorkNs.load(std::memory_order_acquire);
    // A failed exchange reloads longest, so the loop ends once the stored maximum is at least
    // work.
    while (work > longest && !m_longestWorkNs.compare_exchange_weak(longest, work, std::memory_order_acq_rel)) {
    }
    m_frames.fetch_add(1, std::memory_order_acq_rel);
}

void FrameTimes::waitEnded() {
    // Stored before m_workStart: whoever reads a non-zero m_workStart then also sees the processor
    // time that goes with it.
    m_processorStart.store(Nanoseconds(CLOCK_PROCESS_CPUTIME_ID), std::memory_order_release);
    m_workStart.store(Nanoseconds(CLOCK_MONOTONIC), std::memory_order_release);
}

void FrameTimes::reset() {
    m_frames.store(0, std::memory_order_release);
    m_workNs.store(0, std::memory_order_release);
    m_longestWorkNs.store(0, std::memory_order_release);
    m_processorNs.store(0, std::memory_order_release);
    m_workStart.store(0, std::memory_order_release);
    m_processorStart.store(0, std::memory_order_release);
}

double FrameTimes::averageWorkMs() const {
    return Milliseconds(m_workNs.load(std::memory_order_acquire), frames());
}

// A count of 1 leaves just the conversion to milliseconds.
double FrameTimes::longestWorkMs() const {
    return Milliseconds(m_longestWorkNs.load(std::memory_order_acquire), 1);
}

double FrameTimes::averageProcessorMs() const {
    return Milliseconds(m_processorNs.load(std::memory_order_acquire), frames());
}

std::string FrameTimes::summary() const {
    if (frames() == 0) {
        return {};
    }
    char text[160];
    std::snprintf(text, sizeof(text),
                  " (a frame: %.1f ms of work, at most %.1f ms, and %.1f ms of processor time on average)",
                  averageWorkMs(), longestWorkMs(), averageProcessorMs());
    return text;
}

} // namespace platform::app
