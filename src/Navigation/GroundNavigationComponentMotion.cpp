// The per-frame motion of a walking agent: facing turns, root motion, path following by steering or by
// bent root motion, avoidance, arrival and ground contact.
#include "Navigation/GroundNavigationComponent.h"

#include "AI/CAIController.h"
#include "Anim/CAnimationComponent.h"
#include "Level/CZone.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CollisionCourse.h"
#include "Navigation/NavigationFacing.h"
#include "Navigation/CNavMesh.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentGroundNavigation.h"

#include <algorithm>
#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

const vector3df kMotionUp(0.0f, 0.0f, 1.0f);

vector3df RotatedByQuat(vector3df v, const quaternion& q) {
    RotateVectorByQuaternion(v, q);
    return v;
}

// A unit vector in the same direction; a zero vector stays zero.
vector3df DirectionOf(vector3df v) {
    return v.normalize();
}

// Scales each component on its own. The callers do this before rotating the vector, so the scale
// acts along the animation's local axes and not along the world's.
vector3df AxisScaled(const vector3df& v, const vector3df& scale) {
    return {v.X * scale.X, v.Y * scale.Y, v.Z * scale.Z};
}

} // namespace

// --- Frame and messages ----------------------------------------------------------------------------------

void GroundNavigationComponent::Update(int elapsedMs) {
    // Only mode 0 is steered from here. The other modes that move do so in OnRootMotion, when the
    // animation reports its motion.
    if (m_isMoving == 1 && m_moveMode == 0) {
        UpdateSteering(elapsedMs);
    }
    UpdateFacing(elapsedMs);
    // A client's copy of a host's NPC is drawn where the host's positions put it.
    if (GameMpManager* session = GameMpManager::Get(); session != nullptr && session->IsMultiplayer() && !session->IsServer()) {
        session->UpdateNpcRenderPosition(m_owner);
    }
}

void GroundNavigationComponent::OnRootMotion(int message, void* parameter) {
    // Mode 0 gets its direction from Update and mode 5 takes no root motion, so both drop the
    // message.
    if (!IsEnabled() || message != CAnimationComponent::kMessageRootMotion || parameter == nullptr || m_moveMode == 0 ||
        m_moveMode == 5) {
        return;
    }
    // Scaled in a copy: the animation hands the same record to every root-motion listener.
    const SRootMotionInfo& info = *static_cast<const SRootMotionInfo*>(parameter);
    const CComponentGroundNavigation* data = GetNavigationData();
    const float scale = data != nullptr ? data->rootMotionScale : 1.0f;
    // Translation and velocity are scaled and the rotation is not: at a scale of 2 a step of 0.1
    // becomes 0.2, while a turn of 10 degrees stays 10 degrees.
    const vector3df translation = info.translation * scale;
    const vector3df direction = info.velocity * scale;
    switch (m_moveMode) {
    case 4:
        ApplyRootMotionInFrame(translation, info.rotation);
        return;
    case 3:
        ApplyRootMotion(translation, info.rotation);
        return;
    case 2:
        ApplyRootMotionOnMesh(translation, info.rotation);
        return;
    default:
        // Modes 2 to 4 play root motion whether or not a move is under way. Path following needs a
        // running move.
        if (m_isMoving != 1) {
            return;
        }
        // A record that spans no time gives steering nothing to work with, so its translation is
        // applied on the mesh without path progress or an arrival test.
        if (info.elapsedMs >= 1) {
            UpdateMotionParams(translation, info.rotation, direction, info.elapsedMs);
        } else {
            ApplyRootMotionOnMesh(translation, info.rotation);
        }
        return;
    }
}

// --- Facing ----------------------------------------------------------------------------------------------

void GroundNavigationComponent::UpdateFacing(int elapsedMs) {
    if (m_facingState == kFacingEuler) {
        const CComponentGroundNavigation* data = GetNavigationData();
        // turnSpeed is in degrees per second: at 180, a frame of 16 ms allows 2.88 degrees on each
        // axis. Without data the step is 0 and the turn makes no headway.
        const float step = (data != nullptr ? data->turnSpeed : 0.0f) * static_cast<float>(elapsedMs) * 0.001f;
        if (StepEulerTurn(*m_owner, m_targetRotation, step)) {
            m_facingState = kFacingIdle;
        }
    } else if (m_facingState == kFacingTimed && StepTimedTurn(*m_owner, m_targetQuat, m_facingTimeLeft, elapsedMs)) {
        m_facingState = kFacingIdle;
    }
}

