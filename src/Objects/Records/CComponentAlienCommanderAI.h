#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>
#include <vector>

// Type id 33: the designer data of the alien commander boss (CAlienCommanderAIComponent).
class CComponentAlienCommanderAI : public TComponentData<CComponentAlienCommanderAI, 33> {
public:
    // Weights of the four ranged attacks.
    int32_t throwWeight = 0;
    int32_t repelWeight = 0;
    int32_t repelSweepWeight = 0;
    int32_t fireTrailWeight = 0;
    float throwMinDistance = 0.0f;
    // A throwable must lie at least this far from the target.
    float throwKeepAway = 0.0f;
    // Speed of a lifted object on its way to the hold point, which lies this far in front of the commander.
    float liftSpeed = 0.0f;
    float holdDistance = 0.0f;
    // Both repel attacks need the target at least this far away; the fire trail this far.
    float repelMinDistance = 0.0f;
    float fireTrailMinDistance = 0.0f;
    // Weights of the movements: 0 and 1 none, 2 a run to a random point, 3 the same with a cloak, 4 a jump.
    std::array<int32_t, 5> movementWeights{};
    // Search radius for jump points and the launch elevation in degrees.
    float jumpRange = 0.0f;
    int32_t jumpAngle = 0;
    // Percent chance to attack again after an attack, halved with each chained attack.
    int32_t chainChance = 0;
    std::array<int32_t, 2> unused19{};
    float runDistanceMin = 0.0f;
    float runDistanceMax = 0.0f;
    int32_t unused23 = 0;
    // A throwable must lie within this horizontal distance of the commander.
    float throwReach = 0.0f;
    int32_t followRepathMs = 0;
    // Where the grab, the bolts, the tentacle and the spawns start.
    vantor::core::stringc handNode;
    // The object the fire trail spawns (-1: no fire trail) and how many may be spawned over its life.
    int32_t spawnTemplateId = -1;
    int32_t maxSpawns = 0;
    std::array<int32_t, 2> unused29{};
    // Percent of the maximum health: damage that makes it cloak, damage while invisible that ends the cloak.
    int32_t cloakTriggerPercent = 0;
    int32_t cloakBreakPercent = 0;
    // Milliseconds of a fade either way.
    int32_t fadeTimeMs = 0;
    int32_t unused34 = 0;
    // The longest time invisible, also the cool-down after a forced decloak.
    int32_t maxInvisibleMs = 0;
    int32_t meleeDamage = 0;
    // Damage dealt to the held player.
    int32_t holdDamage = 0;
    std::vector<vantor::core::stringc> tauntSounds;
    vantor::core::stringc tentacleLoopSound;
    vantor::core::stringc throwSound;

    static constexpr auto Fields() {
        using C = CComponentAlienCommanderAI;
        return RecordFields<&C::throwWeight, &C::repelWeight, &C::repelSweepWeight, &C::fireTrailWeight,
                            &C::throwMinDistance, &C::throwKeepAway, &C::liftSpeed, &C::holdDistance,
                            &C::repelMinDistance, &C::fireTrailMinDistance, &C::movementWeights, &C::jumpRange,
                            &C::jumpAngle, &C::chainChance, &C::unused19, &C::runDistanceMin, &C::runDistanceMax,
                            &C::unused23, &C::throwReach, &C::followRepathMs, &C::handNode, &C::spawnTemplateId,
                            &C::maxSpawns, &C::unused29, &C::cloakTriggerPercent, &C::cloakBreakPercent,
                            &C::fadeTimeMs, &C::unused34, &C::maxInvisibleMs, &C::meleeDamage, &C::holdDamage,
                            &C::tauntSounds, &C::tentacleLoopSound, &C::throwSound>();
    }
};
