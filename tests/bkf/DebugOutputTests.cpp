/*
 * Checks the debug writers by capturing standard output, and the clock by comparing readings. Text
 * passes through a markup filter that removes brace commands and applies them to a colour state
 * kept between calls, which is why the fixture resets that state after each test. The on/off
 * switch is global too; the fixture turns it on and later restores the earlier value.
 */
#include "bkf/Clock.h"
#include "bkf/DebugOutput.h"
#include "platform/app/RunLoopClock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DebugOutputTest : public ::testing::Test {
protected:
    void SetUp() override { previous = bkf::SetDebugOutputEnabled(true); }
    void TearDown() override {
        // Leave the colour state as found: an empty stack and the default colour.
        for (int i = 0; i < 8; ++i) {
            // Resetting goes through markup, so it has to happen before the switch is restored to
            // a value that may be off.
            bkf::WriteDebugText("{pop}");
        }
        bkf::WriteDebugText("{set:none}");
        bkf::SetDebugOutputEnabled(previous);
    }

    static std::string Written(const char* text) {
        ::testing::internal::CaptureStdout();
        bkf::WriteDebugText(text);
        return ::testing::internal::GetCapturedStdout();
    }

    bool previous = false;
};

// An unknown command is removed without effect on the text around it. A brace that is not closed
// swallows the rest: "before{push:red" gives "before".
TEST_F(DebugOutputTest, MarkupNeverReachesTheOutput) {
    EXPECT_EQ(Written("a{push:red}b{pop}c"), "abc");
    EXPECT_EQ(Written("before{push:red"), "before");
    EXPECT_EQ(Written("x{nonsense}y"), "xy");
    EXPECT_EQ(Written("{clear}{bgpush:blue}{bgpop}z"), "z");
}

// Push saves the default colour 16 and selects 12; set replaces the current colour with 2 without
// touching the stack, so pop returns to 16, not to 12. An unknown name leaves the colour as it
// was.
TEST_F(DebugOutputTest, ColourMarkupChangesTheColourState) {
    Written("{push:red}");
    EXPECT_EQ(bkf::GetDebugTextColor(), 12);
    Written("{set:lg}"); // a prefix selects the first name it begins
    EXPECT_EQ(bkf::GetDebugTextColor(), 2);
    Written("{pop}");
    EXPECT_EQ(bkf::GetDebugTextColor(), 16);
    Written("{set:unknown}");
    EXPECT_EQ(bkf::GetDebugTextColor(), 16);
}

TEST_F(DebugOutputTest, LongTextIsWrittenWhole) {
    const std::string text(1000, 'q');
    EXPECT_EQ(Written(text.c_str()), text);
}

// Printf adds a line feed and DebugPrintf does not. Messages of 3000 and 1502 characters must
// arrive complete. At 1022 characters, the line feed and a terminator bring the total to exactly
// 1024 bytes.
TEST_F(DebugOutputTest, PrintfWritesLongMessagesWholeWithALineFeed) {
    const std::string message(3000, 'm');
    ::testing::internal::CaptureStdout();
    bkf::Printf("%s", message.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), message + "\n");

    ::testing::internal::CaptureStdout();
    bkf::DebugPrintf("%s|%d", std::string(1500, 'd').c_str(), 7);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(1500, 'd') + "|7");

    ::testing::internal::CaptureStdout();
    bkf::Printf("%s", std::string(1022, 'e').c_str()); // the largest message of the short path
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string(1022, 'e') + "\n");
}

// The setter returns the previous state: true here because SetUp switched output on, then false on
// the way back.
TEST_F(DebugOutputTest, NothingIsWrittenWhileTheSwitchIsOff) {
    EXPECT_TRUE(bkf::SetDebugOutputEnabled(false));
    ::testing::internal::CaptureStdout();
    bkf::Printf("hidden %d", 1);
    bkf::WriteDebugText("hidden");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(bkf::SetDebugOutputEnabled(true));
}

TEST(Clock, MillisecondsFollowMicrosecondsAndNeverGoBack) {
    // The microseconds are read first, so the later millisecond reading cannot be below them
    // divided by 1000.
    const uint64_t micro = bkf::GetMicroseconds();
    const uint64_t first = bkf::GetMilliseconds();
    const uint64_t second = bkf::GetMilliseconds();
    EXPECT_LE(first, second);
    EXPECT_GE(first, micro / 1000);
    EXPECT_GT(micro, 1'300'000'000'000'000ull); // after 2011: a wall clock, not a boot clock

    // Under virtual time it is the run's calendar, the same in every run: its fixed date plus the run's time.
    platform::app::RunLoopClock::useVirtualTime(2.5);
    // A run time of 2.5 seconds adds 2500 milliseconds to the fixed start.
    const auto expected = static_cast<uint64_t>(platform::app::RunLoopClock::kVirtualCalendarStart * 1000.0) + 2500;
    EXPECT_EQ(bkf::GetMilliseconds(), expected);
    // The time source is shared by the process, so later tests would see the virtual calendar if
    // it were not switched back.
    platform::app::RunLoopClock::useSystemTime();
}

} // namespace
