#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CWayPointObject;

// The smaller of the two arcs (radians) between two directions in the horizontal plane (x and z), each
// direction normalised first; -1 when the arcs are equal (opposite directions). firstArc and secondArc, when
// given, receive the arc from the first direction round to the second and the one the other way.
float AngleBetween2D(const vantor::core::vector3df& first, const vantor::core::vector3df& second,
                     float* firstArc = nullptr, float* secondArc = nullptr);

// What advancing a path's target found.
struct SCarPathAdvance {
    // The target came to the last point (event 53 is due).
    bool reachedLast = false;
    // A path without a first waypoint came round: the car chases the player instead.
    bool chase = false;
    // A path from a first waypoint came back to its start: the car stops.
    bool stop = false;
};

// A car AI's closed loop of path points in the car frame (y up: a waypoint's y and z exchanged), with a speed
// limit per point from the turn that follows it and the index of the point the car drives to.
class CCarAIPath {
public:
    // The speed limit (km/h) on a straight, and the least, at turns of 162 degrees or more.
    static constexpr int32_t kStraightLimit = 500;
    static constexpr int32_t kTightestLimit = 50;
    // The target moves on once the car is this far along its segment or this close (squared) to it.
    static constexpr float kPassedProgress = 0.8f;
    static constexpr float kReachedDistanceSq = 10000.0f;

    // The waypoint's position and those of the waypoints after it (until a waypoint comes round again).
    void BuildFrom(const CWayPointObject& first);
    // The points as they stand (car frame), with their limits; the target 1 from two points on.
    void SetPoints(std::vector<vantor::core::vector3df> points);

    // Where the car is on the segment from the point before the target to the target: 0 at its start, 1 at
    // the target (horizontal plane).
    float SegmentProgress(const vantor::core::vector3df& car) const;
    // Moves the target on while the car has passed most of its segment or is near the target, at most once
    // round the loop. A path without a first waypoint stops advancing at its start and at its last point.
    SCarPathAdvance Advance(const vantor::core::vector3df& car, bool hasFirstWaypoint);
    // The turn (radians, signed) from the car's heading (forward: the car's (0, 0, -1) turned by its body) towards
    // a point a fifth of the way from the target to the point after it.
    float SteeringAngle(const vantor::core::vector3df& car, const vantor::core::vector3df& forward) const;

    const std::vector<vantor::core::vector3df>& GetPoints() const { return m_points; }
    const std::vector<int32_t>& GetLimits() const { return m_limits; }
    size_t GetPointCount() const { return m_points.size(); }
    int32_t GetTarget() const { return m_target; }
    void SetTarget(int32_t target) { m_target = target; }
    // The speed limit while driving to the target (500 without one).
    int32_t GetTargetLimit() const;

private:
    void ComputeLimits();
    const vantor::core::vector3df& Point(int64_t index) const;

    std::vector<vantor::core::vector3df> m_points;
    std::vector<int32_t> m_limits;
    int32_t m_target = 0;
};
