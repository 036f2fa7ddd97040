#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class CAnimationComponent;
class CStatesSetComponent;

// The named animation states a soldier may play, in the order they are looked up.
enum class NPCAnim : int32_t {
    // Super speed and split.
    SuperSpeedStart,
    SuperSpeed,
    SuperSpeedStop,
    SplitInit,
    SplitSuperSpeed,
    // Jumps between levels.
    JumpUpDownStart,
    JumpUpDownUpdate,
    JumpUpDownStop,
    JumpUpDownStopRoll,
    // Lifted by the lift power.
    LiftLevitateStart,
    LiftLevitate,
    LiftLevitateStop,
    LiftLevitateHitGround,
    // Locomotion.
    Idle,
    Walk,
    IdleToRun,
    Run,
    RunCover,
    RunCoverFast,
    RunBack,
    // Rolls and vaults.
    RollLeftStand,
    RollRightStand,
    RollForwardStand,
    JumpOverCover,
    JumpOverCoverFromCoverLeft,
    JumpOverCoverFromCoverRight,
    // Attacks.
    Attack,
    AttackLeft,
    AttackSniperSearch,
    Attack_PG,
    AttackGrenade,
    AttackMelee,
    AttackMeleeFromJump,
    AttackIdle,
    AttackHeavy,
    // Throw attack.
    ThrowAttackStart,
    ThrowAttackIdle,
    ThrowAttack,
    ThrowAttackEnd,
    // Reload and crouch.
    Reload,
    ReloadCrouch,
    CrouchEnter,
    CrouchExit,
    CrouchIdle,
    CrouchAttack,
    CrouchReload,
    CrouchHurt,
    // Death and machine gun.
    DeathFlames,
    EnterMachineGun,
    ExitMachineGun,
    AttackMachineGun,
    // Misc.
    Patrol,
    AttackDrones,
    AttackLoop,
    AttackEnd,
    GetDownToGround,
    GetUpFromGround,
    // Hurt.
    HurtFront,
    HurtToGround,
    HurtSpine,
    HurtLeftHand,
    HurtRightHand,
    HurtLeftLeg,
    HurtRightLeg,
    HurtToGroundLeftLeg,
    HurtToGroundRightLeg,
    HurtHead,
    // Turning on the spot.
    RotateLeft45,
    RotateLeft90,
    RotateLeft135,
    RotateRight45,
    RotateRight90,
    RotateRight135,
    Rotate180,
    // Ragdoll.
    RagdollIdle,
    RepelToIdle_Up,
    // Cover, standing.
    EnterCoverLeft,
    EnterCoverRight,
    IdleCoverLeft,
    IdleCoverRight,
    ExitStandCoverLeft,
    ExitStandCoverRight,
    ExitStandCoverFire,
    EnterStandCoverLeft,
    EnterStandCoverRight,
    // Low cover, firing.
    EnterLowCoverFireLeft,
    EnterLowCoverFireRight,
    LowCoverFire,
    ExitLowCoverFireLeft,
    ExitLowCoverFireRight,
    EnterLowCoverBlindFireLeft,
    LowCoverBlindFireLeft,
    ExitLowCoverBlindFireLeft,
    EnterLowCoverBlindFireRight,
    LowCoverBlindFireRight,
    ExitLowCoverBlindFireRight,
    // Low cover, leaning.
    EnterLowCoverLeanLeft,
    ExitLowCoverLeanLeft,
    EnterLowCoverLeanRight,
    ExitLowCoverLeanRight,
    LowCoverLeanLeftFire,
    LowCoverLeanRightFire,
    // Low cover, moving.
    RollLowCoverLeft,
    RollLowCoverRight,
    LowCoverRollLeft,
    LowCoverRollRight,
    LowCoverLeftStepForward,
    LowCoverRightStepForward,
    LowCoverLeftThrowGrenade,
    LowCoverRightThrowGrenade,
    // Low cover, peeking.
    LowCoverLeftPeek,
    LowCoverRightPeek,
    LowCoverLeanLeftPeek,
    LowCoverLeanRightPeek,
    LowCoverReloadLeft,
    LowCoverReloadRight,
    // High cover.
    HighCoverEnter,
    HighCoverIdle,
    HighCoverLeanRightToFire,
    HighCoverLeanLeftToFire,
    HighCoverLeanRightBack,
    HighCoverLeanLeftBack,
    HighCoverLeanRightAttack,
    HighCoverLeanLeftAttack,
    // Other.
    BattleCry,
    RollForwardEnterCoverLeft,
    Count,
};

inline constexpr std::size_t kNPCAnimCount = static_cast<std::size_t>(NPCAnim::Count);

// The state name of each NPCAnim, as the character's state set names it.
const char* NPCAnimName(NPCAnim anim);

// The layers and blenders of a soldier's animator tree, by name.
struct NPCAnimationLayers {
    int32_t idleAction = -1;        // "IdleAction"
    int32_t invIdleAction = -1;     // "InvIdleAction"
    int32_t idleMovement1 = -1;     // "IdleMovement1"
    int32_t idleMovement2 = -1;     // "IdleMovement2"
    int32_t nonInterruptible1 = -1; // "NonInterruptible1"
    int32_t nonInterruptible2 = -1; // "NonInterruptible2"
    int32_t physics = -1;           // "Physics"

    int32_t mixerBody = -1;                // mixer "BodyMixer"
    int32_t directionalRun = -1;           // directional "Run"
    int32_t blendDirMove = -1;             // 2D blender "DirMove"
    int32_t blendMove = -1;                // 2D blender "Move"
    int32_t blendPostureNormal = -1;       // 2D blender "PostureNormal"
    int32_t transLowerBody = -1;           // transitional "LowerBody"
    int32_t transAnimRoot = -1;            // transitional "AnimRoot"
    int32_t transMoveSelect = -1;          // transitional "MoveSelect"
    int32_t transPhysicsRoot = -1;         // transitional "PhysicsRoot" when physics takes over
    int32_t transPhysicsRootUp = -1;       // the same, when the NPC gets up
    int32_t transNonInterruptibleRoot = -1; // transitional "NonInterruptibleRoot"
    int32_t transIdleMovementRoot = -1;    // transitional "IdleMovementRoot"

    int32_t nodeUpperBody = -1;      // animator node "UpperBody"
    int32_t nodeIdleActionRoot = -1; // animator node "IdleActionRoot"
};

// A soldier's animation set: every state, layer and blender it may use, looked up by name once so that play
// requests use indices. A name the character lacks stays -1, and every use of -1 does nothing.
class NPCAnimationSet {
public:
    // The template whose characters run without the "Move" blender.
    static constexpr int32_t kTemplateWithoutMoveBlend = 15187;

    // Looks every name up (states without regard to case); without a state set all stay -1.
    void Find(const CStatesSetComponent* states, const CAnimationComponent* animation, int32_t templateId);
    void Clear();

    int32_t Row(NPCAnim anim) const { return m_rows[static_cast<std::size_t>(anim)]; }
    bool Has(NPCAnim anim) const { return Row(anim) >= 0; }
    const NPCAnimationLayers& Layers() const { return m_layers; }

private:
    std::array<int32_t, kNPCAnimCount> m_rows = MissingRows();
    NPCAnimationLayers m_layers;

    static constexpr std::array<int32_t, kNPCAnimCount> MissingRows() {
        std::array<int32_t, kNPCAnimCount> rows{};
        rows.fill(-1);
        return rows;
    }
};
