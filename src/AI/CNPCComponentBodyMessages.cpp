// What the soldier's body tells it: the path reaching a jump link, the motion component's steps (kept above
// the ground by the configured offset), the end of a death in flames, and the ragdoll taking over, coming to
// rest and handing the body back (getting up where the set has the row for it).
#include "AI/CNPCComponent.h"

#include "AI/CAwarenessComponent.h"
#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentNPC.h"

using vantor::core::vector3df;

namespace {

// Sent to the peers when the physics hands the body back to the animation.
constexpr int32_t kNpcCommandPhysicsEnded = 5;
// Root motion on the mesh with path following, once the flames' death row is over.
constexpr int32_t kMoveModeFollowPath = 1;
// The fade of "PhysicsRoot" back to the animation after the ragdoll.
constexpr int32_t kRagdollHandBackMs = 500;

} // namespace

void CNPCComponent::OnMotionStep() {
    const CComponentNPC* data = GetNpcData();
    if (data == nullptr || !data->snapToGround || data->groundOffset <= 0.0f) {
        return;
    }
    m_owner->SetPosition(m_owner->GetPosition() + vector3df(0.0f, 0.0f, m_groundOffset));
}

void CNPCComponent::OnLinkReached(uint8_t linkType, const uint8_t* linkData) {
    // The links the zone adds from a path point to the waypoint it leads to: jumps.
    constexpr uint8_t kJumpLinkType = 1;
    const CZone* zone = m_owner->GetZone();
    if (linkType != kJumpLinkType || zone == nullptr) {
        return;
    }
    if (const CWayPointObject* landing = zone->FindLinkWaypoint(linkData)) {
        AddJumpToWaypoint(*landing, -1);
    }
}

void CNPCComponent::OnLayerStateEnded(int32_t layer) {
    const CStatesSetComponent* states = States();
    const int32_t flames = AnimRow(NPCAnim::DeathFlames);
    if (states != nullptr && flames >= 0 && states->GetCurrentState(layer) == flames && m_navigation != nullptr) {
        m_navigation->SetMoveMode(kMoveModeFollowPath);
    }
}

void CNPCComponent::OnPhysicsReactionEnded() {
    if ((m_flags & FLAG_REACTION) == 0) {
        return;
    }
    // The physics no longer poses the skeleton: the animation drives it again.
    if (auto* animation = static_cast<CAnimationComponent*>(m_owner->GetComponent(COMPONENT_ANIMATED))) {
        animation->SetRagdollAttached(false);
    }
    SendNpcCommand(kNpcCommandPhysicsEnded, 0, {});
    RestoreUpperBodyIdle();
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    if (states != nullptr) {
        states->SetTransitionWeight(layers.transAnimRoot, 0.0f, 1);
        states->SetTransitionWeight(layers.transMoveSelect, 0.0f, 1);
    }
    m_flags &= ~static_cast<uint32_t>(FLAG_REACTION);
    if (states != nullptr) {
        states->SetTransitionWeight(layers.transPhysicsRootUp, 1.0f, 1);
        states->StartTransition(layers.transPhysicsRootUp, -1, -1, 1);
    }
}

void CNPCComponent::OnRagdollStarted() {
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    const int32_t row = AnimRow(NPCAnim::RagdollIdle);
    if (states == nullptr) {
        return;
    }
    if (layers.nonInterruptible1 >= 0 && row >= 0) {
        m_layerNonInterruptible = layers.nonInterruptible1;
        states->SetState(m_layerNonInterruptible, row, 0, -1);
        ReplicateState(m_layerNonInterruptible, row, 0);
    }
    states->SetTransitionWeight(layers.transAnimRoot, 1.0f, 1);
    states->StartTransition(layers.transAnimRoot, 1, -1, 1);
    states->SetTransitionWeight(layers.transNonInterruptibleRoot, 0.0f, 1);
    states->StartTransition(layers.transNonInterruptibleRoot, -1, -1, 1);
}

void CNPCComponent::OnRagdollEnded() {
    SendNpcCommand(kNpcCommandPhysicsEnded, 0, {});
    CStatesSetComponent* states = States();
    const NPCAnimationLayers& layers = m_anims.Layers();
    if (states != nullptr) {
        states->SetTransitionWeight(layers.transPhysicsRoot, 1.0f, 1);
        states->StartTransition(layers.transPhysicsRoot, -1, kRagdollHandBackMs, 1);
    }
    // Stopping leaves it engaged with a target and idle without.
    ClearActions(true);
    const int32_t getUp = AnimRow(NPCAnim::RepelToIdle_Up);
    if (getUp < 0) {
        RestoreUpperBodyIdle();
        AlertTowardsPlayer();
        return;
    }
    // Held until the getting-up row says it is on its feet (track event 57).
    m_flags |= FLAG_SUSPENDED;
    PlayFullBodyNow(getUp);
}

void CNPCComponent::OnRagdollAtRest() {
    StopMoving();
    StopWeaponsFiring();
    StopAttack();
    SetBehaviorState(STATE_RAGDOLL_RECOVER);
}

void CNPCComponent::OnGotUp() {
    RestoreUpperBodyIdle();
    ResetTransitions(1);
    StopMoving();
    AlertTowardsPlayer();
    m_flags &= ~static_cast<uint32_t>(FLAG_SUSPENDED);
    if (CStatesSetComponent* states = States()) {
        states->SetTransitionWeight(m_anims.Layers().transPhysicsRoot, 0.0f, 1);
    }
    if (m_navigation != nullptr) {
        m_navigation->StartMotion();
    }
}

void CNPCComponent::AlertTowardsPlayer() {
    auto* awareness = static_cast<CAwarenessComponent*>(m_owner->GetComponent(COMPONENT_AWARENESS));
    CLevel* level = GetLevel();
    if (awareness != nullptr) {
        awareness->SetAlertState(awareness->IsAlerted(), false, level != nullptr ? level->GetPlayer() : nullptr);
    }
}
