// The red fury's animation rig: the states, layers and blenders of its state set found by name, the play
// operations that cross-fade between paired layers, mix an upper-body action over the lower body or show a
// whole-body sequence, the run and flight blends from the velocity, and the aim posture.
#include "AI/CRedFuryAiComponent.h"

#include "AI/CNPCWeaponComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Objects/CGameObject.h"

#include <cmath>
#include <numbers>

using vantor::core::vector2df;
using vantor::core::vector3df;

// FindRig stores the result for each name at the same index in m_rows, which the ANIM_ constants
// then address. The names must therefore stand in the order of those constants; one inserted in
// the middle would shift every animation after it.
const char* const CRedFuryAiComponent::kAnimNames[kAnimCount] = {"Idle",
                                                                 "RagdollPose",
                                                                 "GetUpAfterRepel",
                                                                 "AttackIdle",
                                                                 "PrepFire",
                                                                 "Fire",
                                                                 "Reload",
                                                                 "Run",
                                                                 "RunFront",
                                                                 "RunBack",
                                                                 "RunLeft",
                                                                 "RunRight",
                                                                 "TurnRight45",
                                                                 "TurnLeft45",
                                                                 "TurnRight90",
                                                                 "TurnLeft90",
                                                                 "TurnRight135",
                                                                 "TurnLeft135",
                                                                 "Turn180",
                                                                 "GndMeleeAttackLeft",
                                                                 "GndMeleeAttackRight",
                                                                 "JumpStart",
                                                                 "Jump",
                                                                 "JumpEnd",
                                                                 "FlyPrepTakeOff",
                                                                 "FlyPrepLand",
                                                                 "FlyLand",
                                                                 "FlyIdle",
                                                                 "FlyFront",
                                                                 "FlyBack",
                                                                 "FlyLeft",
                                                                 "FlyRight",
                                                                 "FlyPrepFire",
                                                                 "FlyFire",
                                                                 "FlyFireIdle",
                                                                 "FlyReload",
                                                                 "FlyEndFire",
                                                                 "GndHurtLeftHand",
                                                                 "GndHurtRightHand",
                                                                 "GndHurtRightLeg",
                                                                 "GndHurtLeftLeg",
                                                                 "GndHurtBody",
                                                                 "GndHurtHead",
                                                                 "FlyHurtRightLeg",
                                                                 "FlyHurtLeftLeg",
                                                                 "FlyHurtBody",
                                                                 "FlyHurtHead"};

// Bound by position to the LAYER_ constants in the same way, through m_layers.
const char* const CRedFuryAiComponent::kLayerNames[kLayerCount] = {
    "Move1",         "Move2",         "Action1", "Action2", "NonInterruptible1", "NonInterruptible2",
    "RunDirection1", "RunDirection2", "Physics"};

// Bound by position to the TRANS_ constants, through m_transitions.
const char* const CRedFuryAiComponent::kTransitionNames[kTransitionCount] = {
    "AnimRoot", "MoveRoot", "ActionRoot", "NonInterruptibleRoot", "LowerBody", "PhysicsRoot"};

namespace {

constexpr float kRadiansToDegrees = 180.0f / std::numbers::pi_v<float>;
// The aim point lies this share of the target's height above its feet.
constexpr float kAimHeightShare = 0.6f;
// Reloads play over this fade.
constexpr int32_t kReloadFadeMs = 300;
// Yaws closer to ahead than this need no turn on the spot.
constexpr float kNoTurnDegrees = 35.0f;

// An angle in degrees brought into [0, 360).
float Wrap360(float degrees) {
    // The remainder keeps the sign of its input, so -30 stays -30 and needs a full turn added to
    // become 330, while 370 gives 10 directly.
    const float wrapped = std::fmod(degrees, 360.0f);
    return wrapped < 0.0f ? wrapped + 360.0f : wrapped;
}

// The vector in the object's own frame (side, forward, up): the inverse of its rotation.
vector3df ToOwnFrame(const CGameObject& object, const vector3df& v) {
    // Taking dot products with the axes undoes the rotation only because they have unit length and
    // stand at right angles to each other.
    return {v.dotProduct(object.GetRightAxis()), v.dotProduct(object.GetForwardAxis()),
            v.dotProduct(object.GetUpAxis())};
}

} // namespace

// --- Look-up -----------------------------------------------------------------------------------------------

