/*
 * Moves a platform between two waypoints, driven by the rows of the owner's state set. A player
 * standing inside while idle, or boarding a called platform, sets "Closing"; when that state ends,
 * OnMessage sets out for the destination, and MoveStep carries the platform there and sets
 * "Opening". Script commands skip the closing and travel under "Called". This code only reads
 * "DestEnd" and never sets it, so the state set has to reach it after a ride; there the
 * destination flips and a pending lock takes effect.
 */
#include "Objects/CElevatorAIComponent.h"

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentElevatorAI.h"
#include "Objects/SScriptCommand.h"
#include "Physics/SPhysicsUserData.h"
#include "Player/PlayerComponent.h"

#include <cmath>

using vantor::core::vector3df;

namespace {

// A zero vector comes back unchanged instead of being divided by zero, which happens when both
// waypoints share one position.
vector3df Normalised(const vector3df& v) {
    const float length = v.getLength();
    return length != 0.0f ? v / length : v;
}

} // namespace

// The state rows are looked up once here, so the state set component must already be on the owner;
// without it the rows stay -1 and no state end is heard.
CElevatorAIComponent::CElevatorAIComponent(CGameObject* owner) : IComponent(owner) {
    m_owner->AddMessageListener(this);
    if (CStatesSetComponent* states = GetStates()) {
        states->GetStateEndListeners().Add(this);
        m_idle = states->FindState("Idle");
        m_closing = states->FindState("Closing");
        m_inUse = states->FindState("InUse");
        m_called = states->FindState("Called");
        m_opening = states->FindState("Opening");
        m_destEnd = states->FindState("DestEnd");
        m_lock = states->FindState("Lock");
    }
}

CElevatorAIComponent::~CElevatorAIComponent() {
    m_owner->RemoveMessageListener(this);
    if (CStatesSetComponent* states = GetStates()) {
        states->GetStateEndListeners().Remove(this);
    }
}

const CComponentElevatorAI* CElevatorAIComponent::GetElevatorData() const {
    return ComponentDataCast<CComponentElevatorAI>(m_data);
}

CStatesSetComponent* CElevatorAIComponent::GetStates() const {
    return static_cast<CStatesSetComponent*>(m_owner->GetComponent(COMPONENT_STATE_SET));
}

void CElevatorAIComponent::SetState(int32_t row) const {
    if (CStatesSetComponent* states = GetStates()) {
        states->SetState(0, row, 0, -1);
    }
}

int32_t CElevatorAIComponent::GetCurrentState() const {
    const CStatesSetComponent* states = GetStates();
    return states != nullptr ? states->GetCurrentState(0) : -1;
}

void CElevatorAIComponent::Init() {
    m_lockPending = false;
    SetState(m_idle);
    m_owner->SetUpdatePass(1);
    OnNodesChanged();
}

// Parked at the start waypoint with the end 400 away, the squared distances are 160000 and 0, so
// the end becomes the destination. Equal distances choose the start, and with one waypoint found
// that one is used. Any ride in progress is cancelled.
void CElevatorAIComponent::OnNodesChanged() {
    const CComponentElevatorAI* data = GetElevatorData();
    CLevel* level = GetLevel();
    if (data != nullptr && level != nullptr) {
        m_start = level->GetZoneManager()->FindWaypoint(data->startWaypointId);
        m_end = level->GetZoneManager()->FindWaypoint(data->endWaypointId);
    }
    m_destination = m_start;
    if (m_start != nullptr && m_end != nullptr) {
        const vector3df& position = m_owner->GetPosition();
        if (position.getDistanceFromSQ(m_end->GetPosition()) > position.getDistanceFromSQ(m_start->GetPosition())) {
            m_destination = m_end;
        }
    } else if (m_start == nullptr) {
        m_destination = m_end;
    }
    m_travelled = 0.0f;
    m_moving = 0;
}

void CElevatorAIComponent::OnSceneNodeLoaded() {
    if (IComponent* animation = m_owner->GetComponent(COMPONENT_ANIMATED)) {
        animation->Update(0);
    }
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
        m_box = node->getTransformedBoundingBox();
        m_box.MaxEdge.Z += kBoxHeadroom;
    }
}

