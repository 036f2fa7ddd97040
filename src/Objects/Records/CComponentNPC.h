#pragma once

#include "Objects/ComponentRecord.h"

#include "vantor/core/stringc.h"

#include <array>
#include <cstdint>
#include <vector>

// One weapon a soldier carries: the weapon object's template and the bones it hangs from.
struct CContainerWeapon {
    int32_t weaponTemplate = -1;
    vantor::core::stringc attachBone;
    vantor::core::stringc secondBone;

    static constexpr auto Fields() {
        return RecordFields<&CContainerWeapon::weaponTemplate, &CContainerWeapon::attachBone,
                            &CContainerWeapon::secondBone>();
    }
};

// One distance factor of the firing-position search.
struct CContainerPattern {
    float distance = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerPattern::distance>(); }
};

// A weighted attack animation: the state's name and its weight in percent.
struct CContainerAttack {
    vantor::core::stringc state;
    float weight = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerAttack::state, &CContainerAttack::weight>(); }
};

// A sound played when the soldier first targets the player.
struct CContainerSound_______ {
    vantor::core::stringc name;

    static constexpr auto Fields() { return RecordFields<&CContainerSound_______::name>(); }
};

// Type id 75: the designer data of a soldier NPC. Fields the soldier does not read keep their place in the
// stream under unusedN names.
class CComponentNPC : public TComponentData<CComponentNPC, 75> {
public:
    int32_t unused1 = 0;
    std::vector<CContainerWeapon> weapons;
    // Scene node handed to the awareness as its eye; empty: none.
    vantor::core::stringc eyeNode;
    // Combat distance (doubled first for class 2).
    float engageRange = 0.0f;
    int32_t grenadeTemplate = -1;
    int32_t unused6 = 0;
    float grenadeMinDistance = 0.0f;
    float grenadeMaxDistance = 0.0f;
    vantor::core::stringc handBoneA;
    vantor::core::stringc handBoneB;
    std::array<float, 4> unused11{};
    float meleeDamage = 0.0f;
    // Degrees of the whole view cone.
    float viewAngle = 0.0f;
    float positionAngleStep = 0.0f;
    float positionAngleMin = 0.0f;
    float positionAngleMax = 0.0f;
    // Candidate angles of the firing-position search; sizes the angle scratch array.
    int32_t positionAngleCount = 0;
    std::vector<CContainerPattern> positionPattern;
    float positionDistance = 0.0f;
    // Percent chance that an attack behaviour sends the soldier to a new firing position.
    int32_t attackBehaviorParam = 0;
    // Smallest and largest angle step of the relocation search, and its near distance.
    std::array<float, 3> relocationSteps{};
    vantor::core::stringc materialPackFile;
    vantor::core::stringc materialPackName;
    vantor::core::stringc unused29;
    float unused30 = 0.0f;
    float sideStepDistance = 0.0f;
    float superSpeedDistance = 0.0f;
    // Units per second of the super-speed dash.
    float superSpeedRate = 0.0f;
    float unused34 = 0.0f;
    // Milliseconds before the first split.
    float splitCooldown = 0.0f;
    float splitDuration = 0.0f;
    int32_t cloneTemplate = -1;
    bool snapToGround = false;
    // Above 0: the height over the navigation mesh is measured at reset and kept.
    float groundOffset = 0.0f;
    int32_t attackChance = 0;
    int32_t heavyAttackChance = 0;
    int32_t unused42 = 0;
    int32_t unused43 = 0;
    int32_t heavyAttackStart = 0;
    float unused45 = 0.0f;
    float unused46 = 0.0f;
    float explosionDamage = 0.0f;
    float explosionRadius = 0.0f;
    int32_t droneChance = 0;
    int32_t droneTemplate = -1;
    int32_t maxDrones = 0;
    int32_t hitMoveChance = 0;
    float jumpStartMaxPath = 0.0f;
    float jumpRunPathLength = 0.0f;
    std::vector<CContainerAttack> attacks;
    std::vector<CContainerSound_______> spottedSounds;
    vantor::core::stringc throwPickupSound;
    vantor::core::stringc throwHoldSound;
    int32_t throwObjectTemplate = -1;
    vantor::core::stringc throwAttachNode;
    // Percent chance to dash to cover instead of running (100 or more: always dash).
    int32_t superSpeedToCoverChance = 0;
    float unused62 = 0.0f;
    vantor::core::stringc cloakMaterialFile;
    vantor::core::stringc cloakMaterialName;
    // Milliseconds of a cloak fade.
    int32_t cloakFadeTime = 0;
    bool idleActions = false;
    bool jumpKeepsFacing = false;
    float headHurtChance = 0.0f;
    vantor::core::stringc cloakOnSound;
    vantor::core::stringc cloakOffSound;
    bool hurtDuringActions = false;
    // Walk speed, run speed, then the lean limits and rates of the running blend.
    std::array<float, 8> turnRates{};
    bool reactsToRepel = false;
    bool ignoreSpecialHit = false;

    static constexpr auto Fields() {
        using C = CComponentNPC;
        return RecordFields<&C::unused1, &C::weapons, &C::eyeNode, &C::engageRange, &C::grenadeTemplate, &C::unused6,
                            &C::grenadeMinDistance, &C::grenadeMaxDistance, &C::handBoneA, &C::handBoneB, &C::unused11,
                            &C::meleeDamage, &C::viewAngle, &C::positionAngleStep, &C::positionAngleMin,
                            &C::positionAngleMax, &C::positionAngleCount, &C::positionPattern, &C::positionDistance,
                            &C::attackBehaviorParam, &C::relocationSteps, &C::materialPackFile, &C::materialPackName,
                            &C::unused29, &C::unused30, &C::sideStepDistance, &C::superSpeedDistance,
                            &C::superSpeedRate, &C::unused34, &C::splitCooldown, &C::splitDuration, &C::cloneTemplate,
                            &C::snapToGround, &C::groundOffset, &C::attackChance, &C::heavyAttackChance, &C::unused42,
                            &C::unused43, &C::heavyAttackStart, &C::unused45, &C::unused46, &C::explosionDamage,
                            &C::explosionRadius, &C::droneChance, &C::droneTemplate, &C::maxDrones, &C::hitMoveChance,
                            &C::jumpStartMaxPath, &C::jumpRunPathLength, &C::attacks, &C::spottedSounds,
                            &C::throwPickupSound, &C::throwHoldSound, &C::throwObjectTemplate, &C::throwAttachNode,
                            &C::superSpeedToCoverChance, &C::unused62, &C::cloakMaterialFile, &C::cloakMaterialName,
                            &C::cloakFadeTime, &C::idleActions, &C::jumpKeepsFacing, &C::headHurtChance,
                            &C::cloakOnSound, &C::cloakOffSound, &C::hurtDuringActions, &C::turnRates,
                            &C::reactsToRepel, &C::ignoreSpecialHit>();
    }
};