void CRedFuryAiComponent::FindRig() {
    // Everything is cleared before the null check, so no index from an earlier state set survives
    // when there is none now.
    m_rows.fill(-1);
    m_layers.fill(-1);
    m_transitions.fill(-1);
    m_bodyMixer = m_runBlend = m_postureAim = -1;
    if (m_states == nullptr) {
        return;
    }
    for (int32_t i = 0; i < kAnimCount; ++i) {
        m_rows[static_cast<size_t>(i)] = m_states->FindState(kAnimNames[i]);
    }
    for (int32_t i = 0; i < kLayerCount; ++i) {
        m_layers[static_cast<size_t>(i)] = m_states->FindLayer(kLayerNames[i]);
    }
    for (int32_t i = 0; i < kTransitionCount; ++i) {
        m_transitions[static_cast<size_t>(i)] = m_states->FindTransitional(kTransitionNames[i]);
    }
    m_bodyMixer = m_states->FindMixer("BodyMixer");
    m_runBlend = m_states->FindDirectional("Run");
    m_postureAim = m_states->FindMeshBlender("PostureAim");
    // Each pair starts on its first layer with its root at weight 0. The two must agree, because
    // PlayOnPair takes weight 0 to show the first layer and 1 the second. The weights can be set
    // only now that the transitions have been found.
    m_nonInterruptibleLayer = LAYER_NON_INTERRUPTIBLE_1;
    m_actionLayer = LAYER_ACTION_1;
    m_moveLayer = LAYER_MOVE_1;
    for (const ETransition root : {TRANS_NON_INTERRUPTIBLE_ROOT, TRANS_ACTION_ROOT, TRANS_MOVE_ROOT}) {
        SetWeightNow(root, 0.0f);
    }
}

// A pair is recognised by its first layer; one that is neither the move nor the action pair is
// treated as the non-interruptible one.
int32_t CRedFuryAiComponent::GetLayerInUse(const TLayerPair& pair) const {
    if (pair.first == LAYER_MOVE_1) {
        return m_moveLayer;
    }
    return pair.first == LAYER_ACTION_1 ? m_actionLayer : m_nonInterruptibleLayer;
}

// --- Blender steps -----------------------------------------------------------------------------------------

float CRedFuryAiComponent::GetTransitionWeight(ETransition transition) const {
    return m_states != nullptr ? m_states->GetTransitionWeight(m_transitions[transition]) : 0.0f;
}

// Direction 1 leads the weight towards 1 and -1 towards 0, matching the values the callers set at
// once when they do not fade.
void CRedFuryAiComponent::Transition(ETransition transition, int direction, int32_t fadeMs) {
    if (m_states != nullptr) {
        m_states->StartTransition(m_transitions[transition], direction, fadeMs, 0);
    }
}

void CRedFuryAiComponent::SetWeightNow(ETransition transition, float weight) {
    if (m_states != nullptr) {
        m_states->SetTransitionWeight(m_transitions[transition], weight, 1);
    }
}

void CRedFuryAiComponent::SetBodyMixer(float weight, int32_t fadeMs) {
    if (m_states != nullptr) {
        m_states->SetMixerWeight(m_bodyMixer, weight, fadeMs);
    }
}

float CRedFuryAiComponent::GetBodyMixer() const {
    return m_states != nullptr ? m_states->GetMixerWeight(m_bodyMixer) : 0.0f;
}

void CRedFuryAiComponent::RewindRunBlend() {
    if (m_states != nullptr) {
        m_states->ResetDirectional(m_runBlend);
    }
}

// To cross-fade, the new state goes into the layer not in use and the pair's root moves towards
// it, so the old state keeps playing while it fades out. Otherwise the state goes into the first
// layer and the root jumps to 0. Starting on the first layer, two fades in a row use the second
// layer with direction 1, then the first with -1.
void CRedFuryAiComponent::PlayOnPair(const TLayerPair& pair, int32_t row, int32_t fadeMs, bool crossFade) {
    // A reference, so choosing a layer below updates the member that GetLayerInUse reports.
    ELayer& inUse = pair.first == LAYER_MOVE_1     ? m_moveLayer
                    : pair.first == LAYER_ACTION_1 ? m_actionLayer
                                                   : m_nonInterruptibleLayer;
    if (crossFade) {
        inUse = inUse == pair.first ? pair.second : pair.first;
        Transition(pair.root, inUse == pair.second ? 1 : -1, fadeMs);
    } else {
        inUse = pair.first;
        SetWeightNow(pair.root, 0.0f);
    }
    // A layer the rig does not have keeps its index of -1 and is skipped.
    if (m_states != nullptr && Layer(inUse) >= 0) {
        m_states->SetState(Layer(inUse), row, 0, -1);
    }
}