// --- Root motion -----------------------------------------------------------------------------------------

void GroundNavigationComponent::ApplyRootMotion(const vector3df& translation, const quaternion& rotation) {
    quaternion current;
    m_owner->GetRotationQuat(current);
    const vector3df position =
        m_owner->GetPosition() + RotatedByQuat(AxisScaled(translation, m_rootMotionAxisScale), current);
    RotateVectorByQuaternion(m_moveDir, rotation);
    m_owner->SetPosition(position);
    m_owner->SetRotationQuat(current * rotation);
}

// Differs from ApplyRootMotion in the frame of the translation: it is turned by m_referenceFrame,
// so the path of the animation does not bend as the agent rotates. The rotation still goes onto
// the agent's own orientation, and m_moveDir is left as it was.
void GroundNavigationComponent::ApplyRootMotionInFrame(const vector3df& translation, const quaternion& rotation) {
    quaternion current;
    m_owner->GetRotationQuat(current);
    const vector3df position =
        m_owner->GetPosition() + RotatedByQuat(AxisScaled(translation, m_rootMotionAxisScale), m_referenceFrame);
    m_owner->SetPosition(position);
    m_owner->SetRotationQuat(current * rotation);
}

void GroundNavigationComponent::ApplyRootMotionOnMesh(const vector3df& translation, const quaternion& rotation) {
    quaternion current;
    m_owner->GetRotationQuat(current);
    // Where the animation alone would put the agent. It serves as the goal of the slide, as the
    // height for the ground ray and as the fallback.
    const vector3df free =
        m_owner->GetPosition() + RotatedByQuat(AxisScaled(translation, m_rootMotionAxisScale), current);
    RotateVectorByQuaternion(m_moveDir, rotation);
    vector3df position = m_owner->GetPosition();
    if (CNavMesh* mesh = GetAgentMesh(); mesh != nullptr && m_query != nullptr) {
        m_query->SlideAlongMesh(mesh, position, free, m_firstMove);
    } else {
        position = free;
    }
    vector3df hit;
    // The ray takes XY from the slide but its height from the free point, so that vertical root
    // motion counts when the ground is looked for.
    if (m_groundSnap != 0 && RaycastGround(vector3df(position.X, position.Y, free.Z), hit, m_groundNormal, 1.0f)) {
        position = hit;
    } else {
        // Without ground under it the agent takes the unconstrained point.
        position = free;
    }
    m_owner->SetPosition(position);
    if (!rotation.isIdentity()) {
        m_owner->SetRotationQuat(current * rotation);
    }
}

// --- Path following --------------------------------------------------------------------------------------

vector3df GroundNavigationComponent::CornerHeading(const CNavMeshQuery::SMoveTarget& target) const {
    if (m_hasOverrideDir != 0) {
        return m_overrideDir;
    }
    return DirectionOf(DirectionOf(target.leg) + DirectionOf(target.nextLeg));
}

