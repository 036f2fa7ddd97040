// Where the player enters the level and comes back: the spawn point, its vehicle, the checkpoint save and
// the player's record in it.
#include "Player/PlayerComponent.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Physics/CCarAIComponent.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Player/CGameCamera.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerRides.h"
#include "Sound/CSoundManager.h"

#include "vantor/core/quaternion.h"

#include <iterator>

using vantor::core::vector3df;

namespace {

// The record's fields after the weapons and the powers: the spawn point id, the ridden object's id, the
// bike and mech bytes, the mech's and the jeep's object ids, the sprint byte and the two jump floats.
constexpr int kPlayerRecordTailBytes = 4 + 4 + 1 + 1 + 4 + 4 + 1 + 4 + 4;

// Puts an object at the spawn point: position (also as previous position), rotation and zone.
void MoveToSpawnPoint(CGameObject& object, const CSpawnPointObject& spawnPoint) {
    object.SetPosition(spawnPoint.GetPosition());
    object.StorePreviousPosition();
    const vector3df& rotation = spawnPoint.GetRotation();
    object.SetRotation(rotation.X, rotation.Y, rotation.Z);
    object.SetZone(spawnPoint.GetZone());
}

// A car with a gun seat that the spawn point names along with the mounted gun: the car starts its route at
// the spawn point's waypoint, stands at the spawn point, and carries the gun on its mount node. A car without
// the car AI is left alone.
void SeatGunInSpawnCar(CGameObject& gun, CGameObject& car, const CSpawnPointObject& spawnPoint) {
    auto* carAI = dynamic_cast<CCarAIComponent*>(car.GetComponent(CCarAIComponent::kTypeId));
    if (carAI == nullptr) {
        return;
    }
    carAI->SetStartWaypoint(spawnPoint.GetCarPathId());
    carAI->Reset();
    carAI->Init();
    MoveToSpawnPoint(car, spawnPoint);
    if (IComponent* physics = car.GetComponent(CCarPhysicsComponent::kTypeId)) {
        physics->Reset();
    }
    const vantor::Ptr<vantor::scene::ISceneNode> mount = carAI->FindMountNode();
    const vantor::Ptr<vantor::scene::ISceneNode> gunNode = gun.GetSceneNode();
    if (gun.LinkToParent(car, mount) && mount != nullptr && gunNode != nullptr) {
        gunNode->setPosition(vector3df(0.0f, 0.0f, 0.0f));
        gunNode->setRotation(vantor::core::quaternion());
    }
}

} // namespace

CSpawnPointObject* PlayerComponent::CurrentSpawnPoint() const {
    const CLevel* level = GetLevel();
    if (level == nullptr) {
        return nullptr;
    }
    return GameMpManager::IsMultiplayerGame() ? GetMpSpawnPoint() : level->FindSpawnPoint(level->GetCheckpointNumber());
}

void PlayerComponent::PlaceAtSpawnPoint() {
    CLevel* level = GetLevel();
    CSpawnPointObject* spawnPoint = CurrentSpawnPoint();
    if (spawnPoint == nullptr) {
        return;
    }
    MoveToSpawnPoint(*m_owner, *spawnPoint);
    if (spawnPoint->GetZone() != nullptr) {
        level->GetZoneManager()->SetCurrentZone(spawnPoint->GetZone());
    }
    SyncAngles();
    ResetInput();
    UpdateWeaponsAndPowers(0, true);
    if (CGameCamera* camera = level->GetCamera(); camera != nullptr && camera->GetSceneNode() != nullptr) {
        camera->Update(0);
    }
}

void PlayerComponent::EnterSpawnVehicle() {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return;
    }
    if (IsEnabled()) {
        level->GetWeaponHud().ShowCurrentWeapon(m_weapons ? m_weapons->GetCurrentIndex() : -1);
    }
    CSpawnPointObject* spawnPoint = CurrentSpawnPoint();
    if (spawnPoint == nullptr) {
        return;
    }
    // The first vehicle the spawn point names (mounted gun, bike, mech) stands there and the player rides it.
    const int32_t vehicleIds[] = {spawnPoint->GetMountedGunId(), spawnPoint->GetBikeId(), spawnPoint->GetMechId()};
    for (size_t kind = 0; kind < std::size(vehicleIds); ++kind) {
        if (vehicleIds[kind] <= 0) {
            continue;
        }
        if (CGameObject* vehicle = level->FindObject(vehicleIds[kind])) {
            MoveToSpawnPoint(*vehicle, *spawnPoint);
            if (kind == 0) {
                RideMountedGun(*this, *vehicle);
                CGameObject* car = spawnPoint->GetCarId() > 0 ? level->FindObject(spawnPoint->GetCarId()) : nullptr;
                if (car != nullptr) {
                    SeatGunInSpawnCar(*vehicle, *car, *spawnPoint);
                }
            } else if (kind == 1) {
                RideBike(*this, *vehicle);
            } else {
                RideMech(*this, *vehicle);
            }
        }
        break;
    }
    spawnPoint->StartSpawnScript();
    // The mover takes the player's place (a zero move sets its feet where the player stands).
    if (m_moverBound) {
        m_mover->MoveBy(vector3df());
    }
}

