#include "sonq/src/Spatial3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

using sonq::Mix3dParameters;
using sonq::Source3dProperties;
using sonq::Vec3;

Source3dProperties SourceAt(Vec3 position) {
    Source3dProperties source;
    source.position = position;
    return source;
}

// Magnitude of a filter's response at frequency Hz.
double Magnitude(const sonq::BiquadCoefficients& f, double frequency, int rate) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate);
    const std::complex<double> z2 = z1 * z1;
    const double b0 = f.b0, b1 = f.b1, b2 = f.b2, c1 = f.c1, c2 = f.c2;
    return std::abs((b0 + b1 * z1 + b2 * z2) / (1.0 - c1 * z1 - c2 * z2));
}

bool IsIdentity(const sonq::BiquadCoefficients& f) {
    return f.b0 == 1.0f && f.b1 == 0.0f && f.b2 == 0.0f && f.c1 == 0.0f && f.c2 == 0.0f;
}

TEST(Spatial3d, RelativeSourceAtTheListenerIsUnattenuatedAndCentred) {
    Mix3dParameters mix;
    Source3dProperties source;
    source.relative = true;
    source.direction = {0.0f, 0.0f, 1.0f};
    source.coneInnerAngle = 30.0f;
    source.coneOuterAngle = 60.0f;
    for (int model : {sonq::kDistanceInverseClamped, sonq::kDistanceLinearClamped, sonq::kDistanceExponentClamped}) {
        mix.distanceModel = model;
        EXPECT_EQ(sonq::ComputeDistanceGain(mix, source), 16384) << model;
    }
    EXPECT_EQ(sonq::ComputeConeGain(mix, source), 16384);
    const sonq::PanGains pan = sonq::ComputePanGains(mix, source);
    EXPECT_EQ(pan.left, 11585);
    EXPECT_EQ(pan.right, 11585);
}

TEST(Spatial3d, DistanceGainPerModel) {
    struct Case {
        int model;
        float distance, ref, max, rolloff;
        int32_t gain;
    };
    const Case cases[] = {
        {sonq::kDistanceNone, 50.0f, 1.0f, 10.0f, 1.0f, 16384},
        {sonq::kDistanceInverseClamped, 4.0f, 1.0f, 100.0f, 1.0f, 4096},
        {sonq::kDistanceInverseClamped, 0.5f, 1.0f, 100.0f, 1.0f, 16384}, // nearer than ref counts as ref
        {sonq::kDistanceInverseClamped, 400.0f, 1.0f, 3.0f, 1.0f, 5461},  // beyond max counts as max
        {sonq::kDistanceInverseClamped, 4.0f, 0.0f, 100.0f, 0.0f, 16384}, // denominator 0
        {sonq::kDistanceLinearClamped, 6.0f, 1.0f, 11.0f, 1.0f, 8192},
        {sonq::kDistanceLinearClamped, 60.0f, 1.0f, 11.0f, 1.0f, 0},
        {sonq::kDistanceLinearClamped, 6.0f, 1.0f, 11.0f, 4.0f, 0},    // negative gain is 0
        {sonq::kDistanceLinearClamped, 0.0f, 5.0f, 5.0f, 1.0f, 16384}, // max = ref: never attenuated
        {sonq::kDistanceLinearClamped, 90.0f, 5.0f, 5.0f, 1.0f, 16384},
        {sonq::kDistanceExponentClamped, 4.0f, 1.0f, 100.0f, 2.0f, 1024},
        {sonq::kDistanceExponentClamped, 4.0f, 1.0f, 100.0f, 0.0f, 16384},
        {3, 4.0f, 1.0f, 100.0f, 1.0f, 16384}, // unknown models do not attenuate
    };
    for (const Case& c : cases) {
        Mix3dParameters mix;
        mix.distanceModel = c.model;
        mix.position = {1.0f, 2.0f, 3.0f};
        Source3dProperties source = SourceAt({1.0f, 2.0f + c.distance, 3.0f});
        source.referenceDistance = c.ref;
        source.maxDistance = c.max;
        source.rolloff = c.rolloff;
        EXPECT_EQ(sonq::ComputeDistanceGain(mix, source), c.gain) << c.model << " at " << c.distance;
    }
}

