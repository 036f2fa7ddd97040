// The soldier's jump to a waypoint: a ballistic flight from where it stands to the waypoint, timed so that it
// arrives at the waypoint's height, the landing row played just before touching down and then a landing
// transition queued right behind the jump.
#include "AI/CNPCComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"
#include "Physics/CPhysicsWorld.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// The jump's clock runs at two units a second.
constexpr float kJumpTimePerMs = 0.002f;
// The flight's shape: its rise against its length, and the gravity it is planned with.
constexpr float kJumpSlope = 1.2f;
constexpr float kPlannedGravity = -9.8f;
// Drops deeper than this land with a roll.
constexpr float kRollingDrop = 3.0f;
// The landing row's track event that marks the touch-down.
constexpr int kTouchDownEvent = 70;
// Root motion free during the flight; on the mesh after it.
constexpr int32_t kJumpMoveModeFree = 3;
constexpr int32_t kJumpMoveModeOnMesh = 2;

} // namespace

void CNPCComponent::StartJump(NPCAction& action) {
    if (m_navigation != nullptr) {
        m_navigation->SetMoveMode(kJumpMoveModeFree);
    }
    const vector3df start = m_owner->GetPosition();
    action.intermediate = start;
    vector3df across = action.destination - start;
    const float drop = across.Z;
    across.Z = 0.0f;
    const float length = across.getLength();
    action.flightTime = std::sqrt(std::fabs((length / kJumpSlope - drop) * 2.0f / kPlannedGravity));
    const float speed = action.flightTime > 0.0f ? length / action.flightTime : 0.0f;
    const vector3df heading = length > 0.0f ? across / length : vector3df();
    action.direction = heading * speed + vector3df(0.0f, 0.0f, speed / kJumpSlope);
    action.jumpTime = 0.0f;
    action.previousHeight = start.Z;
    const CComponentNPC* data = GetNpcData();
    const CGameObject* target = GetTarget();
    if (!(data != nullptr && data->jumpKeepsFacing && target != nullptr) && length > 0.0f) {
        Face(action.destination);
    }
    if (action.row < 0) {
        action.row = std::fabs(drop) > kRollingDrop && m_anims.Has(NPCAnim::JumpUpDownStopRoll)
                         ? AnimRow(NPCAnim::JumpUpDownStopRoll)
                         : AnimRow(NPCAnim::JumpUpDownStop);
    }
    const CStatesSetComponent* states = States();
    const int touchDown =
        states != nullptr && action.row >= 0 ? states->GetStateEventTime(action.row, 0, kTouchDownEvent, nullptr) : -1;
    action.landingLead = touchDown >= 0 ? static_cast<float>(touchDown) * kJumpTimePerMs : 0.0f;
    action.status = NPCAction::STATUS_RUNNING;
}

void CNPCComponent::UpdateJump(NPCAction& action, int elapsedMs) {
    if (action.status == NPCAction::STATUS_NEW || action.status == NPCAction::STATUS_RESTART) {
        StartJump(action);
    }
    const CComponentNPC* data = GetNpcData();
    if (const CGameObject* target = GetTarget(); target != nullptr && data != nullptr && data->jumpKeepsFacing) {
        Face(target->GetPosition());
    }
    action.jumpTime += static_cast<float>(elapsedMs) * kJumpTimePerMs;
    const float t = action.jumpTime;
    bool landed = false;
    if (t < action.flightTime) {
        const CPhysicsWorld* physics = CPhysicsWorld::Get();
        const vector3df gravity = physics != nullptr ? physics->GetGravity() : vector3df(0.0f, 0.0f, kPlannedGravity);
        const vector3df position = action.intermediate + action.direction * t + gravity * (0.5f * t * t);
        PlaceAt(position);
        // Passing the waypoint's height on the way down lands at once.
        if (position.Z < action.destination.Z && action.previousHeight > action.destination.Z) {
            landed = true;
            action.previousHeight = action.destination.Z;
        } else {
            action.previousHeight = position.Z;
        }
    }
    if ((t >= action.flightTime - action.landingLead || landed) &&
        (action.flags & NPCAction::FLAG_LANDING_PLAYED) == 0) {
        action.flags |= NPCAction::FLAG_LANDING_PLAYED;
        PlayFullBody(action.row, -1, 1);
    }
    if (t < action.flightTime && !landed) {
        return;
    }
    PlaceAt(action.destination);
    // Landed: the route's waypoints are free for the next jumper.
    ReleaseJumpRoute();
    if (action.row >= 0) {
        // The landing plays out as a transition of its own, right after the jump.
        if (NPCAction* landing = InsertAction(NPCAction::TYPE_FULL_BODY_TRANSITION, 1)) {
            landing->row = action.row;
            landing->status = NPCAction::STATUS_RESTART;
        }
    }
    if (m_navigation != nullptr) {
        m_navigation->SetMoveMode(kJumpMoveModeOnMesh);
        m_navigation->StartMotion();
    }
    action.status = NPCAction::STATUS_DONE;
}
