#pragma once

#include "Math/CRandStream.h"

#include <array>
#include <cstdint>

// The hover-bike's simulated engine: an engine speed (rpm) in five gears that follows the bike's speed and
// steering. While the bike speeds up (or holds its speed) the throttle is on and the rpm climbs each gear to
// its shift point, where it drops to the next gear's base; hard steering or a falling speed takes the throttle
// off and the rpm sinks through the gears. The four looping motion layers of the engine sound take their gains
// and pitches from the rpm.
class CPlayerBikeEngine {
public:
    static constexpr int32_t kIdleRpm = 850;
    static constexpr int32_t kMaxRpm = 10500;
    static constexpr int32_t kGears = 5;
    // The limiter drops the rpm of the top gear to this base plus a draw below kLimiterSpread.
    static constexpr int32_t kLimiterBase = 10000;
    static constexpr int32_t kLimiterSpread = 500;
    static constexpr int32_t kMotionLayers = 4;

    // Back to idle in the first gear with the throttle on (the bike is mounted).
    void Start();
    // One frame at the speed (world units per ms) with the steer value, the bike's maximum speed and the
    // elapsed time.
    void Update(float speed, float steer, float maxSpeed, int elapsedMs);
    // The speed the layered engine sound hears: 0.8 of the rpm, mirrored at kMaxRpm so it never exceeds it.
    int32_t GetCommandRpm() const;

    // The gain of a motion layer (0 to 3) at the rpm, g being the effects' gain; 0 for another layer.
    static float MotionLayerGain(int32_t layer, int32_t rpm, float g);
    static float MotionLayerPitch(int32_t layer, int32_t rpm);

    int32_t GetRpm() const { return m_rpm; }
    int32_t GetGear() const { return m_gear; }
    bool IsThrottleOn() const { return m_throttleOn; }
    bool IsShifting() const { return m_shifting; }
    float GetLastSpeed() const { return m_lastSpeed; }
    // Tests place the engine in a state and seed the limiter's draws.
    void SetState(int32_t rpm, int32_t gear, bool throttleOn, bool shifting) {
        m_rpm = rpm;
        m_gear = gear;
        m_throttleOn = throttleOn;
        m_shifting = shifting;
    }
    void SetLastSpeed(float speed) { m_lastSpeed = speed; }
    void SeedLimiter(uint32_t seed) { m_random.Seed(seed); }

private:
    // A rule of the gear (an inactive one leaves the rpm alone): the rpm moves towards target; past the threshold
    // (reached when rpm >= threshold for a rising rule, rpm <= threshold for a falling one) it becomes landing and the
    // gear nextGear.
    struct SRule {
        bool active;
        float target;
        int32_t threshold;
        bool rising;
        int32_t landing;
        int32_t nextGear;
    };
    static const std::array<SRule, kGears> kPulling;
    static const std::array<SRule, kGears> kSettlingUp;
    static const std::array<SRule, kGears> kCoasting;
    static const std::array<SRule, kGears> kSettlingDown;

    void Approach(float target, int elapsedMs);
    // Runs the rule: with shift set the gear changes and a shift begins, otherwise the shift ends.
    void Run(const SRule& rule, bool shift, int elapsedMs);

    int32_t m_rpm = kIdleRpm;
    int32_t m_gear = 0;
    float m_lastSpeed = 0.0f;
    bool m_throttleOn = true;
    bool m_shifting = false;
    // The limiter's draws follow the C library's generator, from a stream of their own.
    CRandStream m_random;
};
