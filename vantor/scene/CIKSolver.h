#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/SIKJoint.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::scene {

// The description of an inverse-kinematics chain of a skinned model: its name, its joints in chain order and
// each joint's degrees of freedom with their axes and angle limits. A description only: nothing solves the
// chain or moves bones with it.
class CIKSolver : public IReferenceCounted {
public:
    // A chain of the type's default joints (chain type 1: three joints; any other type: none).
    CIKSolver(const char* name, int32_t chainType);
    ~CIKSolver() override;

    // Appends the default joints of a chain type: type 1 is a free joint, a hinge that bends one way only
    // (its first axis over [0, pi], the other two disabled) and a free joint, every range also the limits
    // in use; any other type appends nothing.
    static void appendDefaultJoints(std::vector<SIKJoint>& joints, int32_t chainType);

    // Refines an enabled degree of freedom: its axis (normalised; a zero axis stays zero), its flag and its
    // limits, kept inside the hard range. A disabled degree of freedom ignores the call. The indices must
    // name an existing joint and a degree of freedom 0 to 2.
    void setDegreeOfFreedom(uint32_t joint, uint32_t degreeOfFreedom, const core::vector3df& axis, uint8_t flag,
                            float minimum, float maximum);

    const std::vector<SIKJoint>& getJoints() const { return m_joints; }
    const std::string& getName() const { return m_name; }
    int32_t getChainType() const { return m_chainType; }

private:
    std::vector<SIKJoint> m_joints;
    std::string m_name;
    // Held for the chain's user; nothing in the engine sets it.
    Ptr<IReferenceCounted> m_reference;
    int32_t m_chainType = 0;
};

} // namespace vantor::scene