// --- Play operations ---------------------------------------------------------------------------------------

void CRedFuryAiComponent::PlayMoveState(int32_t row, int32_t fadeMs) {
    const bool crossFade =
        GetTransitionWeight(TRANS_ANIM_ROOT) != 1.0f && GetTransitionWeight(TRANS_LOWER_BODY) != 0.0f && fadeMs != 0;
    PlayOnPair(kMovePair, row, fadeMs, crossFade);
}

// The same test for the action layers, which show only while the body mixer is above 0.
void CRedFuryAiComponent::PlayActionState(int32_t row, int32_t fadeMs) {
    const bool crossFade = GetTransitionWeight(TRANS_ANIM_ROOT) != 1.0f && GetBodyMixer() != 0.0f && fadeMs != 0;
    PlayOnPair(kActionPair, row, fadeMs, crossFade);
}

void CRedFuryAiComponent::PlayNonInterruptibleState(int32_t row, int32_t fadeMs) {
    // Read before the root is sent towards 1. A weight of 0 means no whole-body sequence is
    // showing, so there is nothing to cross-fade from: the new one starts on the first layer, and
    // the root's own fade brings it in.
    const bool crossFade = GetTransitionWeight(TRANS_ANIM_ROOT) != 0.0f && fadeMs != 0;
    Transition(TRANS_ANIM_ROOT, 1, fadeMs);
    PlayOnPair(kNonInterruptiblePair, row, fadeMs, crossFade);
}

// Plays one move state on the whole body: the mixer goes to 0, so no action lies over it, and the
// lower body goes to 1, which selects the move layers over the run blend.
void CRedFuryAiComponent::PlayFullBodyMove(int32_t row, int32_t fadeMs) {
    if (GetTransitionWeight(TRANS_ANIM_ROOT) != 1.0f) {
        SetBodyMixer(0.0f, fadeMs);
        Transition(TRANS_LOWER_BODY, 1, fadeMs);
    } else {
        // A whole-body sequence hides everything beneath it, so the lower parts are set at once
        // and only the root below fades, uncovering a finished pose.
        SetBodyMixer(0.0f, 0);
        SetWeightNow(TRANS_LOWER_BODY, 1.0f);
    }
    Transition(TRANS_ANIM_ROOT, -1, fadeMs);
    PlayMoveState(row, fadeMs);
}

// Plays one state on the move layers and another over it on the action layers. Passing the same
// row twice, as ReloadWeapons does, gives the whole body one animation.
void CRedFuryAiComponent::PlayMoveAndAction(int32_t moveRow, int32_t actionRow, int32_t fadeMs) {
    if (GetTransitionWeight(TRANS_ANIM_ROOT) != 1.0f) {
        Transition(TRANS_LOWER_BODY, 1, fadeMs);
        PlayMoveState(moveRow, fadeMs);
        PlayActionState(actionRow, fadeMs);
        SetBodyMixer(1.0f, fadeMs);
    } else {
        SetWeightNow(TRANS_LOWER_BODY, 1.0f);
        // A fade of 0 makes both calls jump to the first layer of their pair, which is unseen
        // under the whole-body sequence.
        PlayMoveState(moveRow, 0);
        PlayActionState(actionRow, 0);
        SetBodyMixer(1.0f, 0);
    }
    Transition(TRANS_ANIM_ROOT, -1, fadeMs);
}

// Fades the action out and hands the legs back to the run blend, which shows while the lower
// body's weight is 0.
void CRedFuryAiComponent::ReleaseUpperBody(int32_t fadeMs) {
    if (GetTransitionWeight(TRANS_ANIM_ROOT) != 1.0f) {
        SetBodyMixer(0.0f, fadeMs);
        Transition(TRANS_LOWER_BODY, -1, fadeMs);
        // At weight 1 the run blend does not show yet, so it can restart unseen. At 0.4, say, it
        // is already partly visible, and rewinding it would make the legs jump.
        if (GetTransitionWeight(TRANS_LOWER_BODY) == 1.0f) {
            RewindRunBlend();
        }
    } else {
        SetBodyMixer(0.0f, 0);
        SetWeightNow(TRANS_LOWER_BODY, 0.0f);
        RewindRunBlend();
    }
    Transition(TRANS_ANIM_ROOT, -1, fadeMs);
}

