#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A damage state of a breakable object.
struct CContainerDamageState {
    // Percent of the starting health at or below which the state is taken
    float threshold = 0.0f;
    // State row of layer 0
    int32_t state = 0;
    bool disableCollision = false;

    static constexpr auto Fields() {
        return RecordFields<&CContainerDamageState::threshold, &CContainerDamageState::state,
                            &CContainerDamageState::disableCollision>();
    }
};

// A bullet hit shape of a breakable object: a capsule, or a sphere when the length is 0.
struct CContainerCapsule {
    // The first shape's points serve all shapes
    float hitPoints = 0.0f;
    // State row set when bullets use the points up
    int32_t state = 0;
    float length = 0.0f;
    float radius = 0.0f;
    vantor::core::vector3df offset;
    // Degrees about x, y and z
    vantor::core::vector3df rotation;
    // Empty: the object's own node
    vantor::core::stringc nodeName;

    static constexpr auto Fields() {
        using C = CContainerCapsule;
        return RecordFields<&C::hitPoints, &C::state, &C::length, &C::radius, &C::offset, &C::rotation, &C::nodeName>();
    }
};

// Type id 19: an object that breaks under damage.
class CComponentBreakable : public TComponentData<CComponentBreakable, 19> {
public:
    int32_t health = 0;
    std::vector<CContainerDamageState> damageStates;
    std::vector<CContainerCapsule> capsules;

    static constexpr auto Fields() {
        return RecordFields<&CComponentBreakable::health, &CComponentBreakable::damageStates,
                            &CComponentBreakable::capsules>();
    }
};
