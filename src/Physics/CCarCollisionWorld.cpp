/*
 * Collects the level triangles near one car into fixed slots and answers ground and wall queries
 * from them. GatherTriangles has to run first, because DropWheelProbes and FindBoxContact read
 * what the last gather left. One instance serves all cars, so a gather for another car replaces
 * the set. Triangles are converted to the car frame as they are stored. The list of cars is
 * separate state: it holds object handles and resolves them at each use.
 */
#include "Physics/CCarCollisionWorld.h"

#include "Level/LevelCollisionTriangles.h"
#include "Objects/CGameObject.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Physics/CCarBox.h"
#include "Physics/CCarPhysicsTables.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

std::unique_ptr<CCarCollisionWorld> CCarCollisionWorld::s_instance;

namespace {

// Twice the signed area of (a, b, p) seen from above (the x-z plane).
float CrossFromAbove(const vector3df& a, const vector3df& b, const vector3df& p) {
    return (b.X - a.X) * (p.Z - a.Z) - (b.Z - a.Z) * (p.X - a.X);
}

// The height of the triangle's plane above (x, z) when that point lies inside the triangle seen from above
// (edges included); false for a point outside or a triangle standing on edge.
bool HeightUnder(const SCarTriangle& triangle, float x, float z, float& height) {
    // A wall has no single height above a point, and the division by normal.Y below would blow up.
    if (std::fabs(triangle.normal.Y) < 1e-6f) {
        return false;
    }
    const vector3df p(x, 0.0f, z);
    const std::array<vector3df, 3>& c = triangle.corners;
    const float e0 = CrossFromAbove(c[0], c[1], p);
    const float e1 = CrossFromAbove(c[1], c[2], p);
    const float e2 = CrossFromAbove(c[2], c[0], p);
    // The tolerance grows with the triangle, so that a wheel on the seam of two triangles isn't
    // lost to rounding. Twice the area at 10000 gives about 0.01.
    const float slack = 1e-6f * (std::fabs(CrossFromAbove(c[0], c[1], c[2])) + 1.0f);
    // Both signs are accepted, because the corners may run either way round when seen from above.
    const bool inside = (e0 >= -slack && e1 >= -slack && e2 >= -slack) || (e0 <= slack && e1 <= slack && e2 <= slack);
    if (!inside) {
        return false;
    }
    // The plane equation solved for y: normal (0.6, 0.8, 0) and distance 40 at x = 10 give (40 -
    // 6) / 0.8 = 42.5.
    height = (triangle.planeDistance - triangle.normal.X * x - triangle.normal.Z * z) / triangle.normal.Y;
    return true;
}

// Whether a point of the triangle's plane lies inside it (edges included), whichever way the normal faces.
bool InsideTriangle(const std::array<vector3df, 3>& c, const vector3df& normal, const vector3df& p) {
    bool below = false;
    bool above = false;
    for (int i = 0; i < 3; ++i) {
        const vector3df& a = c[i];
        const vector3df& b = c[(i + 1) % 3];
        const float side = (b - a).crossProduct(p - a).dotProduct(normal);
        below = below || side < -1e-4f;
        above = above || side > 1e-4f;
    }
    // The point is outside when it lies clearly on different sides of two edges. Flipping the
    // normal flips all three signs and leaves the answer alone, which FindBoxContact needs, as it
    // turns normals without reordering corners.
    return !(below && above);
}

// The triangle in the box's frame: corners, unit normal and plane distance.
SCarTriangle InBoxFrame(const CCarBox& box, const SCarTriangle& triangle) {
    SCarTriangle local;
    for (int i = 0; i < 3; ++i) {
        local.corners[i] = box.ToBoxFrame(triangle.corners[i]);
    }
    const vector3df n = triangle.normal;
    // A direction is only rotated, not shifted by the box's position. The plane distance depends
    // on the origin, so it is computed anew from a local corner. The surface type is not carried
    // over.
    local.normal = {n.dotProduct(box.GetSide()), n.dotProduct(box.GetUp()), n.dotProduct(box.GetForward())};
    local.planeDistance = local.normal.dotProduct(local.corners[0]);
    return local;
}

} // namespace

