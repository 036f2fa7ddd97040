// The car's life: building the vehicle and its parts, entering and leaving the world, the start pose, placing,
// stopping, and its parts following it between zones.
#include "Physics/CVehicleCarComponent.h"

#include "AI/CActorsCollisionComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Player/CHealthComponent.h"
#include "Player/CWeaponComponent.h"
#include "Render/CVeskSceneManager.h"

#include "bkf/DebugOutput.h"

#include "vantor/core/CMatrix4.h"

#include <cmath>
#include <vector>

using vantor::core::vector3df;

namespace {

// Back at the start pose the dust waits this long.
constexpr int32_t kDustStartMs = 1000;
// The owner is dead: its loose wheels leave the world.
constexpr int kCarMessageOwnerDead = 15;

// A null model or one without a health component is passed over, so callers can hand in seat
// handles unchecked.
void SetInvulnerable(const CGameObject* model, bool invulnerable) {
    if (model == nullptr) {
        return;
    }
    if (auto* health = dynamic_cast<CHealthComponent*>(model->GetComponent(COMPONENT_HEALTH))) {
        health->SetInvulnerable(invulnerable);
    }
}

} // namespace

// The data is applied first and the start pose is taken before EnterWorld. What follows EnterWorld
// works on what it built: the seat models get the owner's team and are handed to the seat row
// search, and the wheel emitters hang on the wheels' effect nodes. Without car data nothing is set
// up and no listener is added.
void CVehicleCarComponent::Init() {
    const CComponentVehicleCar* data = GetCarData();
    if (data == nullptr) {
        return;
    }
    ApplyCarData(*data);
    CGameObject* owner = GetOwner();
    owner->AddMessageListener(this);
    // This pose and zone are kept for later: OnNodesChanged puts the chassis back at the pose, and
    // PlaceAt overwrites the pose but reuses the zone.
    m_startPosition = owner->GetPosition();
    owner->GetRotationQuat(m_startRotation);
    m_startZone = owner->GetZone();
    m_gunAngles = owner->GetRotation();
    EnterWorld();
    for (CGameObject* model : {m_gunnerModel.Get(), m_driverModel.Get()}) {
        if (model != nullptr) {
            model->SetTeam(owner->GetTeam());
        }
    }
    m_seatRows.Find(m_driverModel.Get(), m_gunnerModel.Get());
    CreateEngineSound();
    CreateWheelEmitters();
    // The owner's death wrecks the car.
    if (auto* health = dynamic_cast<CHealthComponent*>(owner->GetComponent(COMPONENT_HEALTH))) {
        health->AddDeathListener(this);
    }
    // The navigation component tells the car when its agent stops.
    if (GroundNavigationComponent* navigation = GetNavigation()) {
        navigation->AddListener(this);
    }
    // The vehicle's own capsule is in the players' group and meets only that group.
    if (auto* capsule = dynamic_cast<CActorsCollisionComponent*>(owner->GetComponent(COMPONENT_ACTORS_COLLISION))) {
        capsule->SetCollisionFilter(kSessionMaskBit, kSessionMaskBit);
    }
    // In a session the vehicle's place in the manager's list is its index on the wire.
    if (GameMpManager* session = GameMpManager::GetMultiplayerGame();
        session != nullptr && session->GetVehicleIndex(owner) < 0) {
        // The check for a negative index keeps a vehicle that is already listed from being added a
        // second time.
        session->AddVehicle(owner);
    }
}

// Runs from Init and again on each load of the scene node, so its steps have to bear repeating:
// the chassis is built once, while the wheels' objects, the seat models' places and the enabled
// state are renewed.
void CVehicleCarComponent::EnterWorld() {
    const CComponentVehicleCar* data = GetCarData();
    if (data == nullptr) {
        return;
    }
    CGameObject* owner = GetOwner();
    // The chassis needs the model's nodes for its wheel connections, so it waits for the scene
    // node. Once m_unsupported is set, a model that lacks the needed nodes is not searched again
    // on later loads.
    if (!m_chassis && !m_unsupported && owner->GetSceneNode()) {
        BuildChassis(*data);
    }
    if (m_chassis) {
        // Counterpart of ReturnObjects, which runs when the scene node is unloaded and when the
        // object is destroyed.
        m_wheels.TakeObjects(*owner, GetLevel());
    }
    CVehicleComponent::OnSceneNodeLoaded();
    PlaceSeatModels();
    if (!GameMpManager::IsMultiplayerGame()) {
        SetInvulnerable(m_gunnerModel.Get(), true);
        SetInvulnerable(m_driverModel.Get(), true);
    }
    SetEnabled(true);
}

