/*
 * Carries the tuning numbers and sound names of the local player as plain data, without behaviour
 * of its own. Fields() ties the members to their places in the record, and the hurt sounds nest
 * two levels deep: the player holds a list of damage kinds, and each kind holds its own list of
 * names. Each of the three types describes its own part through its own Fields(), so a change to a
 * nested type changes the player's record as well.
 */
#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// One hurt sound name of the player.
struct CContainerSound_____ {
    vantor::core::stringc SoundName;

    static constexpr auto Fields() { return RecordFields<&CContainerSound_____::SoundName>(); }
};

// The player's hurt sounds of one damage kind.
struct CContainerMeleeHitSound {
    // Stored as a plain number; this type neither checks its range nor keeps two entries from
    // having the same kind.
    int32_t DamageKind = 0;
    // May be empty, which leaves the kind without a sound, so test for that before picking one.
    std::vector<CContainerSound_____> Sounds;

    static constexpr auto Fields() {
        return RecordFields<&CContainerMeleeHitSound::DamageKind, &CContainerMeleeHitSound::Sounds>();
    }
};

// Type id 42: the local player's designer data (81 fields). The first eight floats are the character
// mover's tuning slots in order (the fifth and eighth are also the fall damage per unit and its minimum
// height), MoverVector its gravity; the Spare fields are read to keep the stream in step.
class CComponentPlayerComponent : public TComponentData<CComponentPlayerComponent, 42> {
public:
    // The number in the name is the slot's position, which is why the names jump from 4 to 6 and
    // stop at 7: slots five and eight are named after their fall damage role.
    float MoverTuning1 = 0.0f;
    float MoverTuning2 = 0.0f;
    float MoverTuning3 = 0.0f;
    float MoverTuning4 = 0.0f;
    // Because this value is also mover slot five, changing it to adjust fall damage changes the
    // movement tuning as well.
    float FallDamagePerUnit = 0.0f;
    float MoverTuning6 = 0.0f;
    float MoverTuning7 = 0.0f;
    float FallDamageMinHeight = 0.0f;
    float LandingMinHeight = 0.0f;
    float LandingMediumHeight = 0.0f;
    float LandingHardHeight = 0.0f;
    // One member but three floats, which is how the 79 members here make up 81 fields.
    vantor::core::vector3df MoverVector;
    float JumpSpeed = 0.0f;
    float JumpTime = 0.0f;
    int32_t WeaponSetup = 0;
    int32_t PowersSetup = 0;
    float SprintBoostMax = 0.0f;
    float SprintBoostGain = 0.0f;
    float SprintBoostDecay = 0.0f;
    float SprintTime = 0.0f;
    float SprintRecovery = 0.0f;
    float SprintReserve = 0.0f;
    float SprintEffectA = 0.0f;
    float SprintEffectB = 0.0f;
    float SprintEffectRise = 0.0f;
    float SprintEffectFall = 0.0f;
    float SprintEffectMax = 0.0f;
    float SprintDamageFactor = 0.0f;
    float HurtSlowFactor = 0.0f;
    float SecondSlowFactor = 0.0f;
    // The spare members hold places in the stream. Without Spare1, each later value would move up
    // one member, and FlyGravity would receive the number meant for Spare3.
    float Spare1 = 0.0f;
    float Spare2 = 0.0f;
    float Spare3 = 0.0f;
    float FlyGravity = 0.0f;
    float HitPushSpeed = 0.0f;
    float Spare5 = 0.0f;
    float JumpLimit = 0.0f;
    float Spare6 = 0.0f;
    float HardLandingHeight = 0.0f;
    float JumpDamageFactor = 0.0f;
    float Spare7 = 0.0f;
    float Spare8 = 0.0f;
    float AutoLevelDelay = 0.0f;
    float AutoLevelSpeed = 0.0f;
    float Spare9 = 0.0f;
    float Spare10 = 0.0f;
    float ThrustForward = 0.0f;
    float ThrustSide = 0.0f;
    float ThrustUp = 0.0f;
    float DriftX = 0.0f;
    float DriftY = 0.0f;
    float DriftZ = 0.0f;
    float SteerForward = 0.0f;
    float SteerFactor = 0.0f;
    float SteerBackward = 0.0f;
    float MaxFallSpeed = 0.0f;
    float MaxRiseSpeed = 0.0f;
    float TerminalFallSpeed = 0.0f;
    float JetpackDrag = 0.0f;
    float JetpackEnergyMax = 0.0f;
    float JetpackEnergyCost = 0.0f;
    float EnergyRegenFlight = 0.0f;
    float EnergyRegenGround = 0.0f;
    int32_t JetpackHoldTime = 0;
    float JetpackStartShake = 0.0f;
    float JetpackWeightFactor = 0.0f;
    float JetpackWeightLift = 0.0f;
    // These two spares are integers, unlike the float ones above; keep the type as well as the
    // place.
    int32_t Spare11 = 0;
    int32_t Spare12 = 0;
    int32_t StepIntervalMin = 0;
    int32_t StepIntervalMax = 0;
    int32_t RunPercent = 0;
    // The outer list has one entry per damage kind record, in the order of the data, so finding a
    // kind means searching by DamageKind and not indexing with it.
    std::vector<CContainerMeleeHitSound> MeleeHitSounds;
    float TargetViewAngle = 0.0f;
    float TargetMaxDistance = 0.0f;
    vantor::core::stringc FallDamageSound;
    vantor::core::stringc HardLandingSound;
    vantor::core::stringc LandingSound;
    vantor::core::stringc LandingInterruptSound;

