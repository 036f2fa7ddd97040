#include "Physics/CVehicleCarComponent.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Player/CWeaponComponent.h"

namespace {
ObjectHandle CarHandleOf(const CGameObject* object) {
    return object != nullptr ? object->GetHandle() : ObjectHandle();
}
} // namespace

bool CVehicleCarComponent::CanEnterSeat(const CGameObject* character, int32_t seat) const {
    const CGameObject* holder = seat == 0 ? GetDriver() : GetGunner();
    return holder == nullptr || holder == character;
}

void CVehicleCarComponent::SetDriver(CGameObject* driver) {
    m_driver = CarHandleOf(driver);
}

void CVehicleCarComponent::SetGunner(CGameObject* gunner) {
    m_gunner = CarHandleOf(gunner);
}

void CVehicleCarComponent::SetAttachedObject(int index, const CGameObject* object) {
    m_attached[index] = CarHandleOf(object);
}

CPlayerJeepComponent* CVehicleCarComponent::GetOccupant() const {
    const CGameObject* player = m_occupant.Get();
    return player != nullptr ? dynamic_cast<CPlayerJeepComponent*>(player->GetComponent(CPlayerJeepComponent::kTypeId))
                             : nullptr;
}

void CVehicleCarComponent::SetOccupant(CPlayerJeepComponent* occupant) {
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

float CVehicleCarComponent::GetHeading() const {
    return GetOwner() != nullptr ? GetOwner()->GetRotation().Z : 0.0f;
}

void CVehicleCarComponent::FollowObject(CGameObject* target, float distance) {
    m_followTarget = CarHandleOf(target);
    m_followDistance = distance;
    SetState(STATE_FOLLOW_OBJECT, 0);
}

void CVehicleCarComponent::FollowObjectOnPath(CGameObject* target, CGameObject* pathObject, float /*unused*/,
                                              float distance) {
    if (pathObject == nullptr || pathObject->GetComponent(kPathComponentTypeId) == nullptr) {
        return;
    }
    m_followTarget = CarHandleOf(target);
    m_pathObject = CarHandleOf(pathObject);
    m_followDistance = distance;
    SetState(STATE_FOLLOW_OBJECT_ON_PATH, 0);
}

void CVehicleCarComponent::MoveOnPath(int32_t waypointId, bool haveWaypoint, float distance) {
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session != nullptr && !session->IsServer()) {
        SetState(STATE_HOST_DRIVEN, 0);
        return;
    }
    if (!haveWaypoint) {
        return;
    }
    SetState(STATE_DRIVE_WAYPOINTS, 0);
    const float slowDistance = distance <= 0.0f ? kDefaultPathDistance : distance;
    m_pathDistanceSq = slowDistance * slowDistance;
    m_firstWaypointId = waypointId;
    m_currentWaypointId = waypointId;
    if (session != nullptr) {
        MarkForReplication();
    }
}