// Turns m_moveDir towards the target and updates the blocked state; it does not move the agent.
// The avoidance reads m_rootMotionDir, so a caller that has a new velocity must store it first.
void GroundNavigationComponent::SteerTowards(const vector3df& position, const CNavMeshQuery::SMoveTarget& target,
                                             int elapsedMs) {
    const CComponentGroundNavigation* data = GetNavigationData();
    const float cornerBend = data != nullptr ? data->cornerBend : 0.0f;
    const vector3df heading = CornerHeading(target);
    const vector3df toTarget = target.target - position;
    const float dist = std::sqrt(toTarget.X * toTarget.X + toTarget.Y * toTarget.Y);
    // How far along its leg the agent is (a leg of no length gives 0): the path bends most mid-leg.
    const float legSq = target.leg.getLengthSQ();
    const float s = legSq > 0.0f ? std::clamp(target.leg.dotProduct(toTarget) / legSq, 0.0f, 1.0f) : 0.0f;
    // s is the share of the leg still ahead, 1 at its start and 0 at the target, so the bend
    // vanishes at both ends. With cornerBend 1, a leg of 8 and 4 left to go, s is 0.5 and the bend
    // is 0.5 * 0.25 * 4 = 0.5.
    const float bend = cornerBend * s * (1.0f - s) * (1.0f - s) * dist;
    // Subtracting the heading aims to the outer side of the coming turn, so the agent swings wide
    // and rounds the corner: 4 units before a turn from +X to +Y, a bend of 0.5 aims along (3.65,
    // -0.35). The target's height is left out, and Z comes from the heading alone.
    const vector3df aim =
        DirectionOf(vector3df(toTarget.X - heading.X * bend, toTarget.Y - heading.Y * bend, -heading.Z * bend));

    const float seconds = static_cast<float>(elapsedMs) * 0.001f;
    // The most m_moveDir may change in this call: a rate of 4 over 50 ms allows 0.2. The change
    // runs straight from the old vector to the new one, so the length can dip below 1 during a
    // turn.
    const float step = m_steerRate * seconds;
    const vector3df change = aim - m_moveDir;
    if (change.getLength() <= step) {
        m_moveDir = aim;
    } else {
        m_moveDir += DirectionOf(change) * step;
    }
    // Uses the blocked flag of the previous call, since the new one is worked out below. The push
    // comes after the rate limit and is not held back by it; only the cap on the length, 2, bounds
    // the result.
    if (m_blocked != 0) {
        vector3df push;
        ComputeAvoidance(push);
        m_moveDir += push * seconds;
        if (m_moveDir.getLengthSQ() > 4.0f) {
            m_moveDir = DirectionOf(m_moveDir) * 2.0f;
        }
    }
    const bool blocked = IsBlocked();
    // The rate is swapped only when the state changes, and the new rate first takes effect in the
    // next call.
    if (blocked != (m_blocked != 0)) {
        m_steerRate = data == nullptr ? 0.0f : blocked ? data->blockedAcceleration : data->acceleration;
        m_blocked = blocked ? 1 : 0;
    }
}

// Fixes a vertical plane through the destination, facing the place where the agent first entered
// the last leg. It is kept until the flag is cleared; rebuilding it each frame would turn it with
// the agent, and overshooting could no longer be seen.
void GroundNavigationComponent::SetUpArrivalPlane(const vector3df& position, const CNavMeshQuery::SMoveTarget& target) {
    if (m_arrivalPlaneSet != 0) {
        return;
    }
    vector3df normal(position.X - target.target.X, position.Y - target.target.Y, 0.0f);
    // An agent standing on the destination gets no normal: the plane test then finds it arrived.
    normal = DirectionOf(normal);
    m_arrivalPlane[0] = normal.X;
    m_arrivalPlane[1] = normal.Y;
    m_arrivalPlane[2] = normal.Z;
    // With this offset the plane equation gives the distance still to go: from (0, 0) to a target
    // at (10, 0) the normal is (-1, 0, 0) and the offset 10, so an agent at X = 4 gets 6 and one
    // at X = 11 gets -1.
    m_arrivalPlane[3] = -normal.dotProduct(target.target);
    m_arrivalPlaneSet = 1;
}

void GroundNavigationComponent::TestArrival() {
    if (m_arrivalPlaneSet == 0) {
        return;
    }
    const CComponentGroundNavigation* data = GetNavigationData();
    const vector3df& p = m_owner->GetPosition();
    const float side = m_arrivalPlane[0] * p.X + m_arrivalPlane[1] * p.Y + m_arrivalPlane[2] * p.Z + m_arrivalPlane[3];
    // The value is signed, so an agent that overshoots in one long frame, or passes beside the
    // point, also counts as arrived.
    if (side <= (data != nullptr ? data->arrivalDistance : 0.0f)) {
        Stop();
    }
}

