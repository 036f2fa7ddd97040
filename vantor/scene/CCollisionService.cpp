/*
 * Answers geometric questions for a scene: segment against triangles, a moving ellipsoid against
 * triangles, screen positions to rays and back, and which node's box a segment passes. The
 * triangle queries first copy candidates from a source into one shared buffer, so a later query
 * overwrites what an earlier one gathered. The ellipsoid query runs in a space scaled by the
 * radii, where the ellipsoid is a unit sphere, and recurses once per slide with its state in one
 * SCollisionData. The screen queries depend on the driver's current render target and on the
 * camera's stored matrices and frustum. The picks all end in one subtree walk that brings the
 * segment into each candidate node's local space.
 */
#include "vantor/scene/CCollisionService.h"

#include "vantor/core/GeometryHelpers.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/ITriangleSource.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vantor::scene {

namespace {

constexpr int kMaxSlideDepth = 6;

// Takes its argument by value, because normalize works in place and the callers' vectors must stay
// as they are.
core::vector3df normalized(core::vector3df v) {
    return v.normalize();
}

// Component by component: leads from the unit-sphere space back to world units when b holds the
// radii.
core::vector3df multiply(const core::vector3df& a, const core::vector3df& b) {
    return {a.X * b.X, a.Y * b.Y, a.Z * b.Z};
}

// The way into the unit-sphere space. No component of b may be zero; collideEllipsoid turns zero
// radii away before it calls this.
core::vector3df divide(const core::vector3df& a, const core::vector3df& b) {
    return {a.X / b.X, a.Y / b.Y, a.Z / b.Z};
}

// The smaller root of a x^2 + b x + c in (0, limit), if any.
bool lowestRoot(float a, float b, float c, float limit, float& root) {
    // With a zero (motion along an edge, or an edge of no length) the divisions below give
    // infinities or NaN, which fail both range tests, so the answer is no root.
    const float determinant = b * b - 4.0f * a * c;
    if (determinant < 0.0f) {
        return false;
    }
    const float squareRoot = std::sqrt(determinant);
    float r1 = (-b - squareRoot) / (2.0f * a);
    float r2 = (-b + squareRoot) / (2.0f * a);
    // A negative a, which the edge test passes in, reverses the order of the roots. For -2, 3, -1
    // the formulas give r1 = 1 and r2 = 0.5; after the swap 0.5 is tried first.
    if (r1 > r2) {
        std::swap(r1, r2);
    }
    if (r1 > 0.0f && r1 < limit) {
        root = r1;
        return true;
    }
    if (r2 > 0.0f && r2 < limit) {
        root = r2;
        return true;
    }
    return false;
}

// The sign-bit test of a point against a triangle's plane region (the point is on the plane).
bool isPointInTrianglePlaneRegion(const core::vector3df& q, const core::triangle3df& triangle) {
    const core::vector3df e1 = triangle.pointB - triangle.pointA;
    const core::vector3df e2 = triangle.pointC - triangle.pointA;
    const core::vector3df r = q - triangle.pointA;
    const float a = e1.dotProduct(e1);
    const float b = e1.dotProduct(e2);
    const float c = e2.dotProduct(e2);
    const float d = r.dotProduct(e1);
    const float e = r.dotProduct(e2);
    // x and y are the barycentric weights of B and C, both multiplied by a * c - b * b, which
    // saves a division; z is negative while their sum stays below that factor. With A (0,0,0), B
    // (1,0,0), C (0,1,0) and q (0.25,0.25,0), x and y are 0.25 and z is -0.5: inside.
    const float x = d * c - e * b;
    const float y = e * a - d * b;
    const float z = x + y - (a * c - b * b);
    // Sign bits make the borders uneven: a zero z, on the edge from B to C, counts as outside,
    // while a positive zero x or y, on the edges at A, counts as inside.
    return std::signbit(z) && !std::signbit(x) && !std::signbit(y);
}

} // namespace

// Either argument may be null: the queries that need the manager or the driver test for it and
// return their empty answers.
CCollisionService::CCollisionService(CSceneManager* manager, video::IVideoDriver* driver)
    : m_sceneManager(manager), m_driver(driver) {}

uint32_t CCollisionService::gatherTriangles(const ITriangleSource& source, const core::aabbox3df& box,
                                            const core::matrix4* transform) {
    // Sized for the source's full triangle count, not for those in the box, so a box that excludes
    // nothing still fits. The contents hold until the next call.
    m_triangles.resize(source.getTriangleCount());
    uint32_t count = 0;
    source.getTriangles(m_triangles.data(), static_cast<uint32_t>(m_triangles.size()), count, box, transform);
    // A source never gets to report more triangles than the buffer holds.
    return std::min(count, static_cast<uint32_t>(m_triangles.size()));
}

