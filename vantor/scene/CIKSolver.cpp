/*
 * Builds a chain's joints from its type and later narrows single degrees of freedom. Both pairs of
 * limits start out equal; setDegreeOfFreedom changes the limits in use and leaves the default pair
 * alone, so a later call can widen what an earlier one narrowed, up to the default range.
 */
#include "vantor/scene/CIKSolver.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vantor::scene {

namespace {

constexpr float kPi = 3.1415927f;

SIKDegreeOfFreedom degreeOfFreedom(core::vector3df axis, bool enabled, float minimum, float maximum) {
    SIKDegreeOfFreedom result;
    result.axis = axis;
    result.enabled = enabled ? 1 : 0;
    result.defaultMinimum = minimum;
    result.defaultMaximum = maximum;
    result.minimum = minimum;
    result.maximum = maximum;
    return result;
}

// One degree of freedom per coordinate axis, each from -pi to pi.
SIKJoint freeJoint() {
    return SIKJoint{{degreeOfFreedom({1, 0, 0}, true, -kPi, kPi), degreeOfFreedom({0, 1, 0}, true, -kPi, kPi),
                     degreeOfFreedom({0, 0, 1}, true, -kPi, kPi)}};
}

// A joint holds three entries, so the two unused ones are present but disabled, which makes
// setDegreeOfFreedom ignore them.
SIKJoint oneWayHinge() {
    return SIKJoint{{degreeOfFreedom({0, 1, 0}, true, 0.0f, kPi), degreeOfFreedom({0, 1, 0}, false, -kPi, kPi),
                     degreeOfFreedom({0, 0, 1}, false, -kPi, kPi)}};
}

} // namespace

CIKSolver::CIKSolver(const char* name, int32_t chainType) : m_name(name != nullptr ? name : ""), m_chainType(chainType) {
    appendDefaultJoints(m_joints, chainType);
}

CIKSolver::~CIKSolver() = default;

void CIKSolver::appendDefaultJoints(std::vector<SIKJoint>& joints, int32_t chainType) {
    if (chainType != 1) {
        return;
    }
    joints.push_back(freeJoint());
    joints.push_back(oneWayHinge());
    joints.push_back(freeJoint());
}

void CIKSolver::setDegreeOfFreedom(uint32_t joint, uint32_t degreeOfFreedom, const core::vector3df& axis, uint8_t flag,
                                   float minimum, float maximum) {
    assert(joint < m_joints.size() && degreeOfFreedom < 3);
    SIKDegreeOfFreedom& target = m_joints[joint].degreesOfFreedom[degreeOfFreedom];
    if (target.enabled == 0) {
        return;
    }
    const float length = std::sqrt(axis.X * axis.X + axis.Y * axis.Y + axis.Z * axis.Z);
    // Dividing a zero axis by its length would store NaN, so it is kept as it came.
    target.axis = length != 0.0f ? core::vector3df(axis.X / length, axis.Y / length, axis.Z / length) : axis;
    target.flag = flag;
    // On the hinge's first axis, a request for -1 to 2 becomes 0 to 2.
    target.minimum = std::max(minimum, target.defaultMinimum);
    target.maximum = std::min(maximum, target.defaultMaximum);
}

} // namespace vantor::scene
