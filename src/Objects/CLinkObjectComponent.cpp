/*
 * Makes the owner follow another object as if fixed to it. LinkTo stores the owner's position in
 * the target's own frame and subscribes to the global moved event; OnEvent turns that offset back
 * into a world position whenever the target reports a move, and passes the displacement to the
 * listeners. The offset is taken only at linking, so a later move of the owner by other means is
 * undone at the target's next reported move. The owner's rotation is not changed here.
 */
#include "Objects/CLinkObjectComponent.h"

#include "AI/CNPCComponent.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CZone.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentLinkObject.h"
#include "Physics/SPhysicsUserData.h"
#include "Scene/NodeTransform.h"

#include <cmath>

using vantor::core::matrix4;
using vantor::core::vector3df;

namespace {

// The target's frame: its node's absolute transform, brought up to date first; an object without a node
// stands at its position, turned by its rotation.
matrix4 TargetFrame(const CGameObject& target) {
    // Linking and following both use this frame, so the offset is stored and read back in the same
    // space.
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = target.GetSceneNode()) {
        UpdateNodeAbsoluteTransform(node.get());
        return node->getAbsoluteTransformation();
    }
    vantor::core::quaternion rotation;
    target.GetRotationQuat(rotation);
    matrix4 frame;
    frame.setRotationFromQuaternion(rotation);
    frame.setTranslation(target.GetPosition());
    return frame;
}

} // namespace

// The event manager was given this object's raw pointer, which must not stay registered after
// destruction.
CLinkObjectComponent::~CLinkObjectComponent() {
    Unsubscribe();
}

const CComponentLinkObject* CLinkObjectComponent::GetRecord() const {
    return ComponentDataCast<CComponentLinkObject>(m_data);
}

void CLinkObjectComponent::OnSceneNodeLoaded() {
    const CComponentLinkObject* record = GetRecord();
    // A negative id in the record means that the object starts without a link.
    if (record == nullptr || record->linkTargetId < 0) {
        return;
    }
    CZone* zone = m_owner->GetZone();
    LinkTo(zone != nullptr ? zone->FindObject(record->linkTargetId) : nullptr);
}

// A null target leaves an existing link as it was; Unlink is the way to end one.
void CLinkObjectComponent::LinkTo(CGameObject* target) {
    if (target == nullptr) {
        return;
    }
    m_target = target->GetHandle();
    if (auto* npc = static_cast<CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC))) {
        npc->SetLinked(true);
        npc->ResetActions(true);
    }
    matrix4 inverse;
    if (!TargetFrame(*target).getInverse(inverse)) {
        inverse.makeIdentity();
    }
    // With an unturned target at (10, 0, 0) and the owner at (12, 0, 0) the offset is (2, 0, 0);
    // when the target moves to (15, 0, 0) the owner is put at (17, 0, 0). If the frame has no
    // inverse, the identity makes the offset the owner's world position.
    m_offset = inverse.transformVect(m_owner->GetPosition());
    // One subscription however often the owner is linked again.
    if (!m_subscribed) {
        // If there is no manager yet the flag stays false, so a later LinkTo tries again.
        if (GlobalEventManager* global = GlobalEventManager::Get()) {
            global->AddReceiver(EVENT_DYNAMIC_OBJECT_MOVED, this);
            m_subscribed = true;
        }
    }
}

void CLinkObjectComponent::Unlink() {
    if (m_target.IsNone()) {
        return;
    }
    if (auto* npc = static_cast<CNPCComponent*>(m_owner->GetComponent(COMPONENT_NPC))) {
        npc->SetLinked(false);
    }
    m_target.Reset();
    Unsubscribe();
}

void CLinkObjectComponent::Unsubscribe() {
    if (!m_subscribed) {
        return;
    }
    m_subscribed = false;
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        global->RemoveReceiver(EVENT_DYNAMIC_OBJECT_MOVED, this);
    }
}

void CLinkObjectComponent::OnEvent(const EventRecord* event, EventManager* /*sender*/) {
    CGameObject* target = m_target.Get();
    if (!IsEnabled() || !m_owner->IsVisible() || !m_owner->IsActive() || target == nullptr ||
        event->GetId() != EVENT_DYNAMIC_OBJECT_MOVED) {
        return;
    }
    const auto* moved = static_cast<const EvDynamicObjectMoved*>(event);
    // The event reports moves of other objects too; only the one whose collider belongs to the
    // target counts.
    if (GetGameObjectOfCollider(moved->userData) != target) {
        return;
    }
    const matrix4 frame = TargetFrame(*target);
    vector3df velocity;
    target->GetVelocity(velocity);
    // Set before the tolerance test, so the owner takes over the target's velocity even when its
    // position needs no correction.
    m_owner->SetVelocity(velocity);
    const vector3df place = frame.transformVect(m_offset);
    vector3df movement = place - m_owner->GetPosition();
    // Differences within the tolerance on all three axes are skipped but not lost: the movement is
    // measured from the owner's actual position, so small ones add up until they pass it.
    if (std::fabs(movement.X) <= kMoveTolerance && std::fabs(movement.Y) <= kMoveTolerance &&
        std::fabs(movement.Z) <= kMoveTolerance) {
        return;
    }
    m_owner->SetPosition(m_owner->GetPosition() + movement);
    // Listeners receive the displacement, not the new position, in an array that lives only until
    // this method returns.
    float parameter[3] = {movement.X, movement.Y, movement.Z};
    for (int i = 0; i < m_listeners.GetCount(); ++i) {
        IComponent* listener = m_listeners.Get(i);
        if (listener->IsEnabled()) {
            listener->OnMessage(kMessageMoved, parameter);
        }
    }
}