// Tests each gathered triangle with the cheap rejections first: box, plane distance, then the
// point itself. Triangles are hit from both sides, since the sign of the normal is not tested. The
// two outputs are written only when a hit is found. A segment of zero length hits nothing, because
// no squared distance is below zero.
bool CCollisionService::findLineCollision(const core::line3df& segment, const ITriangleSource* source,
                                          core::vector3df& outPoint, core::triangle3df& outTriangle) {
    if (source == nullptr) {
        return false;
    }
    core::aabbox3df box(segment.start, segment.start);
    box.addInternalPoint(segment.end);
    const uint32_t count = gatherTriangles(*source, box, nullptr);

    const core::vector3df& s = segment.start;
    const core::vector3df& e = segment.end;
    const core::vector3df direction = normalized(e - s);
    const float lengthSQ = (e - s).getLengthSQ();
    // A squared distance from the start, as are the values compared with it.
    float best = FLT_MAX;
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        const core::triangle3df& triangle = m_triangles[i];
        const core::vector3df& a = triangle.pointA;
        const core::vector3df& b = triangle.pointB;
        const core::vector3df& c = triangle.pointC;
        // The source may return triangles outside the box. One whose corners all lie beyond the
        // same face of the box cannot touch the segment.
        if ((a.X > box.MaxEdge.X && b.X > box.MaxEdge.X && c.X > box.MaxEdge.X) ||
            (a.X < box.MinEdge.X && b.X < box.MinEdge.X && c.X < box.MinEdge.X) ||
            (a.Y > box.MaxEdge.Y && b.Y > box.MaxEdge.Y && c.Y > box.MaxEdge.Y) ||
            (a.Y < box.MinEdge.Y && b.Y < box.MinEdge.Y && c.Y < box.MinEdge.Y) ||
            (a.Z > box.MaxEdge.Z && b.Z > box.MaxEdge.Z && c.Z > box.MaxEdge.Z) ||
            (a.Z < box.MinEdge.Z && b.Z < box.MinEdge.Z && c.Z < box.MinEdge.Z)) {
            continue;
        }
        const core::vector3df normal = normalized(triangle.getNormal());
        // Every point of the triangle lies at least as far from the start as the triangle's plane does, so a
        // plane at the best distance or farther cannot give a nearer hit. (Corner distances are no bound: a
        // large triangle can pass close to the start with all three corners far away.)
        const float planeDistance = normal.dotProduct(s) - normal.dotProduct(a);
        if (best <= planeDistance * planeDistance) {
            continue;
        }
        const float k = normal.dotProduct(direction);
        // The segment runs almost parallel to the plane; dividing by k would throw the point far
        // off or give no number at all.
        if (std::fabs(k) <= 1e-6f) {
            continue;
        }
        // planeDistance is signed, so this works from either side. With normal (0,1,0), the start
        // at height 5, the plane at height 2 and direction (0,-1,0), planeDistance is 3 and k is
        // -1, so the point lies 3 along the direction.
        const core::vector3df p = s + direction * (-planeDistance / k);
        if (!IsPointInTriangle(triangle, p)) {
            continue;
        }
        const float distanceSQ = (p - s).getLengthSQ();
        // p is on the endless line, and being closer than the full length to both ends places it
        // between them. On a segment from 0 to 10, a point at 4 gives 16 and 36, both below 100; a
        // point at -2 gives 4 and 144 and is refused.
        if (distanceSQ < lengthSQ && (p - e).getLengthSQ() < lengthSQ && distanceSQ < best) {
            outPoint = p;
            outTriangle = triangle;
            best = distanceSQ;
            found = true;
        }
    }
    return found;
}

