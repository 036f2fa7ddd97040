#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A waypoint of the turret's zone that its shots go to while it has no target.
struct CContainerWaypoints {
    int32_t waypointId = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerWaypoints::waypointId>(); }
};

// A shot sound of the laser turret.
struct CContainerSound______ {
    vantor::core::stringc sound;

    static constexpr auto Fields() { return RecordFields<&CContainerSound______::sound>(); }
};

// Type id 63: a stationary laser turret.
class CComponentLaserTurretAI : public TComponentData<CComponentLaserTurretAI, 63> {
public:
    // The pooled shot object, and the beam object shown at the muzzle after a shot (-1 none).
    int32_t projectileTemplateId = 0;
    int32_t beamTemplateId = -1;
    vantor::core::stringc muzzleNode;
    int32_t beamTime = 0;
    // Scatter of each aim coordinate; its whole part is used.
    float spread = 0.0f;
    bool useAttackFast = false;
    // The node that turns towards the target, at this speed (degrees per second).
    vantor::core::stringc headNode;
    float turnSpeed = 0.0f;
    // Shots fired at one waypoint before another is drawn.
    int32_t burstLength = 0;
    std::vector<CContainerWaypoints> waypoints;
    float range = 0.0f;
    std::vector<CContainerSound______> sounds;
    // The look shown while the turret is hostile to the player's team, and the one shown otherwise.
    vantor::core::stringc hostileNode;
    vantor::core::stringc friendlyNode;

    static constexpr auto Fields() {
        using C = CComponentLaserTurretAI;
        return RecordFields<&C::projectileTemplateId, &C::beamTemplateId, &C::muzzleNode, &C::beamTime, &C::spread,
                            &C::useAttackFast, &C::headNode, &C::turnSpeed, &C::burstLength, &C::waypoints, &C::range,
                            &C::sounds, &C::hostileNode, &C::friendlyNode>();
    }
};
