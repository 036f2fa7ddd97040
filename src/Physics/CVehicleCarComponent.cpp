/*
 * Ties a car to its gun, gunner and driver models and occupant, aims the gun, and turns driving
 * orders into a state with its targets and distances. The other objects are held as handles and
 * looked up at each use, so one that is gone shows up as null. UpdateAimPoint chooses the point
 * and AimGunMount turns the gun to it, so an up-to-date aim needs them in that order. The follow
 * and waypoint calls are thin fronts for AttackTarget, FollowPath and StartWaypoints.
 */
#include "Physics/CVehicleCarComponent.h"

#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Math/GameMath.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/VehicleGunAim.h"
#include "Player/CWeaponComponent.h"

namespace {
// Without anyone to aim, the gun looks this far ahead of the car.
constexpr float kAimAhead = 100.0f;

// Null becomes an empty handle, so passing null to the setters clears the link.
ObjectHandle CarHandleOf(const CGameObject* object) {
    return object != nullptr ? object->GetHandle() : ObjectHandle();
}
} // namespace

void CVehicleCarComponent::ShowParts() {
    if (CGameObject* gun = m_gun.Get()) {
        gun->SetNodeVisible(true);
    }
    if (CGameObject* model = m_gunnerModel.Get()) {
        // The gunner's model is shown only if there is a gunner at the time of the call, while the
        // gun is shown regardless.
        model->SetNodeVisible(GetGunner() != nullptr);
    }
}

void CVehicleCarComponent::HideParts() {
    for (CGameObject* part : {m_gun.Get(), m_gunnerModel.Get()}) {
        if (part != nullptr) {
            part->SetNodeVisible(false);
        }
    }
}

void CVehicleCarComponent::SetAttachedObject(int index, const CGameObject* object) {
    // The index is used unchecked; the caller keeps it within m_attached.
    m_attached[index] = CarHandleOf(object);
}

CPlayerJeepComponent* CVehicleCarComponent::GetOccupant() const {
    const CGameObject* player = m_occupant.Get();
    return player != nullptr ? dynamic_cast<CPlayerJeepComponent*>(player->GetComponent(CPlayerJeepComponent::kTypeId))
                             : nullptr;
}

void CVehicleCarComponent::SetOccupant(CPlayerJeepComponent* occupant) {
    // The handle names the player object that owns the component, and GetOccupant looks the
    // component up again from it.
    m_occupant = occupant != nullptr ? CarHandleOf(occupant->GetOwner()) : ObjectHandle();
}

CWeaponComponent* CVehicleCarComponent::GetGun() const {
    const CGameObject* gun = m_gun.Get();
    return gun != nullptr ? dynamic_cast<CWeaponComponent*>(gun->GetComponent(COMPONENT_WEAPON)) : nullptr;
}

void CVehicleCarComponent::SetGunObject(CGameObject* gun) {
    m_gun = CarHandleOf(gun);
}

void CVehicleCarComponent::SetGunnerModel(CGameObject* model) {
    m_gunnerModel = CarHandleOf(model);
}

void CVehicleCarComponent::SetDriverModel(CGameObject* model) {
    m_driverModel = CarHandleOf(model);
}

void CVehicleCarComponent::UpdateAimPoint() {
    if (const CPlayerJeepComponent* player = GetOccupant()) {
        m_aimPoint = player->GetAimPoint();
        return;
    }
    vantor::core::quaternion rotation;
    GetOwner()->GetRotationQuat(rotation);
    // The car's front is its local y axis. Unrotated at (10, 0, 0), it gets the aim point (10,
    // 100, 0).
    vantor::core::vector3df forward(0.0f, 1.0f, 0.0f);
    RotateVectorByQuaternion(forward, rotation);
    m_aimPoint = GetOwner()->GetPosition() + forward * kAimAhead;
}

void CVehicleCarComponent::AimGunMount() {
    const vantor::Ptr<vantor::scene::ISceneNode>& pivot = m_parts.Get(CVehicleCarParts::NODE_WEAPON_PIVOT);
    // Without a pivot node the last gun position and angles stay as they were.
    if (!pivot) {
        return;
    }
    m_gunPosition = pivot->getAbsolutePosition();
    vantor::core::quaternion rotation;
    GetOwner()->GetRotationQuat(rotation);
    vantor::core::vector3df up(0.0f, 0.0f, 1.0f);
    RotateVectorByQuaternion(up, rotation);
    // The previous angles go in and the new ones replace them, so each call continues from the
    // last. The up vector is the car's own z axis, which lets the aim take account of a car that
    // is tilted.
    m_gunAngles = AimVehicleGun(m_gunAngles, m_gunPosition, m_aimPoint, up);
    if (CGameObject* gun = m_gun.Get()) {
        gun->SetRotation(m_gunAngles.X, m_gunAngles.Y, m_gunAngles.Z);
        gun->SetPosition(m_gunPosition);
    }
}