int32_t CarSurfaceOfMaterial(int32_t material) {
    if (material < 0 || material >= CCarPhysicsTables::kSurfaceTypeCount ||
        material == CCarPhysicsTables::kSurfaceInAir) {
        // Keeping the in-air value off real triangles lets DropWheelProbes use it as the mark for
        // no ground found yet.
        return 0;
    }
    return material;
}

CCarCollisionWorld& CCarCollisionWorld::Get() {
    if (!s_instance) {
        // The constructor is private, so std::make_unique could not call it.
        s_instance.reset(new CCarCollisionWorld);
    }
    return *s_instance;
}

void CCarCollisionWorld::Destroy() {
    // References from an earlier Get dangle after this; the next Get builds a new world with no
    // cars and no triangles.
    s_instance.reset();
}

CCarCollisionWorld::~CCarCollisionWorld() = default;

namespace {

CCarPhysicsComponent* CarOf(const ObjectHandle& handle) {
    const CGameObject* object = handle.Get();
    // Gives null when the object is gone or carries no car component, so callers can compare or
    // filter on the pointer alone.
    return object != nullptr ? dynamic_cast<CCarPhysicsComponent*>(object->GetComponent(CCarPhysicsComponent::kTypeId))
                             : nullptr;
}

} // namespace

void CCarCollisionWorld::RegisterCar(const CCarPhysicsComponent& car) {
    const ObjectHandle handle = car.GetOwner() != nullptr ? car.GetOwner()->GetHandle() : ObjectHandle();
    // The handle must lead back to this very component. A car that can't be found through its
    // owner is left out, since later lookups would not find it either.
    if (CarOf(handle) == &car && !IsCarRegistered(car)) {
        m_cars.push_back(handle);
    }
}

bool CCarCollisionWorld::IsCarRegistered(const CCarPhysicsComponent& car) const {
    return std::any_of(m_cars.begin(), m_cars.end(), [&car](const ObjectHandle& handle) { return CarOf(handle) == &car; });
}

std::vector<CCarPhysicsComponent*> CCarCollisionWorld::GetCars() {
    // Stale handles go first, so the loop below resolves just live cars and the result holds no
    // null. The order of registration is kept.
    std::erase_if(m_cars, [](const ObjectHandle& handle) { return CarOf(handle) == nullptr; });
    std::vector<CCarPhysicsComponent*> cars;
    cars.reserve(m_cars.size());
    for (const ObjectHandle& handle : m_cars) {
        cars.push_back(CarOf(handle));
    }
    return cars;
}

void CCarCollisionWorld::ClearCars() {
    m_cars.clear();
}

void CCarCollisionWorld::ClearCarsOfLevel() {
    if (s_instance) {
        s_instance->ClearCars();
    }
}

