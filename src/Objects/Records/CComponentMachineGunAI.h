#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 67: a mounted machine gun, manned by an NPC or by the player.
class CComponentMachineGunAI : public TComponentData<CComponentMachineGunAI, 67> {
public:
    // Object template whose projectile fires the normal shots
    int32_t ShotTemplate = 0;
    // Node turned by yaw and pitch; shots leave along its forward axis
    vantor::core::stringc PivotNode;
    // Node where shots and the muzzle effect start
    vantor::core::stringc MuzzleNode;
    // Degrees: yaw stays within plus or minus this
    float YawLimit = 0.0f;
    // Degrees
    float PitchMin = 0.0f;
    float PitchMax = 0.0f;
    // A third node, looked up and held
    vantor::core::stringc ExtraNode;
    // Milliseconds between two shots of a burst
    int32_t ShotInterval = 0;
    // Burst length and pause between bursts, ms (upper bounds exclusive)
    int32_t BurstMin = 0;
    int32_t BurstMax = 0;
    int32_t PauseMin = 0;
    int32_t PauseMax = 0;
    // Degrees per ms, yaw and pitch
    float TurnRate = 0.0f;
    // Looped while the AI fires
    vantor::core::stringc FireLoopSound;
    // Once when a burst stops
    vantor::core::stringc StopFireSound;
    bool HasSecondAttack = false;
    int32_t SecondShotTemplate = 0;
    // Kept, unused
    vantor::core::stringc ExtraName;
    int32_t SecondAttackInterval = 0;
    vantor::core::stringc SecondAttackSound;

    static constexpr auto Fields() {
        using C = CComponentMachineGunAI;
        return RecordFields<&C::ShotTemplate, &C::PivotNode, &C::MuzzleNode, &C::YawLimit, &C::PitchMin,
                            &C::PitchMax, &C::ExtraNode, &C::ShotInterval, &C::BurstMin, &C::BurstMax,
                            &C::PauseMin, &C::PauseMax, &C::TurnRate, &C::FireLoopSound, &C::StopFireSound,
                            &C::HasSecondAttack, &C::SecondShotTemplate, &C::ExtraName,
                            &C::SecondAttackInterval, &C::SecondAttackSound>();
    }
};