void CElevatorAIComponent::RefreshBox() {
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
        // The owner may just have been moved by MoveStep, so the absolute transforms are brought
        // up to date before the box is read; otherwise the player tests would use the platform's
        // former place.
        node->updateAbsolutePositionTree(true);
        m_box = node->getTransformedBoundingBox();
        m_box.MaxEdge.Z += kBoxHeadroom;
    }
}

// Tests the player's position as a single point, strictly within the box; the body's radius and
// height do not count.
bool CElevatorAIComponent::IsPlayerInside() const {
    const CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr) {
        return false;
    }
    const vector3df& p = player->GetPosition();
    return p.X > m_box.MinEdge.X && p.X < m_box.MaxEdge.X && p.Y > m_box.MinEdge.Y && p.Y < m_box.MaxEdge.Y &&
           p.Z > m_box.MinEdge.Z && p.Z < m_box.MaxEdge.Z;
}

// Tests the whole body, from its position up to its height and out to its radius, and mere contact
// counts. With a box edge at X 100 and a radius of 40, a player at X 130 touches (130 - 40 = 90)
// without being inside.
bool CElevatorAIComponent::DoesPlayerTouchBox() const {
    const CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    if (player == nullptr) {
        return false;
    }
    const vector3df& p = player->GetPosition();
    const float r = player->GetCollisionRadius();
    const float h = player->GetCollisionHeight();
    return !(p.X - r > m_box.MaxEdge.X || p.Y - r > m_box.MaxEdge.Y || p.Z > m_box.MaxEdge.Z ||
             p.X + r < m_box.MinEdge.X || p.Y + r < m_box.MinEdge.Y || p.Z + h < m_box.MinEdge.Z);
}

void CElevatorAIComponent::StartLeg() {
    m_travelled = 0.0f;
    m_moving = 1;
    // Without a destination the target is the present position, so the distance is 0 and the first
    // step of positive length ends the leg.
    m_target = m_destination != nullptr ? m_destination->GetPosition() : m_owner->GetPosition();
    m_distance = m_owner->GetPosition().getDistanceFrom(m_target);
    m_startPosition = m_owner->GetPosition();
}

void CElevatorAIComponent::SetOutFor(CWayPointObject* destination) {
    const CComponentElevatorAI* data = GetElevatorData();
    m_destination = destination;
    m_speed = data != nullptr ? data->speed : 0.0f;
    // The direction runs along the line between the waypoints, not from the platform's own
    // position. A platform off that line therefore travels parallel to it, and MoveStep puts it on
    // the target at the end.
    if (m_start != nullptr && m_end != nullptr) {
        m_direction = destination == m_end ? Normalised(m_end->GetPosition() - m_start->GetPosition())
                                           : Normalised(m_start->GetPosition() - m_end->GetPosition());
    }
    StartLeg();
}

void CElevatorAIComponent::MoveStep(int elapsedMs) {
    if (m_moving != 1) {
        return;
    }
    const float t = static_cast<float>(elapsedMs) * 0.001f;
    // At a speed of 300 a 16 ms update adds 4.8 units. The step is remembered so that a blocked
    // platform can deduct it in Update.
    m_lastStep = t * m_speed;
    m_travelled += m_lastStep;
    if (m_travelled <= 0.0f) {
        return;
    }
    // The last step usually overshoots, so the platform is set exactly on the target and no error
    // builds up over many rides.
    if (m_travelled >= m_distance) {
        m_travelled = 0.0f;
        m_moving = 0;
        m_owner->SetPosition(m_target);
        SetState(m_opening);
    } else {
        m_owner->SetPosition(m_startPosition + m_direction * m_travelled);
    }
    // A step of 0 ms moves nothing: the velocity stays zero rather than a division by zero.
    m_owner->SetVelocity(t > 0.0f ? (m_owner->GetPosition() - m_owner->GetPreviousPosition()) / t : vector3df());
    if (GlobalEventManager* global = GlobalEventManager::Get()) {
        // The user data lives on the stack and the event holds only its address, so a receiver
        // must not keep the pointer after SendEvent returns.
        const SPhysicsUserData user{SPhysicsUserData::KIND_GAME_OBJECT, m_owner};
        EvDynamicObjectMoved moved;
        moved.userData = &user;
        global->SendEvent(moved);
    }
}