float CVehicleCarComponent::GetHeading() const {
    return GetOwner() != nullptr ? GetOwner()->GetRotation().Z : 0.0f;
}

int CVehicleCarComponent::AttackTarget(CGameObject* target, const float* distance) {
    m_followTarget = CarHandleOf(target);
    // No distance given means 0. The order is accepted for a null target too, which is stored as
    // an empty handle.
    m_followDistance = distance != nullptr ? *distance : 0.0f;
    m_targetParameter = m_followDistance;
    SetState(STATE_FOLLOW_OBJECT, 0);
    return 1;
}

int CVehicleCarComponent::FollowPath(CGameObject* target, CGameObject* pathObject, const float* distance) {
    // Refused before anything is stored, so the car keeps its present state and targets.
    if (pathObject == nullptr || pathObject->GetComponent(kPathComponentTypeId) == nullptr) {
        return 0;
    }
    m_followTarget = CarHandleOf(target);
    m_pathObject = CarHandleOf(pathObject);
    m_followDistance = distance != nullptr ? *distance : 0.0f;
    m_targetParameter = m_followDistance;
    SetState(STATE_FOLLOW_OBJECT_ON_PATH, 0);
    return 1;
}

void CVehicleCarComponent::FollowWaypoints(CWayPointObject* waypoint, float arrivalRadius) {
    // A null waypoint is passed on as id -1 with an empty handle rather than dropped, because
    // StartWaypoints still has to switch a multiplayer client to the host-driven state.
    StartWaypoints(waypoint != nullptr ? waypoint->GetId() : -1,
                   waypoint != nullptr ? waypoint->GetHandle() : WaypointHandle(), waypoint != nullptr, arrivalRadius);
}

void CVehicleCarComponent::StartWaypoints(int32_t id, const WaypointHandle& handle, bool haveWaypoint,
                                          float arrivalRadius) {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // Comes before the waypoint check: a client in a session leaves the driving to the host,
    // whether or not it knows the waypoint.
    if (session != nullptr && !session->IsServer()) {
        SetState(STATE_HOST_DRIVEN, 0);
        return;
    }
    if (!haveWaypoint) {
        return;
    }
    SetState(STATE_DRIVE_WAYPOINTS, 0);
    // Zero or a negative radius selects the default. The radius is kept squared, 5 as 25, to be
    // compared with squared distances.
    const float radius = arrivalRadius <= 0.0f ? kDefaultPathDistance : arrivalRadius;
    m_pathDistanceSq = radius * radius;
    m_ai.arrivalRadiusSq = m_pathDistanceSq;
    // Current and next both begin at the first waypoint. The ids are stored beside the handles
    // because the handle may be empty while the id is known.
    m_ai.currentWaypoint = handle;
    m_ai.nextWaypoint = handle;
    m_firstWaypointId = id;
    m_currentWaypointId = id;
    m_nextWaypointId = id;
    // Clients have already returned, so a session at this point means this is the server.
    if (session != nullptr) {
        m_ai.announceRest = true;
        MarkForReplication();
    }
}

void CVehicleCarComponent::FollowObject(CGameObject* target, float distance) {
    AttackTarget(target, &distance);
}

void CVehicleCarComponent::FollowObjectOnPath(CGameObject* target, CGameObject* pathObject, float /*unused*/,
                                              float distance) {
    // The result is dropped: with an object that has no path component the call changes nothing
    // and the caller is not told.
    FollowPath(target, pathObject, &distance);
}

void CVehicleCarComponent::MoveOnPath(int32_t waypointId, bool haveWaypoint, float distance) {
    // A waypoint the caller found but this level does not list yet is kept by id and looked up when driven.
    CLevel* level = GetLevel();
    // A missing level or an unlisted id gives an empty handle, but haveWaypoint is passed on as
    // the caller gave it, so the drive still starts with the id alone.
    const CWayPointObject* waypoint =
        haveWaypoint && level != nullptr ? level->GetZoneManager()->FindWaypoint(waypointId) : nullptr;
    StartWaypoints(waypointId, waypoint != nullptr ? waypoint->GetHandle() : WaypointHandle(), haveWaypoint, distance);
}
