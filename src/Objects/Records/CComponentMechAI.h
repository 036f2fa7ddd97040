#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A machine-gun muzzle of the mech: the node shots leave from, the side of the mech it belongs to and the
// template of the muzzle-flash object shown at it.
struct CContainerMechMachineGunNode {
    vantor::core::stringc nodeName;
    // True: side 1; false: side 0.
    bool side = false;
    int32_t templateId = -1;

    static constexpr auto Fields() {
        using C = CContainerMechMachineGunNode;
        return RecordFields<&C::nodeName, &C::side, &C::templateId>();
    }
};

// A missile launch point of the mech: its node, its side and the template of the visible missile shown there.
struct CContainerMechRocketNode {
    vantor::core::stringc nodeName;
    bool side = false;
    int32_t templateId = -1;

    static constexpr auto Fields() {
        using C = CContainerMechRocketNode;
        return RecordFields<&C::nodeName, &C::side, &C::templateId>();
    }
};

// Type id 35: an enemy walking mech, with a torso turning on its legs, machine guns and missile launchers.
// Distances are world units, angles degrees, times milliseconds.
class CComponentMechAI : public TComponentData<CComponentMechAI, 35> {
public:
    // The mech attacks only the target a script gives it; its awareness is switched off.
    bool scriptTargeting = false;
    float attackRange = 0.0f;
    // No attack starts on a visible target beyond the attack range.
    bool fireOnlyInRange = false;
    // Percent; compared with a draw of 0 to 99.
    float missileChance = 0.0f;
    // A firing state is left for a lost target only after this long.
    int32_t minFireTime = 0;
    float unusedA = 0.0f;
    float unusedB = 0.0f;
    // From the muzzle to the end point of every shot and missile.
    float shotLength = 0.0f;
    float missileMinRange = 0.0f;
    float missileMaxRange = 0.0f;
    // The vertical sweep of a machine-gun burst over the target.
    float gunSweepTime = 0.0f;
    std::vector<CContainerMechMachineGunNode> machineGunNodes;
    std::vector<CContainerMechRocketNode> rocketNodes;
    // The machine-gun arm (turned by the guns' convergence and the pitch) and its reference node (whose
    // position gives the pitch and the convergence).
    vantor::core::stringc gunArmNode;
    vantor::core::stringc gunReferenceNode;
    // The launcher (turned by the missiles' convergence and the pitch) and its reference node.
    vantor::core::stringc launcherNode;
    vantor::core::stringc launcherReferenceNode;
    // Turned by the torso yaw.
    vantor::core::stringc torsoNode;
    vantor::core::stringc fireLoopSound;
    vantor::core::stringc fireEndSound;
    vantor::core::stringc missileLaunchSound;
    // Looked up with the others, never played.
    vantor::core::stringc extraSound;
    // Degrees a second.
    float torsoTurnSpeed = 0.0f;
    // How far the torso turns to each side of the body; beyond them the whole mech turns.
    float torsoLimitLeft = 0.0f;
    float torsoLimitRight = 0.0f;
    int32_t machineGunTemplateId = -1;
    int32_t missileTemplateId = -1;
    // A particle effect whose pool gains a user with the data.
    vantor::core::stringc particleEffect;
    // How long a walk lasts before the mech thinks of stopping.
    int32_t walkTime = 0;

    static constexpr auto Fields() {
        using C = CComponentMechAI;
        return RecordFields<&C::scriptTargeting, &C::attackRange, &C::fireOnlyInRange, &C::missileChance,
                            &C::minFireTime, &C::unusedA, &C::unusedB, &C::shotLength, &C::missileMinRange,
                            &C::missileMaxRange, &C::gunSweepTime, &C::machineGunNodes, &C::rocketNodes,
                            &C::gunArmNode, &C::gunReferenceNode, &C::launcherNode, &C::launcherReferenceNode,
                            &C::torsoNode, &C::fireLoopSound, &C::fireEndSound, &C::missileLaunchSound,
                            &C::extraSound, &C::torsoTurnSpeed, &C::torsoLimitLeft, &C::torsoLimitRight,
                            &C::machineGunTemplateId, &C::missileTemplateId, &C::particleEffect, &C::walkTime>();
    }
};