TEST(Spatial3d, ConeGainByAngleBetweenDirectionAndListener) {
    struct Case {
        Vec3 direction;
        float inner;
        int32_t gain;
    };
    // The source is 5 units in front of the listener; cones of 90 (or given) and 180 degrees, outer gain 0.5.
    const float root3 = std::sqrt(3.0f);
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, 90.0f, 16384},   // facing the listener
        {{1.0f, 0.0f, 1.0f}, 90.0f, 16384},   // 45 degrees: on the inner edge
        {{root3, 0.0f, 1.0f}, 90.0f, 13653},  // 60 degrees: 5/6 of the way from outer gain to 1
        {{1.0f, 0.0f, 0.0f}, 90.0f, 8192},    // 90 degrees: outer edge
        {{0.0f, 0.0f, -1.0f}, 90.0f, 8192},   // facing away: 180 degrees
        {{0.0f, 0.0f, -1.0f}, 360.0f, 16384}, // full inner cone
        {{0.0f, 0.0f, 0.0f}, 90.0f, 16384},   // no direction
    };
    for (const Case& c : cases) {
        Mix3dParameters mix;
        Source3dProperties source = SourceAt({0.0f, 0.0f, -5.0f});
        source.direction = c.direction;
        source.coneInnerAngle = c.inner;
        source.coneOuterAngle = 180.0f;
        source.coneOuterGain = 0.5f;
        EXPECT_NEAR(sonq::ComputeConeGain(mix, source), c.gain, 1)
            << c.direction.x << "," << c.direction.y << "," << c.direction.z;
    }
    // The listener on the source: inside the cone.
    Mix3dParameters mix;
    Source3dProperties source;
    source.direction = {0.0f, 0.0f, -1.0f};
    source.coneInnerAngle = 10.0f;
    source.coneOuterAngle = 20.0f;
    EXPECT_EQ(sonq::ComputeConeGain(mix, source), 16384);
}

TEST(Spatial3d, DopplerFactorFollowsApproachAndIsLimited) {
    struct Case {
        float sourceSpeed;   // towards the listener
        float listenerSpeed; // away from the source
        float dopplerFactor;
        int32_t factor;
    };
    // Source 10 units in front; h = 10 × 343.3 = 3433.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, 16384},   {10.0f, 0.0f, 1.0f, 16875}, // 100 / 3333 + 1
        {400.0f, 0.0f, 1.0f, 16384},                             // faster than sound: unchanged, not a huge pitch
        {300.0f, 0.0f, 1.0f, 47513},                             // 7.9 limited to 2.9
        {-1.0e6f, 0.0f, 1.0f, 16},                               // receding fast: limited to 0.001
        {0.0f, 10.0f, 1.0f, 15906},                              // listener moving away: -100 / 3433 + 1
        {10.0f, 0.0f, 0.0f, 16384},                              // Doppler off
    };
    for (const Case& c : cases) {
        Mix3dParameters mix;
        mix.dopplerFactor = c.dopplerFactor;
        mix.soundSpeedOverDoppler = 343.3f;
        mix.velocity = {0.0f, 0.0f, c.listenerSpeed};
        Source3dProperties source = SourceAt({0.0f, 0.0f, -10.0f});
        source.velocity = {0.0f, 0.0f, c.sourceSpeed};
        EXPECT_NEAR(sonq::ComputeDopplerFactor(mix, source), c.factor, 1) << c.sourceSpeed << " " << c.listenerSpeed;
    }
}

