/*
 * Describes a networked mech as one component record: two variable-length node lists, ten strings
 * and three integers. Each node struct has its own Fields, so the component's Fields names just
 * the vectors, not their elements' members.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// A machine-gun node of the networked mech.
struct CContainerMechMachineGunNode_ {
    vantor::core::stringc node;
    bool flag = false;
    int32_t value = 0;

    static constexpr auto Fields() {
        using C = CContainerMechMachineGunNode_;
        return RecordFields<&C::node, &C::flag, &C::value>();
    }
};

// A rocket node of the networked mech.
struct CContainerMechRocketNode_ {
    vantor::core::stringc node;
    bool flag = false;
    int32_t value = 0;

    static constexpr auto Fields() {
        using C = CContainerMechRocketNode_;
        return RecordFields<&C::node, &C::flag, &C::value>();
    }
};

// Type id 160: the networked mech.
class CComponentRemoteMech : public TComponentData<CComponentRemoteMech, 160> {
public:
    int32_t value1 = 0;
    std::vector<CContainerMechMachineGunNode_> machineGunNodes;
    std::vector<CContainerMechRocketNode_> rocketNodes;
    // Holds exactly ten entries, unlike the node vectors, which start empty and can grow.
    std::array<vantor::core::stringc, 10> names;
    int32_t value2 = 0;
    int32_t value3 = 0;

    static constexpr auto Fields() {
        using C = CComponentRemoteMech;
        // Written by hand in declaration order; a member added above is not listed until it is
        // named here.
        return RecordFields<&C::value1, &C::machineGunNodes, &C::rocketNodes, &C::names, &C::value2, &C::value3>();
    }
};