void CVehicleCarComponent::BuildChassis(const CComponentVehicleCar& data) {
    CGameObject* owner = GetOwner();
    vantor::scene::ISceneNode* root = owner->GetSceneNode().get();
    CVehicleCarParts::RemoveHiddenNodes(root);
    // A model without the vehicle's nodes, or data with fewer than four wheels, cannot drive: the object stays
    // where it stands, as a static object.
    if (const char* missing = m_parts.Find(root, data)) {
        m_unsupported = true;
        bkf::Printf("[vehicle] vehicle %d is not supported: it has no %s", owner->GetId(), missing);
        return;
    }
    m_steeringWheel = m_parts.Get(CVehicleCarParts::NODE_STEERING_WHEEL);
    // The inverse and the wheel nodes' transforms below are both read from absolute
    // transformations, so the whole tree is brought up to date first; stale ones would shift the
    // wheel connections.
    root->updateAbsolutePositionTree(true);
    vantor::core::matrix4 toCar;
    // A transformation that cannot be inverted ends the build without setting m_unsupported, so
    // the next EnterWorld tries again.
    if (!root->getAbsoluteTransformation().getInverse(toCar)) {
        return;
    }
    // Each wheel connects where its node stands in the vehicle's model.
    std::vector<vector3df> connections;
    for (const vantor::Ptr<vantor::scene::ISceneNode>& node : m_parts.GetWheelNodes()) {
        // The node's world transformation is brought into the vehicle's own frame. With an
        // unrotated, unscaled vehicle at (10, 0, 0), a wheel node at (11, 2, 0) connects at (1, 2,
        // 0).
        connections.push_back((toCar * node->getAbsoluteTransformation()).getTranslation());
    }
    vantor::core::quaternion rotation;
    owner->GetRotationQuat(rotation);
    m_chassis = std::make_unique<CVehicleChassis>(data, owner, connections, owner->GetPosition(), rotation);
    if (GameMpManager::IsMultiplayerGame()) {
        // The chassis keeps its group and its other mask bits and only gains the session bit, the
        // same bit that Init gives the owner's capsule as group and mask.
        m_chassis->SetCollisionFilter(m_chassis->GetGroup(),
                                      static_cast<uint16_t>(m_chassis->GetMask() | kSessionMaskBit), false);
    }
    m_wheels.Build(data, owner, root, GetLevel());
    BuildSeatModels(data);
}

// Makes the gun, the gunner and the driver from their templates. The vehicle owns what it makes
// through the unique pointers, while the other methods reach the parts through handles and test
// them for null, so a missing part is allowed.
void CVehicleCarComponent::BuildSeatModels(const CComponentVehicleCar& data) {
    const CLevel* level = GetLevel();
    CGameObjectManager* library = level != nullptr ? level->GetObjectManager() : nullptr;
    const auto make = [&](int32_t templateId, std::unique_ptr<CGameObject>& owned, ObjectHandle& handle) {
        // A part already made, or a handle that already leads to an object, is left alone, so a
        // repeated call makes no duplicates. An id without a template leaves that handle empty.
        if (owned || handle.Get() != nullptr || library == nullptr || library->GetTemplate(templateId) == nullptr) {
            return;
        }
        owned.reset(library->CreateObject(templateId, nullptr, nullptr));
        if (!owned) {
            return;
        }
        owned->Init(nullptr);
        owned->LoadSceneNode();
        if (const vantor::Ptr<vantor::scene::ISceneNode> node = owned->GetSceneNode()) {
            // The parts hang under the global root and not under the vehicle's node. They
            // therefore do not move with the vehicle by themselves, and OnDestroyed has to take
            // their nodes out one by one.
            if (vantor::scene::ISceneNode* global = GetGlobalRootNode()) {
                global->addChild(node);
            }
        }
        // The vehicle saves where its parts stand; its zone does not save them as objects of their own.
        owned->SetPlacementFlags(owned->GetPlacementFlags() | CGameObject::kNotSavedPlacementFlag);
        owned->SetNodeVisible(false);
        owned->SetId(CGameObject::NewUniqueId());
        handle = owned->GetHandle();
    };
    make(data.gunTemplateId, m_ownedGun, m_gun);
    make(data.gunnerModelTemplateId, m_ownedGunnerModel, m_gunnerModel);
    make(data.driverModelTemplateId, m_ownedDriverModel, m_driverModel);
    // This goes through the owned pointers, so a model that was not made here keeps its active
    // state.
    for (CGameObject* model : {m_ownedGunnerModel.get(), m_ownedDriverModel.get()}) {
        if (model != nullptr) {
            model->SetActive(false);
        }
    }
    if (CWeaponComponent* gun = GetGun()) {
        gun->SetShooter(GetOwner());
        gun->SetEnabled(true);
    }
}