// Divides positions and velocities by the radii, so that the ellipsoid becomes a sphere of radius
// 1, and multiplies the result back at the end. With radii (2,4,2), position (10,8,6) becomes
// (5,2,3). The movement pass comes first and the gravity pass starts where it ended.
core::vector3df CCollisionService::collideEllipsoid(const ITriangleSource* source, const core::vector3df& position,
                                                    const core::vector3df& radii, const core::vector3df& velocity,
                                                    core::triangle3df& outTriangle, bool& outFalling,
                                                    float slidingSpeed, const core::vector3df& gravity) {
    if (source == nullptr || radii.X == 0.0f || radii.Y == 0.0f || radii.Z == 0.0f) {
        return position;
    }
    SCollisionData data;
    data.radii = radii;
    data.worldVelocity = velocity;
    data.worldPosition = position;
    data.slidingSpeed = slidingSpeed;
    data.source = source;

    core::vector3df result = collideWithWorld(data, 0, divide(position, radii), divide(velocity, radii));
    outFalling = false;
    if (gravity != core::vector3df(0.0f, 0.0f, 0.0f)) {
        // The world-unit values feed the box that collideWithWorld gathers with, so they must
        // follow the start and motion of the second pass. The hit count restarts as well, or a
        // wall touched while moving would pass for ground.
        data.worldPosition = multiply(result, radii);
        data.worldVelocity = gravity;
        data.triangleHits = 0;
        result = collideWithWorld(data, 0, result, divide(gravity, radii));
        outFalling = data.triangleHits == 0;
    }
    // With gravity this counts the second pass only, otherwise the first. With no hit outTriangle
    // keeps the caller's value.
    if (data.triangleHits != 0) {
        outTriangle = core::triangle3df(multiply(data.intersectionTriangle.pointA, radii),
                                        multiply(data.intersectionTriangle.pointB, radii),
                                        multiply(data.intersectionTriangle.pointC, radii));
    }
    return multiply(result, radii);
}

// Moves the sphere up to the nearest contact, turns the rest of the motion into a slide along the
// contact plane and calls itself with that. Position and velocity are in unit-sphere space, while
// data.worldPosition and data.worldVelocity stay in world units and unchanged through the
// recursion.
core::vector3df CCollisionService::collideWithWorld(SCollisionData& data, int depth, const core::vector3df& position,
                                                    const core::vector3df& velocity) {
    // Depths 0 to 5 test triangles; at 6 the remaining slide is dropped and the sphere stays where
    // the last step left it. This ends the recursion in corners, where one slide leads into the
    // next.
    if (depth >= kMaxSlideDepth) {
        return position;
    }
    // The nearest-hit state starts afresh at each depth. triangleHits and intersectionTriangle are
    // left alone, as collideEllipsoid reads them after the whole pass.
    data.velocity = velocity;
    data.normalizedVelocity = normalized(velocity);
    data.basePoint = position;
    data.found = false;
    data.nearestDistance = FLT_MAX;

    core::aabbox3df box(data.worldPosition, data.worldPosition);
    box.addInternalPoint(data.worldPosition + data.worldVelocity);
    // The position is the ellipsoid's centre, so the swept box has to grow by the radii to take in
    // its surface.
    box.MinEdge -= data.radii;
    box.MaxEdge += data.radii;
    // Scales the triangles into unit-sphere space as they are gathered; the box itself is passed
    // in world units.
    core::matrix4 toEllipsoidSpace;
    toEllipsoidSpace[0] = 1.0f / data.radii.X;
    toEllipsoidSpace[5] = 1.0f / data.radii.Y;
    toEllipsoidSpace[10] = 1.0f / data.radii.Z;
    const uint32_t count = gatherTriangles(*data.source, box, &toEllipsoidSpace);
    for (uint32_t i = 0; i < count; ++i) {
        testTriangle(data, m_triangles[i]);
    }
    if (!data.found) {
        return position + velocity;
    }

    const core::vector3df destination = position + velocity;
    core::vector3df newBase = position;
    const float veryClose = data.slidingSpeed;
    // Stops short of the surface by veryClose: with a nearest distance of 0.8 and a slidingSpeed
    // of 0.1 the sphere advances 0.7. The contact point is pulled back by the same amount, so that
    // the direction from it to the centre stays that of the real contact. When already closer than
    // that, the sphere does not advance.
    if (data.nearestDistance >= veryClose) {
        core::vector3df move = velocity;
        move.normalize();
        newBase = data.basePoint + move * (data.nearestDistance - veryClose);
        data.intersectionPoint -= data.normalizedVelocity * veryClose;
    }
    const core::vector3df& slideOrigin = data.intersectionPoint;
    // Points from the contact to the sphere's centre. At a corner or an edge this differs from the
    // triangle's normal, which lets the sphere round it.
    const core::vector3df slideNormal = normalized(newBase - data.intersectionPoint);
    // Projects the destination onto the plane through the contact. With slideNormal (0,1,0),
    // contact (1,0,0) and destination (3,-2,0), the new destination is (3,0,0) and the slide
    // (2,0,0).
    const core::vector3df slidDestination =
        destination - slideNormal * (slideNormal.dotProduct(destination) - slideNormal.dotProduct(slideOrigin));
    const core::vector3df slide = slidDestination - data.intersectionPoint;
    if (slide.getLength() < veryClose) {
        return newBase;
    }
    return collideWithWorld(data, depth + 1, newBase, slide);
}

