// The frames' costs for the run's summary: a frame counts from the end of the previous frame's wait for the screen
// to its own end; a frame before any wait has no start and is not counted.
#include "platform/app/FrameTimes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using platform::app::FrameTimes;

// Busy for at least the time, so that both clocks move.
void Work(std::chrono::microseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    volatile unsigned sink = 0;
    while (std::chrono::steady_clock::now() < until) {
        sink = sink + 1;
    }
}

TEST(FrameTimesTest, CountsEachFrameFromTheEndOfTheWaitBeforeIt) {
    FrameTimes times;
    EXPECT_EQ(times.summary(), "");
    times.frameEnded();
    EXPECT_EQ(times.frames(), 0u) << "no wait before it: its start is unknown";

    for (int frame = 0; frame < 3; ++frame) {
        times.waitEnded();
        Work(std::chrono::microseconds(frame == 1 ? 4000 : 1000));
        times.frameEnded();
    }
    EXPECT_EQ(times.frames(), 3u);
    EXPECT_GE(times.averageWorkMs(), 2.0);
    EXPECT_GE(times.longestWorkMs(), 4.0);
    EXPECT_GE(times.longestWorkMs(), times.averageWorkMs());
    EXPECT_GT(times.averageProcessorMs(), 0.0);
    const std::string summary = times.summary();
    EXPECT_EQ(summary.rfind(" (a frame: ", 0), 0u) << summary;
    EXPECT_NE(summary.find("ms of processor time on average)"), std::string::npos) << summary;

    times.reset();
    EXPECT_EQ(times.frames(), 0u);
    EXPECT_EQ(times.averageWorkMs(), 0.0);
}

} // namespace
