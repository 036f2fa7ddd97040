/*
 * Holds the designer data of a soldier AI as plain records that carry values and no behaviour.
 * Each record pairs its members with a static Fields() list of member pointers, and that list, not
 * the declaration order, gives the order in which values come out of the object data. The
 * component nests the two smaller records in vectors, so their lists take part in its own layout.
 * The formats carry no names to resynchronise on, so one missing, extra or wrongly typed entry
 * shifts or garbles what follows it.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <vector>

// A scripted attack behaviour of a soldier template: its name and the Lua chunk that defines it.
struct CContainerAttackBehavior {
    vantor::core::stringc name;
    vantor::core::stringc script;

    // Both members have the same type, so swapping the two entries would still compile; the
    // chunk's text would then land in the name and the name in the script.
    static constexpr auto Fields() {
        return RecordFields<&CContainerAttackBehavior::name, &CContainerAttackBehavior::script>();
    }
};

// An aggressiveness profile, in force from its threshold up.
struct CContainerName {
    vantor::core::stringc name;
    // Profiles are kept by falling threshold, so the first one whose threshold is not above the
    // current aggressiveness applies. With thresholds 70, 30 and 0, a value of 50 passes over the
    // first and takes the second.
    float threshold = 0.0f;
    // Engagement distances (times the distance scale) and the largest steps of a re-positioning.
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float stepTowards = 0.0f;
    float stepAway = 0.0f;
    // Milliseconds.
    float combatTimerMin = 0.0f;
    float combatTimerMax = 0.0f;
    // These times are floats, unlike the int32_t shot gaps below. Both are four bytes wide, so
    // changing the type keeps the stream in step but misreads the value: the bits of 1.0f taken as
    // an int32_t are 1065353216.
    float repositionTimerMin = 0.0f;
    float repositionTimerMax = 0.0f;
    // Percent.
    float crouchChance = 0.0f;
    float jumpChance = 0.0f;
    float chooserValue = 0.0f;
    // Weights of the low-cover actions: fire, lean out, blind fire, peek, exit, grenade.
    float lowCoverFire = 0.0f;
    float lowCoverLean = 0.0f;
    float lowCoverBlindFire = 0.0f;
    float lowCoverPeek = 0.0f;
    float lowCoverExit = 0.0f;
    float lowCoverGrenade = 0.0f;
    int32_t burstShots = 0;
    // Milliseconds between two shots of a burst, and between bursts.
    int32_t shotGapMin = 0;
    int32_t shotGapMax = 0;
    // A burst of n shots has n - 1 gaps before the pause: 4 shots with gaps of 100 ms span 300 ms.
    int32_t burstPauseMin = 0;
    int32_t burstPauseMax = 0;
    float unused1 = 0.0f;
    float unused2 = 0.0f;

    // After the name come 25 four-byte values, 100 bytes in all. Dropping the two unused ones at
    // the end would make the next profile in the vector start 8 bytes too early.
    static constexpr auto Fields() {
        using C = CContainerName;
        return RecordFields<&C::name, &C::threshold, &C::nearDistance, &C::farDistance, &C::stepTowards,
                            &C::stepAway, &C::combatTimerMin, &C::combatTimerMax, &C::repositionTimerMin,
                            &C::repositionTimerMax, &C::crouchChance, &C::jumpChance, &C::chooserValue,
                            &C::lowCoverFire, &C::lowCoverLean, &C::lowCoverBlindFire, &C::lowCoverPeek,
                            &C::lowCoverExit, &C::lowCoverGrenade, &C::burstShots, &C::shotGapMin, &C::shotGapMax,
                            &C::burstPauseMin, &C::burstPauseMax, &C::unused1, &C::unused2>();
    }
};

// Type id 78: the soldier AI's designer data. Switches and values the NPC reads are named by what reads them.
class CComponentAI : public TComponentData<CComponentAI, 78> {
public:
    bool follower = false;
    float followDistance = 0.0f;
    bool switchA = false;
    bool switchB = false;
    bool switchC = false;
    bool switchD = false;
    bool switchE = false;
    // Keeps its one-byte place in the stream; without it each later switch would take its
    // neighbour's value.
    bool unusedSwitchF = false;
    bool unusedSwitchG = false;
    bool switchH = false;
    bool switchI = false;
    bool switchJ = false;
    bool switchK = false;
    bool unusedSwitchL = false;
    // Starts at byte 17 of the record: one byte for follower, four for followDistance and twelve
    // for the switches.
    float accuracyNear = 0.0f;
    float accuracyFar = 0.0f;
    int32_t accuracyRampMs = 0;
    // Time in sight lost per millisecond out of sight; negative: lost at once.
    float forgetRate = 0.0f;
    // Elements vary in length, so nothing after this vector has a fixed offset.
    std::vector<CContainerAttackBehavior> attackBehaviors;
    // Defines the template's attack chooser.
    vantor::core::stringc chooserScript;
    int32_t attackTimerMs = 0;
    int32_t highCoverAttackMin = 0;
    int32_t highCoverAttackMax = 0;
    int32_t slotRequestMin = 0;
    int32_t slotRequestMax = 0;
    int32_t lowCoverPauseMin = 0;
    int32_t lowCoverPauseMax = 0;
    float rollChance = 0.0f;
    // Negative: no damage roll.
    float damageRollThreshold = 0.0f;
    int32_t damageRollWindowMs = 0;
    float damageRollChance = 0.0f;
    int32_t evasionCooldownMin = 0;
    int32_t evasionCooldownMax = 0;
    // The number in such a name is the field's position in Fields(), counted from 1.
    int32_t unused34 = 0;
    int32_t unused35 = 0;
    int32_t crouchTimerMin = 0;
    int32_t crouchTimerMax = 0;
    int32_t jumpTimerMin = 0;
    int32_t jumpTimerMax = 0;
    int32_t chooserValue1 = 0;
    int32_t chooserValue2 = 0;
    int32_t hurtValue1 = 0;
    int32_t hurtValue2 = 0;
    int32_t hurtValue3 = 0;
    int32_t unused45 = 0;
    float npcValue = 0.0f;
    float combatValue1 = 0.0f;
    float combatValue2 = 0.0f;
    float combatValue3 = 0.0f;
    float unused50 = 0.0f;
    float combatValue4 = 0.0f;
    // Aggressiveness dynamics.
    float damagePenalty = 0.0f;
    float targetGain = 0.0f;
    float closenessGain = 0.0f;
    float closenessRange = 0.0f;
    float flankGain = 0.0f;
    float facingGain = 0.0f;
    float targetHurtGain = 0.0f;
    float unused59 = 0.0f;
    float coverGain = 0.0f;
    float exposedLoss = 0.0f;
    float markedAllyGain = 0.0f;
    float markedAllyLoss = 0.0f;
    float allyGain = 0.0f;
    float allyLoss = 0.0f;
    float lastAllyLoss = 0.0f;
    // By falling threshold.
    std::vector<CContainerName> profiles;

    // Lists 67 members, unused ones included. A new member belongs at the place where the data
    // holds it, which need not be the end.
    static constexpr auto Fields() {
        using C = CComponentAI;
        return RecordFields<
            &C::follower, &C::followDistance, &C::switchA, &C::switchB, &C::switchC, &C::switchD, &C::switchE,
            &C::unusedSwitchF, &C::unusedSwitchG, &C::switchH, &C::switchI, &C::switchJ, &C::switchK, &C::unusedSwitchL,
            &C::accuracyNear, &C::accuracyFar, &C::accuracyRampMs, &C::forgetRate, &C::attackBehaviors,
            &C::chooserScript, &C::attackTimerMs, &C::highCoverAttackMin, &C::highCoverAttackMax, &C::slotRequestMin,
            &C::slotRequestMax, &C::lowCoverPauseMin, &C::lowCoverPauseMax, &C::rollChance, &C::damageRollThreshold,
            &C::damageRollWindowMs, &C::damageRollChance, &C::evasionCooldownMin, &C::evasionCooldownMax, &C::unused34,
            &C::unused35, &C::crouchTimerMin, &C::crouchTimerMax, &C::jumpTimerMin, &C::jumpTimerMax, &C::chooserValue1,
            &C::chooserValue2, &C::hurtValue1, &C::hurtValue2, &C::hurtValue3, &C::unused45, &C::npcValue,
            &C::combatValue1, &C::combatValue2, &C::combatValue3, &C::unused50, &C::combatValue4, &C::damagePenalty,
            &C::targetGain, &C::closenessGain, &C::closenessRange, &C::flankGain, &C::facingGain, &C::targetHurtGain,
            &C::unused59, &C::coverGain, &C::exposedLoss, &C::markedAllyGain, &C::markedAllyLoss, &C::allyGain,
            &C::allyLoss, &C::lastAllyLoss, &C::profiles>();
    }
};