// Sweeps the unit sphere along data.velocity against one triangle and records the contact in data
// if it is nearer than the one held. The inside of the triangle is tried first, then its corners,
// then its edges. Times run from 0 at the base point to 1 at the end of the motion.
void CCollisionService::testTriangle(SCollisionData& data, const core::triangle3df& triangle) {
    const core::vector3df normal = normalized(triangle.getNormal());
    if (normal.dotProduct(data.normalizedVelocity) > 0.0f) {
        return; // the triangle faces away
    }
    const core::vector3df& base = data.basePoint;
    const core::vector3df& velocity = data.velocity;
    const float distance = normal.dotProduct(base) - normal.dotProduct(triangle.pointA);
    const float normalDotVelocity = normal.dotProduct(velocity);

    bool embedded = false;
    float t0 = 0.0f;
    // Motion parallel to the plane has no time of entry. The sphere then either stays clear of the
    // plane or cuts it all the way, and in the latter case only corners and edges can be struck.
    if (std::fabs(normalDotVelocity) <= 1e-6f) {
        if (std::fabs(distance) >= 1.0f) {
            return;
        }
        embedded = true;
    } else {
        // The times at which the centre is 1 behind and 1 in front of the plane. With distance 3
        // and normalDotVelocity -4 they are 1 and 0.5; after the swap contact begins at 0.5, where
        // the distance is 3 - 2 = 1.
        t0 = (-1.0f - distance) / normalDotVelocity;
        float t1 = (1.0f - distance) / normalDotVelocity;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        if (t0 > 1.0f || t1 < 0.0f) {
            return;
        }
        // A sphere that already overlaps the plane makes contact at time 0, not in the past.
        t0 = std::max(t0, 0.0f);
    }

    bool hit = false;
    float hitTime = 1.0f;
    core::vector3df hitPoint;
    if (!embedded) {
        const core::vector3df planePoint = base - normal + velocity * t0;
        if (isPointInTrianglePlaneRegion(planePoint, triangle)) {
            hit = true;
            hitTime = t0;
            hitPoint = planePoint;
        }
    }
    // A contact inside the triangle is also the earliest possible one, so corners and edges matter
    // only without it.
    if (!hit) {
        const float velocitySQ = velocity.getLengthSQ();
        // Corners in order: the first whose root lies in (0, 1) is taken.
        const core::vector3df* corners[3] = {&triangle.pointA, &triangle.pointB, &triangle.pointC};
        for (const core::vector3df* corner : corners) {
            // Solves for the time at which the centre is exactly 1 away from the corner. A
            // negative c means that the corner is already inside the sphere.
            const float b = 2.0f * velocity.dotProduct(base - *corner);
            const float c = (*corner - base).getLengthSQ() - 1.0f;
            float root;
            if (lowestRoot(velocitySQ, b, c, 1.0f, root)) {
                hit = true;
                hitTime = root;
                hitPoint = *corner;
                break;
            }
        }
        const core::vector3df* edges[3][2] = {{&triangle.pointA, &triangle.pointB},
                                              {&triangle.pointB, &triangle.pointC},
                                              {&triangle.pointC, &triangle.pointA}};
        for (const auto& edge : edges) {
            const core::vector3df edgeVector = *edge[1] - *edge[0];
            const core::vector3df baseToStart = *edge[0] - base;
            const float edgeSQ = edgeVector.getLengthSQ();
            const float edgeDotVelocity = edgeVector.dotProduct(velocity);
            const float edgeDotBaseToStart = edgeVector.dotProduct(baseToStart);
            // The same question for the endless line through the edge. This a is zero or negative,
            // hence the root swap in lowestRoot.
            const float a = edgeSQ * -velocitySQ + edgeDotVelocity * edgeDotVelocity;
            const float b =
                edgeSQ * (2.0f * velocity.dotProduct(baseToStart)) - 2.0f * edgeDotVelocity * edgeDotBaseToStart;
            const float c = edgeSQ * (1.0f - baseToStart.getLengthSQ()) + edgeDotBaseToStart * edgeDotBaseToStart;
            float root;
            // With hitTime as the limit, an edge replaces a corner or an earlier edge only when it
            // is struck sooner. An edge of zero length yields no root, so the division by edgeSQ
            // is not reached.
            if (lowestRoot(a, b, c, hitTime, root)) {
                const float f = (edgeDotVelocity * root - edgeDotBaseToStart) / edgeSQ;
                // f is the contact's place along the edge, 0 at its start and 1 at its end; beyond
                // that the sphere touches only the line's extension.
                if (f >= 0.0f && f <= 1.0f) {
                    hit = true;
                    hitTime = root;
                    hitPoint = *edge[0] + edgeVector * f;
                }
            }
        }
    }
    if (!hit) {
        return;
    }
    // Time becomes distance in unit-sphere space, the measure collideWithWorld compares with
    // slidingSpeed.
    const float hitDistance = hitTime * velocity.getLength();
    if (data.found && data.nearestDistance <= hitDistance) {
        return; // an earlier triangle wins ties
    }
    data.nearestDistance = hitDistance;
    data.intersectionPoint = hitPoint;
    data.found = true;
    data.intersectionTriangle = triangle;
    ++data.triangleHits;
}

