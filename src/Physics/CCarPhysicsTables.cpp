#include "Physics/CCarPhysicsTables.h"

#include "lumet/FloatToInt.h"
#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using lumet::ClampToInt;

void LogClamp(const char* what, double from, double to) {
    vantor::os::Printer::logf(vantor::ELL_WARNING, "Car data: %s %g clamped to %g\n", what, from, to);
}

// A length or mass that the tables divide by must be above 0: one that is not (or is no finite number) takes
// the value of a common car, with which the car still drives.
void KeepPositive(float& value, float common, const char* what) {
    if (!std::isfinite(value) || value <= 0.0f) {
        LogClamp(what, value, common);
        value = common;
    }
}

void KeepPositive(int32_t& value, int32_t common, const char* what) {
    if (value <= 0) {
        LogClamp(what, value, common);
        value = common;
    }
}

void ClampFinite(float& value, float replacement, const char* what) {
    if (!std::isfinite(value)) {
        LogClamp(what, value, replacement);
        value = replacement;
    }
}

// The tyre exponent of each ground surface, as an index into the data's seven exponents; -1 for the
// surface of a wheel in the air, whose curve is 0 throughout. Surface 8 takes the first exponent.
constexpr std::array<int, CCarPhysicsTables::kSurfaceTypeCount> kTyreExponentOfSurface = {0, 3, 1, 2, 4,  5, 0,
                                                                                          2, 0, 6, 6, -1, 0};

// Per ground surface, the index of its grip factor in the data's six (2, 3, 1 and 6, 4 and 8, 5, 9 and 10) and of its
// drag in the data's seven (2, 3, 1 and 6, 4, 5, 8, 9 and 10); -1 for none.
constexpr std::array<int, CCarPhysicsTables::kSurfaceTypeCount> kGripFactorOfSurface = {-1, 2, 0, 1, 3,  4, 2,
                                                                                        -1, 3, 5, 5, -1, -1};
constexpr std::array<int, CCarPhysicsTables::kSurfaceTypeCount> kDragOfSurface = {-1, 2, 0, 1, 3,  4, 2,
                                                                                  -1, 5, 6, 6, -1, -1};

int IndexOfSurface(const std::array<int, CCarPhysicsTables::kSurfaceTypeCount>& indices, int32_t surface) {
    if (surface < 0 || surface >= CCarPhysicsTables::kSurfaceTypeCount) {
        return -1;
    }
    return indices[static_cast<size_t>(surface)];
}

} // namespace

CCarPhysicsTables::CCarPhysicsTables(const CComponentCarPhysics& data) : m_data(data) {
    ClampData();
    BuildTorqueTable();
    BuildShiftThresholds();
    maxSteeringAngle = static_cast<float>(m_data.maxSteeringAngle * std::numbers::pi / 180.0);
    BuildGearRatios();
    BuildTyreCurves();
    BuildLoadsAndInertias();
}

void CCarPhysicsTables::ClampData() {
    CComponentCarPhysics& d = m_data;
    // The torque table interpolates one to ten values at the fixed engine speeds.
    if (d.torqueCurve.empty()) {
        LogClamp("torque points", 0, 1);
        d.torqueCurve.resize(1);
    } else if (d.torqueCurve.size() > static_cast<size_t>(kMaxTorquePoints)) {
        LogClamp("torque points", static_cast<double>(d.torqueCurve.size()), kMaxTorquePoints);
        d.torqueCurve.resize(kMaxTorquePoints);
    }
    if (d.maxRpm > kHighestMaxRpm) {
        LogClamp("maximum RPM", d.maxRpm, kHighestMaxRpm);
        d.maxRpm = kHighestMaxRpm;
    }
    // The car starts in the first gear.
    if (d.gears.empty()) {
        LogClamp("gears", 0, 1);
        d.gears.push_back(CContainerGear{1.0f});
    }
    for (CContainerGear& gear : d.gears) {
        ClampFinite(gear.ratio, 1.0f, "gear ratio");
    }
    ClampFinite(d.finalDriveRatio, 1.0f, "final drive ratio");
    ClampFinite(d.transmissionRatio, 1.0f, "transmission ratio");
    // Divisors of the loads, the wheel speeds and the yaw.
    KeepPositive(d.wheelbase, 2.5f, "wheelbase");
    KeepPositive(d.mass, 1000, "mass");
    KeepPositive(d.wheelRadius, 0.3f, "wheel radius");
    KeepPositive(d.wheelMass, 15, "wheel mass");
    KeepPositive(d.bodyLength, 4.0f, "body length");
    KeepPositive(d.bodyWidth, 1.8f, "body width");
    // Both axles carry some of the mass.
    if (!(d.frontWeightShare >= 0.05f && d.frontWeightShare <= 0.95f)) {
        const float share = std::isnan(d.frontWeightShare) ? 0.5f : std::clamp(d.frontWeightShare, 0.05f, 0.95f);
        LogClamp("front weight share", d.frontWeightShare, share);
        d.frontWeightShare = share;
    }
    ClampFinite(d.maxSteeringAngle, 0.0f, "maximum steering angle");
    // The gearbox counts a shift's milliseconds down from the time (up) or from its negation (down).
    if (d.shiftTime < 0) {
        LogClamp("shift time", d.shiftTime, 0);
        d.shiftTime = 0;
    }
    // pow(0, e) is infinite for a negative exponent.
    for (float& exponent : d.tyreExponents) {
        if (!(exponent >= 0.0f)) {
            LogClamp("tyre exponent", exponent, 0);
            exponent = 0.0f;
        }
    }
}