void CVehicleCarComponent::PlaceSeatModels() {
    CGameObject* owner = GetOwner();
    for (CGameObject* model : {m_gunnerModel.Get(), m_driverModel.Get()}) {
        if (model != nullptr) {
            model->OnNodesChanged();
            model->SetZone(owner->GetZone());
        }
    }
    CGameObject* gun = m_gun.Get();
    const vantor::Ptr<vantor::scene::ISceneNode>& pivot = m_parts.Get(CVehicleCarParts::NODE_WEAPON_PIVOT);
    if (gun != nullptr && pivot) {
        // The pivot may have moved with the vehicle since its absolute position was last computed.
        // The gun is not its child and is set to that world position, so an old value would leave
        // the gun behind.
        pivot->updateAbsolutePosition();
        gun->SetPosition(pivot->getAbsolutePosition());
        gun->SetZone(owner->GetZone());
        gun->SetTeam(owner->GetTeam());
    }
}

void CVehicleCarComponent::OnSceneNodeLoaded() {
    EnterWorld();
}

// The chassis and the seat models stay in memory, so the next EnterWorld finds them and only takes
// the wheels' objects again.
void CVehicleCarComponent::OnSceneNodeUnloaded() {
    CVehicleComponent::OnSceneNodeUnloaded();
    m_wheels.ReturnObjects(*GetOwner());
    SetEnabled(false);
}

// Only the parts' nodes are detached here; the objects themselves are freed with the unique
// pointers that own them.
void CVehicleCarComponent::OnDestroyed() {
    m_wheels.ReturnObjects(*GetOwner());
    for (const std::unique_ptr<CGameObject>* owned : {&m_ownedGun, &m_ownedGunnerModel, &m_ownedDriverModel}) {
        if (*owned) {
            if (const vantor::Ptr<vantor::scene::ISceneNode> node = (*owned)->GetSceneNode()) {
                node->remove();
            }
        }
    }
}

// Puts the car back at its start pose with controls at zero and the state idle. It reads
// m_startPosition and m_startRotation, so a caller that wants another pose has to set them first,
// as PlaceAt does.
void CVehicleCarComponent::OnNodesChanged() {
    m_engineForce = 0.0f;
    m_brake = 0.0f;
    m_steering = 0.0f;
    m_frameStartSteering = 0.0f;
    m_aiCountdownMs = kStopCountdownMs;
    // UpdateWheelEmitters counts this down and restarts the emitters while it runs. With frames of
    // 100 ms the first ten calls restart them, and the eleventh is the first that can let dust
    // out.
    m_dustStartMs = kDustStartMs;
    SetState(STATE_IDLE, 0);
    if (m_chassis) {
        m_chassis->Activate();
        SVehicleBodyState start;
        start.position[0] = m_startPosition.X;
        start.position[1] = m_startPosition.Y;
        start.position[2] = m_startPosition.Z;
        start.rotation[0] = m_startRotation.X;
        start.rotation[1] = m_startRotation.Y;
        start.rotation[2] = m_startRotation.Z;
        start.rotation[3] = m_startRotation.W;
        SetBodyState(start);
    }
    PlaceSeatModels();
    // Wheels that a wreck left lying loose are taken out here, at its return to the start pose.
    m_wheels.RemoveBodiesFromWorld();
    if (auto* states = dynamic_cast<CStatesSetComponent*>(GetOwner()->GetComponent(COMPONENT_STATE_SET))) {
        states->SetStateByName(0, "Idle");
    }
}

// The seats are emptied by dropping the handles; nothing is called on the riders.
void CVehicleCarComponent::Reset() {
    m_driver = ObjectHandle();
    m_gunner = ObjectHandle();
    m_gear = 1;
}