// The steering of mode 0: it asks for the path's progress, turns m_moveDir and tests for arrival,
// but sets no position itself.
void GroundNavigationComponent::UpdateSteering(int elapsedMs) {
    const vector3df position = m_owner->GetPosition();
    CNavMeshQuery::SMoveTarget target;
    const int result = UpdatePathProgress(target);
    // At a link the direction stays as it was, and no arrival is tested.
    if (result == CNavMeshQuery::kProgressNone || target.kind == CNavMeshQuery::kTargetLink) {
        return;
    }
    const vector3df along = m_hasOverrideDir != 0 ? m_overrideDir : DirectionOf(target.leg);
    if (result == CNavMeshQuery::kProgressLast) {
        SetUpArrivalPlane(position, target);
    } else {
        // The path has more to come, so a plane from an earlier last leg no longer holds. The next
        // last leg sets its own.
        m_arrivalPlaneSet = 0;
        const CComponentGroundNavigation* data = GetNavigationData();
        const float arrival = data != nullptr ? data->arrivalDistance : 0.0f;
        // The dot product is negative before the stop and positive beyond it. With an arrival
        // distance of 0.5, an agent 0.4 short of the stop gives -0.4, which already counts as
        // passed.
        if (target.isStop != 0 && (position - target.target).dotProduct(along) >= -arrival) {
            // The stop is passed; this frame still steers at it, the next works with the new step.
            m_query->ClearStopAtCurrent();
            CNavMeshQuery::SMoveTarget next;
            m_query->UpdateProgress(position, next);
        }
    }
    SteerTowards(position, target, elapsedMs);
    if (result == CNavMeshQuery::kProgressLast) {
        TestArrival();
    }
}

// One root-motion record of path following: the animation proposes a point, the path query judges
// progress from there, steering turns m_moveDir, and the mesh and the ground then correct the
// point before the agent is placed and turned.
void GroundNavigationComponent::UpdateMotionParams(const vector3df& translation, const quaternion& rotation,
                                                   const vector3df& direction, int elapsedMs) {
    if (m_query == nullptr) {
        Stop();
        return;
    }
    quaternion current;
    m_owner->GetRotationQuat(current);
    const vector3df moved = m_owner->GetPosition() + RotatedByQuat(translation, current);
    // The velocity in world axes. It must be set before SteerTowards, whose avoidance predicts
    // collisions from it.
    m_rootMotionDir = RotatedByQuat(direction, current);

    const CComponentGroundNavigation* data = GetNavigationData();
    const float arrival = data != nullptr ? data->arrivalDistance : 0.0f;
    CNavMeshQuery::SMoveTarget target;
    int result = m_query->UpdateProgress(moved, target);
    // Here the query runs again at once, so steering in this same call already works with the
    // target after the stop.
    if (result == CNavMeshQuery::kProgressMore && target.isStop != 0 &&
        (moved - target.target).dotProduct(DirectionOf(target.leg)) >= -arrival) {
        m_query->ClearStopAtCurrent();
        result = m_query->UpdateProgress(moved, target);
    }
    if (result == CNavMeshQuery::kProgressNone) {
        Stop();
        return;
    }
    if (target.kind == CNavMeshQuery::kTargetLink) {
        // The record lives on the stack, so listeners can use the pointer only during the call.
        // The agent keeps its position and rotation for this frame.
        SLinkReached reached{target.linkType, target.linkData};
        TellListeners(kMessageLinkReached, &reached);
        return;
    }
    if (result == CNavMeshQuery::kProgressLast) {
        SetUpArrivalPlane(moved, target);
    } else {
        m_arrivalPlaneSet = 0;
    }
    SteerTowards(moved, target, elapsedMs);

    vector3df position = m_owner->GetPosition();
    // A direct target is approached in a straight line, without being held to the mesh.
    if (target.isDirect == 0) {
        m_query->SlideAlongMesh(target.mesh, position, moved, m_firstMove);
    } else {
        position = moved;
    }
    if (m_groundSnap == 0) {
        // Without a ground ray there is no measured normal, so straight up stands in for it in the
        // alignment below. The height comes from the animation.
        m_groundNormal = kMotionUp;
        position.Z = moved.Z;
    } else {
        vector3df hit;
        // If the ray misses, the slid position stands, unlike in ApplyRootMotionOnMesh, which
        // falls back to the free point.
        if (RaycastGround(vector3df(position.X, position.Y, moved.Z), hit, m_groundNormal, 1.0f)) {
            position = hit;
        }
    }
    m_owner->SetPosition(position);

    // Either the animation's rotation turns the body or the body faces m_moveDir, in which case
    // that rotation is dropped. A zero m_moveDir leaves the orientation alone.
    if (m_faceMoveDirection == 0) {
        if (!rotation.isIdentity()) {
            m_owner->SetRotationQuat(current * rotation);
        }
        if (m_alignToGround != 0) {
            m_owner->SetUpDirection(m_groundNormal, m_owner->GetForwardAxis());
        }
    } else if (m_moveDir.getLengthSQ() > 0.0f) {
        m_owner->SetUpDirection(m_alignToGround != 0 ? m_groundNormal : kMotionUp, m_moveDir);
    }
    // TestArrival reads the owner's position, so it has to follow SetPosition.
    if (result == CNavMeshQuery::kProgressLast) {
        TestArrival();
    }
}

