#pragma once

#include "Objects/Records/CComponentCarPhysics.h"

#include <array>
#include <cstdint>
#include <vector>

// What one car derives from its car data once, at initialisation: the data itself with the values the
// model cannot run with clamped (each clamp logs one line; the template's record is never changed), the
// engine's torque table, the gearbox's shift thresholds and ratios, the tyre curves per ground surface,
// the static wheel loads, axle distances and inertias.
class CCarPhysicsTables {
public:
    // Engine speeds of the torque table: 1000, 1100, ..., 19900 RPM.
    static constexpr int32_t kTableLowestRpm = 1000;
    static constexpr int32_t kTableRpmStep = 100;
    static constexpr int kTorqueTableSize = 190;
    // The engine speeds that the data's torque values belong to, in order.
    static constexpr std::array<int32_t, 10> kTorqueCurveRpm = {1200, 2000, 3000, 4200, 5500,
                                                                6000, 7000, 8000, 9000, 10000};
    static constexpr int kMaxTorquePoints = static_cast<int>(kTorqueCurveRpm.size());
    // The engine never turns faster: its interpolation reads the table entry above the speed.
    static constexpr int32_t kHighestMaxRpm = 19800;
    // Ground surfaces 0..12; a wheel on surface 11 touches nothing.
    static constexpr int kSurfaceTypeCount = 13;
    static constexpr int32_t kSurfaceInAir = 11;
    static constexpr int kTyreCurveSteps = 20;
    static constexpr double kNewtonMetresPerPoundFoot = 1.3558179;

    explicit CCarPhysicsTables(const CComponentCarPhysics& data);

    // The car data as the model runs it: the record with its clamps applied.
    const CComponentCarPhysics& GetData() const { return m_data; }
    // The forward gears, 1 to this number (the data's gear n is its entry n - 1); always at least 1.
    int32_t GetGearCount() const { return static_cast<int32_t>(m_data.gears.size()); }
    // The table's torque (N m) at an engine speed of 1000..19800 RPM (clamped into that range).
    int32_t GetTableTorque(int32_t rpm) const;
    // Multiplier of an axle's base grip on a ground surface; 1 for the surfaces without a factor.
    float GetSurfaceGripFactor(bool front, int32_t surface) const;
    // Drag of a ground surface; 0 for the surfaces without one.
    float GetSurfaceDrag(int32_t surface) const;

    // Torque in N m at engine speed 1000 + 100 i.
    std::array<int32_t, kTorqueTableSize> torqueTable{};
    int32_t shiftUpRpm = 0;
    // Downshift thresholds of gear n + 2 at index n (the engine speed just after shifting up into it, less 1000
    // or 50, at least 2000): A normally, B while braking; one fewer than the gears.
    std::vector<int32_t> downshiftRpmA;
    std::vector<int32_t> downshiftRpmB;
    float maxSteeringAngle = 0.0f; // radians
    // Per gear, indexed by the gear (0 is reverse, which turns with the first gear's ratio): gear ratio x final
    // drive x transmission ratio, and engine RPM per metre per second of wheel rim speed.
    std::vector<float> totalRatio;
    std::vector<float> rpmPerMetrePerSecond;
    // Row per ground surface, value i = pow(0.05 i, the surface's tyre exponent).
    std::array<std::array<float, kTyreCurveSteps>, kSurfaceTypeCount> tyreCurve{};
    // Kilograms on each wheel standing still (0, 1 front; 2, 3 rear) and on each axle.
    std::array<float, 4> staticWheelLoad{};
    float frontAxleLoad = 0.0f;
    float rearAxleLoad = 0.0f;
    // Distances of the front and the rear axle from the centre of gravity (metres), and 1 / wheelbase.
    float frontAxleDistance = 0.0f;
    float rearAxleDistance = 0.0f;
    float inverseWheelbase = 0.0f;
    float yawInertia = 0.0f;
    float wheelInertia = 0.0f;

private:
    void ClampData();
    void BuildTorqueTable();
    void BuildShiftThresholds();
    void BuildGearRatios();
    void BuildTyreCurves();
    void BuildLoadsAndInertias();

    CComponentCarPhysics m_data;
};