// Differs from ReleaseUpperBody in raising the mixer to 1 and playing the given action, so the
// upper body acts while the legs follow the run blend.
void CRedFuryAiComponent::PlayUpperBodyAction(int32_t row, int32_t fadeMs) {
    if (GetTransitionWeight(TRANS_ANIM_ROOT) != 1.0f) {
        SetBodyMixer(1.0f, fadeMs);
        Transition(TRANS_LOWER_BODY, -1, fadeMs);
        if (GetTransitionWeight(TRANS_LOWER_BODY) == 1.0f) {
            RewindRunBlend();
        }
        PlayActionState(row, fadeMs);
    } else {
        SetBodyMixer(1.0f, 0);
        SetWeightNow(TRANS_LOWER_BODY, 0.0f);
        RewindRunBlend();
        PlayActionState(row, 0);
    }
    Transition(TRANS_ANIM_ROOT, -1, fadeMs);
}

// --- Run and flight blends ---------------------------------------------------------------------------------

void CRedFuryAiComponent::BindRunBlend(bool flying) {
    const EAnim children[2][4] = {{ANIM_RUN_FRONT, ANIM_RUN_LEFT, ANIM_RUN_BACK, ANIM_RUN_RIGHT},
                                  {ANIM_FLY_FRONT, ANIM_FLY_LEFT, ANIM_FLY_BACK, ANIM_FLY_RIGHT}};
    if (m_states != nullptr) {
        for (int entry = 0; entry < 4; ++entry) {
            m_states->SetDirectionalChild(m_runBlend, entry, m_rows[children[flying ? 1 : 0][entry]]);
        }
    }
    // The aim posture returns to straight ahead with no ease left; the state set receives it at
    // the next UpdateAimPosture.
    m_aimTarget = vector2df(0.0f, 0.0f);
    m_aimCurrent = vector2df(0.0f, 0.0f);
    m_aimEaseMs = 0;
}

void CRedFuryAiComponent::SetRunBlend(const vector3df& velocity, float speed) {
    vector3df direction = ToOwnFrame(*m_owner, velocity);
    // A standing owner has no direction to normalize, so the zero vector is passed on as it is.
    if (direction.getLengthSQ() != 0.0f) {
        direction.normalize();
    }
    if (m_states != nullptr) {
        m_states->SetDirection(m_runBlend, &direction);
        m_states->SetDirectionalSpeed(m_runBlend, speed);
    }
}

// Only the motion in the owner's own horizontal plane counts, so rising straight up is treated as
// hovering.
void CRedFuryAiComponent::SetFlyBlend(const vector3df& relativeVelocity) {
    const vector3df own = ToOwnFrame(*m_owner, relativeVelocity);
    const float horizontal = std::sqrt(own.X * own.X + own.Y * own.Y);
    // Hovering has no direction of its own: the last one stays, so the blend neither jumps nor divides by 0.
    if (horizontal > 0.0f) {
        m_flyDirection = vector3df(own.X / horizontal, own.Y / horizontal, 0.0f);
    }
    if (m_states != nullptr) {
        m_states->SetDirection(m_runBlend, &m_flyDirection);
    }
    // The velocity is expected as a share of full speed. At 0.25 the lower body keeps 0.75 of the
    // move state and takes the rest from the flight blend; at 1 only the flight blend shows. A
    // length above 1 would push the weight below 0.
    SetWeightNow(TRANS_LOWER_BODY, 1.0f - horizontal);
}

// --- Aim posture -------------------------------------------------------------------------------------------

vector2df CRedFuryAiComponent::ComputeAimAngles() const {
    const CGameObject* target = GetTarget();
    if (target == nullptr) {
        return {0.0f, 0.0f};
    }
    const vector3df eye = m_owner->GetPosition() + m_owner->GetUpAxis() * m_owner->GetCollisionHeight();
    const vector3df aim =
        target->GetPosition() + target->GetUpAxis() * (target->GetCollisionHeight() * kAimHeightShare);
    const vector3df own = ToOwnFrame(*m_owner, aim - eye);
    // Yaw from the forward axis towards the negative side axis; pitch up from the horizontal plane.
    const float yaw = Wrap360(std::atan2(-own.X, own.Y) * kRadiansToDegrees);
    const float pitch = Wrap360(std::atan2(own.Z, std::sqrt(own.X * own.X + own.Y * own.Y)) * kRadiansToDegrees);
    // Yaw is wrapped before it is negated, so X runs from 0 down to just above -360: 45 degrees
    // towards the negative side axis gives -45, the same angle to the other side -315. Pitch stays
    // positive, so 10 degrees downwards reads as 350.
    return {-yaw, pitch};
}

