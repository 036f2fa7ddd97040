/*
 * Runs the player's object while an enemy holds it. SetEnabled is the hinge: switching on saves
 * the followed camera node and pushes the controls state, and switching off uses those saved
 * values to undo both, so the caught camera node has to be set beforehand. In between, Update
 * turns a fire press into a block event and the m_resisted flag, places the owner under the
 * scene's active camera and advances the player component's weapons. When the owner is dead,
 * Update switches this component off and the player component on.
 */
#include "Player/CPlayerCaughtComponent.h"

#include "GameThread/GameThreadState.h"
#include "Math/GeometryHelpers.h"
#include "Objects/CGameObject.h"
#include "Objects/SScriptCommand.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Player/TDamageInfo.h"
#include "Render/CCustomColladaCameraSceneNode.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

using vantor::Ptr;
using vantor::core::quaternion;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

constexpr int kCaughtMessageHit = 11;
constexpr int kCaughtMessageDamage = 13;
constexpr int kCaughtMessageDied = 14;

} // namespace

CPlayerCaughtComponent::CPlayerCaughtComponent(CGameObject* owner)
    : IComponent(owner), CPlayerControlHandler(&m_yaw, &m_pitch) {
    // Starts switched off and unsubscribed without running the switching off.
    IComponent::SetEnabled(false);
    RegisterInputEvents(false);
    // The listeners stay registered for this component's whole life, whether it is enabled or not;
    // the destructor takes them off.
    if (auto* health = static_cast<CHealthComponent*>(owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddHitListener(this);
        health->AddDeathListener(this);
    }
}

CPlayerCaughtComponent::~CPlayerCaughtComponent() {
    // The health component was given this object's address, so it has to let go of it before the
    // object is gone.
    if (auto* health = static_cast<CHealthComponent*>(m_owner->GetComponent(COMPONENT_HEALTH))) {
        health->RemoveHitListener(this);
        health->RemoveDeathListener(this);
    }
    if (IsEnabled()) {
        RegisterInputEvents(false);
    }
}

void CPlayerCaughtComponent::SetCamera(CGameCamera* camera) {
    m_camera = camera != nullptr ? camera->GetHandle() : ObjectHandle();
}

CGameCamera* CPlayerCaughtComponent::GetCamera() const {
    // The handle is resolved on each call; an object that is gone or is no CGameCamera gives null,
    // which callers check for.
    return dynamic_cast<CGameCamera*>(m_camera.Get());
}

PlayerBaseComponent* CPlayerCaughtComponent::FindPlayerBase() const {
    return static_cast<PlayerBaseComponent*>(m_owner->GetComponent(PlayerBaseComponent::kTypeId));
}

CWeaponManager* CPlayerCaughtComponent::FindWeaponManager() const {
    auto* player = dynamic_cast<PlayerComponent*>(m_owner->GetComponent(kPlayerComponentTypeId));
    return player != nullptr ? player->GetWeaponManager() : nullptr;
}

void CPlayerCaughtComponent::Init() {
    m_playerComponent = dynamic_cast<PlayerComponent*>(m_owner->GetComponent(kPlayerComponentTypeId));
    // Right after construction this changes nothing, as the component is already off. If Init runs
    // while the mode is on, it goes through the full switching off.
    SetEnabled(false);
}

void CPlayerCaughtComponent::Reset() {
    SetEnabled(false);
}

void CPlayerCaughtComponent::OnMessage(int message, void* parameter) {
    if (message != kCaughtMessageHit && message != kCaughtMessageDamage && message != kCaughtMessageDied) {
        return;
    }
    PlayerBaseComponent* base = FindPlayerBase();
    // All three messages are read as carrying a TDamageInfo, so one without a parameter is
    // dropped.
    if (base != nullptr && parameter != nullptr && !m_owner->IsDead()) {
        base->PlayHitReaction(*static_cast<const TDamageInfo*>(parameter));
    }
}

void CPlayerCaughtComponent::Block(int32_t timeMs) {
    CWeaponManager* weapons = FindWeaponManager();
    if (weapons == nullptr) {
        return;
    }
    const int index = weapons->FindWeapon(kBlockWeaponId);
    weapons->SwitchTo(index);
    // The index subscripts the inventory below, so a weapon that was not found, or an index past
    // the end, stops here. The slot itself may still hold a null weapon.
    if (index < 0 || static_cast<size_t>(index) >= weapons->GetInventory().size()) {
        return;
    }
    if (CWeaponComponent* weapon = weapons->GetInventory()[static_cast<size_t>(index)].weapon) {
        SScriptCommand event;
        event.name = "block";
        paramData time;
        // The time goes out in both number fields, so a reader of either finds it: 1500 ms is sent
        // as 1500 and 1500.0.
        time.intValue = timeMs;
        time.floatValue = static_cast<float>(timeMs);
        event.params.push_back(time);
        // The event is a local, so its address is good only for the length of this call.
        weapon->OnMessage(CWeaponComponent::kMessageNamedEvent, &event);
    }
}

void CPlayerCaughtComponent::SendBlockEvent(const char* name) const {
    CWeaponManager* weapons = FindWeaponManager();
    // Unlike Block, this does not switch weapons: if another weapon is current, the event is
    // dropped.
    if (weapons == nullptr || weapons->GetCurrentWeaponId() != kBlockWeaponId) {
        return;
    }
    if (CWeaponComponent* weapon = weapons->GetCurrentWeapon()) {
        SScriptCommand event;
        event.name = name;
        weapon->OnMessage(CWeaponComponent::kMessageNamedEvent, &event);
    }
}

void CPlayerCaughtComponent::SetEnabled(bool enabled) {
    // A repeated switch-on would save the caught camera as the view to return to and push the
    // controls a second time.
    if (enabled == IsEnabled()) {
        return;
    }
    IComponent::SetEnabled(enabled);
    ResetInput();
    // Cleared in both directions, so a resist the enemy did not take cannot count in the next
    // capture.
    m_resisted = false;
    IPlayerHost* host = GetPlayerHost();
    const bool hasInterface = host != nullptr && host->HasLevelInterface();
    CGameCamera* camera = GetCamera();
    if (enabled) {
        if (hasInterface) {
            host->PushControlsState();
            m_controlsPushed = true;
            host->ShowControls(false);
            host->EnableShootControl(true);
        }
        if (CWeaponManager* weapons = FindWeaponManager()) {
            weapons->StopFire(0);
        }
        if (camera != nullptr) {
            // Read before FollowNode replaces it; this is the view that switching off goes back
            // to.
            m_savedCameraNode = camera->GetCameraNode();
            camera->FollowNode(m_caughtCameraNode, false, true);
            // The caught camera's up vector follows its transform, as the enemy's clip turns it.
            if (auto* caught = dynamic_cast<CCustomColladaCameraSceneNode*>(m_caughtCameraNode.get())) {
                caught->SetKeepUpVector(false);
            }
            // Asked for again after FollowNode, because the near distance is meant for the node
            // now followed.
            if (const Ptr<vantor::scene::ICameraSceneNode>& followed = camera->GetCameraNode()) {
                followed->setZNear(kCaughtNearValue);
            }
        }
    } else {
        SendBlockEvent("block_end");
        // Only a state this mode saved is given back: another's pop would unbalance the interface's stack.
        if (hasInterface && m_controlsPushed) {
            host->PopControlsState();
        }
        // Cleared even when the interface is gone and nothing was popped, so a later switch-off
        // cannot pop a state for this capture.
        m_controlsPushed = false;
        if (camera != nullptr && m_savedCameraNode) {
            camera->FollowNode(m_savedCameraNode, false, true);
        }
    }
    RegisterInputEvents(enabled);
}

void CPlayerCaughtComponent::FollowCamera() {
    vantor::scene::CSceneManager* scene = GetSceneManager();
    const Ptr<vantor::scene::ICameraSceneNode> camera =
        scene != nullptr ? scene->getActiveCamera() : Ptr<vantor::scene::ICameraSceneNode>();
    if (!camera) {
        return;
    }
    const vector3df eye = camera->getAbsolutePosition();
    vector3df facing = camera->getTarget() - eye;
    // When eye and target coincide there is no direction to normalise, and facing stays zero.
    if (facing.getLength() > 0.0f) {
        facing.normalize();
    }
    // Turn about the vertical to the facing's heading, then up or down to the facing itself.
    const vector3df heading(facing.X, facing.Y, 0.0f);
    quaternion turn;
    QuaternionFromTo(turn, vector3df(0.0f, 1.0f, 0.0f), heading);
    quaternion tilt;
    QuaternionFromTo(tilt, heading, facing);
    m_owner->SetRotationQuat(tilt * turn);
    // Puts the owner's origin one collision height below the eye: an eye at Z 180 with a height of
    // 170 gives Z 10.
    m_owner->SetPosition(eye - vector3df(0.0f, 0.0f, m_owner->GetCollisionHeight()));
}

void CPlayerCaughtComponent::Update(int elapsedMs) {
    if (m_owner->IsDead()) {
        // Switch off first, so the camera and controls are given back before the player component
        // starts again.
        SetEnabled(false);
        if (m_playerComponent != nullptr) {
            m_playerComponent->SetEnabled(true);
        }
        return;
    }
    if (firePressed) {
        // Consumed here, so one press sends one block_fire. m_resisted stays set until TakeResist
        // reads it or the mode changes.
        firePressed = false;
        m_resisted = true;
        SendBlockEvent("block_fire");
    }
    FollowCamera();
    if (m_playerComponent != nullptr) {
        // The player component is off during the capture, so its weapons and powers are advanced
        // from here.
        m_playerComponent->UpdateWeaponsAndPowers(elapsedMs, true);
    }
}
