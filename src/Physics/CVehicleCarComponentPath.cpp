// The car's driving path: planned over the zone's navigation mesh, steered along with a look-ahead point, and the
// check that finds the car stuck.
#include "Physics/CVehicleCarComponent.h"

#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CVehicleChassis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using vantor::core::vector3df;

namespace {

// The wait after any plan before an unforced one may follow.
constexpr int32_t kPathReplanMs = 1000;
// Segment lengths not measured yet count as this much.
constexpr float kPathUnmeasuredLength = 1000.0f;
// Spreads the measuring over frames: a path of ten segments takes three calls.
constexpr int kPathSegmentsPerFrame = 4;
// The look-ahead point's share along the curve through the next points.
constexpr float kPathLookAhead = 0.3f;
constexpr float kPathSameDirection = 0.01f;
constexpr float kPathStuckKmH = 4.0f;
constexpr float kPathStuckFrames = 3.0f;
// Within this share of the circle's radius a point found near the car counts as not found.
constexpr float kPathNearShare = 0.1f;
constexpr int kPathSideFlipPercent = 10;

// Slots of the path's index array. The first three hold point indices; the last holds the next
// segment to measure.
enum EDrivePathIndex : size_t { PATH_CURRENT = 0, PATH_PREVIOUS = 1, PATH_NEXT = 2, PATH_MEASURED = 3 };

float PathDistanceSq2D(const vector3df& a, const vector3df& b) {
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

CNavMesh* PathMeshOf(const CGameObject* object) {
    const CZone* zone = object != nullptr ? object->GetZone() : nullptr;
    return zone != nullptr ? zone->GetNavMesh() : nullptr;
}

} // namespace

// Returns false only while the replan wait runs and the call is not forced. True means the path
// was rebuilt, not that a route was found: without one, the path holds just the car's position and
// the kept point, if there is one.
bool CVehicleCarComponent::PlanPathTo(const vector3df& goal, const CGameObject* goalObject, bool force) {
    if (m_ai.replanMs > 0 && !force) {
        return false;
    }
    m_ai.replanMs = kPathReplanMs;
    const vector3df position = GetOwner()->GetPosition();
    std::vector<vector3df>& points = m_drivePath.points;
    const int32_t count = static_cast<int32_t>(points.size());
    const int32_t current = m_drivePath.indices[PATH_CURRENT];
    const int32_t next = m_drivePath.indices[PATH_NEXT];
    // Mid-path the car keeps heading for its current point and plans on from the one after it.
    const bool keep = count > 0 && current >= 0 && current < count - 2 && next >= 0 && next < count;
    // Copied before the points are cleared below. With five points a current index up to 2 is
    // kept; from 3 on, the plan starts afresh at the car.
    const vector3df kept = keep ? points[static_cast<size_t>(current)] : vector3df();
    const vector3df start = keep ? points[static_cast<size_t>(next)] : position;

    points.clear();
    m_drivePath.segmentLengths.clear();
    if (m_ai.query == nullptr) {
        m_ai.query = ReserveNavMeshQuery();
    }
    m_ai.query->Reset();
    std::vector<vector3df> corners;
    CNavMesh* startMesh = PathMeshOf(GetOwner());
    CNavMesh* goalMesh = goalObject != nullptr ? PathMeshOf(goalObject) : startMesh;
    // A failed plan leaves the corners empty, and the loop below then adds nothing.
    if (startMesh != nullptr && goalMesh != nullptr && m_ai.query->PlanPath(startMesh, start, goalMesh, goal, false)) {
        m_ai.query->GetPathLength(start, &corners);
    }
    // The layout is the car, the kept point, then the corners from the old next point on. Three
    // corners with a kept point make five points, four segments, and indices 1 for current and 2
    // for next.
    points.push_back(position);
    if (keep) {
        points.push_back(kept);
    }
    // The corners begin with the start point: it is the car's own place unless the car kept its current point.
    for (size_t i = keep ? 0 : 1; i < corners.size(); ++i) {
        points.push_back(corners[i]);
    }
    const int32_t size = static_cast<int32_t>(points.size());
    m_drivePath.segmentLengths.assign(static_cast<size_t>(size - 1), kPathUnmeasuredLength);
    int32_t newCurrent = 0;
    if (keep && size >= 2) {
        newCurrent = 1;
    }
    const int32_t newNext = newCurrent < size - 1 ? newCurrent + 1 : newCurrent;
    // The measured slot returns to zero so that MeasureSegments replaces the placeholder lengths
    // from the start.
    m_drivePath.indices = {newCurrent, 0, newNext, 0};
    m_ai.arrived = false;
    m_ai.ended = false;
    return true;
}

// Segment n joins points n and n + 1, so the lengths must stay one fewer than the points. Progress
// lives in the index array and carries over to the next call.
void CVehicleCarComponent::MeasureSegments() {
    std::vector<float>& lengths = m_drivePath.segmentLengths;
    int32_t& measured = m_drivePath.indices[PATH_MEASURED];
    for (int i = 0; i < kPathSegmentsPerFrame && measured >= 0 && static_cast<size_t>(measured) < lengths.size();
         ++i, ++measured) {
        const size_t at = static_cast<size_t>(measured);
        lengths[at] = m_drivePath.points[at].getDistanceFrom(m_drivePath.points[at + 1]);
    }
}

// Counts consecutive frames in which the car is slow or pushed; one frame without either resets
// the count, and the fourth in a row starts the escape. The countdown excuses slowness, as when
// pulling away from rest, but not a push.
void CVehicleCarComponent::DetectStuck(int elapsedMs) {
    if (m_aiCountdownMs > 0) {
        m_aiCountdownMs -= elapsedMs;
    }
    const bool slow = m_aiCountdownMs <= 0 && std::fabs(m_speedKmH) < kPathStuckKmH;
    const bool pinned = m_chassis && m_chassis->GetPushVelocity().getLengthSQ() > 1.0f;
    m_ai.stuckCount = slow || pinned ? m_ai.stuckCount + 1.0f : 0.0f;
    if (m_ai.stuckCount > kPathStuckFrames) {
        m_ai.stuckCount = 0.0f;
        SetState(STATE_UNSTUCK_TURNING, GetState());
    }
}

// Makes the old next point the current one. With four points, current 1 and next 2 become current
// 2 and next 3; one more step gives 3 and 3, as next stops at the last point. Arrival needs the
// car within the radius of that last point.
void CVehicleCarComponent::AdvanceAlongPath() {
    const int32_t count = static_cast<int32_t>(m_drivePath.points.size());
    std::array<int32_t, 4>& indices = m_drivePath.indices;
    const int32_t oldNext = indices[PATH_NEXT];
    const bool nextValid = oldNext >= 0 && oldNext < count;
    const int32_t current = nextValid ? oldNext : 0;
    indices[PATH_CURRENT] = current;
    indices[PATH_PREVIOUS] = std::max(current - 1, 0);
    indices[PATH_NEXT] = current < count - 1 ? current + 1 : current;
    if (current == count - 1 && nextValid &&
        PathDistanceSq2D(GetOwner()->GetPosition(), m_drivePath.points[static_cast<size_t>(oldNext)]) <=
            m_ai.arrivalRadiusSq) {
        m_ai.arrived = true;
    }
}

void CVehicleCarComponent::SteerAlongPath(int elapsedMs) {
    // Runs before the early return so that states waiting for a new plan, which do not follow a
    // path, still see the wait end.
    if (m_ai.replanMs > 0) {
        m_ai.replanMs -= elapsedMs;
    }
    if (!m_ai.pathDriving) {
        return;
    }
    DetectStuck(elapsedMs);
    const std::vector<vector3df>& points = m_drivePath.points;
    const int32_t count = static_cast<int32_t>(points.size());
    const auto valid = [count](int32_t index) { return index >= 0 && index < count; };
    const std::array<int32_t, 4>& indices = m_drivePath.indices;
    if (!valid(indices[PATH_CURRENT]) || !valid(indices[PATH_NEXT]) || !valid(indices[PATH_PREVIOUS])) {
        return;
    }
    const vector3df position = GetOwner()->GetPosition();
    const bool nearCurrent =
        PathDistanceSq2D(position, points[static_cast<size_t>(indices[PATH_CURRENT])]) <= m_ai.arrivalRadiusSq;
    const bool nearNext =
        PathDistanceSq2D(position, points[static_cast<size_t>(indices[PATH_NEXT])]) <= m_ai.arrivalRadiusSq;
    const bool advanced = nearCurrent || nearNext;
    if (advanced) {
        AdvanceAlongPath();
    }
    // After a step the curve bends over the previous point: current 1 and next 2 became previous 1
    // and next 3, so the middle point stays and only the far one moves on.
    const vector3df& p1 = points[static_cast<size_t>(advanced ? indices[PATH_PREVIOUS] : indices[PATH_CURRENT])];
    const vector3df& p2 = points[static_cast<size_t>(indices[PATH_NEXT])];
    const float t = kPathLookAhead;
    // Quadratic Bezier curve from the car; at 0.3 the weights are 0.49, 0.42 and 0.09, which add
    // up to one.
    const vector3df lookAhead = position * ((1.0f - t) * (1.0f - t)) + p1 * (2.0f * (1.0f - t) * t) + p2 * (t * t);

    vector3df u = lookAhead - position;
    // No direction to the look-ahead point: the wheels stay as they are.
    if (u.getLengthSQ() == 0.0f) {
        return;
    }
    u.normalize();
    vantor::core::quaternion rotation;
    GetOwner()->GetRotationQuat(rotation);
    vector3df f(0.0f, 1.0f, 0.0f);
    RotateVectorByQuaternion(f, rotation);
    float sign = 1.0f;
    const bool same = std::fabs(u.X - f.X) < kPathSameDirection && std::fabs(u.Y - f.Y) < kPathSameDirection &&
                      std::fabs(u.Z - f.Z) < kPathSameDirection;
    if (same) {
        sign = m_steering < 0.0f ? -1.0f : 1.0f;
    } else {
        // Positive when the look-ahead point lies to the left of the car's forward Y axis.
        sign = u.Y * f.X - u.X * f.Y < 0.0f ? -1.0f : 1.0f;
    }
    // The angle as a share of half a turn: 90 degrees give 0.5. The clamp keeps rounding from
    // pushing the dot product outside the range acos accepts.
    const float w = std::min(std::acos(std::clamp(u.dotProduct(f), -1.0f, 1.0f)) / std::numbers::pi_v<float>, 1.0f);
    SteerToward(sign * w);
}

void CVehicleCarComponent::PickPointNearTarget(const vector3df& target, float distance, CZone*& zone,
                                               vector3df& point) {
    const vector3df origin = GetOwner()->GetPosition();
    vector3df across(target.X - origin.X, target.Y - origin.Y, 0.0f);
    const float between = across.getLength();
    zone = GetOwner()->GetZone();
    point = origin;
    if (between > 0.0f) {
        across *= 1.0f / between;
        float r = std::max(0.6f * between, distance);
        // Circles that do not meet get a radius drawn from the range where they do.
        const float low = std::fabs(between - distance);
        const float high = between + distance;
        if (r < low || r > high) {
            r = RandomFloatRange(low * 1.01f, high * 0.99f);
        }
        const float along = (r * r - distance * distance + between * between) / (2.0f * between);
        const float offset = std::sqrt(std::max(r * r - along * along, 0.0f));
        const float side = m_ai.attackSide ? 1.0f : -1.0f;
        const vector3df normal(-across.Y, across.X, 0.0f);
        point = origin + across * along + normal * (offset * side);
        point.Z = origin.Z + (target.Z - origin.Z) * std::clamp(along / between, 0.0f, 1.0f);

        if (GroundNavigationComponent* navigation = GetNavigation()) {
            vector3df found = origin;
            const bool reached = navigation->FindPathNear(zone, found, point);
            if (!reached && found.getDistanceFromSQ(origin) < (kPathNearShare * r) * (kPathNearShare * r)) {
                if (!navigation->QueryPath(point, zone)) {
                    // The other side is tried on the next pick; returning here skips the random
                    // flip, which could undo this one.
                    m_ai.attackSide = !m_ai.attackSide;
                    return;
                }
                navigation->ProjectOnNavMesh(point, point);
            } else {
                point = found;
            }
        }
    }
    if (RandomInt(100) < kPathSideFlipPercent) {
        m_ai.attackSide = !m_ai.attackSide;
    }
}