// Only stores the aim; UpdateAimPosture passes it to the state set. With a positive time the
// posture eases from wherever it is now, even in the middle of an earlier ease, while 0 or less
// makes it jump.
void CRedFuryAiComponent::SetAimTarget(const vector2df& position, int32_t easeMs) {
    m_aimTarget = position;
    m_aimEaseMs = easeMs;
    if (easeMs <= 0) {
        m_aimCurrent = position;
    }
}

void CRedFuryAiComponent::UpdateAimPosture(int elapsedMs) {
    if (m_aimEaseMs > 0) {
        if (elapsedMs < m_aimEaseMs) {
            // The share is taken of the time left, not of the whole ease, which keeps the speed
            // even. From 0 to 10 in 100 ms with ticks of 25, the first covers a quarter of 10 and
            // the second a third of the remaining 7.5, 2.5 each.
            const float share = static_cast<float>(elapsedMs) / static_cast<float>(m_aimEaseMs);
            m_aimCurrent = m_aimCurrent + (m_aimTarget - m_aimCurrent) * share;
            m_aimEaseMs -= elapsedMs;
        } else {
            // Setting the target directly ends the ease exactly on it; a tick longer than the time
            // left would otherwise overshoot.
            m_aimCurrent = m_aimTarget;
            m_aimEaseMs = 0;
        }
    }
    // Sent on each call, even when no ease is running, so that jumps and the reset in BindRunBlend
    // also reach the rig.
    if (m_states != nullptr) {
        m_states->SetMeshBlendPosition(m_postureAim, &m_aimCurrent);
    }
}

// --- Turns and reloads -------------------------------------------------------------------------------------

int32_t CRedFuryAiComponent::ChooseTurn(float yawDegrees) const {
    // Brings the angle above -180 and up to 180, so 270 becomes -90 and the shorter way round is
    // chosen.
    float a = std::fmod(yawDegrees, 360.0f);
    if (a > 180.0f) {
        a -= 360.0f;
    } else if (a <= -180.0f) {
        a += 360.0f;
    }
    // Both limits are exclusive, so exactly 35 degrees already turns.
    if (a > -kNoTurnDegrees && a < kNoTurnDegrees) {
        return -1;
    }
    // Rounds to steps of 45 degrees, but the cast cuts towards zero, which moves the negative side
    // up by one case. 90 gives 2.5 and so 2, while -90 gives -1.5 and so -1, and -50 gives -0.6
    // and so 0. Case 0 can therefore mean only a right turn, as small positive angles have already
    // returned.
    const int u = static_cast<int>((a + 22.5f) / 45.0f);
    switch (u) {
    case 1:
        return m_rows[ANIM_TURN_LEFT_45];
    case 2:
        return m_rows[ANIM_TURN_LEFT_90];
    case 3:
        return m_rows[ANIM_TURN_LEFT_135];
    case 4:
    case -3:
        return m_rows[ANIM_TURN_180];
    case 0:
        return m_rows[ANIM_TURN_RIGHT_45];
    case -1:
        return m_rows[ANIM_TURN_RIGHT_90];
    case -2:
        return m_rows[ANIM_TURN_RIGHT_135];
    default:
        return -1;
    }
}

// Reloads the weapons first, then plays the animation that suits the present state. Handles that
// no longer resolve and objects without the weapon component are passed over.
void CRedFuryAiComponent::ReloadWeapons() {
    for (const ObjectHandle& handle : m_weapons) {
        CGameObject* weapon = handle.Get();
        if (auto* gun = weapon != nullptr
                            ? static_cast<CNPCWeaponComponent*>(weapon->GetComponent(CNPCWeaponComponent::kTypeId))
                            : nullptr) {
            gun->Reload();
        }
    }
    switch (m_state) {
    case 3:
        PlayMoveAndAction(m_rows[ANIM_RELOAD], m_rows[ANIM_RELOAD], kReloadFadeMs);
        break;
    case 4:
        // Replaces only the action and leaves the mixer and the legs alone, so the reload is
        // visible only where the mixer is already up.
        PlayActionState(m_rows[ANIM_RELOAD], kReloadFadeMs);
        break;
    case 5:
        // Raises the mixer itself and leaves the legs to the run blend.
        PlayUpperBodyAction(m_rows[ANIM_RELOAD], kReloadFadeMs);
        break;
    case 12:
        PlayMoveAndAction(m_rows[ANIM_FLY_RELOAD], m_rows[ANIM_FLY_RELOAD], kReloadFadeMs);
        break;
    case 13:
    case 14:
        PlayActionState(m_rows[ANIM_FLY_RELOAD], kReloadFadeMs);
        break;
    default:
        // The caller plays its own reload.
        break;
    }
}