TEST(Spatial3d, ListenerDirectionAndPan) {
    struct Case {
        Vec3 position;
        bool relative;
        float x, y, z;
        int32_t left, right;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, -2.0f}, false, 0.0f, 0.0f, 1.0f, 11585, 11585}, // straight ahead
        {{3.0f, 0.0f, 0.0f}, false, 1.0f, 0.0f, 0.0f, 0, 16384},
        {{-3.0f, 0.0f, 0.0f}, false, -1.0f, 0.0f, 0.0f, 16384, 0},
        {{0.0f, 4.0f, 0.0f}, false, 0.0f, 1.0f, 0.0f, 11585, 11585},
        {{0.0f, 0.0f, -1.0f}, true, 0.0f, 0.0f, -1.0f, 11585, 11585}, // relative: components as they stand
    };
    for (const Case& c : cases) {
        Mix3dParameters mix;
        Source3dProperties source = SourceAt(c.position);
        source.relative = c.relative;
        const sonq::ListenerDirection d = sonq::ComputeListenerDirection(mix, source);
        EXPECT_FLOAT_EQ(d.x, c.x);
        EXPECT_FLOAT_EQ(d.y, c.y);
        EXPECT_FLOAT_EQ(d.z, c.z);
        const sonq::PanGains pan = sonq::ComputePanGains(mix, source);
        EXPECT_EQ(pan.left, c.left);
        EXPECT_EQ(pan.right, c.right);
    }
    // A degenerate orientation gives no direction.
    Mix3dParameters mix;
    mix.up = mix.at;
    const sonq::ListenerDirection d = sonq::ComputeListenerDirection(mix, SourceAt({1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.z, 0.0f);
}

TEST(Spatial3d, VoiceGainStopsBelowOneWithTheVectorUnit) {
    EXPECT_EQ(sonq::ComputeVoiceGain(16384, 16384, 16384, true), 16383);
    EXPECT_EQ(sonq::ComputeVoiceGain(16384, 16384, 16384, false), 16384);
    EXPECT_EQ(sonq::ComputeVoiceGain(8192, 8192, 16384, true), 4096);
    EXPECT_EQ(sonq::ComputeVoiceGain(16384, 16384, 0, false), 0);
}

TEST(Spatial3d, Enhanced3dShapeAtTheDefaults) {
    struct Case {
        sonq::ListenerDirection direction;
        int32_t distanceGain;
        float back, side, notchDepth, notchWidth, bandLeft, bandRight;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, 16384, 0.0f, 0.0f, -50.0f, 0.04f, 12.0f, 12.0f},  // near, ahead
        {{0.0f, 0.0f, -1.0f}, 16384, 1.0f, 0.0f, -32.5f, 0.18f, 10.2f, 10.2f}, // near, behind
        {{0.0f, 0.0f, 1.0f}, 0, 0.0f, 0.0f, -50.0f, 0.04f, 3.0f, 3.0f},        // far
        {{0.4f, 0.0f, 0.0f}, 16384, 0.5f, 1.0f, -47.5f, 0.06f, 11.1f, 11.1f},  // edge of the side zone
    };
    for (const Case& c : cases) {
        const sonq::Enhanced3dShape shape = sonq::ComputeEnhanced3dShape({}, c.direction, c.distanceGain);
        EXPECT_FLOAT_EQ(shape.backFactor, c.back);
        EXPECT_FLOAT_EQ(shape.sideFactor, c.side);
        EXPECT_FLOAT_EQ(shape.notchLeftDepthDb, c.notchDepth);
        EXPECT_FLOAT_EQ(shape.notchLeftWidth, c.notchWidth);
        EXPECT_NEAR(shape.bandLeftWidth, c.bandLeft, 1e-5);
        EXPECT_NEAR(shape.bandRightWidth, c.bandRight, 1e-5);
    }
    // Straight ahead both notches sit at 8280 Hz; to the right the left one drops and the right one rises.
    const sonq::Enhanced3dShape ahead = sonq::ComputeEnhanced3dShape({}, {0.0f, 0.0f, 1.0f}, 16384);
    EXPECT_NEAR(ahead.notchLeftHz, 8280.0f - 3200.0f * 0.087f, 0.01f);
    EXPECT_EQ(ahead.notchLeftHz, ahead.notchRightHz);
    const sonq::Enhanced3dShape right = sonq::ComputeEnhanced3dShape({}, {1.0f, 0.0f, 0.0f}, 16384);
    EXPECT_NEAR(right.notchRightHz - right.notchLeftHz, 2.0f * 1000.0f * 1.75f, 0.01f);
}