void PlayerComponent::SaveProgress(CSpawnPointObject* spawnPoint) {
    CLevel* level = GetLevel();
    if (level == nullptr || GameMpManager::IsMultiplayerGame()) {
        return;
    }
    if (spawnPoint == nullptr && m_owner->GetZone() != nullptr) {
        spawnPoint = m_owner->GetZone()->FindFirstSpawnPoint();
    }
    if (spawnPoint == nullptr || spawnPoint->GetId() == -1) {
        return;
    }
    SaveCheckpointAt(spawnPoint->GetId(), spawnPoint);
}

void PlayerComponent::SaveProgressById(int32_t spawnId) {
    CLevel* level = GetLevel();
    if (level == nullptr || GameMpManager::IsMultiplayerGame()) {
        return;
    }
    CSpawnPointObject* spawnPoint = nullptr;
    if (spawnId <= 0) {
        spawnPoint = m_owner->GetZone() != nullptr ? m_owner->GetZone()->FindFirstSpawnPoint() : nullptr;
        if (spawnPoint == nullptr) {
            return;
        }
        spawnId = spawnPoint->GetId();
    } else {
        spawnPoint = level->FindSpawnPoint(spawnId);
    }
    // An id without a spawn point still saves.
    SaveCheckpointAt(spawnId, spawnPoint);
}

void PlayerComponent::SaveCheckpointAt(int32_t spawnId, CSpawnPointObject* spawnPoint) {
    CLevel* level = GetLevel();
    level->SetCheckpointNumber(spawnId);
    // A checkpoint saves once.
    if (spawnPoint != nullptr) {
        spawnPoint->SetActive(false);
    }
    ILevelHost* host = GetLevelHost();
    if (host == nullptr || !host->SaveLevelCheckpoint()) {
        return;
    }
    level->SetProgressSavedTime(kProgressSavedNoticeMs);
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlaySoundByName(kProgressSavedSound, -1, 0);
    }
}

void PlayerComponent::SaveState(CDataStream& stream) {
    if (m_weapons) {
        m_weapons->SaveState(stream);
    }
    if (m_powers) {
        m_powers->SaveState(stream);
    }
    const CLevel* level = GetLevel();
    stream.WriteInt(level != nullptr ? level->GetCheckpointNumber() : -1);
    const CGameObject* ridden = m_owner->GetParentObject();
    stream.WriteInt(ridden != nullptr ? ridden->GetId() : -1);
    const SPlayerRideState rides = GetPlayerRideState(*m_owner);
    stream.WriteBool(rides.onBike);
    stream.WriteBool(rides.inMech);
    stream.WriteInt(rides.mechId);
    stream.WriteInt(rides.jeepId);
    stream.WriteBool(m_sprintAllowed);
    stream.WriteFloat(m_jumpLimit);
    stream.WriteFloat(m_jumpDamageFactor);
}

void PlayerComponent::LoadState(CDataStream& stream) {
    if (m_weapons) {
        m_weapons->LoadState(stream);
    }
    if (m_powers) {
        m_powers->LoadState(stream);
    }
    // A record cut short changes nothing more.
    if (stream.HasOverrun() || stream.GetSize() - stream.GetPosition() < kPlayerRecordTailBytes) {
        stream.SetPosition(stream.GetSize());
        return;
    }
    const int32_t spawnId = stream.ReadInt();
    const int32_t riddenId = stream.ReadInt();
    const bool onBike = stream.ReadByte() != 0;
    const bool inMech = stream.ReadByte() != 0;
    const int32_t mechId = stream.ReadInt();
    const int32_t jeepId = stream.ReadInt();
    bool sprintAllowed = true;
    stream.ReadBool(&sprintAllowed);
    const float jumpLimit = stream.ReadFloat();
    const float jumpDamageFactor = stream.ReadFloat();
    CLevel* level = GetLevel();
    if (level != nullptr) {
        level->SetCheckpointNumber(spawnId);
    }
    PlaceAtSpawnPoint();
    CGameObject* ridden = riddenId != -1 && level != nullptr ? level->FindObject(riddenId) : nullptr;
    if (ridden != nullptr) {
        // The player sits where the ridden object stands, and the object comes into the player's zone.
        m_owner->SetPosition(ridden->GetPosition());
        m_owner->StorePreviousPosition();
        ridden->SetZone(m_owner->GetZone());
        if (CGameObject* attached = ridden->GetParentObject()) {
            attached->SetZone(m_owner->GetZone());
        }
        RideLoadedObject(*this, *ridden);
    }
    if (onBike) {
        ResumeBike(*this);
    }
    CGameObject* mech = inMech && mechId >= 0 && level != nullptr ? level->FindObject(mechId) : nullptr;
    if (mech != nullptr) {
        // The mech comes to where the checkpoint put the player, then the player climbs in (at the mech).
        mech->SetPosition(m_owner->GetPosition());
        mech->StorePreviousPosition();
        mech->SetZone(m_owner->GetZone());
        RideMech(*this, *mech);
    }
    if (CGameObject* jeep = jeepId >= 0 && level != nullptr ? level->FindObject(jeepId) : nullptr) {
        RideJeep(*this, *jeep);
    }
    m_sprintAllowed = sprintAllowed;
    m_jumpLimit = jumpLimit;
    m_jumpDamageFactor = jumpDamageFactor;
}
