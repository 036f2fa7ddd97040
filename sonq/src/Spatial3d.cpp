/*
 * Turns a source's place and motion relative to the listener into the numbers a voice is mixed
 * with: gains and a pitch factor in Q14, where 16384 is unity, and for enhanced 3-D also an
 * interaural delay and four filters. Every calculation starts from the listener-to-source vector
 * or its negation, and a relative source's position is already that vector. Distance and cone
 * gains are computed separately, and ComputeVoiceGain multiplies them into a voice's own gain.
 * ComputeListenerDirection gives the direction that panning and the enhanced path work from. No
 * state is kept here; ComputeEnhanced3d writes its results into the voice it is handed.
 */
#include "sonq/src/Spatial3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sonq {

namespace {

Vec3 Sub(const Vec3& a, const Vec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
float Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Length(const Vec3& v) {
    return std::sqrt(Dot(v, v));
}
Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Float to Q14, truncating toward zero.
int32_t ToQ14(float value) {
    // The scaled value must fit in 32 bits, so inputs stay below 131072 in magnitude; converting
    // NaN or a larger value is undefined in C++.
    return static_cast<int32_t>(value * static_cast<float>(kQ14One));
}

// Square root that takes a negative argument (rounding, or a pan width above 1) as 0.
float SafeSqrt(float value) {
    return value > 0.0f ? std::sqrt(value) : 0.0f;
}

// Listener to source.
Vec3 ListenerToSource(const Mix3dParameters& mix, const Source3dProperties& source) {
    return source.relative ? source.position : Sub(source.position, mix.position);
}

// Source to listener.
Vec3 SourceToListener(const Mix3dParameters& mix, const Source3dProperties& source) {
    const Vec3 v = ListenerToSource(mix, source);
    return {-v.x, -v.y, -v.z};
}

float ClampedDistance(float distance, float ref, float max) {
    if (distance < ref)
        return ref;
    if (distance > max)
        return max;
    return distance;
}

} // namespace

// All three models give unity at the reference distance, and an unknown model leaves the gain at
// unity whatever the distance.
int32_t ComputeDistanceGain(const Mix3dParameters& mix, const Source3dProperties& source) {
    const float d = Length(ListenerToSource(mix, source));
    const float ref = source.referenceDistance;
    const float max = source.maxDistance;
    const float rolloff = source.rolloff;
    float gain = 1.0f;
    switch (mix.distanceModel) {
    case kDistanceInverseClamped: {
        // With ref 100, rolloff 1 and a source at 400, the gain is 100 / (100 + 300) = 0.25, or
        // 4096 in Q14.
        const float denominator = ref + rolloff * (ClampedDistance(d, ref, max) - ref);
        if (denominator > 0.0f)
            gain = ref / denominator;
        break;
    }
    case kDistanceLinearClamped:
        // Equal ref and max would divide by zero, so an empty range keeps unity.
        if (max - ref > 0.0f) {
            // With ref 100, max 500 and rolloff 2, the gain already reaches 0 at 300, hence the
            // floor for anything farther.
            gain = 1.0f - rolloff * (ClampedDistance(d, ref, max) - ref) / (max - ref);
            if (gain < 0.0f)
                gain = 0.0f;
        }
        break;
    case kDistanceExponentClamped:
        if (rolloff > 0.0f && ref > 0.0f) {
            gain = static_cast<float>(
                std::pow(static_cast<double>(ClampedDistance(d, ref, max) / ref), -static_cast<double>(rolloff)));
        }
        break;
    default:
        break;
    }
    return ToQ14(gain);
}

int32_t ComputeConeGain(const Mix3dParameters& mix, const Source3dProperties& source) {
    const Vec3& d = source.direction;
    if (source.coneInnerAngle >= 360.0f || (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f))
        return kQ14One;
    const Vec3 sl = SourceToListener(mix, source);
    // The sign of this product tells front from back. The cosine below is built from its square
    // and loses that sign, so acos yields 0 to 90 degrees and a negative h mirrors it: 60 becomes
    // 120.
    const float h = Dot(d, sl);
    // Rounding can push the cosine a hair above 1; held at 1 so a source on the axis is not taken as
    // "not a number" (which means inside the cone) when it lies behind.
    const float cosine = std::min(std::sqrt(h * h / (Dot(sl, sl) * Dot(d, d))), 1.0f);
    float angle = static_cast<float>(static_cast<double>(std::acos(cosine) * 180.0f) / std::numbers::pi);
    if (std::isnan(angle))
        return kQ14One; // the listener sits on the source
    if (h < 0.0f)
        angle = 180.0f - angle;
    // Cone angles are full widths, while the computed angle is measured from the axis, so both are
    // halved.
    const float inner = source.coneInnerAngle / 2.0f;
    const float outer = source.coneOuterAngle / 2.0f;
    if (angle <= inner)
        return kQ14One;
    if (angle >= outer)
        return ToQ14(source.coneOuterGain);
    if (outer - inner <= 0.0f)
        return kQ14One;
    // Linear blend from unity to the outer gain: half angles 30 and 90, outer gain 0.2 and an
    // angle of 60 give (30 + 30 * 0.2) / 60 = 0.6.
    return ToQ14(((outer - angle) + (angle - inner) * source.coneOuterGain) / (outer - inner));
}

int32_t ComputeDopplerFactor(const Mix3dParameters& mix, const Source3dProperties& source) {
    if (!(mix.dopplerFactor > 0.0f))
        return kQ14One;
    const Vec3 sl = SourceToListener(mix, source);
    // Both speeds are projected on the source-to-listener line: vs is positive when the source
    // approaches, vl when the listener retreats.
    const float vl = source.relative ? 0.0f : Dot(mix.velocity, sl);
    const float vs = Dot(source.velocity, sl);
    // The projections still carry the length of sl, so the sound speed is scaled by it too and the
    // length cancels in the ratio. When source and listener coincide all of these are 0, and the
    // test below returns unity.
    const float h = Length(sl) * mix.soundSpeedOverDoppler;
    // A source closing in at the speed of sound or faster keeps its pitch rather than getting an endless one.
    if (!(h - vs > 0.0f))
        return kQ14One;
    // Equals (h - vl) / (h - vs). At sound speed 340, a source approaching at 34 gives 34 / 306 +
    // 1, about 1.11. Capping vl at h keeps the factor from going negative.
    const float factor = (vs - std::min(vl, h)) / (h - vs) + 1.0f;
    return ToQ14(std::clamp(factor, 0.001f, 2.9f));
}

ListenerDirection ComputeListenerDirection(const Mix3dParameters& mix, const Source3dProperties& source) {
    const Vec3 v = ListenerToSource(mix, source);
    const Vec3 right = Cross(mix.at, mix.up);
    // Rebuilds the up axis perpendicular to the other two, so mix.up may lean towards mix.at but
    // must not be parallel to it.
    const Vec3 upright = Cross(right, mix.at);
    const float distance = Length(v);
    const float atLength = Length(mix.at);
    const float rightLength = Length(right);
    const float uprightLength = Length(upright);
    if (distance == 0.0f || atLength == 0.0f || rightLength == 0.0f || uprightLength == 0.0f)
        return {};
    if (source.relative)
        return {v.x / distance, v.y / distance, v.z / distance};
    return {Dot(v, right) / (distance * rightLength), Dot(v, upright) / (distance * uprightLength),
            Dot(v, mix.at) / (distance * atLength)};
}

PanGains ComputePanGains(const Mix3dParameters& mix, const Source3dProperties& source) {
    const float x = ComputeListenerDirection(mix, source).x;
    // Constant-power pan: the squares of the two gains add up to 1. Straight ahead, x = 0 gives
    // about 0.707 on both sides.
    const float c = SafeSqrt(0.5f * x + 0.5f);
    return {ToQ14(SafeSqrt(1.0f - c * c)), ToQ14(c)};
}

int32_t ComputeVoiceGain(int32_t gain, int32_t distanceGain, int32_t coneGain, bool vectorUnit) {
    // Shifting after the first product keeps the second within 32 bits for gains around unity.
    const int32_t g = ((gain * distanceGain) >> 14) * coneGain >> 14;
    return vectorUnit ? std::min(g, kQ14One - 1) : g;
}

Enhanced3dShape ComputeEnhanced3dShape(const Enhanced3dTuning& tuning, const ListenerDirection& direction,
                                       int32_t distanceGain) {
    const float x = direction.x;
    const float y = direction.y;
    const float z = direction.z;
    Enhanced3dShape shape;

    if (z > 0.4f) {
        shape.backFactor = 0.0f;
    } else if (z < -0.4f) {
        shape.backFactor = 1.0f;
    } else {
        // Scales -0.4..0.4 to -1..1. The cubic meets the fixed values at both ends with zero
        // slope, so a moving source causes no jump; z = 0.2 gives 0.15625.
        const float u = 2.5f * z;
        shape.backFactor = 0.5f - 0.5f * (1.5f * u - 0.5f * u * u * u);
    }
    if (x > 0.4f) {
        shape.sideFactor = 1.0f;
    } else if (x < -0.4f) {
        shape.sideFactor = -1.0f;
    } else {
        const float v = 2.5f * x;
        shape.sideFactor = 1.5f * v - 0.5f * v * v * v;
    }
    const float b = shape.backFactor;
    // Splits the back factor between the ears by side; the two shares add up to b.
    const float backLeft = b * (1.0f - shape.sideFactor) / 2.0f;
    const float backRight = b * (1.0f + shape.sideFactor) / 2.0f;
    const float dg = std::min(1.0f, static_cast<float>(distanceGain) / static_cast<float>(kQ14One));

    const float elevation = 0.996f * y - 0.087f * z;
    const float centre = 8280.0f + 3200.0f * elevation;
    const float f = (z + 1.0f) / 2.0f;
    // Moves the two notches apart as the source goes sideways, more so in front. For x = 1 and y =
    // z = 0 the shift is 1750 Hz, giving 6530 and 10030.
    const float shift = 1000.0f * (1.0f + f + f * f) * x;
    shape.notchLeftHz = centre - shift;
    shape.notchRightHz = centre + shift;

    auto notchDepth = [&](float backSide) {
        return tuning.notchDepthDb * (-1.0f - tuning.notchDepthBackSide * backSide - tuning.notchDepthBack * b +
                                      tuning.notchDepthDistance * dg);
    };
    auto notchWidth = [&](float backSide) {
        return tuning.notchWidth * (1.0f + tuning.notchWidthBackSide * backSide + tuning.notchWidthBack * b -
                                    tuning.notchWidthDistance * dg);
    };
    auto bandWidth = [&](float backSide) {
        // At zero distance gain q and p are 1 and the width is bandWidthFar; as q falls towards 0
        // it moves to bandWidthNear.
        const float q = 1.0f - (1.0f - tuning.bandSide * (0.5f - 0.5f * backSide)) * dg * (1.0f - tuning.bandBack * b);
        const float p = static_cast<float>(std::pow(static_cast<double>(q), static_cast<double>(tuning.bandCurve)));
        return tuning.bandWidthFar * p + tuning.bandWidthNear * (1.0f - p);
    };
    shape.notchLeftDepthDb = notchDepth(backLeft);
    shape.notchRightDepthDb = notchDepth(backRight);
    shape.notchLeftWidth = notchWidth(backLeft);
    shape.notchRightWidth = notchWidth(backRight);
    shape.bandLeftWidth = bandWidth(backLeft);
    shape.bandRightWidth = bandWidth(backRight);
    return shape;
}

void ComputeEnhanced3d(const Enhanced3dTuning& tuning, const ListenerDirection& direction, int32_t distanceGain,
                       float gain, int rate, Enhanced3dVoice& voice) {
    const float x = direction.x;
    // A pan width of 0.5 makes the spread 0 and both sides equal; at 1, a source fully to one side
    // silences the other.
    const float spread = tuning.panWidth - 0.5f;
    voice.targetLeft = static_cast<int32_t>(gain * SafeSqrt(0.5f - spread * x));
    voice.targetRight = static_cast<int32_t>(gain * SafeSqrt(0.5f + spread * x));

    const float delayMs = direction.z < 0.0f ? tuning.delayBehindMs : tuning.delayFrontMs;
    // Delay in samples, signed by side: at 48000 Hz, 0.5 ms and x = 1 it is 24. The sign then goes
    // into delayedEar and the rounded magnitude into samples.
    const float t = std::clamp(x * static_cast<float>(rate) * 0.001f * delayMs, -120.0f, 120.0f);
    int32_t samples = 0;
    if (t >= 0.0f) {
        samples = static_cast<int32_t>(t + 0.5f);
        voice.delayedEar = 1;
    } else {
        samples = static_cast<int32_t>(0.5f - t);
        voice.delayedEar = 0;
    }
    // The remainder of a negative number is negative in C++, so the length is added before
    // wrapping again. The voice's delayWrite must be current before this call.
    voice.delayRead =
        ((voice.delayWrite - samples) % kInterauralDelayLength + kInterauralDelayLength) % kInterauralDelayLength;

    const Enhanced3dShape shape = ComputeEnhanced3dShape(tuning, direction, distanceGain);
    // Filter order is left notch, right notch, left band, right band; both bands share one centre
    // and differ in width.
    voice.filters[0] = ComputeBiquadPeak(shape.notchLeftHz, shape.notchLeftDepthDb, shape.notchLeftWidth, rate);
    voice.filters[1] = ComputeBiquadPeak(shape.notchRightHz, shape.notchRightDepthDb, shape.notchRightWidth, rate);
    voice.filters[2] = ComputeBiquadBandPass(tuning.bandCentre, shape.bandLeftWidth, rate);
    voice.filters[3] = ComputeBiquadBandPass(tuning.bandCentre, shape.bandRightWidth, rate);
}

} // namespace sonq
