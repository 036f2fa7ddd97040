/*
 * Checks the RC low-pass and high-pass filters by feeding them samples with timestamps in seconds.
 * RC is 1 / cutoff, and the time step dt since the last sample gives the weight alpha: dt / (RC +
 * dt) for the low-pass, RC / (RC + dt) for the high-pass. With a cutoff of 1 and steps of one
 * second both are 0.5, which keeps the expected values easy to work out. The order of samples
 * matters, because an output builds on the one before it.
 */
#include "Input/HighpassFilter.h"
#include "Input/LowpassFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(AccelerometerFilter, BaseKeepsTheLastSampleUnfiltered) {
    AccelerometerFilter filter;
    filter.initWithCutoffFrequency(5.0);
    EXPECT_DOUBLE_EQ(filter.RC(), 0.2);
    // A timestamp of -1 stands for no sample yet, so a first sample at time 0 can still be told
    // apart.
    EXPECT_DOUBLE_EQ(filter.lastTimestamp(), -1.0);
    filter.addAcceleration(0.1, 0.2, -0.9, 3.5);
    EXPECT_DOUBLE_EQ(filter.x(), 0.1);
    EXPECT_DOUBLE_EQ(filter.z(), -0.9);
    EXPECT_DOUBLE_EQ(filter.lastTimestamp(), 3.5);
    EXPECT_STREQ(filter.name(), "You should not see this");
}

TEST(LowpassFilter, FirstSampleOnlySetsTheTimestampThenConvergesToAConstant) {
    LowpassFilter filter(5.0);
    filter.addAcceleration(0.0, 0.0, -1.0, 0.0);
    EXPECT_DOUBLE_EQ(filter.z(), 0.0);
    EXPECT_DOUBLE_EQ(filter.lastTimestamp(), 0.0);
    // 300 samples at 60 per second cover 5 seconds. Alpha is (1/60) / (0.2 + 1/60) = 1/13, so the
    // remaining error is (12/13)^300, far below the tolerance.
    for (int i = 1; i <= 300; ++i) {
        filter.addAcceleration(0.0, 0.0, -1.0, i / 60.0);
    }
    EXPECT_NEAR(filter.z(), -1.0, 1e-6);
    EXPECT_DOUBLE_EQ(filter.x(), 0.0);
}

TEST(LowpassFilter, FollowsTheRcFormula) {
    LowpassFilter filter(1.0); // RC = 1
    filter.addAcceleration(0.0, 0.0, 0.0, 1.0);
    filter.addAcceleration(1.0, 2.0, 0.0, 2.0); // dt 1: alpha 0.5
    // Each axis moves by alpha towards its own sample: 0 + 0.5 x (1 - 0) = 0.5 for x and 0 + 0.5 x
    // (2 - 0) = 1 for y.
    EXPECT_DOUBLE_EQ(filter.x(), 0.5);
    EXPECT_DOUBLE_EQ(filter.y(), 1.0);
}

TEST(AccelerometerFilters, SameTimestampLeavesTheOutputUnchanged) {
    LowpassFilter lowpass(5.0);
    HighpassFilter highpass(5.0);
    for (AccelerometerFilter* filter :
         {static_cast<AccelerometerFilter*>(&lowpass), static_cast<AccelerometerFilter*>(&highpass)}) {
        filter->addAcceleration(0.0, 0.0, 0.0, 1.0);
        // Brings the output away from zero, to about 0.1 for the low-pass and 0.2 for the
        // high-pass, so an output wrongly cleared by the next call would show.
        filter->addAcceleration(0.3, 0.0, 0.0, 1.1);
        const double before = filter->x();
        // Time and sample both repeat. By the formulas the low-pass weight is then 0, and the
        // high-pass has no change of the sample to add.
        filter->addAcceleration(0.3, 0.0, 0.0, 1.1);
        EXPECT_DOUBLE_EQ(filter->x(), before) << filter->name();
    }
}

TEST(HighpassFilter, PassesAStepAndThenDecaysAsAnRcHighpass) {
    HighpassFilter filter(1.0); // RC = 1
    filter.addAcceleration(0.0, 0.0, 0.0, 0.0);
    filter.addAcceleration(0.0, 0.0, 0.0, 0.01);
    filter.addAcceleration(1.0, 0.0, 0.0, 0.02);
    // A step passes almost whole: RC / (RC + dt) = 1 / 1.01.
    EXPECT_NEAR(filter.x(), 1.0 / 1.01, 1e-12);
    // A held value then decays with the time constant: after one second about 1/e remains.
    for (int i = 3; i <= 102; ++i) {
        filter.addAcceleration(1.0, 0.0, 0.0, i / 100.0);
    }
    // The discrete result is (1 / 1.01)^101, about 0.366, against about 0.368 for exp(-1), hence
    // the wide tolerance.
    EXPECT_NEAR(filter.x(), std::exp(-1.0), 0.01);
}

