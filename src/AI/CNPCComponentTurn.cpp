// The soldier's turn on the spot: a turn row chosen by the angle to what it turns to plays on the idle-movement
// layers, and when it ends the next one is chosen until the soldier faces it within the smallest row's angle.
// The row's root motion turns the body; without an animation that drives the navigation, the navigation turns
// it over the row's length. A soldier without idle-movement layers faces at once.
#include "AI/CNPCComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CWayPointObject.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

constexpr float kTurnRadToDeg = 57.295776f;
// Root motion applied on the mesh.
constexpr int32_t kTurnMoveModeOnMesh = 2;

} // namespace

vector3df CNPCComponent::TurnGoal(const NPCAction& action) const {
    if (const CGameObject* object = action.object.Get()) {
        return object->GetPosition();
    }
    if (const CWayPointObject* waypoint = action.waypoint.Get()) {
        return waypoint->GetPosition();
    }
    return action.destination;
}

int32_t CNPCComponent::ChooseTurnRow(const vector3df& goal) const {
    vector3df towards = goal - m_owner->GetPosition();
    towards.Z = 0.0f;
    vector3df forward = m_owner->GetForwardAxis();
    forward.Z = 0.0f;
    if (towards.getLengthSQ() <= 0.0f || forward.getLengthSQ() <= 0.0f) {
        return -1;
    }
    towards.normalize();
    forward.normalize();
    // Positive towards the owner's right.
    const float cosine = std::clamp(forward.dotProduct(towards), -1.0f, 1.0f);
    const float size = std::acos(cosine) * kTurnRadToDeg;
    const float angle = towards.dotProduct(m_owner->GetRightAxis()) >= 0.0f ? size : -size;
    struct TRow {
        bool applies;
        NPCAnim anim;
    };
    const TRow rows[] = {
        {angle > 170.0f || angle < -170.0f, NPCAnim::Rotate180},
        {angle > 130.0f, NPCAnim::RotateRight135},
        {angle > 80.0f, NPCAnim::RotateRight90},
        {angle > 40.0f, NPCAnim::RotateRight45},
        {angle < -130.0f, NPCAnim::RotateLeft135},
        {angle < -80.0f, NPCAnim::RotateLeft90},
        {angle < -40.0f, NPCAnim::RotateLeft45},
    };
    for (const TRow& row : rows) {
        if (row.applies && m_anims.Has(row.anim)) {
            return AnimRow(row.anim);
        }
    }
    return -1;
}

void CNPCComponent::StartTurnRow(NPCAction& action, int32_t row) {
    action.row = row;
    if (m_navigation != nullptr && !m_navigation->IsOnNavMesh(m_owner->GetPosition())) {
        action.flags |= NPCAction::FLAG_OFF_MESH;
    }
    PlayIdleMovement(row, -1, 1);
    if (m_navigation == nullptr) {
        // Nothing to turn the body with: it faces at once.
        Face(TurnGoal(action));
    } else {
        m_navigation->SetMoveMode(kTurnMoveModeOnMesh);
        m_navigation->StartMotion();
        const auto* animation = static_cast<const CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED));
        const CStatesSetComponent* states = States();
        if ((animation == nullptr || animation->GetRootMotionNode() == nullptr) && states != nullptr) {
            // No root motion turns the body: the navigation turns it over the row's length.
            m_navigation->FaceDirectionSynced(TurnGoal(action) - m_owner->GetPosition(),
                                              std::max(states->GetStateDuration(row, 0), 1));
        }
    }
    ResetTransitions(1);
    action.status = NPCAction::STATUS_RUNNING;
}

void CNPCComponent::UpdateTurn(NPCAction& action) {
    const CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    if (states == nullptr || layers.idleMovement1 < 0 || layers.idleMovement2 < 0) {
        // Nothing to play the turn with: the soldier faces at once.
        Face(TurnGoal(action));
        action.status = NPCAction::STATUS_DONE;
        return;
    }
    const bool playing = action.row >= 0 && states->GetCurrentState(m_layerIdleMovement) == action.row;
    if (action.status != NPCAction::STATUS_NEW && playing) {
        if ((action.flags & NPCAction::FLAG_OFF_MESH) != 0 && m_navigation != nullptr) {
            // Off the mesh the turn moves nothing.
            m_navigation->SetRootMotionAxisScale({0.0f, 0.0f, 0.0f});
        }
        return;
    }
    if (action.status == NPCAction::STATUS_NEW) {
        EndFullBody();
        if (action.row >= 0) {
            StartTurnRow(action, action.row);
            return;
        }
    } else if ((action.flags & NPCAction::FLAG_ROW_OR_DESTINATION) != 0) {
        action.status = NPCAction::STATUS_DONE;
        return;
    }
    const int32_t row = ChooseTurnRow(TurnGoal(action));
    if (row < 0) {
        action.status = NPCAction::STATUS_DONE;
        return;
    }
    StartTurnRow(action, row);
}