int CCarCollisionWorld::GatherTriangles(const CCarBox& box, float probeDrop, float sweep, bool& overflowLogged) {
    // The bounds are those of the box's last Update; this method doesn't refresh them.
    vantor::core::aabbox3df reach = box.worldBounds;
    if (reach.isEmpty()) {
        m_triangleCount = 0;
        m_shootThroughCount = 0;
        return 0;
    }
    // Downwards the sweep adds nothing; there the probe drop extends the reach instead.
    reach.MinEdge -= vantor::core::vector3df(sweep, 0.0f, sweep);
    reach.MaxEdge += vantor::core::vector3df(sweep, sweep, sweep);
    // A box whose lowest point is at 20 reaches down to -9980 with the normal drop. One at -500
    // with the deep drop would reach -100500 and is held at -100000.
    reach.MinEdge.Y = std::max(reach.MinEdge.Y - probeDrop, kLowerBound);
    // Exchanging y and z in both edges keeps each minimum below its maximum, so the box stays
    // valid in scene space.
    CollectLevelCollisionTriangles({SwapCarFrame(reach.MinEdge), SwapCarFrame(reach.MaxEdge)}, m_found);
    std::size_t ordinary = 0;
    std::size_t shootThrough = 0;
    m_triangleCount = 0;
    m_shootThroughCount = 0;
    for (std::size_t i = 0; i < m_found.triangles.size(); ++i) {
        const bool glass = CPhysicsWorld::IsShootThroughMaterial(m_found.materials[i]);
        std::size_t& found = glass ? shootThrough : ordinary;
        // Counted before the slot check, so the total includes dropped triangles: 520 ordinary
        // ones keep 500 but add 520 to the result.
        ++found;
        std::size_t& count = glass ? m_shootThroughCount : m_triangleCount;
        // When the slots are full, the first triangles in the level's order stay, not the nearest.
        // The loop goes on, because the other kind may still have room.
        if (count == (glass ? m_shootThrough.size() : m_triangles.size())) {
            continue;
        }
        SCarTriangle& slot = (glass ? m_shootThrough.data() : m_triangles.data())[count++];
        const vantor::core::triangle3df& triangle = m_found.triangles[i];
        slot.corners = {SwapCarFrame(triangle.pointA), SwapCarFrame(triangle.pointB), SwapCarFrame(triangle.pointC)};
        // Exchanging y and z mirrors the triangle: the normal of its corners' winding turns round.
        slot.normal = -SwapCarFrame(m_found.normals[i]);
        slot.planeDistance = slot.normal.dotProduct(slot.corners[0]);
        slot.surface = CarSurfaceOfMaterial(m_found.materials[i]);
    }
    if ((ordinary > kTriangleSlots || shootThrough > kShootThroughSlots) && !overflowLogged) {
        overflowLogged = true;
        vantor::os::Printer::logf(vantor::ELL_WARNING,
                                  "Car collision: %zu and %zu triangles around a car, %d and %d kept\n", ordinary,
                                  shootThrough, kTriangleSlots, kShootThroughSlots);
    }
    return static_cast<int>(ordinary + shootThrough);
}

void CCarCollisionWorld::DropWheelProbes(CCarBox& box, bool deep) const {
    // The wheel points start from the box's pose again, whatever the last probe left in them.
    box.dirtyFlags |= CCarBox::kMoved;
    box.Update();
    // The triangles must have been gathered with at least this drop, or ground further down is
    // missing from the set and the wheel counts as in the air.
    const float drop = deep ? kDeepProbeDrop : kProbeDrop;
    for (int wheel = 0; wheel < 4; ++wheel) {
        vector3df& point = box.wheelPoints[wheel];
        // The ceiling keeps a bridge overhead from being taken for the ground. For a wheel point
        // at 100 and a box height of 140 it is 170, so of surfaces at 90, 120 and 400 the one at
        // 120 wins.
        const float top = point.Y + box.height * 0.5f;
        const float bottom = std::max(point.Y - drop, kLowerBound);
        float ground = bottom;
        int32_t surface = CCarPhysicsTables::kSurfaceInAir;
        vector3df normal;
        for (const std::span<const SCarTriangle> triangles : {GetTriangles(), GetShootThroughTriangles()}) {
            for (const SCarTriangle& triangle : triangles) {
                float height = 0.0f;
                // Equal heights matter just for ground lying exactly at the bottom of the probe,
                // which still counts when nothing was found before. Among equal heights above
                // that, the first triangle stays.
                if (HeightUnder(triangle, point.X, point.Z, height) && height <= top &&
                    (height > ground || (height == ground && surface == CCarPhysicsTables::kSurfaceInAir))) {
                    ground = height;
                    surface = triangle.surface;
                    // The exchange of y and z leaves a floor that faces up in the scene with
                    // normal (0, -1, 0), so it is turned to point up for the wheel.
                    normal = triangle.normal.Y < 0.0f ? -triangle.normal : triangle.normal;
                }
            }
        }
        point.Y = ground;
        box.wheelSurface[wheel] = surface;
        box.wheelNormal[wheel] = normal;
    }
}

