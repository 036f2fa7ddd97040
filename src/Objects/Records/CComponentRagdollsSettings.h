#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// One body of a ragdoll skeleton.
struct CContainerBodyPart {
    // Body-part class, 1 to 3
    int32_t bodyPartClass = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    vantor::core::stringc name1;
    vantor::core::stringc name2;
    std::array<float, 6> values{};
    bool flag = false;

    static constexpr auto Fields() {
        return RecordFields<&CContainerBodyPart::bodyPartClass, &CContainerBodyPart::value1,
                            &CContainerBodyPart::value2, &CContainerBodyPart::name1, &CContainerBodyPart::name2,
                            &CContainerBodyPart::values, &CContainerBodyPart::flag>();
    }
};

// One joint of a ragdoll skeleton.
struct CContainerJoint {
    std::array<int32_t, 4> values{};
    std::array<float, 3> limits{};

    static constexpr auto Fields() { return RecordFields<&CContainerJoint::values, &CContainerJoint::limits>(); }
};

// A ragdoll skeleton.
struct CContainerSkeleton {
    int32_t value = 0;
    std::vector<CContainerBodyPart> bodyParts;
    std::vector<CContainerJoint> joints;

    static constexpr auto Fields() {
        return RecordFields<&CContainerSkeleton::value, &CContainerSkeleton::bodyParts, &CContainerSkeleton::joints>();
    }
};

// A key and value pair of the death lookup.
struct CContainerDeath {
    int32_t key = 0;
    int32_t value = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerDeath::key, &CContainerDeath::value>(); }
};

// Type id 140: the program-wide ragdoll settings (template 4550).
class CComponentRagdollsSettings : public TComponentData<CComponentRagdollsSettings, 140> {
public:
    // Addressed by index from the physics ragdoll records
    std::vector<CContainerSkeleton> skeletons;
    std::vector<CContainerDeath> deaths;

    static constexpr auto Fields() {
        return RecordFields<&CComponentRagdollsSettings::skeletons, &CComponentRagdollsSettings::deaths>();
    }

    // The value of the first death entry with the key; a negative value counts as 1, and so does a key
    // the list does not hold.
    int32_t GetDeathValue(int32_t key) const {
        for (const CContainerDeath& death : deaths) {
            if (death.key == key) {
                return death.value < 0 ? 1 : death.value;
            }
        }
        return 1;
    }
};