bool CCollisionService::getViewport(core::rect<int>& viewport) const {
    const video::IRenderTarget* target = m_driver ? m_driver->getCurrentRenderTarget() : nullptr;
    if (target == nullptr) {
        return false;
    }
    viewport = target->getViewport();
    return true;
}

core::line3df CCollisionService::getRayFromScreenPosition(const core::vector2di& position, ICameraSceneNode* camera) {
    core::line3df ray;
    if (m_sceneManager == nullptr) {
        return ray;
    }
    if (camera == nullptr) {
        camera = m_sceneManager->getActiveCamera().get();
    }
    core::rect<int> viewport;
    // An empty viewport would divide by zero below, so it gives the zero segment, which
    // pickNodeAtScreenPosition takes as no ray.
    if (camera == nullptr || !getViewport(viewport) || viewport.getWidth() == 0 || viewport.getHeight() == 0) {
        return ray;
    }
    const SViewFrustum& frustum = camera->getViewFrustum();
    const core::vector3df farLeftUp = frustum.getFarLeftUp();
    const core::vector3df right = frustum.getFarRightUp() - farLeftUp;
    const core::vector3df down = frustum.getFarLeftDown() - farLeftUp;
    // Positions are in the render target's pixels: the viewport's origin is taken off first.
    const float dx = static_cast<float>(position.X - viewport.UpperLeftCorner.X) / viewport.getWidth();
    const float dy = static_cast<float>(position.Y - viewport.UpperLeftCorner.Y) / viewport.getHeight();
    // dx and dy are fractions of the viewport from its upper left corner. For an 800 by 600
    // viewport at (100,50), position (500,350) gives 0.5 and 0.5, the middle of the far plane.
    ray.end = farLeftUp + right * dx + down * dy;
    ray.start = frustum.cameraPosition;
    // Orthogonal rays run parallel, so the start moves off the camera position by the same offset
    // from the middle as the end.
    if (camera->isOrthogonal()) {
        ray.start += right * (dx - 0.5f) + down * (dy - 0.5f);
    }
    return ray;
}

core::vector2di CCollisionService::getScreenPosition(const core::vector3df& point, ICameraSceneNode* camera) {
    if (m_sceneManager == nullptr || !m_driver) {
        return {-1000, -1000};
    }
    if (camera == nullptr) {
        camera = m_sceneManager->getActiveCamera().get();
    }
    core::rect<int> viewport;
    if (camera == nullptr || !getViewport(viewport)) {
        return {-1000, -1000};
    }
    const core::matrix4 m = camera->getProjectionMatrix() * camera->getViewMatrix();
    const float w = m[3] * point.X + m[7] * point.Y + m[11] * point.Z + m[15];
    // A negative w marks a point behind the camera, which the division would mirror onto the
    // screen.
    if (w < 0.0f) {
        return {-10000, -10000};
    }
    // Despite its name this is the factor of the perspective division, not a depth; a w of zero is
    // replaced by a factor of 1.
    const float z = w == 0.0f ? 1.0f : 1.0f / w;
    // Maps -1 to 1 onto the viewport, with y turned over because screen rows count downwards. For
    // an 800 by 600 viewport at the origin, x = 1, y = 1 and w = 2 give 400 + 200 = 600 and 300 -
    // 150 = 150.
    const int halfWidth = viewport.getWidth() / 2;
    const int halfHeight = viewport.getHeight() / 2;
    const float x = m[0] * point.X + m[4] * point.Y + m[8] * point.Z + m[12];
    const float y = m[1] * point.X + m[5] * point.Y + m[9] * point.Z + m[13];
    // In the render target's pixels, as getRayFromScreenPosition takes them.
    return {viewport.UpperLeftCorner.X + halfWidth + static_cast<int>(halfWidth * x * z + 0.5f),
            viewport.UpperLeftCorner.Y + halfHeight - static_cast<int>(y * z * halfHeight + 0.5f)};
}