void CCarPhysicsTables::BuildTorqueTable() {
    const std::vector<CContainerTorqueRPM>& curve = m_data.torqueCurve;
    const size_t count = curve.size();
    size_t point = 0; // the first curve point at or above the speed, found onward from the previous speed's
    for (int i = 0; i < kTorqueTableSize; ++i) {
        const int32_t rpm = kTableLowestRpm + i * kTableRpmStep;
        while (point < count && kTorqueCurveRpm[point] < rpm) {
            ++point;
        }
        float poundFeet = 0.0f; // beyond the last point the curve has fallen to 0
        if (point == 0) {
            poundFeet = static_cast<float>(curve[0].torque);
        } else if (point < count) {
            const float low = static_cast<float>(curve[point - 1].torque);
            const float high = static_cast<float>(curve[point].torque);
            const float t = static_cast<float>(rpm - kTorqueCurveRpm[point - 1]) /
                            static_cast<float>(kTorqueCurveRpm[point] - kTorqueCurveRpm[point - 1]);
            poundFeet = low + (high - low) * t;
        }
        torqueTable[static_cast<size_t>(i)] =
            ClampToInt(static_cast<double>(ClampToInt(poundFeet)) * kNewtonMetresPerPoundFoot);
    }
}

void CCarPhysicsTables::BuildShiftThresholds() {
    shiftUpRpm = m_data.shiftUpRpm;
    downshiftRpmA.clear();
    downshiftRpmB.clear();
    for (size_t n = 1; n < m_data.gears.size(); ++n) {
        // The engine speed right after shifting up into gear n.
        const float afterShift = static_cast<float>(shiftUpRpm) * m_data.gears[n].ratio / m_data.gears[n - 1].ratio;
        downshiftRpmA.push_back(std::max(2000, ClampToInt(afterShift - 1000.0f)));
        downshiftRpmB.push_back(std::max(2000, ClampToInt(afterShift - 50.0f)));
    }
}

void CCarPhysicsTables::BuildGearRatios() {
    totalRatio.clear();
    rpmPerMetrePerSecond.clear();
    const double wheelTurnsPerMetre = 60.0 / (2.0 * std::numbers::pi * m_data.wheelRadius);
    // Products in double: finite float factors cannot overflow there (in float, -inf x 0 gave NaN).
    const auto add = [&](float ratio) {
        totalRatio.push_back(lumet::ClampToFloat(static_cast<double>(ratio) * m_data.finalDriveRatio *
                                                 m_data.transmissionRatio));
        rpmPerMetrePerSecond.push_back(lumet::ClampToFloat(wheelTurnsPerMetre * ratio * m_data.finalDriveRatio));
    };
    add(m_data.gears.front().ratio); // reverse
    for (const CContainerGear& gear : m_data.gears) {
        add(gear.ratio);
    }
}

void CCarPhysicsTables::BuildTyreCurves() {
    for (int surface = 0; surface < kSurfaceTypeCount; ++surface) {
        const int exponent = kTyreExponentOfSurface[static_cast<size_t>(surface)];
        std::array<float, kTyreCurveSteps>& row = tyreCurve[static_cast<size_t>(surface)];
        for (int i = 0; i < kTyreCurveSteps; ++i) {
            row[static_cast<size_t>(i)] = exponent < 0 ? 0.0f
                                                       : std::pow(0.05f * static_cast<float>(i),
                                                                  m_data.tyreExponents[static_cast<size_t>(exponent)]);
        }
    }
}

void CCarPhysicsTables::BuildLoadsAndInertias() {
    const float mass = static_cast<float>(m_data.mass);
    const float share = m_data.frontWeightShare;
    frontAxleLoad = mass * share;
    rearAxleLoad = mass * (1.0f - share);
    staticWheelLoad = {mass * share * 0.5f, mass * share * 0.5f, (mass - mass * share) * 0.5f,
                       (mass - mass * share) * 0.5f};
    frontAxleDistance = m_data.wheelbase * (1.0f - share);
    rearAxleDistance = m_data.wheelbase * share;
    inverseWheelbase = 1.0f / m_data.wheelbase;
    yawInertia = mass * (m_data.bodyLength * m_data.bodyLength + m_data.bodyWidth * m_data.bodyWidth) / 12.0f;
    wheelInertia = static_cast<float>(m_data.wheelMass) * m_data.wheelRadius * m_data.wheelRadius;
}

int32_t CCarPhysicsTables::GetTableTorque(int32_t rpm) const {
    const int32_t index = (std::clamp(rpm, kTableLowestRpm, kHighestMaxRpm) - kTableLowestRpm) / kTableRpmStep;
    return torqueTable[static_cast<size_t>(index)];
}

float CCarPhysicsTables::GetSurfaceGripFactor(bool front, int32_t surface) const {
    const int index = IndexOfSurface(kGripFactorOfSurface, surface);
    if (index < 0) {
        return 1.0f;
    }
    return (front ? m_data.frontSurfaceGrip : m_data.rearSurfaceGrip)[static_cast<size_t>(index)];
}

float CCarPhysicsTables::GetSurfaceDrag(int32_t surface) const {
    const int index = IndexOfSurface(kDragOfSurface, surface);
    return index < 0 ? 0.0f : static_cast<float>(m_data.surfaceDrag[static_cast<size_t>(index)]);
}
