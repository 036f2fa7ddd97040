#include "Physics/CPlayerBikeEngine.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Steering this hard (|steer|) takes the throttle off from these rpm on.
constexpr float kBikeHardSteer = 0.35f;
constexpr float kBikeMediumSteer = 0.25f;
constexpr int32_t kBikeHardSteerCutRpm = 4596;
constexpr int32_t kBikeMediumSteerCutRpm = 6376;
// Faster than the maximum speed (falling off a ramp), the throttle goes on again up to this rpm.
constexpr int32_t kBikeOverSpeedRpm = 5431;
constexpr float kBikeSpeedTolerance = 0.00001f;
// The rpm's approach rate: this base, less (more while shifting) this much per gear.
constexpr float kBikeApproachBase = 1.25f;
constexpr float kBikeApproachPerGear = 0.125f;
constexpr float kBikeCommandShare = 0.8f;
constexpr int32_t kBikeTopGear = 4;

} // namespace

// Throttle on, not shifting: each gear climbs to its shift point and lands in the next gear.
const std::array<CPlayerBikeEngine::SRule, CPlayerBikeEngine::kGears> CPlayerBikeEngine::kPulling = {{
    {true, 2957.9f, 2690, true, 2689, 1},
    {true, 4048.0f, 3681, true, 3680, 2},
    {true, 5975.2f, 5433, true, 5432, 3},
    {true, 8002.5f, 7276, true, 7275, 4},
    // The top gear's limiter is handled apart.
    {true, 11550.0f, 10501, true, 0, kBikeTopGear},
}};

// Throttle on, shifting: after an upshift the rpm falls to the gear's base.
const std::array<CPlayerBikeEngine::SRule, CPlayerBikeEngine::kGears> CPlayerBikeEngine::kSettlingUp = {{
    {false, 0.0f, 0, false, 0, 0},
    {true, 1880.1f, 2088, false, 2089, 1},
    {true, 2820.6f, 3133, false, 3134, 2},
    {true, 4136.4f, 4595, false, 4596, 3},
    {true, 5738.4f, 6375, false, 6376, 4},
}};

// Throttle off, not shifting: the rpm sinks and the gear drops at each gear's base.
const std::array<CPlayerBikeEngine::SRule, CPlayerBikeEngine::kGears> CPlayerBikeEngine::kCoasting = {{
    {true, 765.0f, INT_MIN, false, 0, 0},
    {true, 972.0f, 1079, false, 1080, 0},
    {true, 2020.5f, 2244, false, 2245, 1},
    {true, 4184.1f, 4648, false, 4649, 2},
    {true, 4184.1f, 4648, false, 4649, 2},
}};

// Throttle off, shifting: after a downshift the rpm rises to the lower gear's top.
const std::array<CPlayerBikeEngine::SRule, CPlayerBikeEngine::kGears> CPlayerBikeEngine::kSettlingDown = {{
    {true, 1608.2f, 1463, true, 1462, 0},
    {true, 2992.0f, 2721, true, 2720, 1},
    {true, 5975.2f, 5433, true, 5432, 2},
    {false, 0.0f, 0, false, 0, 3},
    {false, 0.0f, 0, false, 0, 4},
}};

void CPlayerBikeEngine::Start() {
    m_rpm = kIdleRpm;
    m_gear = 0;
    m_lastSpeed = 0.0f;
    m_throttleOn = true;
    m_shifting = false;
}

void CPlayerBikeEngine::Update(float speed, float steer, float maxSpeed, int elapsedMs) {
    const bool on = speed >= m_lastSpeed - kBikeSpeedTolerance;
    if (on != m_throttleOn) {
        m_shifting = false;
    }
    m_throttleOn = on;
    const float steerSize = std::fabs(steer);
    if ((steerSize > kBikeHardSteer && m_rpm >= kBikeHardSteerCutRpm) ||
        (steerSize > kBikeMediumSteer && steerSize <= kBikeHardSteer && m_rpm >= kBikeMediumSteerCutRpm)) {
        m_throttleOn = false;
    }
    if (speed > maxSpeed && m_rpm <= kBikeOverSpeedRpm) {
        m_throttleOn = true;
    }
    m_lastSpeed = speed;
    const size_t gear = static_cast<size_t>(std::clamp(m_gear, 0, kBikeTopGear));
    if (m_throttleOn && !m_shifting && gear == kBikeTopGear) {
        const SRule& rule = kPulling[gear];
        Approach(rule.target, elapsedMs);
        if (m_rpm >= rule.threshold) {
            m_rpm = kLimiterBase + m_random.Next() % kLimiterSpread;
        }
        return;
    }
    if (m_throttleOn) {
        Run(m_shifting ? kSettlingUp[gear] : kPulling[gear], !m_shifting, elapsedMs);
    } else {
        Run(m_shifting ? kSettlingDown[gear] : kCoasting[gear], !m_shifting, elapsedMs);
    }
}

void CPlayerBikeEngine::Approach(float target, int elapsedMs) {
    const float gear = static_cast<float>(m_gear);
    const float rate =
        m_shifting ? kBikeApproachBase + kBikeApproachPerGear * gear : kBikeApproachBase - kBikeApproachPerGear * gear;
    const float rpm = static_cast<float>(m_rpm);
    m_rpm = static_cast<int32_t>(rpm + (target - rpm) * rate * static_cast<float>(elapsedMs) * 0.001f);
}

void CPlayerBikeEngine::Run(const SRule& rule, bool shift, int elapsedMs) {
    if (!rule.active) {
        return;
    }
    Approach(rule.target, elapsedMs);
    const bool reached = rule.rising ? m_rpm >= rule.threshold : m_rpm <= rule.threshold;
    if (!reached) {
        return;
    }
    m_rpm = rule.landing;
    m_gear = rule.nextGear;
    m_shifting = shift;
}

int32_t CPlayerBikeEngine::GetCommandRpm() const {
    return static_cast<int32_t>(kBikeCommandShare * static_cast<float>(kMaxRpm - std::abs(kMaxRpm - m_rpm)));
}

float CPlayerBikeEngine::MotionLayerGain(int32_t layer, int32_t rpm, float g) {
    const auto r = static_cast<float>(rpm);
    switch (layer) {
    case 0:
        if (rpm <= 1500) {
            return g * r / 1500.0f;
        }
        if (rpm <= 10000) {
            return g * ((r - 1500.0f) * 0.75f / 8500.0f + 0.25f);
        }
        return g * 0.25f;
    case 1:
        if (rpm <= 3760) {
            return 0.0f;
        }
        return rpm <= 5380 ? g * r / 5380.0f : g;
    case 2:
        return rpm <= 5380 ? g * r / 5380.0f : 0.0f;
    case 3:
        return g * std::min(r / 9000.0f, 1.0f);
    default:
        return 0.0f;
    }
}

float CPlayerBikeEngine::MotionLayerPitch(int32_t layer, int32_t rpm) {
    static constexpr std::array<float, kMotionLayers> kPitchRpm = {10500.0f, 6000.0f, 3500.0f, 9000.0f};
    if (layer < 0 || layer >= kMotionLayers) {
        return 1.0f;
    }
    return static_cast<float>(rpm) / kPitchRpm[static_cast<size_t>(layer)];
}
