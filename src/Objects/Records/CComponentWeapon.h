#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A scene node shown with its subtree while the weapon is drawn.
struct CContainerNodesVisibility {
    vantor::core::stringc Node;

    static constexpr auto Fields() { return RecordFields<&CContainerNodesVisibility::Node>(); }
};

// One fire sound file; a mode plays its sounds in turn, one per attack.
struct CContainerFireSound__ {
    vantor::core::stringc Sound;

    static constexpr auto Fields() { return RecordFields<&CContainerFireSound__::Sound>(); }
};

// One fire mode of a weapon (mode 0 primary, 1 secondary). Times in ms.
struct CContainerMultiFire {
    // Fires at the locked target and takes part in lock-on
    bool LockOn = false;
    // Projectile template of each pellet; negative: the mode launches nothing
    int32_t ProjectileTemplate = -1;
    // Holding fire repeats the attack every RepeatInterval
    bool Automatic = false;
    int32_t RepeatInterval = 0;
    // Cool-down after an attack, divided by the fire-rate upgrade factor
    int32_t FireInterval = 0;
    // Pause after a complete burst
    int32_t BurstPause = 0;
    // Shots per burst; -1 none
    int32_t BurstLength = -1;
    int32_t Reserved1 = 0;
    int32_t Reserved2 = 0;
    // Muzzle flash objects (negative: none)
    int32_t FlashTemplate = -1;
    int32_t AimFlashTemplate = -1;
    // Node below the root from which shots leave; empty: the owner's node
    vantor::core::stringc MuzzleNode;
    vantor::core::stringc SecondMuzzleNode;
    int32_t FlashTime = 0;
    int32_t SecondFlashTime = 0;
    std::vector<CContainerFireSound__> FireSounds;
    vantor::core::stringc ReloadSound;
    vantor::core::stringc LoopSound;
    vantor::core::stringc StopSound;
    // Handed to every projectile of the mode
    bool ProjectileFlag = false;

    static constexpr auto Fields() {
        using C = CContainerMultiFire;
        return RecordFields<&C::LockOn, &C::ProjectileTemplate, &C::Automatic, &C::RepeatInterval, &C::FireInterval,
                            &C::BurstPause, &C::BurstLength, &C::Reserved1, &C::Reserved2, &C::FlashTemplate,
                            &C::AimFlashTemplate, &C::MuzzleNode, &C::SecondMuzzleNode, &C::FlashTime,
                            &C::SecondFlashTime, &C::FireSounds, &C::ReloadSound, &C::LoopSound, &C::StopSound,
                            &C::ProjectileFlag>();
    }
};

