#include "sonq/src/Fader.h"

#include <gtest/gtest.h>

namespace {

TEST(Fader, RampsLinearlyAndReportsDoneOnThePassAfterItsEnd) {
    sonq::Fader fader;
    EXPECT_EQ(fader.GetValue(), 1.0f); // idle at its target
    fader.Retarget(0.0f, 1.0f);
    EXPECT_EQ(fader.GetValue(), 1.0f);
    fader.Advance(0.25f);
    EXPECT_FLOAT_EQ(fader.GetValue(), 0.75f);
    fader.Advance(0.75f);
    EXPECT_EQ(fader.GetValue(), 0.0f);
    EXPECT_FALSE(fader.done);
    fader.Advance(0.1f);
    EXPECT_TRUE(fader.done);

    // A new ramp starts from the value heard, mid-ramp included.
    fader.Retarget(1.0f, 2.0f);
    fader.Advance(1.0f);
    fader.Retarget(0.0f, 1.0f);
    EXPECT_FLOAT_EQ(fader.start, 0.5f);
    EXPECT_FALSE(fader.done);
    // A ramp of no length is at its target at once.
    fader.Retarget(0.25f, 0.0f);
    EXPECT_FLOAT_EQ(fader.GetValue(), 0.25f);
}

} // namespace
