/*
 * Turns the bounding box of the owner's node into four rows of cover points. Update compares the
 * owner's placement with a cached copy and calls Rebuild on a difference. Rebuild splits the
 * rotation into twist and swing, bakes scale and twist into an axis-aligned box and hands its
 * bottom edges to GenerateSide, which spaces points along each edge, applies swing and position,
 * and tries to snap the standing places onto the navigation mesh.
 */
#include "Objects/CCoverComponent.h"

#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Navigation/CNavMesh.h"
#include "Navigation/CNavMeshQuery.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentCover.h"

#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

constexpr float kSnapHeight = 0.5f;
// Compared with a squared horizontal distance, so the limit is 0.5 units and no square root is
// needed.
constexpr float kSnapDistanceSq = 0.25f;

// The vector part of a quaternion turned by a rotation (the quaternion expressed in the rotated frame).
quaternion InRotatedFrame(const quaternion& q, const quaternion& rotation) {
    // Only the axis is turned; W carries the angle, which does not depend on the frame, and so
    // passes through.
    vector3df v(q.X, q.Y, q.Z);
    RotateVectorByQuaternion(v, rotation);
    return {v.X, v.Y, v.Z, q.W};
}

} // namespace

void CCoverComponent::CreateData(CDataStream* stream) {
    if (stream != nullptr) {
        SetData(new CComponentCover);
        m_ownsData = true;
    }
}

void CCoverComponent::Update(int /*elapsedMs*/) {
    const vector3df& position = m_owner->GetPosition();
    const vector3df& rotation = m_owner->GetRotation();
    // The comparison is exact, so the smallest movement causes a rebuild, while an object at rest
    // costs only these tests.
    if (m_dirty || position.X != m_cachedPosition.X || position.Y != m_cachedPosition.Y ||
        position.Z != m_cachedPosition.Z || rotation.X != m_cachedRotation.X || rotation.Y != m_cachedRotation.Y ||
        rotation.Z != m_cachedRotation.Z) {
        Rebuild();
    }
}

void CCoverComponent::Rebuild() {
    // Flag and cache are settled before the node is looked up. An owner without a node is
    // therefore not retried each frame but waits for the next move, turn or Init.
    m_dirty = false;
    m_cachedPosition = m_owner->GetPosition();
    m_cachedRotation = m_owner->GetRotation();
    // Held for the whole build and given back at the end; an early return added in between would
    // leave the query reserved.
    m_query = ReserveNavMeshQuery();
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (node) {
        const vantor::core::aabbox3df& local = node->getBoundingBox();
        const vector3df& scale = m_owner->GetScale();
        const vector3df centre = (local.MinEdge + local.MaxEdge) * 0.5f;
        const vector3df half = (local.MaxEdge - local.MinEdge) * 0.5f;
        const vector3df scaledCentre(centre.X * scale.X, centre.Y * scale.Y, centre.Z * scale.Z);
        const vector3df scaledHalf(half.X * scale.X, half.Y * scale.Y, half.Z * scale.Z);

        quaternion rotation;
        m_owner->GetRotationQuat(rotation);
        vector3df up(0.0f, 1.0f, 0.0f);
        RotateVectorByQuaternion(up, rotation);
        quaternion twist;
        quaternion swing;
        DecomposeSwingTwist(rotation, up, twist, swing);
        twist = InRotatedFrame(twist.normalize(), rotation);
        swing = InRotatedFrame(swing.normalize(), rotation);

        m_bounds = vantor::core::aabbox3df::empty();
        // The low three bits of corner choose the signs on X, Y and Z: corner 5 (binary 101) is
        // +X, -Y, +Z. Because both signs are tried, a negative scale gives the same box. The
        // result is relative to the owner's position, which GenerateSide adds later.
        for (int corner = 0; corner < 8; ++corner) {
            vector3df point(scaledCentre.X + ((corner & 1) != 0 ? scaledHalf.X : -scaledHalf.X),
                            scaledCentre.Y + ((corner & 2) != 0 ? scaledHalf.Y : -scaledHalf.Y),
                            scaledCentre.Z + ((corner & 4) != 0 ? scaledHalf.Z : -scaledHalf.Z));
            RotateVectorByQuaternion(point, twist);
            m_bounds.addInternalPoint(point);
        }
        const vector3df& lo = m_bounds.MinEdge;
        const vector3df& hi = m_bounds.MaxEdge;
        // Each direction points from its edge into the box, so the edge at hi.X gets -X;
        // GenerateSide subtracts it to step outwards.
        GenerateSide(m_sides[SIDE_A], {-1.0f, 0.0f, 0.0f}, {hi.X, hi.Y, lo.Z}, {hi.X, lo.Y, lo.Z}, swing);
        GenerateSide(m_sides[SIDE_B], {1.0f, 0.0f, 0.0f}, {lo.X, lo.Y, lo.Z}, {lo.X, hi.Y, lo.Z}, swing);
        GenerateSide(m_sides[SIDE_C], {0.0f, -1.0f, 0.0f}, {lo.X, hi.Y, lo.Z}, {hi.X, hi.Y, lo.Z}, swing);
        GenerateSide(m_sides[SIDE_D], {0.0f, 1.0f, 0.0f}, {hi.X, lo.Y, lo.Z}, {lo.X, lo.Y, lo.Z}, swing);
    }
    ReleaseNavMeshQuery(m_query);
    m_query = nullptr;
}