Ptr<ISceneNode> CCollisionService::pickNodeAtScreenPosition(const core::vector2di& position, uint32_t mask,
                                                            bool skipDebugObjects) {
    const core::line3df ray = getRayFromScreenPosition(position, nullptr);
    if (ray.start == ray.end) {
        return nullptr;
    }
    return pickNodeOnRay(ray, mask, skipDebugObjects, nullptr);
}

Ptr<ISceneNode> CCollisionService::pickNodeInCameraView(ICameraSceneNode* camera, uint32_t mask,
                                                        bool skipDebugObjects) {
    if (camera == nullptr) {
        return nullptr;
    }
    const core::vector3df start = camera->getAbsolutePosition();
    // Follows the line from the camera to its target for the length of the far distance; no
    // viewport or render target is needed.
    const core::vector3df end = start + normalized(camera->getTarget() - start) * camera->getZFar();
    return pickNodeOnRay(core::line3df(start, end), mask, skipDebugObjects, nullptr);
}

Ptr<ISceneNode> CCollisionService::pickNodeOnRay(const core::line3df& segment, uint32_t mask, bool skipDebugObjects,
                                                 ISceneNode* start) {
    if (start == nullptr) {
        start = m_sceneManager != nullptr ? m_sceneManager->getRootSceneNode() : nullptr;
    }
    if (start == nullptr) {
        return nullptr;
    }
    return Ptr<ISceneNode>(pickNearest(segment, mask, skipDebugObjects, start, false));
}

Ptr<ISceneNode> CCollisionService::pickNodeInSubtree(const core::line3df& segment, ISceneNode* root) {
    return root != nullptr ? Ptr<ISceneNode>(pickNearest(segment, 0, false, root, true)) : nullptr;
}

// Walks the subtree and keeps the node whose farthest box corner is nearest to the segment's
// start, not the one whose box is entered first. An object thus wins over the room around it: 100
// for its farthest corner beats 2500 for the room's. On equal values the node visited first stays.
ISceneNode* CCollisionService::pickNearest(const core::line3df& segment, uint32_t mask, bool skipDebugObjects,
                                           ISceneNode* start, bool includeStart) {
    constexpr uint32_t visibleBits = ESNF_VISIBLE | ESNF_PARENT_VISIBLE;
    float best = FLT_MAX;
    ISceneNode* result = nullptr;
    start->walkSubtree([&](ISceneNode& node) {
        // Comes before the visibility test, so a hidden start node that is no candidate does not
        // stop the walk.
        if (&node == start && !includeStart) {
            return EWalk::Continue; // only the start node's descendants are candidates
        }
        const uint32_t flags = node.getFlags();
        // Both bits are required; a node lacking either drops out with its whole subtree.
        if ((flags & visibleBits) != visibleBits) {
            return EWalk::SkipChildren;
        }
        if ((skipDebugObjects && node.isDebugObject()) || (mask != 0 && (flags & mask) == 0)) {
            return EWalk::Continue;
        }
        core::matrix4 toNode;
        // Without an inverse the segment cannot be brought into the node's space, and the node's
        // subtree is left out too.
        if (!node.getAbsoluteTransformation().getInverse(toNode)) {
            return EWalk::SkipChildren;
        }
        // Moving the segment instead of the box keeps the box aligned to the axes, which the
        // clipping relies on.
        const core::line3df local(toNode.transformVect(segment.start), toNode.transformVect(segment.end));
        const core::aabbox3df& box = node.getBoundingBox();
        float t0;
        float t1;
        if (ClipSegmentToBox(box, local, t0, t1)) {
            float farthest = 0.0f;
            for (int corner = 0; corner < 8; ++corner) {
                farthest = std::max(farthest, box.getCorner(corner).getDistanceFromSQ(local.start));
            }
            if (farthest < best) {
                best = farthest;
                result = &node;
            }
        }
        return EWalk::Continue;
    });
    return result;
}

} // namespace vantor::scene