// The given pose becomes the new start pose before OnNodesChanged runs, since that method places
// the chassis from the start pose. In the other order the chassis would go back to the old place.
void CVehicleCarComponent::PlaceAt(const vector3df& position, const vantor::core::quaternion& rotation) {
    CGameObject* owner = GetOwner();
    owner->SetPosition(position);
    owner->SetRotationQuat(rotation);
    owner->SetZone(m_startZone);
    m_startPosition = position;
    m_startRotation = rotation;
    OnNodesChanged();
    OnSceneNodeLoaded();
    const CComponentVehicleCar* data = GetCarData();
    if (data == nullptr) {
        return;
    }
    auto* effects = dynamic_cast<CEffectsComponent*>(owner->GetComponent(COMPONENT_EFFECTS));
    if (effects != nullptr && data->placeEffectIndex >= 0) {
        effects->StartEffect(data->placeEffectIndex, false);
    }
    // A hiding time below 1 ms leaves the car visible at once. Otherwise the vehicle and its gun
    // stay hidden until CountDownHidden has used up m_hiddenMs.
    if (data->placeHiddenMs >= 1) {
        if (effects != nullptr && data->placeEffectIndex >= 0) {
            effects->ReleaseEffect(data->placeEffectIndex);
        }
        owner->SetNodeVisible(false);
        if (CGameObject* gun = m_gun.Get()) {
            gun->SetNodeVisible(false);
        }
        m_hiddenMs = data->placeHiddenMs;
    }
}

// The nodes are shown only in the call that uses up the time: with 50 ms left and 60 ms elapsed
// the count passes zero, is set to 0 and the car appears. Later calls return at the top and leave
// the visibility alone.
void CVehicleCarComponent::CountDownHidden(int elapsedMs) {
    if (m_hiddenMs <= 0) {
        return;
    }
    m_hiddenMs -= elapsedMs;
    if (m_hiddenMs <= 0) {
        m_hiddenMs = 0;
        GetOwner()->SetNodeVisible(true);
        if (CGameObject* gun = m_gun.Get()) {
            gun->SetNodeVisible(true);
        }
    }
}

// Cuts the engine and brakes with the full force from the data, or with none when there is no
// data. The state is left as it is.
void CVehicleCarComponent::Stop() {
    const CComponentVehicleCar* data = GetCarData();
    m_aiCountdownMs = kStopCountdownMs;
    SetEngineForce(0.0f);
    SetBrake(data != nullptr ? data->brakeForce : 0.0f);
}

// The zone message is the one case that reads the parameter, and it is ignored when that is null.
// The state test keeps a car that is already wrecked from being wrecked again.
void CVehicleCarComponent::OnMessage(int message, void* parameter) {
    if (message == CGameObject::MSG_ZONE_CHANGED && parameter != nullptr) {
        MovePartsToZone(static_cast<const CGameObject::SZoneChange*>(parameter)->newZone);
    } else if (message == CHealthComponent::kMessageDied && GetState() != STATE_WRECKED) {
        Wreck();
    } else if (message == kCarMessageOwnerDead && GetState() != STATE_WRECKED) {
        // A wreck keeps its loose wheels until it goes back to its start pose.
        m_wheels.RemoveBodiesFromWorld();
    } else if (message == GroundNavigationComponent::kMessageStopped) {
        OnNavigationStopped();
    }
}

// What a stop means depends on what the car was doing, and a stop in a state or sub-state not
// named here changes nothing.
void CVehicleCarComponent::OnNavigationStopped() {
    switch (GetState()) {
    case STATE_FOLLOW_OBJECT:
        if (GetSubState() == kAttackDriving) {
            // The target is held by a handle and may be gone by the time the agent stops; then
            // there is nothing left to attack and the car goes idle.
            if (m_followTarget.Get() != nullptr) {
                SetSubState(kAttackPicking, 0);
            } else {
                ResetToIdle();
            }
        }
        break;
    case STATE_FOLLOW_OBJECT_ON_PATH:
        if (GetSubState() == kPathDriving) {
            SetSubState(kPathStopping, 0);
        }
        break;
    case STATE_PURSUE:
        // The pursuit starts over from its first sub-state.
        SetSubState(0, 0);
        break;
    default:
        break;
    }
}

void CVehicleCarComponent::MovePartsToZone(CZone* zone) {
    m_wheels.MoveToZone(zone);
}