TEST(HighpassFilter, FirstSampleKeepsThePreviousSampleAtZero) {
    HighpassFilter filter(1.0);
    filter.addAcceleration(0.0, 0.0, -1.0, 0.0);
    EXPECT_DOUBLE_EQ(filter.z(), 0.0);
    filter.addAcceleration(0.0, 0.0, -1.0, 1.0); // alpha 0.5 against a previous sample of 0
    EXPECT_DOUBLE_EQ(filter.z(), -0.5);
}

struct AdaptiveCase {
    double sampleX; // the output is 0, so the change of length is the sample's length
    double lowpassAlpha;
    double highpassAlpha;
};

// The share of full change is length / 0.02 - 1, cut to 0 to 1: 0.02 gives 0, 0.03 gives 0.5 and
// 0.04 gives 1. The low-pass alpha goes from a third of its plain value up to the whole with that
// share, the high-pass alpha the other way. At 0.03 both are halfway, 1/3.
TEST(AccelerometerFilters, AdaptiveModeWeighsTheChangeOfLength) {
    // RC = 1 and dt = 1: the plain alphas are 0.5 for both filters.
    const AdaptiveCase cases[] = {
        {0.01, 0.5 / 3.0, 0.5}, // within the minimum step: noise
        {0.02, 0.5 / 3.0, 0.5}, {0.03, 0.5 * (0.5 / 3.0) + 0.5 * 0.5, 0.5 * (0.5 / 3.0) + 0.5 * 0.5},
        {0.04, 0.5, 0.5 / 3.0}, // twice the step or more: full change
        {0.5, 0.5, 0.5 / 3.0},
    };
    for (const AdaptiveCase& adaptiveCase : cases) {
        // New filters for each row, since the table assumes that the output before the tested
        // sample is 0.
        LowpassFilter lowpass(1.0);
        lowpass.setAdaptive(true);
        lowpass.addAcceleration(0.0, 0.0, 0.0, 0.0);
        lowpass.addAcceleration(adaptiveCase.sampleX, 0.0, 0.0, 1.0);
        EXPECT_NEAR(lowpass.x(), adaptiveCase.sampleX * adaptiveCase.lowpassAlpha, 1e-12) << adaptiveCase.sampleX;

        HighpassFilter highpass(1.0);
        highpass.setAdaptive(true);
        highpass.addAcceleration(0.0, 0.0, 0.0, 0.0);
        highpass.addAcceleration(adaptiveCase.sampleX, 0.0, 0.0, 1.0);
        EXPECT_NEAR(highpass.x(), adaptiveCase.sampleX * adaptiveCase.highpassAlpha, 1e-12) << adaptiveCase.sampleX;
    }
}

TEST(AccelerometerFilters, CutoffChangeTakesEffectAtTheNextSampleAndKeepsHistory) {
    LowpassFilter filter(1.0);
    filter.addAcceleration(0.0, 0.0, 0.0, 0.0);
    filter.addAcceleration(1.0, 0.0, 0.0, 1.0);
    EXPECT_DOUBLE_EQ(filter.x(), 0.5);
    filter.setCutoffFrequency(3.0); // RC = 1/3: alpha = 1 / (1/3 + 1) = 0.75
    // The setter leaves the output and the last timestamp alone, so the next sample still has dt =
    // 2 - 1 = 1 and starts from 0.5.
    EXPECT_DOUBLE_EQ(filter.x(), 0.5);
    filter.addAcceleration(1.0, 0.0, 0.0, 2.0);
    EXPECT_DOUBLE_EQ(filter.x(), 0.5 + 0.75 * 0.5);
}

TEST(AccelerometerFilters, NamesFollowTheAdaptiveSwitch) {
    LowpassFilter lowpass(1.0);
    HighpassFilter highpass(1.0);
    EXPECT_STREQ(lowpass.name(), "Lowpass Filter");
    EXPECT_STREQ(highpass.name(), "Highpass Filter");
    lowpass.setAdaptive(true);
    highpass.setAdaptive(true);
    EXPECT_TRUE(lowpass.isAdaptive());
    EXPECT_STREQ(lowpass.name(), "Adaptive Lowpass Filter");
    EXPECT_STREQ(highpass.name(), "Adaptive Highpass Filter");
}

} // namespace