void CElevatorAIComponent::Update(int elapsedMs) {
    // The step comes before the state and the box are read, so the player tests below see the
    // platform where it now stands.
    MoveStep(elapsedMs);
    const int32_t current = GetCurrentState();
    RefreshBox();
    if (current == m_idle) {
        const CLevel* level = GetLevel();
        const PlayerComponent* player = level != nullptr ? level->GetPlayerComponent() : nullptr;
        // Being inside is not enough: the ride waits until the player's movement state is 0.
        if (IsPlayerInside() && player != nullptr && player->GetMovementState() == 0) {
            if (GetCurrentState() != m_inUse && GetCurrentState() != m_closing) {
                SetState(m_closing);
            }
        } else {
            SetState(m_idle);
            m_moving = 0;
        }
    } else if (current == m_called) {
        if (IsPlayerInside()) {
            if (GetCurrentState() != m_inUse && GetCurrentState() != m_closing) {
                SetState(m_closing);
            }
        } else if (DoesPlayerTouchBox()) {
            // The player's body blocks the platform: the last step is taken back.
            m_owner->SetPosition(m_owner->GetPreviousPosition());
            // With the present position stored as the previous one, further blocked updates leave
            // the platform where it is instead of moving it back again.
            m_owner->StorePreviousPosition();
            m_moving = 0;
            m_travelled -= m_lastStep;
            m_lastStep = 0.0f;
        } else if (m_moving == 0) {
            // Once the player is clear, a new leg is measured from where the platform stopped;
            // speed and direction still hold from SetOutFor.
            StartLeg();
        }
    } else if (current == m_destEnd) {
        // Waits for the player to step out. Going idle with the player still inside would close
        // the platform and send it straight back.
        if (IsPlayerInside()) {
            return;
        }
        if (m_lockPending) {
            SetState(m_lock);
            m_lockPending = false;
        } else {
            SetState(m_idle);
        }
        m_destination = m_destination == m_start ? m_end : m_start;
    }
}

void CElevatorAIComponent::OnMessage(int message, void* parameter) {
    if (message == CStatesSetComponent::kMessageStateEnd) {
        if (GetCurrentState() == m_closing) {
            SetOutFor(m_destination);
        }
        return;
    }
    if (message != SScriptCommand::kMessage || parameter == nullptr) {
        return;
    }
    const std::string& name = static_cast<const SScriptCommand*>(parameter)->name;
    // An unknown command and a waypoint that was not found both give null and are ignored alike.
    CWayPointObject* destination = name == "MoveToStart" ? m_start : name == "MoveToEnd" ? m_end : nullptr;
    if (destination == nullptr) {
        return;
    }
    const vector3df offset = destination->GetPosition() - m_owner->GetPosition();
    // Already there when each axis is within 0.1, so a call to the platform's own end changes no
    // state. A call during a ride redirects it, as SetOutFor measures the new leg from the current
    // position.
    if (std::fabs(offset.X) <= 0.1f && std::fabs(offset.Y) <= 0.1f && std::fabs(offset.Z) <= 0.1f) {
        return;
    }
    SetState(m_called);
    SetOutFor(destination);
}

void CElevatorAIComponent::Lock() {
    if (GetCurrentState() == m_idle) {
        SetState(m_lock);
    } else {
        // Kept until "DestEnd", where Update applies it once the player has left.
        m_lockPending = true;
    }
}

void CElevatorAIComponent::Unlock() {
    SetState(m_idle);
    m_lockPending = false;
}

void CElevatorAIComponent::SaveState(CDataStream& stream) {
    stream.WriteInt(m_destination != nullptr ? m_destination->GetId() : -1);
}

// Only the destination was saved, so the platform is placed at the opposite end: the id of the end
// waypoint puts it at the start. A ride saved halfway thus begins again from its departure end.
// The waypoints must have been found before; an id matching neither changes nothing.
void CElevatorAIComponent::LoadState(CDataStream& stream) {
    const int32_t id = stream.ReadInt();
    if (m_start != nullptr && id == m_start->GetId()) {
        m_destination = m_start;
        if (m_end != nullptr) {
            m_owner->SetPosition(m_end->GetPosition());
        }
    } else if (m_end != nullptr && id == m_end->GetId()) {
        m_destination = m_end;
        if (m_start != nullptr) {
            m_owner->SetPosition(m_start->GetPosition());
        }
    }
}