TEST(Spatial3d, Enhanced3dDelayAndPan) {
    struct Case {
        sonq::ListenerDirection direction;
        int delayWrite;
        uint8_t delayedEar;
        int32_t delayRead;
    };
    // 0.555 ms at 32000 Hz is 17.76 samples: 18; behind, 0.355 ms is 11.36: 11.
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f}, 0, 1, 110},
        {{-1.0f, 0.0f, 0.0f}, 20, 0, 2},
        {{1.0f, 0.0f, -0.5f}, 5, 1, 122},
        {{0.0f, 0.0f, 1.0f}, 7, 1, 7},
    };
    for (const Case& c : cases) {
        sonq::Enhanced3dVoice voice;
        voice.delayWrite = c.delayWrite;
        sonq::ComputeEnhanced3d({}, c.direction, 16384, 16383.0f, 32000, voice);
        EXPECT_EQ(voice.delayedEar, c.delayedEar);
        EXPECT_EQ(voice.delayRead, c.delayRead);
    }

    sonq::Enhanced3dVoice voice;
    sonq::ComputeEnhanced3d({}, {1.0f, 0.0f, 0.0f}, 16384, 16383.0f, 32000, voice);
    EXPECT_NEAR(voice.targetLeft, 16383.0 * std::sqrt(0.04), 1);
    EXPECT_NEAR(voice.targetRight, 16383.0 * std::sqrt(0.96), 1);
    // A pan width above 1 pushes the far ear's root below 0: silent, not "not a number".
    sonq::Enhanced3dTuning wide;
    wide.panWidth = 2.0f;
    sonq::ComputeEnhanced3d(wide, {1.0f, 0.0f, 0.0f}, 16384, 16383.0f, 32000, voice);
    EXPECT_EQ(voice.targetLeft, 0);
    EXPECT_EQ(voice.targetRight, static_cast<int32_t>(16383.0f * std::sqrt(2.0f)));
    // The filters: notches cut at their centres, band-passes pass their centre whole.
    const sonq::Enhanced3dShape shape = sonq::ComputeEnhanced3dShape({}, {1.0f, 0.0f, 0.0f}, 16384);
    EXPECT_NEAR(Magnitude(voice.filters[0], shape.notchLeftHz, 32000), std::pow(10.0, shape.notchLeftDepthDb / 20.0),
                1e-3);
    EXPECT_NEAR(Magnitude(voice.filters[1], shape.notchRightHz, 32000), std::pow(10.0, shape.notchRightDepthDb / 20.0),
                1e-3);
    EXPECT_NEAR(Magnitude(voice.filters[2], 1500.0, 32000), 1.0, 1e-4);
    EXPECT_NEAR(Magnitude(voice.filters[3], 1500.0, 32000), 1.0, 1e-4);
}

TEST(Spatial3d, BiquadDesigns) {
    // Only cuts, and only below 0.48 × rate.
    EXPECT_TRUE(IsIdentity(sonq::ComputeBiquadPeak(1000.0f, 3.0f, 1.0f, 32000)));
    EXPECT_TRUE(IsIdentity(sonq::ComputeBiquadPeak(15360.0f, -20.0f, 1.0f, 32000)));
    EXPECT_TRUE(IsIdentity(sonq::ComputeBiquadBandPass(15360.0f, 2.0f, 32000)));

    // A 12 dB cut one octave wide at 1 kHz: a quarter at the centre, untouched far away.
    const sonq::BiquadCoefficients peak = sonq::ComputeBiquadPeak(1000.0f, -12.0f, 1.0f, 32000);
    EXPECT_NEAR(Magnitude(peak, 1000.0, 32000), std::pow(10.0, -12.0 / 20.0), 1e-4);
    EXPECT_NEAR(Magnitude(peak, 0.0, 32000), 1.0, 1e-4);
    // Depths below -160 dB are held there.
    const sonq::BiquadCoefficients deep = sonq::ComputeBiquadPeak(1000.0f, -500.0f, 1.0f, 32000);
    EXPECT_NEAR(Magnitude(deep, 1000.0, 32000), 1e-8, 1e-6);

    // The band-pass passes its centre and rejects direct current.
    const sonq::BiquadCoefficients band = sonq::ComputeBiquadBandPass(1500.0f, 3.0f, 32000);
    EXPECT_NEAR(Magnitude(band, 1500.0, 32000), 1.0, 1e-4);
    EXPECT_NEAR(Magnitude(band, 0.0, 32000), 0.0, 1e-6);
    EXPECT_EQ(band.b1, 0.0f);
    EXPECT_FLOAT_EQ(band.b2, -band.b0);
}

} // namespace
