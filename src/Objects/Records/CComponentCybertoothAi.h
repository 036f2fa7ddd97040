#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 87: the cybertooth AI. Distances are world units, times seconds, rates degrees or speed values per
// second; the field the behaviour does not use is read and kept so that the record's bytes stay whole.
class CComponentCybertoothAi : public TComponentData<CComponentCybertoothAi, 87> {
public:
    // The random distance from the target at which it circles, and the random length of one circling move.
    float ringRadiusMin = 0.0f;
    float ringRadiusMax = 0.0f;
    float stepMin = 0.0f;
    float stepMax = 0.0f;
    // The band of the next ring distance when the ring cannot be reached in one step.
    float approachFractionLow = 0.0f;
    float approachFractionHigh = 0.0f;
    // Chance in percent that the circling side flips after a ring point is found.
    int32_t sideFlipPercent = 0;
    // A jump attack starts only when the target is nearer than the maximum and farther than the minimum.
    float jumpDistanceMax = 0.0f;
    float jumpDistanceMin = 0.0f;
    float unused10 = 0.0f;
    // Launch speed and gravity of a jump to a point, and of a jump attack.
    float jumpSpeed = 0.0f;
    float jumpGravity = 0.0f;
    float jumpAttackSpeed = 0.0f;
    float jumpAttackGravity = 0.0f;
    // Push-off from a wall hit during a jump attack.
    float wallPush = 0.0f;
    // Sweep radius of a jump attack; also the size value of the player's view test.
    float strikeMargin = 0.0f;
    // A jump attack lands this far short of its target; also the look-ahead of the reachability test.
    float landingOffset = 0.0f;
    // A jump aims this far below the top of the target's capsule.
    float aimDrop = 0.0f;
    // Extra reach of the mid-air strike.
    float strikeReach = 0.0f;
    // Seconds between jump attacks (random in the band); the maximum also limits circling.
    float jumpCooldownMin = 0.0f;
    float jumpCooldownMax = 0.0f;
    // Of the bite and of the mid-air strike.
    float damage = 0.0f;
    // The bite is used between these distances; melee approach points lie at their mean.
    float attackDistanceMin = 0.0f;
    float attackDistanceMax = 0.0f;
    // Heading easing rate at the walk and at the run speed factor, and its factor while straightening out.
    float turnRateWalk = 0.0f;
    float turnRateRun = 0.0f;
    float straighteningFactor = 0.0f;
    // Acceleration falls linearly to none at this absolute heading.
    float headingForNoAcceleration = 0.0f;
    float acceleration = 0.0f;
    float deceleration = 0.0f;
    // Factor on the movement angle fed to the "Move" blender.
    float headingScale = 0.0f;
    float runSpeedFactor = 0.0f;
    float walkSpeedFactor = 0.0f;
    // A jump attack always aims at the target object itself.
    bool jumpAtTarget = false;
    // Without a target, it takes the player as target when the player's view holds its head.
    bool noticePlayer = false;

    static constexpr auto Fields() {
        using C = CComponentCybertoothAi;
        return RecordFields<&C::ringRadiusMin, &C::ringRadiusMax, &C::stepMin, &C::stepMax, &C::approachFractionLow,
                            &C::approachFractionHigh, &C::sideFlipPercent, &C::jumpDistanceMax, &C::jumpDistanceMin,
                            &C::unused10, &C::jumpSpeed, &C::jumpGravity, &C::jumpAttackSpeed,
                            &C::jumpAttackGravity, &C::wallPush, &C::strikeMargin, &C::landingOffset, &C::aimDrop,
                            &C::strikeReach, &C::jumpCooldownMin, &C::jumpCooldownMax, &C::damage,
                            &C::attackDistanceMin, &C::attackDistanceMax, &C::turnRateWalk, &C::turnRateRun,
                            &C::straighteningFactor, &C::headingForNoAcceleration, &C::acceleration,
                            &C::deceleration, &C::headingScale, &C::runSpeedFactor, &C::walkSpeedFactor,
                            &C::jumpAtTarget, &C::noticePlayer>();
    }
};
