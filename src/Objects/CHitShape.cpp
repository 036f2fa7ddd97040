/*
 * Places capsules and spheres in world space and tests them against shots and view volumes. The
 * overlap tests read the world shape that Update stored last, so Update has to run after the owner
 * or the followed node moves and before a test.
 */
#include "Objects/CHitShape.h"

#include "Math/GameMath.h"
#include "Objects/CGameObject.h"

using vantor::core::vector3df;

vector3df CHitShape::ToWorld(const CGameObject& owner, const vector3df& local) const {
    if (m_node) {
        return m_node->getAbsoluteTransformation().transformVect(local);
    }
    vantor::core::quaternion rotation;
    owner.GetRotationQuat(rotation);
    vector3df world = local;
    // Rotating before adding the position turns the point about the object's origin; this path
    // applies no scale.
    RotateVectorByQuaternion(world, rotation);
    return world + owner.GetPosition();
}

void CHitShapeCapsule::SetLocalTransform(const vector3df& offset, const vector3df& rotationDegrees) {
    m_localRotation = QuaternionFromEulerDegrees(rotationDegrees);
    // The ends are overwritten, so a second call moves the already moved ends again, while
    // m_localRotation keeps only the latest rotation.
    RotateVectorByQuaternion(m_localA, m_localRotation);
    RotateVectorByQuaternion(m_localB, m_localRotation);
    m_localA += offset;
    m_localB += offset;
}

void CHitShapeCapsule::Update(const CGameObject& owner) {
    m_world.start = ToWorld(owner, m_localA);
    m_world.end = ToWorld(owner, m_localB);
}

bool CHitShapeCapsule::TestCapsule(const SCapsule& shot, vector3df& a, vector3df& b) const {
    const bool overlaps = TestCapsuleCapsuleClamped(shot, m_world, a, b);
    const vector3df axis = m_localB - m_localA;
    const float length = axis.getLength();
    // Coinciding ends have no direction, and the check avoids dividing by zero. With ends (0,0,0)
    // and (0,2,0) and a shift of 0.5, b moves by (0,0.5,0), whether or not the capsules overlap.
    if (length > 0.0f) {
        b += axis * (m_axisShift / length);
    }
    return overlaps;
}

bool CHitShapeCapsule::TestVolume(const SViewVolume& volume, vector3df& centre) const {
    return TestCapsuleAgainstPlanes(m_world, volume, centre);
}

void CHitShapeSphere::Update(const CGameObject& owner) {
    m_world.centre = ToWorld(owner, m_localCentre);
}

bool CHitShapeSphere::TestCapsule(const SCapsule& shot, vector3df& a, vector3df& b) const {
    return TestCapsuleSphereContact(shot, m_world, a, b);
}

bool CHitShapeSphere::TestVolume(const SViewVolume& volume, vector3df& centre) const {
    return TestSphereAgainstPlanes(m_world, volume, centre);
}
