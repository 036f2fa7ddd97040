/*
 * Decides whether capsules, spheres and a six-plane volume overlap, and finds the points where the
 * shapes come closest. Capsule pairs go through SegmentSegmentClosest and capsule-sphere pairs
 * through closestPointOnSegment; both then compare a squared distance with the squared sum of the
 * radii, so the answer needs no square root. The variants that place a contact point pass the
 * closest point through clampToRadius, scaled by the shared g_contactFactor, which moves the
 * contact but does not affect the hit result. Those points are written on a miss too, whereas the
 * plane tests write theirs only when they answer true.
 */
#include "Math/CapsuleTests.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kDegenerateLengthSq = 0.001f;

float g_contactFactor = 0.2f;

// Projects p onto the line and clamps the parameter, so a point beyond an end gives that end. With
// a0 (0, 0, 0), a1 (4, 0, 0) and p (6, 1, 0), 24 / 16 = 1.5 clamps to 1 and the answer is a1.
vector3df closestPointOnSegment(const vector3df& a0, const vector3df& a1, const vector3df& p) {
    const vector3df d = a1 - a0;
    const float lengthSq = d.getLengthSQ();
    // Guards the division below; a segment without length has a0 as its only point.
    if (lengthSq == 0.0f) {
        return a0;
    }
    const float s = std::clamp((p - a0).dotProduct(d) / lengthSq, 0.0f, 1.0f);
    return a0 + d * s;
}

// Pulls point to within radius of centre: the point itself when it is inside, else the point at
// that distance from centre toward it.
vector3df clampToRadius(const vector3df& point, const vector3df& centre, float radius) {
    const vector3df offset = point - centre;
    const float lengthSq = offset.getLengthSQ();
    if (radius * radius > lengthSq) {
        return point;
    }
    const float length = std::sqrt(lengthSq);
    // A point lying on the centre gets here only when the radius is zero; keeping the zero offset
    // then gives the centre instead of dividing by zero.
    const vector3df direction = length != 0.0f ? offset / length : offset;
    return centre + direction * radius;
}

float sumSq(float a, float b) {
    return (a + b) * (a + b);
}

} // namespace

float GetContactFactor() {
    return g_contactFactor;
}

void SetContactFactor(float factor) {
    g_contactFactor = factor;
}

// Minimises the distance over both parameters. For a0 (0, 0, 0), a1 (4, 0, 0), b0 (1, 3, 0), b1
// (1, 1, 0): a = 16, e = 4, f = 6, c = -4, b = 0, so s = 16 / 64 = 0.25 and t = 6 / 4 = 1.5. That
// t is clamped to 1, s is worked out again as 4 / 16 = 0.25, and the squared distance is 1.
float SegmentSegmentClosest(const vector3df& a0, const vector3df& a1, const vector3df& b0, const vector3df& b1,
                            float& s, float& t, vector3df& pointA, vector3df& pointB) {
    const vector3df dA = a1 - a0;
    const vector3df dB = b1 - b0;
    const vector3df r = a0 - b0;
    const float a = dA.dotProduct(dA);
    const float e = dB.dotProduct(dB);
    const float f = dB.dotProduct(r);

    if (a <= kDegenerateLengthSq && e <= kDegenerateLengthSq) {
        s = t = 0.0f;
    } else if (a <= kDegenerateLengthSq) {
        s = 0.0f;
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = dA.dotProduct(r);
        if (e <= kDegenerateLengthSq) {
            t = 0.0f;
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = dA.dotProduct(dB);
            const float den = a * e - b * b;
            // The denominator is zero for parallel segments, where many pairs are equally close; s
            // = 0 picks one and t follows from it.
            s = den != 0.0f ? std::clamp((b * f - c * e) / den, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Clamping t moves the point on b, so s must be solved again for that end of b, or
            // pointA would no longer be the closest one.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    pointA = a0 + dA * s;
    pointB = b0 + dB * t;
    return (pointA - pointB).getLengthSQ();
}

bool TestCapsuleCapsule(const SCapsule& c1, const SCapsule& c2) {
    vector3df point;
    return TestCapsuleCapsuleContact(c1, c2, point);
}

bool TestCapsuleCapsuleContact(const SCapsule& c1, const SCapsule& c2, vector3df& point) {
    float s = 0.0f;
    float t = 0.0f;
    vector3df pointB;
    const float distanceSq = SegmentSegmentClosest(c1.start, c1.end, c2.start, c2.end, s, t, point, pointB);
    // Inclusive, so capsules that just touch count as a hit, unlike the strict comparison in the
    // sphere tests.
    return distanceSq <= sumSq(c1.radius, c2.radius);
}

bool TestCapsuleCapsuleClamped(const SCapsule& c1, const SCapsule& c2, vector3df& closest, vector3df& contact) {
    const bool hit = TestCapsuleCapsuleContact(c1, c2, closest);
    const vector3df midpoint = (c2.start + c2.end) * 0.5f;
    contact = clampToRadius(closest, midpoint, c2.radius * g_contactFactor);
    return hit;
}

float PointSegmentDistanceSq(const vector3df& a0, const vector3df& a1, const vector3df& p) {
    return (p - closestPointOnSegment(a0, a1, p)).getLengthSQ();
}

bool TestCapsuleSphere(const SCapsule& capsule, const SSphere& sphere) {
    return PointSegmentDistanceSq(capsule.start, capsule.end, sphere.centre) < sumSq(capsule.radius, sphere.radius);
}

bool ClosestPointOnSegment(const SCapsule& capsule, const SSphere& sphere, vector3df& point) {
    point = closestPointOnSegment(capsule.start, capsule.end, sphere.centre);
    return sumSq(capsule.radius, sphere.radius) > (sphere.centre - point).getLengthSQ();
}

bool TestCapsuleSphereContact(const SCapsule& capsule, const SSphere& sphere, vector3df& closest, vector3df& contact) {
    const bool hit = ClosestPointOnSegment(capsule, sphere, closest);
    contact = clampToRadius(closest, sphere.centre, sphere.radius * g_contactFactor);
    return hit;
}

// Both ends must be in front of the same plane to reject the capsule. Ends outside two different
// planes do not, so true is a conservative answer near the volume's edges.
bool TestCapsuleAgainstPlanes(const SCapsule& capsule, const SViewVolume& planes, vector3df& midpoint) {
    for (int index = 5; index >= 0; --index) {
        const SPlane& plane = planes.planes[index];
        const float startSide = plane.normal.dotProduct(capsule.start) + plane.distance - capsule.radius;
        const float endSide = plane.normal.dotProduct(capsule.end) + plane.distance - capsule.radius;
        // Plane normals point out of the volume, as for the sphere test: the capsule is outside
        // when both ends lie more than its radius in front of one plane.
        if (startSide > 0.0f && endSide > 0.0f) {
            return false;
        }
    }
    midpoint = (capsule.start + capsule.end) * 0.5f;
    return true;
}

bool TestSphereAgainstPlanes(const SSphere& sphere, const SViewVolume& planes, vector3df& centre) {
    for (int index = 5; index >= 0; --index) {
        const SPlane& plane = planes.planes[index];
        if (plane.normal.dotProduct(sphere.centre) + plane.distance - sphere.radius > 0.0f) {
            return false;
        }
    }
    centre = sphere.centre;
    return true;
}
