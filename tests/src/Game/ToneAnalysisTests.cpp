// The measure the sound checks of whole runs rely on: a known signal reads back at its level, its edges and its
// side, and a neighbouring tone stays out of the measure.

#include "ToneAnalysis.h"
#include "tools/sound/WavWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace gametest {
namespace {

// One second of stereo at 44100 Hz: a steady 440 Hz tone of 6000 on the left and 1500 on the right, and a
// 1000 Hz burst of 8000 in both from 0.5 s for 60 ms; written as the program's output is.
StereoSound ToneAnalysisSignal() {
    constexpr int kRate = 44100;
    std::vector<int16_t> samples;
    for (int frame = 0; frame < kRate; ++frame) {
        const double t = static_cast<double>(frame) / kRate;
        const double hum = std::sin(2.0 * M_PI * 440.0 * t);
        const double burst = t >= 0.5 && t < 0.56 ? 8000.0 * std::sin(2.0 * M_PI * 1000.0 * t) : 0.0;
        samples.push_back(static_cast<int16_t>(std::lround(6000.0 * hum + burst)));
        samples.push_back(static_cast<int16_t>(std::lround(1500.0 * hum + burst)));
    }
    return ParseStereoWav(tools::PcmWav(samples, 2, kRate));
}

TEST(ToneAnalysisTest, AKnownSignalReadsBackAtItsLevelsEdgesAndSides) {
    const StereoSound sound = ToneAnalysisSignal();
    ASSERT_EQ(sound.rate, 44100);
    ASSERT_EQ(sound.left.size(), 44100u);

    // Within 1% in every window clear of the burst; the burst's sudden edges, 13 dB above the right channel's hum,
    // move the windows over them by a few percent.
    const ToneLevels hum = MeasureTone(sound, 440.0, 0.05, 0.01);
    for (size_t w = 0; w < hum.at.size(); ++w) {
        const bool clear = hum.at[w] + 0.025 <= 0.5 || hum.at[w] - 0.025 >= 0.56;
        ASSERT_NEAR(hum.left[w], 6000.0, clear ? 60.0 : 300.0) << hum.at[w];
        ASSERT_NEAR(hum.right[w], 1500.0, clear ? 15.0 : 75.0) << hum.at[w];
    }
    EXPECT_NEAR(Decibels(hum.left[10] / hum.right[10]), 12.04, 0.1);

    const ToneLevels shot = MeasureTone(sound, 1000.0, 0.005, 0.001);
    const std::vector<ToneBurst> bursts = FindBursts(shot, 4000.0);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(bursts[0].start, 0.5, 0.0015);
    EXPECT_NEAR(bursts[0].end, 0.56, 0.0015);
    EXPECT_NEAR(bursts[0].peak, 8000.0, 80.0);
    // The hum, 560 Hz away and louder than the burst, leaks under 1% of itself into the 5 ms windows.
    EXPECT_LT(shot.MeanOver(0.0, 0.45), 0.01 * 6000.0);
    EXPECT_NEAR(shot.MeanOver(0.51, 0.55), 8000.0, 80.0);
}

// What is no 16-bit stereo file reads as no sound.
TEST(ToneAnalysisTest, BytesThatAreNoStereoFileGiveNoSound) {
    const std::vector<int16_t> mono(100, 1000);
    for (const std::string& bytes : {std::string(), std::string("RIFF"), tools::PcmWav(mono, 1, 44100)}) {
        EXPECT_TRUE(ParseStereoWav(bytes).left.empty());
    }
}

} // namespace
} // namespace gametest
