#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// One body of a ragdoll skeleton: a capsule from a bone node towards an end bone node.
struct CContainerBodyPart {
    // Ids 1 to 13 have roles (regions, default joint limits, pushes); 0 is none.
    int32_t id = 0;
    // Id of the parent body; 0 for the root.
    int32_t parent = 0;
    // Id of the joint that holds this body to its parent; 0 for none.
    int32_t joint = 0;
    vantor::core::stringc bone;
    // Where the body ends: its length is measured up to this node.
    vantor::core::stringc endBone;
    float radius = 0.0f;
    float mass = 0.0f;
    float damageFactor = 0.0f;
    float mpDamageFactor = 0.0f;
    float hitPreference = 0.0f;
    // Extra capsule length at each end.
    float extension = 0.0f;
    // The joint pivot lies beyond the extension.
    bool pivotAtExtension = false;

    static constexpr auto Fields() {
        return RecordFields<&CContainerBodyPart::id, &CContainerBodyPart::parent, &CContainerBodyPart::joint,
                            &CContainerBodyPart::bone, &CContainerBodyPart::endBone, &CContainerBodyPart::radius,
                            &CContainerBodyPart::mass, &CContainerBodyPart::damageFactor,
                            &CContainerBodyPart::mpDamageFactor, &CContainerBodyPart::hitPreference,
                            &CContainerBodyPart::extension, &CContainerBodyPart::pivotAtExtension>();
    }
};

// One joint of a ragdoll skeleton between two of its bodies.
struct CContainerJoint {
    int32_t id = 0;
    // 1 hinge, 2 cone twist.
    int32_t kind = 0;
    int32_t firstBody = 0;
    int32_t secondBody = 0;
    std::array<float, 3> limits{};

    static constexpr auto Fields() {
        return RecordFields<&CContainerJoint::id, &CContainerJoint::kind, &CContainerJoint::firstBody,
                            &CContainerJoint::secondBody, &CContainerJoint::limits>();
    }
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