    static constexpr auto Fields() {
        using C = CComponentPlayerComponent;
        // The order of this list decides which value goes to which member. Swapping two neighbours
        // of the same type, such as SprintEffectRise and SprintEffectFall, still compiles but
        // exchanges their values. A new member has to be entered here at its place in the data,
        // since declaring it above does not add it to the record.
        return RecordFields<&C::MoverTuning1, &C::MoverTuning2, &C::MoverTuning3, &C::MoverTuning4,
                            &C::FallDamagePerUnit, &C::MoverTuning6, &C::MoverTuning7,
                            &C::FallDamageMinHeight, &C::LandingMinHeight, &C::LandingMediumHeight,
                            &C::LandingHardHeight, &C::MoverVector, &C::JumpSpeed, &C::JumpTime,
                            &C::WeaponSetup, &C::PowersSetup, &C::SprintBoostMax,
                            &C::SprintBoostGain, &C::SprintBoostDecay, &C::SprintTime,
                            &C::SprintRecovery, &C::SprintReserve, &C::SprintEffectA,
                            &C::SprintEffectB, &C::SprintEffectRise, &C::SprintEffectFall,
                            &C::SprintEffectMax, &C::SprintDamageFactor, &C::HurtSlowFactor,
                            &C::SecondSlowFactor, &C::Spare1, &C::Spare2, &C::Spare3,
                            &C::FlyGravity, &C::HitPushSpeed, &C::Spare5, &C::JumpLimit, &C::Spare6,
                            &C::HardLandingHeight, &C::JumpDamageFactor, &C::Spare7, &C::Spare8,
                            &C::AutoLevelDelay, &C::AutoLevelSpeed, &C::Spare9, &C::Spare10,
                            &C::ThrustForward, &C::ThrustSide, &C::ThrustUp, &C::DriftX, &C::DriftY,
                            &C::DriftZ, &C::SteerForward, &C::SteerFactor, &C::SteerBackward,
                            &C::MaxFallSpeed, &C::MaxRiseSpeed, &C::TerminalFallSpeed,
                            &C::JetpackDrag, &C::JetpackEnergyMax, &C::JetpackEnergyCost,
                            &C::EnergyRegenFlight, &C::EnergyRegenGround, &C::JetpackHoldTime,
                            &C::JetpackStartShake, &C::JetpackWeightFactor, &C::JetpackWeightLift,
                            &C::Spare11, &C::Spare12, &C::StepIntervalMin, &C::StepIntervalMax,
                            &C::RunPercent, &C::MeleeHitSounds, &C::TargetViewAngle,
                            &C::TargetMaxDistance, &C::FallDamageSound, &C::HardLandingSound,
                            &C::LandingSound, &C::LandingInterruptSound>();
    }
};
