#pragma once

#include "Objects/ComponentRecord.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <vector>

// A weapon object of an actor and where it is attached.
struct CContainerWeapon_ {
    int32_t templateId = 0;
    // Empty: the owner's own scene node.
    vantor::core::stringc attachNode;
    // Handed unchanged to the weapon's attach operation.
    bool attachFlag = false;

    static constexpr auto Fields() {
        using C = CContainerWeapon_;
        return RecordFields<&C::templateId, &C::attachNode, &C::attachFlag>();
    }
};

struct CContainerPattern_ {
    float value = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerPattern_::value>(); }
};

// An attack the level script starts by its state name.
struct CContainerAttack_ {
    vantor::core::stringc stateName;
    float weight = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerAttack_::stateName, &CContainerAttack_::weight>(); }
};

struct CContainerSound________ {
    vantor::core::stringc fileName;

    static constexpr auto Fields() { return RecordFields<&CContainerSound________::fileName>(); }
};

// Type id 80: the template-wide data of a scripted actor. The unnamed fields are not used by the actor;
// they are read to keep the stream in step.
class CComponentActor : public TComponentData<CComponentActor, 80> {
public:
    // 1 the biped aim rig, 2 the sentinel tails, anything else none.
    int32_t rigKind = 0;
    std::vector<CContainerWeapon_> weapons;
    // The distance the actor keeps from its target.
    float preferredRange = 0.0f;
    vantor::core::stringc firstAttachNode;
    vantor::core::stringc secondAttachNode;
    // Its object pool gets one more user when the behaviour's data is made.
    int32_t pooledTemplate = -1;
    float unknown7 = 0.0f;
    float unknown8 = 0.0f;
    // Where pooled objects appear (track event 19).
    vantor::core::stringc spawnNode;
    float unknown10 = 0.0f;
    float unknown11 = 0.0f;
    float unknown12 = 0.0f;
    float unknown13 = 0.0f;
    float meleeDamage = 0.0f;
    // Full angle of the melee cone, degrees.
    float viewAngle = 0.0f;
    float unknown16 = 0.0f;
    int32_t unknown17 = 0;
    std::vector<CContainerPattern_> patterns;
    float unknown19 = 0.0f;
    int32_t unknown20 = 0;
    int32_t unknown21 = 0;
    int32_t unknown22 = 0;
    int32_t unknown23 = 0;
    // The material pack loaded when the scene node is loaded: its file and its name.
    vantor::core::stringc materialPackFile;
    vantor::core::stringc materialPackName;
    vantor::core::stringc soundName;
    float unknown27 = 0.0f;
    float unknown28 = 0.0f;
    // The two values of the explosion of track event 17.
    float explosionValue1 = 0.0f;
    float explosionValue2 = 0.0f;
    float unknown31 = 0.0f;
    float unknown32 = 0.0f;
    float unknown33 = 0.0f;
    float unknown34 = 0.0f;
    bool hover = false;
    float hoverValue = 0.0f;
    int32_t unknown37 = 0;
    int32_t unknown38 = 0;
    int32_t unknown39 = 0;
    int32_t unknown40 = 0;
    int32_t unknown41 = 0;
    float unknown42 = 0.0f;
    float unknown43 = 0.0f;
    int32_t unknown44 = 0;
    float unknown45 = 0.0f;
    int32_t unknown46 = 0;
    // Taken from the object pools on track event 19.
    int32_t spawnedTemplate = -1;
    int32_t unknown48 = 0;
    int32_t unknown49 = 0;
    std::vector<CContainerAttack_> attacks;
    // One of them plays when the actor first targets the local player.
    std::vector<CContainerSound________> spottedSounds;

    static constexpr auto Fields() {
        using C = CComponentActor;
        return RecordFields<&C::rigKind, &C::weapons, &C::preferredRange, &C::firstAttachNode, &C::secondAttachNode,
                            &C::pooledTemplate, &C::unknown7, &C::unknown8, &C::spawnNode, &C::unknown10,
                            &C::unknown11, &C::unknown12, &C::unknown13, &C::meleeDamage, &C::viewAngle,
                            &C::unknown16, &C::unknown17, &C::patterns, &C::unknown19, &C::unknown20, &C::unknown21,
                            &C::unknown22, &C::unknown23, &C::materialPackFile, &C::materialPackName, &C::soundName,
                            &C::unknown27, &C::unknown28, &C::explosionValue1, &C::explosionValue2, &C::unknown31,
                            &C::unknown32, &C::unknown33, &C::unknown34, &C::hover, &C::hoverValue, &C::unknown37,
                            &C::unknown38, &C::unknown39, &C::unknown40, &C::unknown41, &C::unknown42, &C::unknown43,
                            &C::unknown44, &C::unknown45, &C::unknown46, &C::spawnedTemplate, &C::unknown48,
                            &C::unknown49, &C::attacks, &C::spottedSounds>();
    }
};
