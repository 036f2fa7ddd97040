/*
 * Resolves the names of a soldier's animation states and animator parts to indices and keeps them
 * in one object. Find wipes the previous result, fills one row per NPCAnim value from the state
 * set, then the layer and blender indices, and last the two animator nodes. The enum value is the
 * shared key: it selects the name in the table here and the row that Row and Has read. Until Find
 * has run with a state set, Row gives -1 and Has gives false for every state.
 */
#include "AI/NPCAnimationSet.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"

namespace {

// Indexed by the numeric value of NPCAnim, so the order must follow the enum entry for entry:
// SuperSpeedStart is 0 and Idle, the fourteenth name, is 13. The array size is left to the
// compiler so that the assert below can compare the real number of names.
constexpr const char* kNames[] = {
    "SuperSpeedStart",
    "SuperSpeed",
    "SuperSpeedStop",
    "SplitInit",
    "SplitSuperSpeed",
    "JumpUpDownStart",
    "JumpUpDownUpdate",
    "JumpUpDownStop",
    "JumpUpDownStopRoll",
    "LiftLevitateStart",
    "LiftLevitate",
    "LiftLevitateStop",
    "LiftLevitateHitGround",
    "Idle",
    "Walk",
    "IdleToRun",
    "Run",
    "RunCover",
    "RunCoverFast",
    "RunBack",
    "RollLeftStand",
    "RollRightStand",
    "RollForwardStand",
    "JumpOverCover",
    "JumpOverCoverFromCoverLeft",
    "JumpOverCoverFromCoverRight",
    "Attack",
    "AttackLeft",
    "AttackSniperSearch",
    "Attack_PG",
    "AttackGrenade",
    "AttackMelee",
    "AttackMeleeFromJump",
    "AttackIdle",
    "AttackHeavy",
    "ThrowAttackStart",
    "ThrowAttackIdle",
    "ThrowAttack",
    "ThrowAttackEnd",
    "Reload",
    "ReloadCrouch",
    "CrouchEnter",
    "CrouchExit",
    "CrouchIdle",
    "CrouchAttack",
    "CrouchReload",
    "CrouchHurt",
    "DeathFlames",
    "EnterMachineGun",
    "ExitMachineGun",
    "AttackMachineGun",
    "Patrol",
    "AttackDrones",
    "AttackLoop",
    "AttackEnd",
    "GetDownToGround",
    "GetUpFromGround",
    "HurtFront",
    "HurtToGround",
    "HurtSpine",
    "HurtLeftHand",
    "HurtRightHand",
    "HurtLeftLeg",
    "HurtRightLeg",
    "HurtToGroundLeftLeg",
    "HurtToGroundRightLeg",
    "HurtHead",
    "RotateLeft45",
    "RotateLeft90",
    "RotateLeft135",
    "RotateRight45",
    "RotateRight90",
    "RotateRight135",
    "Rotate180",
    "RagdollIdle",
    "RepelToIdle_Up",
    "EnterCoverLeft",
    "EnterCoverRight",
    "IdleCoverLeft",
    "IdleCoverRight",
    "ExitStandCoverLeft",
    "ExitStandCoverRight",
    "ExitStandCoverFire",
    "EnterStandCoverLeft",
    "EnterStandCoverRight",
    "EnterLowCoverFireLeft",
    "EnterLowCoverFireRight",
    "LowCoverFire",
    "ExitLowCoverFireLeft",
    "ExitLowCoverFireRight",
    "EnterLowCoverBlindFireLeft",
    "LowCoverBlindFireLeft",
    "ExitLowCoverBlindFireLeft",
    "EnterLowCoverBlindFireRight",
    "LowCoverBlindFireRight",
    "ExitLowCoverBlindFireRight",
    "EnterLowCoverLeanLeft",
    "ExitLowCoverLeanLeft",
    "EnterLowCoverLeanRight",
    "ExitLowCoverLeanRight",
    "LowCoverLeanLeftFire",
    "LowCoverLeanRightFire",
    "RollLowCoverLeft",
    "RollLowCoverRight",
    "LowCoverRollLeft",
    "LowCoverRollRight",
    "LowCoverLeftStepForward",
    "LowCoverRightStepForward",
    "LowCoverLeftThrowGrenade",
    "LowCoverRightThrowGrenade",
    "LowCoverLeftPeek",
    "LowCoverRightPeek",
    "LowCoverLeanLeftPeek",
    "LowCoverLeanRightPeek",
    "LowCoverReloadLeft",
    "LowCoverReloadRight",
    "HighCoverEnter",
    "HighCoverIdle",
    "HighCoverLeanRightToFire",
    "HighCoverLeanLeftToFire",
    "HighCoverLeanRightBack",
    "HighCoverLeanLeftBack",
    "HighCoverLeanRightAttack",
    "HighCoverLeanLeftAttack",
    "BattleCry",
    "RollForwardEnterCoverLeft",
};
// Stops the build when a state is added on one side only. It compares counts, not order: two
// swapped names still compile, and each state would then resolve to the other's row.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kNPCAnimCount, "one name per animation state");

} // namespace

