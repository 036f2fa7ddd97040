/*
 * Holds a car's path as a ring of points with a speed limit for each, and tells the car where to
 * steer and when to move on. Setting points computes the limits from the turns between segments.
 * Advance then moves the shared target index, from which the limit and the steering angle are
 * read, so it should run before them in a frame. Turns and progress are measured on the X-Z plane,
 * ignoring height.
 */
#include "Physics/CCarAIPath.h"

#include "Level/CWayPointObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

using vantor::core::vector3df;

namespace {

constexpr float kPathTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPathDegreesPerRadian = 180.0f / std::numbers::pi_v<float>;

// The result runs from 0 up to a full turn: atan2 gives -90 degrees for (0, 0, -1), which becomes
// 270.
float PathHeadingOf(const vector3df& direction) {
    vector3df flat(direction.X, 0.0f, direction.Z);
    flat.normalize();
    float angle = std::atan2(flat.Z, flat.X);
    return angle < 0.0f ? angle + kPathTwoPi : angle;
}

} // namespace

float AngleBetween2D(const vector3df& first, const vector3df& second, float* firstArc, float* secondArc) {
    const float a1 = PathHeadingOf(first);
    const float a2 = PathHeadingOf(second);
    // The first arc runs from the first heading up to the second, through zero if need be: 350 to
    // 10 degrees gives 20, and 10 to 350 gives 340. The smaller arc is returned, 20 in both cases.
    const float arc1 = a2 > a1 ? a2 - a1 : kPathTwoPi - (a1 - a2);
    const float arc2 = kPathTwoPi - arc1;
    if (firstArc != nullptr) {
        *firstArc = arc1;
    }
    if (secondArc != nullptr) {
        *secondArc = arc2;
    }
    // Exactly opposite directions have no shorter side, which callers can tell by the negative
    // result.
    if (arc1 == arc2) {
        return -1.0f;
    }
    return std::min(arc1, arc2);
}

void CCarAIPath::BuildFrom(const CWayPointObject& first) {
    std::vector<vector3df> points;
    std::unordered_set<const IWayPointObject*> seen;
    // The set ends the walk at the first waypoint met twice, so a closed chain gives each point
    // once.
    for (const IWayPointObject* point = &first; point != nullptr && seen.insert(point).second;
         point = point->GetNext()) {
        const auto* waypoint = dynamic_cast<const CWayPointObject*>(point);
        if (waypoint == nullptr) {
            break;
        }
        const vector3df& p = waypoint->GetPosition();
        // Y and Z are swapped because the path takes Y as height.
        points.emplace_back(p.X, p.Z, p.Y);
    }
    SetPoints(std::move(points));
}

void CCarAIPath::SetPoints(std::vector<vector3df> points) {
    m_points = std::move(points);
    m_limits.clear();
    // With fewer than two points the target keeps its old value and there are no limits.
    if (m_points.size() >= 2) {
        m_target = 1;
        ComputeLimits();
    }
}

const vector3df& CCarAIPath::Point(int64_t index) const {
    const auto count = static_cast<int64_t>(m_points.size());
    // The second modulo handles negative indices: with four points, -1 gives 3. The path must not
    // be empty.
    return m_points[static_cast<size_t>(((index % count) + count) % count)];
}

void CCarAIPath::ComputeLimits() {
    for (size_t i = 0; i < m_points.size(); ++i) {
        // Entry i rates the turn at point i + 1, so a car heading for its target already obeys the
        // limit of the bend after it.
        const auto at = static_cast<int64_t>(i);
        const vector3df a = Point(at + 1) - Point(at);
        const vector3df b = Point(at + 2) - Point(at + 1);
        float turn = AngleBetween2D(a, b);
        // Opposite directions are a full turn back, the tightest of all.
        if (turn < 0.0f) {
            turn = std::numbers::pi_v<float>;
        }
        // A hair over a whole number of km/h so that a turn measured a rounding error too wide keeps its limit.
        const float limit =
            turn * kPathDegreesPerRadian / 18.0f * -50.0f + static_cast<float>(kStraightLimit) + 1e-3f;
        m_limits.push_back(static_cast<int32_t>(
            std::clamp(limit, static_cast<float>(kTightestLimit), static_cast<float>(kStraightLimit))));
    }
}

int32_t CCarAIPath::GetTargetLimit() const {
    if (m_target < 0 || static_cast<size_t>(m_target) >= m_limits.size()) {
        return kStraightLimit;
    }
    return m_limits[static_cast<size_t>(m_target)];
}

float CCarAIPath::SegmentProgress(const vector3df& car) const {
    if (m_points.size() < 2) {
        return 0.0f;
    }
    const vector3df& from = Point(static_cast<int64_t>(m_target) - 1);
    const vector3df& to = Point(m_target);
    const float dx = to.X - from.X;
    const float dz = to.Z - from.Z;
    const float lengthSq = dx * dx + dz * dz;
    // Two points at the same place count as a covered segment, which also avoids a division by
    // zero.
    if (lengthSq <= 0.0f) {
        return 1.0f;
    }
    // Projects the car onto the segment: from (0, 0) to (10, 0), a car at (8, 3) is at 0.8. Values
    // below 0 or above 1 lie outside it.
    return ((car.X - from.X) * dx + (car.Z - from.Z) * dz) / lengthSq;
}

SCarPathAdvance CCarAIPath::Advance(const vector3df& car, bool hasFirstWaypoint) {
    SCarPathAdvance result;
    const size_t count = m_points.size();
    if (count < 2) {
        return result;
    }
    const auto last = static_cast<int32_t>(count - 1);
    // At most once round: with every point near the car the test would hold for ever.
    for (size_t moves = 0; moves < count; ++moves) {
        const bool passed = SegmentProgress(car) > kPassedProgress;
        if (!passed && car.getDistanceFromSQ(Point(m_target)) >= kReachedDistanceSq) {
            break;
        }
        // With four points the target goes 1, 2, 3 (last reported), then 0, which asks for a stop,
        // or for a chase if there is no first waypoint.
        m_target = m_target >= last ? 0 : m_target + 1;
        if (m_target == last) {
            result.reachedLast = true;
        }
        if (m_target == 0 || m_target == last) {
            if (!hasFirstWaypoint) {
                result.chase = true;
                break;
            }
            if (m_target == 0) {
                result.stop = true;
            }
        }
    }
    return result;
}

float CCarAIPath::SteeringAngle(const vector3df& car, const vector3df& forward) const {
    if (m_points.size() < 2) {
        return 0.0f;
    }
    const vector3df& target = Point(m_target);
    // Aims a fifth of the way from the target to the following point, so the car starts to turn
    // before the corner.
    const vector3df look = target + (Point(static_cast<int64_t>(m_target) + 1) - target) * 0.2f;
    float firstArc = 0.0f;
    float secondArc = 0.0f;
    const float angle = AngleBetween2D(forward, car - look, &firstArc, &secondArc);
    // The larger arc decides the sign, and so the side to steer to.
    return firstArc > secondArc ? -angle : angle;
}