// Type id 71: the designer data of a first-person weapon. Angles in degrees, times in ms, distances in
// world units; a negative template id is none. Spreads are given for hip fire and for aiming.
class CComponentWeapon : public TComponentData<CComponentWeapon, 71> {
public:
    // The weapon manager finds a weapon by this name
    vantor::core::stringc Name;
    // Root node below the owner's node; empty: the owner's node
    vantor::core::stringc RootNodeName;
    std::vector<CContainerNodesVisibility> VisibleNodes;
    int32_t Reserved1 = 0;
    std::vector<CContainerMultiFire> FireModes;
    // Placement preview object of a placing weapon
    int32_t PreviewTemplate = -1;
    vantor::core::stringc PreviewValidNode;
    vantor::core::stringc PreviewInvalidNode;
    vantor::core::stringc LaserTexture;
    vantor::core::stringc LaserMeshFile;
    bool AlwaysSelectable = false;
    bool AutoReload = false;
    bool NoCrosshair = false;
    // 0 ordinary; 1 places on the ground, 2 on a wall (no spread)
    int32_t PlacementMode = 0;
    int32_t PelletCount = 0;
    // 1 ring, 2 line, else random spread only
    int32_t PelletPattern = 0;
    // Per fire mode before upgrades; -1 unlimited
    int32_t MaxReserve = 0;
    int32_t ClipSize = 0;
    // Pickup a killed holder leaves in a multiplayer game
    int32_t DropTemplate = -1;
    // Length of the aiming ray and range of every projectile
    float Range = 0.0f;
    int32_t LockOnTime = 0;
    int32_t LockOnAngle = 0;
    // Damage of each projectile before the damage upgrade factor
    float Damage = 0.0f;
    float HipSpreadMin = 0.0f;
    float HipSpreadMax = 0.0f;
    float HipSpreadMoveRate = 0.0f;
    float HipSpreadRecoverRate = 0.0f;
    float HipSpreadFireRate = 0.0f;
    float AimSpreadMin = 0.0f;
    float AimSpreadMax = 0.0f;
    float AimSpreadMoveRate = 0.0f;
    float AimSpreadRecoverRate = 0.0f;
    float AimSpreadFireRate = 0.0f;
    bool CrosshairWhenAiming = false;
    int32_t CrosshairSize = 0;
    vantor::core::stringc CrosshairSprite;
    bool CrosshairUpright = false;
    int32_t Reserved2 = 0;
    int32_t Reserved3 = 0;
    int32_t Reserved4 = 0;
    int32_t Reserved5 = 0;
    // Nodes the weapon manager tests against walls
    vantor::core::stringc ProbeNodeA;
    vantor::core::stringc ProbeNodeB;
    // The component stays enabled after its set-up
    bool StartEnabled = false;
    bool MarkMeshNodes = false;
    // Field of view while aiming (the first scope zoom of a scoped weapon)
    float AimFov = 0.0f;
    bool Scoped = false;
    float ScopeFovMin = 0.0f;
    float ScopeFovMax = 0.0f;
    float ScopeSpeedAtMin = 0.0f;
    float ScopeSpeedAtMax = 0.0f;
    float AimSpeedFactor = 0.0f;
    float AimTurnFactor = 0.0f;
    float HipSwayFactorX = 0.0f;
    float HipSwayFactorZ = 0.0f;
    float AimSwayFactorX = 0.0f;
    float AimSwayFactorZ = 0.0f;
    float PostureBlendX = 0.0f;
    float PostureBlendY = 0.0f;
    float SwaySpeedPercent = 0.0f;
    float SwayAmplitudeScale = 0.0f;
    float SwayAmplitudeBase = 0.0f;
    int32_t AmmoCounterTemplate = -1;
    vantor::core::stringc AmmoCounterNode;
    int32_t HeatGaugeTemplate = -1;
    vantor::core::stringc HeatGaugeNode;
    // Percentage of the gauge's animation added per primary shot
    float HeatPerShot = 0.0f;
    // Gauge ms removed per elapsed ms once 200 ms passed without a shot
    float CoolingRate = 0.0f;
    bool OverheatBlocks = false;
    bool LaserDot = false;
    float HipViewFov = 0.0f;
    float AimViewFov = 0.0f;
    float SpeedFactor = 0.0f;
    float SpeedFactorLight = 0.0f;

    static constexpr auto Fields() {
        using C = CComponentWeapon;
        return RecordFields<
            &C::Name, &C::RootNodeName, &C::VisibleNodes, &C::Reserved1, &C::FireModes, &C::PreviewTemplate,
            &C::PreviewValidNode, &C::PreviewInvalidNode, &C::LaserTexture, &C::LaserMeshFile, &C::AlwaysSelectable,
            &C::AutoReload, &C::NoCrosshair, &C::PlacementMode, &C::PelletCount, &C::PelletPattern, &C::MaxReserve,
            &C::ClipSize, &C::DropTemplate, &C::Range, &C::LockOnTime, &C::LockOnAngle, &C::Damage, &C::HipSpreadMin,
            &C::HipSpreadMax, &C::HipSpreadMoveRate, &C::HipSpreadRecoverRate, &C::HipSpreadFireRate, &C::AimSpreadMin,
            &C::AimSpreadMax, &C::AimSpreadMoveRate, &C::AimSpreadRecoverRate, &C::AimSpreadFireRate,
            &C::CrosshairWhenAiming, &C::CrosshairSize, &C::CrosshairSprite, &C::CrosshairUpright, &C::Reserved2,
            &C::Reserved3, &C::Reserved4, &C::Reserved5, &C::ProbeNodeA, &C::ProbeNodeB, &C::StartEnabled,
            &C::MarkMeshNodes, &C::AimFov, &C::Scoped, &C::ScopeFovMin, &C::ScopeFovMax, &C::ScopeSpeedAtMin,
            &C::ScopeSpeedAtMax, &C::AimSpeedFactor, &C::AimTurnFactor, &C::HipSwayFactorX, &C::HipSwayFactorZ,
            &C::AimSwayFactorX, &C::AimSwayFactorZ, &C::PostureBlendX, &C::PostureBlendY, &C::SwaySpeedPercent,
            &C::SwayAmplitudeScale, &C::SwayAmplitudeBase, &C::AmmoCounterTemplate, &C::AmmoCounterNode,
            &C::HeatGaugeTemplate, &C::HeatGaugeNode, &C::HeatPerShot, &C::CoolingRate, &C::OverheatBlocks,
            &C::LaserDot, &C::HipViewFov, &C::AimViewFov, &C::SpeedFactor, &C::SpeedFactorLight>();
    }
};