// A negative value turns into a huge unsigned index, so the one comparison rejects both ends of
// the range. Count and anything beyond it give an empty string, not null.
const char* NPCAnimName(NPCAnim anim) {
    const auto index = static_cast<std::size_t>(anim);
    return index < kNPCAnimCount ? kNames[index] : "";
}

void NPCAnimationSet::Clear() {
    m_rows = MissingRows();
    m_layers = NPCAnimationLayers{};
}

void NPCAnimationSet::Find(const CStatesSetComponent* states, const CAnimationComponent* animation,
                           int32_t templateId) {
    // Wiping first means a repeated call without a state set cannot leave indices of an earlier
    // character behind.
    Clear();
    if (states == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < kNPCAnimCount; ++i) {
        m_rows[i] = states->FindState(kNames[i]);
    }
    NPCAnimationLayers& l = m_layers;
    l.idleAction = states->FindLayer("IdleAction");
    l.invIdleAction = states->FindLayer("InvIdleAction");
    l.idleMovement1 = states->FindLayer("IdleMovement1");
    l.idleMovement2 = states->FindLayer("IdleMovement2");
    l.nonInterruptible1 = states->FindLayer("NonInterruptible1");
    l.nonInterruptible2 = states->FindLayer("NonInterruptible2");
    l.physics = states->FindLayer("Physics");
    l.mixerBody = states->FindMixer("BodyMixer");
    l.directionalRun = states->FindDirectional("Run");
    l.blendDirMove = states->FindBlend2D("DirMove");
    // For this one template the index is forced to -1 without a lookup, even if its state set has
    // a blender of that name.
    l.blendMove = templateId == kTemplateWithoutMoveBlend ? -1 : states->FindBlend2D("Move");
    l.blendPostureNormal = states->FindBlend2D("PostureNormal");
    l.transLowerBody = states->FindTransitional("LowerBody");
    l.transAnimRoot = states->FindTransitional("AnimRoot");
    l.transMoveSelect = states->FindTransitional("MoveSelect");
    l.transPhysicsRoot = states->FindTransitional("PhysicsRoot");
    // Both fields hold the same index; they are separate only so that users can name the case they
    // mean.
    l.transPhysicsRootUp = l.transPhysicsRoot;
    l.transNonInterruptibleRoot = states->FindTransitional("NonInterruptibleRoot");
    l.transIdleMovementRoot = states->FindTransitional("IdleMovementRoot");
    // The nodes come from the animation component, not the state set. Without that component they
    // keep the -1 from Clear while the indices above stay valid.
    if (animation != nullptr) {
        l.nodeUpperBody = animation->FindNode("UpperBody");
        l.nodeIdleActionRoot = animation->FindNode("IdleActionRoot");
    }
}
