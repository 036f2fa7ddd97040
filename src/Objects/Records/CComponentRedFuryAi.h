#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// One aggro entry of the red fury: the designer's parameter set that applies while the aggro is at least its
// threshold. Distances in world units, times in milliseconds, chances in percent.
struct CContainerName_ {
    vantor::core::stringc name;
    float threshold = 0.0f;
    float groundRangeMin = 0.0f;
    float groundRangeMax = 0.0f;
    float groundStepMin = 0.0f;
    float groundStepMax = 0.0f;
    // The distance fractions of a reposition on foot while outside the ground range, and while inside it.
    float groundFractionOutsideA = 0.0f;
    float groundFractionOutsideB = 0.0f;
    float groundFractionInsideA = 0.0f;
    float groundFractionInsideB = 0.0f;
    int32_t sideSwitchChance = 0;
    float airRangeMin = 0.0f;
    float airRangeMax = 0.0f;
    float airStepMin = 0.0f;
    float airStepMax = 0.0f;
    float airRepositionStepMin = 0.0f;
    float airRepositionStepMax = 0.0f;
    float airFractionOutsideA = 0.0f;
    float airFractionOutsideB = 0.0f;
    float airFractionInsideA = 0.0f;
    float airFractionInsideB = 0.0f;
    int32_t airSideSwitchChance = 0;
    int32_t groundPhaseMin = 0;
    int32_t groundPhaseMax = 0;
    int32_t airPhaseMin = 0;
    int32_t airPhaseMax = 0;
    int32_t attackTime = 0;
    int32_t restTimeMin = 0;
    int32_t restTimeMax = 0;
    int32_t burstTime = 0;
    int32_t pauseTime = 0;
    float coverRadius = 0.0f;
    int32_t coverChance = 0;
    int32_t coverTime = 0;
    int32_t aimTime = 0;

    static constexpr auto Fields() {
        using C = CContainerName_;
        return RecordFields<&C::name, &C::threshold, &C::groundRangeMin, &C::groundRangeMax, &C::groundStepMin,
                            &C::groundStepMax, &C::groundFractionOutsideA, &C::groundFractionOutsideB,
                            &C::groundFractionInsideA, &C::groundFractionInsideB, &C::sideSwitchChance, &C::airRangeMin,
                            &C::airRangeMax, &C::airStepMin, &C::airStepMax, &C::airRepositionStepMin,
                            &C::airRepositionStepMax, &C::airFractionOutsideA, &C::airFractionOutsideB,
                            &C::airFractionInsideA, &C::airFractionInsideB, &C::airSideSwitchChance, &C::groundPhaseMin,
                            &C::groundPhaseMax, &C::airPhaseMin, &C::airPhaseMax, &C::attackTime, &C::restTimeMin,
                            &C::restTimeMax, &C::burstTime, &C::pauseTime, &C::coverRadius, &C::coverChance,
                            &C::coverTime, &C::aimTime>();
    }
};

// Type id 89: the red fury, the jetpack trooper. Its two guns, its flight and its aggro rates; the aggro entries
// are listed from the highest threshold down.
class CComponentRedFuryAi : public TComponentData<CComponentRedFuryAi, 89> {
public:
    int32_t weaponTemplate = 0;
    vantor::core::stringc firstWeaponNode;
    vantor::core::stringc secondWeaponNode;
    // Cruise speed of the air agent, the climb speed at take-off and the reference speed of the flight blend.
    float airSpeed = 0.0f;
    float repositionAirSpeed = 0.0f;
    // Flight positions lie between these heights above the target.
    float lowestFlightHeight = 0.0f;
    float highestFlightHeight = 0.0f;
    float damageAggroFactor = 0.0f;
    // Aggro rates are per second.
    float aggroRate = 0.0f;
    float closenessAggroRate = 0.0f;
    float closenessDistance = 0.0f;
    float watchedAggroRate = 0.0f;
    float facedAggroRate = 0.0f;
    float targetHurtAggro = 0.0f;
    // Read and kept; nothing uses it.
    float unused = 0.0f;
    float coverAggroRate = 0.0f;
    float exposedAggroLoss = 0.0f;
    float markedAllyAggroRate = 0.0f;
    float markedAllyLoss = 0.0f;
    float allyAggroRate = 0.0f;
    float allyLoss = 0.0f;
    float aloneLoss = 0.0f;
    std::vector<CContainerName_> aggroEntries;

    static constexpr auto Fields() {
        using C = CComponentRedFuryAi;
        return RecordFields<&C::weaponTemplate, &C::firstWeaponNode, &C::secondWeaponNode, &C::airSpeed,
                            &C::repositionAirSpeed, &C::lowestFlightHeight, &C::highestFlightHeight,
                            &C::damageAggroFactor, &C::aggroRate, &C::closenessAggroRate, &C::closenessDistance,
                            &C::watchedAggroRate, &C::facedAggroRate, &C::targetHurtAggro, &C::unused,
                            &C::coverAggroRate, &C::exposedAggroLoss, &C::markedAllyAggroRate, &C::markedAllyLoss,
                            &C::allyAggroRate, &C::allyLoss, &C::aloneLoss, &C::aggroEntries>();
    }
};
