#pragma once

#include "vantor/core/vector3d.h"

// Hit and contact tests between capsules (a segment with a radius), spheres and the six planes
// of a view volume.

struct SCapsule {
    vantor::core::vector3df start;
    vantor::core::vector3df end;
    float radius = 0.0f;
};

struct SSphere {
    vantor::core::vector3df centre;
    float radius = 0.0f;
};

struct SPlane {
    vantor::core::vector3df normal;
    float distance = 0.0f;
};

// An eye position followed by six planes whose normals point out of the volume; the tests visit the
// planes from the sixth to the first.
struct SViewVolume {
    vantor::core::vector3df eye;
    SPlane planes[6];
};

// Scales the second shape's radius when a contact point is placed; 0.2 until the weapon manager
// sets it.
float GetContactFactor();
void SetContactFactor(float factor);

// Closest points of the segments a0-a1 and b0-b1 (parameters s and t clamped to [0, 1]); answers
// the squared distance between the two points.
float SegmentSegmentClosest(const vantor::core::vector3df& a0, const vantor::core::vector3df& a1,
                            const vantor::core::vector3df& b0, const vantor::core::vector3df& b1, float& s, float& t,
                            vantor::core::vector3df& pointA, vantor::core::vector3df& pointB);

// True when the segments are no further apart than the sum of the radii.
bool TestCapsuleCapsule(const SCapsule& c1, const SCapsule& c2);
// The same; point is the closest point on c1's segment.
bool TestCapsuleCapsuleContact(const SCapsule& c1, const SCapsule& c2, vantor::core::vector3df& point);
// The same; contact is the closest point pulled to within c2's radius x contact factor of c2's
// segment midpoint.
bool TestCapsuleCapsuleClamped(const SCapsule& c1, const SCapsule& c2, vantor::core::vector3df& closest,
                               vantor::core::vector3df& contact);

// Squared distance from p to the segment a0-a1.
float PointSegmentDistanceSq(const vantor::core::vector3df& a0, const vantor::core::vector3df& a1,
                             const vantor::core::vector3df& p);

// True when the sphere's centre is strictly nearer the capsule's segment than the sum of the radii.
bool TestCapsuleSphere(const SCapsule& capsule, const SSphere& sphere);
// point = the segment point closest to the sphere's centre; the same test.
bool ClosestPointOnSegment(const SCapsule& capsule, const SSphere& sphere, vantor::core::vector3df& point);
// closest as above; contact is closest pulled to within the sphere's radius x contact factor of
// the centre; the same test.
bool TestCapsuleSphereContact(const SCapsule& capsule, const SSphere& sphere, vantor::core::vector3df& closest,
                              vantor::core::vector3df& contact);

// False as soon as both ends of the capsule lie more than its radius in front of one plane (outside
// the volume); otherwise true with the segment's midpoint.
bool TestCapsuleAgainstPlanes(const SCapsule& capsule, const SViewVolume& planes, vantor::core::vector3df& midpoint);
// False as soon as the sphere's centre lies more than its radius in front of one plane (outside the
// volume); otherwise true with the centre.
bool TestSphereAgainstPlanes(const SSphere& sphere, const SViewVolume& planes, vantor::core::vector3df& centre);
