// The soldier's runs on its zone's navigation mesh: the path is planned when the run starts (through its
// intermediate point when it has one), the ground navigation follows it around the walls, a waypoint chain goes
// on from waypoint to waypoint to its end, and the soldier faces forward where the navigation stops. An
// animation whose root motion drives the navigation moves the body; without one the soldier steps along the
// navigation's steering at the run's speed. The locomotion blends follow the navigation's velocity each frame.
#include "AI/CNPCComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Level/CWayPointObject.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"

using vantor::core::vector3df;

namespace {

// The navigation steers and the NPC moves itself; or the animation's root motion is bent along the path.
constexpr int32_t kMoveModeSteer = 0;
constexpr int32_t kMoveModeRootMotion = 1;
// Blend into the run row, or into the locomotion blender.
constexpr int32_t kRunRowBlendMs = 300;
constexpr int32_t kMoveBlendMs = 250;

} // namespace

bool CNPCComponent::CanWalkMesh() const {
    return m_navigation != nullptr && m_navigation->GetQuery() != nullptr &&
           GroundNavigationComponent::ZoneHasNavMesh(m_owner->GetZone());
}

bool CNPCComponent::PlanRun(NPCAction& action) {
    CZone* zone = action.zone != nullptr ? action.zone : m_owner->GetZone();
    const bool toPoint = (action.flags & NPCAction::FLAG_ROW_OR_DESTINATION) != 0;
    const CWayPointObject* waypoint = action.waypoint.Get();
    if (!toPoint && waypoint == nullptr) {
        return false;
    }
    const vector3df goal = toPoint ? action.destination : waypoint->GetPosition();
    CZone* goalZone = toPoint || waypoint->GetZone() == nullptr ? zone : waypoint->GetZone();
    if ((action.flags & NPCAction::FLAG_INTERMEDIATE_POINT) != 0) {
        return m_navigation->MoveTo(action.intermediate, zone) && m_navigation->ContinuePathTo(goal, goalZone, false);
    }
    return m_navigation->MoveTo(goal, goalZone);
}

void CNPCComponent::UpdateRunOnMesh(NPCAction& action, int elapsedMs) {
    const bool strafe = (action.flags & NPCAction::FLAG_STRAFE) != 0;
    // A character with nothing to strafe with shows its run row on a strafe instead.
    const bool strafeBlend = strafe && HasStrafeBlend();
    const bool toPoint = (action.flags & NPCAction::FLAG_ROW_OR_DESTINATION) != 0;
    if (action.status == NPCAction::STATUS_NEW || action.status == NPCAction::STATUS_RESTART) {
        const bool restart = action.status == NPCAction::STATUS_RESTART;
        if (!PlanRun(action)) {
            action.status = NPCAction::STATUS_FAILED;
            return;
        }
        action.pathLength = m_navigation->GetPathLength(m_owner->GetPosition(), nullptr);
        const bool wasStanding = !m_navigation->IsMoving();
        if (strafeBlend) {
            // A strafe keeps its weapons going: the legs take the strafe blend, the upper body goes on.
            StartStrafeBlend(action);
        } else {
            if (!restart) {
                if (m_anims.Layers().blendMove < 0) {
                    PlayFullBody(action.row, kRunRowBlendMs, 1);
                    m_navigation->SetFaceMoveDirection(!strafe);
                } else {
                    SelectMoveBlend(kMoveBlendMs, 1);
                    m_navigation->SetFaceMoveDirection(false);
                }
                StopWeaponsFiring();
                StopAttack();
            }
            if (wasStanding) {
                StartRunBlend();
            }
        }
        const auto* animation = static_cast<const CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
        const bool rootMotion = animation != nullptr && animation->GetRootMotionNode() != nullptr;
        m_navigation->SetMoveMode(rootMotion ? kMoveModeRootMotion : kMoveModeSteer);
        m_navigation->StartMotion();
        action.status = NPCAction::STATUS_RUNNING;
        if (strafeBlend) {
            ResetTransitions(1);
        }
    }
    const CWayPointObject* waypoint = action.waypoint.Get();
    if (!toPoint && waypoint == nullptr) {
        // The waypoint went back to its pool or away with its zone: the run ends where the NPC stands.
        m_navigation->Stop();
        action.status = NPCAction::STATUS_FAILED;
        return;
    }
    if (strafe) {
        if (const CGameObject* target = GetTarget()) {
            m_navigation->FacePoint(target->GetPosition(), false, false);
        }
    }
    if (strafeBlend) {
        UpdateStrafeBlend(action, elapsedMs);
    } else {
        UpdateRunBlend(action, elapsedMs);
    }
    if (m_navigation->IsMoving()) {
        // A run to low cover that already faces its point from close by stops there: entering cover carries
        // the soldier the rest of the way.
        if (const CCoverPoint* cover = GetCoverPoint();
            action.param == kPurposeCover && cover != nullptr && IsCoverStraightAhead(*cover, false, true)) {
            m_navigation->Stop();
            action.status = NPCAction::STATUS_DONE;
            return;
        }
        if (m_navigation->GetMoveMode() == kMoveModeSteer) {
            StepAlongPath(action, elapsedMs);
        }
        return;
    }
    // Stopped: at a waypoint of a chain, or a patrol point with links, the run goes on to the next one.
    bool goesOn = false;
    if (toPoint) {
        goesOn = NextPatrolPoint(action);
    } else if (const CWayPointObject* next = waypoint->GetNextWaypoint();
               (action.flags & NPCAction::FLAG_FACE_OR_FOLLOW_CHAIN) != 0 && next != nullptr) {
        action.waypoint = next->GetHandle();
        goesOn = true;
    }
    if (goesOn && PlanRun(action)) {
        m_navigation->StartMotion();
        return;
    }
    m_navigation->FaceDirection(m_owner->GetForwardAxis(), true, false);
    action.status = goesOn ? NPCAction::STATUS_FAILED : NPCAction::STATUS_DONE;
}

void CNPCComponent::StepAlongPath(const NPCAction& action, int elapsedMs) {
    vector3df direction = m_navigation->GetMoveDir();
    direction.Z = 0.0f;
    if (direction.getLengthSQ() <= 0.0f) {
        return;
    }
    direction.normalize();
    vector3df position = m_owner->GetPosition();
    const float step = action.speed * static_cast<float>(elapsedMs) * 0.001f;
    m_navigation->MoveOnMesh(position, position + direction * step);
    PlaceAt(position);
    if ((action.flags & NPCAction::FLAG_STRAFE) == 0) {
        Face(position + direction);
    }
}