// --- Avoidance -------------------------------------------------------------------------------------------

bool GroundNavigationComponent::ApproachOf(const CGameObject* other, float extraRadius, float& tNear,
                                           vector3df& away) const {
    const CComponentGroundNavigation* data = GetNavigationData();
    vector3df motion;
    other->GetVelocity(motion);
    const float radius = m_owner->GetCollisionRadius() + other->GetCollisionRadius() + extraRadius;
    SCollisionCourse course;
    // Works on relative position and velocity, as if the other object stood still. The radius is
    // the sum of both bodies and the margin: 0.5 + 0.5 + 1 gives 2.
    if (!FindCollisionCourse(m_owner->GetPosition() - other->GetPosition(), m_rootMotionDir - motion, radius,
                             data != nullptr ? data->lookAhead : 0.0f, course)) {
        return false;
    }
    tNear = course.contactStart;
    away = course.away;
    return true;
}

void GroundNavigationComponent::ComputeAvoidance(vector3df& push) const {
    push = vector3df();
    const CComponentGroundNavigation* data = GetNavigationData();
    if (data == nullptr) {
        return;
    }
    const vector3df& own = m_owner->GetPosition();
    const float motionSq = m_rootMotionDir.getLengthSQ();
    CNavMesh* mesh = GetAgentMesh();
    // The test for motion also keeps the division by motionSq below from dividing by zero.
    if (mesh != nullptr && motionSq > 0.0f) {
        vector3df reached = own;
        vector3df wallNormal;
        if (!CNavMeshQuery::MoveAlongMeshToWall(mesh, reached, own + m_rootMotionDir * data->lookAhead, wallNormal) &&
            wallNormal.getLengthSQ() > 0.0f) {
            // The time until the wall at the present velocity: 3 units ahead at a speed of 2 gives
            // 6 / 4 = 1.5. With a gain of 2 and a bias of 0.5 the push is then 1, and it grows as
            // the wall comes nearer.
            const float ahead = (reached - own).dotProduct(m_rootMotionDir) / motionSq;
            push += wallNormal * (data->avoidGain / (data->avoidBias + ahead));
        }
    }
    if (const CAIController* ai = GetAIController()) {
        ai->ForEachActiveEnemy([&](const CGameObject* other) {
            float tNear = 0.0f;
            vector3df away;
            if (other != m_owner && ApproachOf(other, data->avoidRadius, tNear, away)) {
                // A contact that has already begun can have a negative start time. Taking it as 0
                // keeps the divisor from falling below avoidBias. The pushes of several enemies
                // add up.
                push += away * (data->avoidGain / (data->avoidBias + std::max(tNear, 0.0f)));
            }
        });
    }
}

bool GroundNavigationComponent::IsBlocked() const {
    const CAIController* ai = GetAIController();
    const CComponentGroundNavigation* data = GetNavigationData();
    if (ai == nullptr || data == nullptr) {
        return false;
    }
    bool blocked = false;
    ai->ForEachActiveEnemy([&](const CGameObject* other) {
        float tNear = 0.0f;
        vector3df away;
        // The same prediction as in ComputeAvoidance but with blockRadius as the margin. Once one
        // enemy blocks, the others are no longer tested.
        blocked = blocked || (other != m_owner && ApproachOf(other, data->blockRadius, tNear, away));
    });
    return blocked;
}