void CCoverComponent::GenerateSide(TSide& side, const vector3df& direction, const vector3df& start,
                                   const vector3df& end, const quaternion& swing) {
    const CZone* zone = m_owner->GetZone();
    const CNavMesh* mesh = zone != nullptr ? zone->GetNavMesh() : nullptr;
    if (mesh == nullptr) {
        return;
    }
    // Only the yaw turns the direction, which keeps it horizontal even for a tilted object. At 90
    // degrees (-1, 0, 0) becomes (0, -1, 0).
    const double yaw = static_cast<double>(m_owner->GetRotation().Z) * 3.14159265358979323846 / 180.0;
    const double c = std::cos(yaw);
    const double s = std::sin(yaw);
    side.direction.set(static_cast<float>(direction.X * c - direction.Y * s),
                       static_cast<float>(direction.X * s + direction.Y * c), direction.Z);

    const vector3df edge = end - start;
    const float length = edge.getLength();
    // A box without extent along this edge has length 0; the guard avoids the division and leaves
    // u a zero vector.
    const vector3df u = length != 0.0f ? edge / length : edge;
    // What remains of the edge between the two insets. It is negative for edges under 1 unit,
    // which get just their midpoint.
    const float o = length - 2.0f * kEdgeInset;
    std::vector<vector3df> places;
    if (o < 0.0f) {
        places.push_back((start + end) * 0.5f);
    } else if (o <= kPointSpacing) {
        places.push_back(start + u * kEdgeInset);
        places.push_back(end - u * kEdgeInset);
    } else {
        // An edge of length 3 leaves o = 2, so n = 2 and step = 2 / 3. The loop then makes four
        // points, at 0.5, 1.17, 1.83 and 2.5, the last one exactly an inset before the end.
        const int n = static_cast<int>(o / kPointSpacing);
        const float step = o / static_cast<float>(n + 1);
        for (int i = 0; i <= n + 1; ++i) {
            places.push_back(start + u * (step * static_cast<float>(i) + kEdgeInset));
        }
    }

    side.points.clear();
    for (const vector3df& place : places) {
        vector3df world = place;
        RotateVectorByQuaternion(world, swing);
        world += m_owner->GetPosition();
        TCoverPoint point;
        point.standingPosition = world - side.direction;
        point.coverPosition = world - side.direction * kCoverDistance;
        vector3df projected;
        uint8_t inside = 0;
        // The nearest cell may still be far away, hence the separate limits on height and
        // horizontal distance. A point that misses them is kept at its computed place with the
        // flag clear.
        if (mesh->FindNearestCell(point.standingPosition, projected, inside) >= 0) {
            const float dz = point.standingPosition.Z - projected.Z;
            const float dx = point.standingPosition.X - projected.X;
            const float dy = point.standingPosition.Y - projected.Y;
            if (std::fabs(dz) < kSnapHeight && dx * dx + dy * dy < kSnapDistanceSq) {
                point.standingPosition = projected;
                point.flags |= kFlagOnNavMesh;
            }
        }
        side.points.push_back(point);
    }
}
