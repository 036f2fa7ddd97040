#pragma once

#include <btBulletCollisionCommon.h>

#include <vector>

// The collision objects whose broad-phase boxes a ray crosses, in the broad phase's own order, gathered once
// for a ray that is tested in segments. Each segment then runs the narrow phase on those of them whose box its
// own box meets, as the world's rayTest of that segment would on what its broad phase finds, without asking
// the broad phase again: a segment far from everything costs a few box tests. Game thread only.
class CRayCandidates {
public:
    // Forgets the last ray's objects and gathers the ray's.
    void Gather(btBroadphaseInterface& broadphase, const btVector3& from, const btVector3& to);
    // Whether the box of the segment a-b meets the box of any gathered object: a segment that meets none
    // cannot hit anything.
    bool AnyBoxMeets(const btVector3& a, const btVector3& b) const;
    // The narrow phase of the segment a-b (a part of the gathered ray) against the gathered objects into the
    // callback: the objects the callback wants, until it holds a hit at the segment's start.
    void TestSegment(const btVector3& a, const btVector3& b, btCollisionWorld::RayResultCallback& callback) const;

private:
    std::vector<btCollisionObject*> m_objects;
};