bool CCarCollisionWorld::SegmentTest(const vector3df& /*from*/, const vector3df& /*to*/) const {
    return false;
}

bool CCarCollisionWorld::FindBoxContact(const CCarBox& box, SCarBoxContact& contact) const {
    const float halfHeight = box.height * 0.5f;
    const float left = -box.halfWidth[1];
    const float right = box.halfWidth[0];
    // This is also the midpoint of both diagonals below.
    const vector3df centre((right + left) * 0.5f, halfHeight, (box.frontLength - box.rearLength) * 0.5f);
    // The box's two horizontal diagonals at half its height.
    const std::array<std::array<vector3df, 2>, 2> segments = {
        {{vector3df(left, halfHeight, -box.rearLength), vector3df(right, halfHeight, box.frontLength)},
         {vector3df(right, halfHeight, -box.rearLength), vector3df(left, halfHeight, box.frontLength)}}};
    float deepest = 0.0f;
    for (const std::span<const SCarTriangle> triangles : {GetTriangles(), GetShootThroughTriangles()}) {
        for (const SCarTriangle& world : triangles) {
            // Works in the box's own frame, where the extents are plain limits on x, y and z. The
            // box's rotation must be up to date, so Update has to come before this.
            SCarTriangle local = InBoxFrame(box, world);
            // The triangle's bounds against the box's extents first.
            vantor::core::aabbox3df bounds(local.corners[0], local.corners[0]);
            bounds.addInternalPoint(local.corners[1]);
            bounds.addInternalPoint(local.corners[2]);
            if (bounds.MaxEdge.X < left || bounds.MinEdge.X > right || bounds.MaxEdge.Y < 0.0f ||
                bounds.MinEdge.Y > box.height || bounds.MaxEdge.Z < -box.rearLength ||
                bounds.MinEdge.Z > box.frontLength) {
                continue;
            }
            // The normal faces the box's middle.
            if (local.normal.dotProduct(centre) - local.planeDistance < 0.0f) {
                // Normal and distance change sign together, which describes the same plane seen
                // from its other side.
                local.normal = -local.normal;
                local.planeDistance = -local.planeDistance;
            }
            for (const std::array<vector3df, 2>& segment : segments) {
                const vector3df direction = segment[1] - segment[0];
                const float along = local.normal.dotProduct(direction);
                // A diagonal parallel to the plane has no single crossing point, and the division
                // below needs a value away from zero.
                if (std::fabs(along) <= 0.000001f) {
                    continue;
                }
                // With 200 before and behind, 100 to each side and a wall at z = 150, the normal
                // is (0, 0, -1) and the distance -150. Then t = (-150 - 200) / -400 = 0.875, which
                // puts the crossing at x = 75.
                const float t = (local.planeDistance - local.normal.dotProduct(segment[0])) / along;
                if (t < 0.0f || t > 1.0f) {
                    continue;
                }
                const vector3df crossing = segment[0] + direction * t;
                if (!InsideTriangle(local.corners, local.normal, crossing)) {
                    continue;
                }
                // The end behind the plane tells how deep the box reaches through it.
                const float depth = -std::min(local.normal.dotProduct(segment[0]) - local.planeDistance,
                                              local.normal.dotProduct(segment[1]) - local.planeDistance);
                // The part of the normal along the box's up axis is left out, so the floor under a
                // level box gives a push of zero length and is no contact.
                const vector3df push =
                    box.GetSide() * (local.normal.X * depth) + box.GetForward() * (local.normal.Z * depth);
                const float length = push.getLength();
                // The strict comparison also rules out a zero length before the division below.
                // The contact is written just for a longer push, so it stays untouched when the
                // result is false.
                if (length > deepest) {
                    deepest = length;
                    contact.push = push;
                    contact.normal = push / length;
                    contact.point = box.position + box.GetSide() * crossing.X + box.GetUp() * crossing.Y +
                                    box.GetForward() * crossing.Z;
                }
            }
        }
    }
    return deepest > 0.0f;
}
