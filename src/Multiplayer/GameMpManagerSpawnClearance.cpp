// The match's vehicle and mech lists and whether a destroyed one may come back at its placement: nothing may
// respawn inside a player, a living vehicle or a living mech.
#include "Multiplayer/GameMpManager.h"

#include "AI/CActorsCollisionComponent.h"
#include "Math/CapsuleTests.h"
#include "Multiplayer/CMPGameModeComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentBase.h"

using vantor::core::vector3df;

namespace {

// The object's upright collision capsule: its radius, and its top above its position (0 and 0 without one).
struct SActorSize {
    float radius = 0.0f;
    float height = 0.0f;
};

SActorSize SizeOf(const CGameObject& object) {
    const auto* capsule =
        dynamic_cast<const CActorsCollisionComponent*>(object.GetComponent(COMPONENT_ACTORS_COLLISION));
    return capsule != nullptr ? SActorSize{capsule->GetRadius(), capsule->GetTopHeight()} : SActorSize{};
}

// Where the level placed the object; its position when it has no placement record.
vector3df SpawnPointOf(const CGameObject& object) {
    const CComponentBase* placement = object.GetBaseRecord();
    return placement != nullptr ? placement->position : object.GetPosition();
}

SCapsule UprightCapsule(const vector3df& foot, const SActorSize& size) {
    return {foot, foot + vector3df(0.0f, 0.0f, size.height), size.radius};
}

// Strictly nearer than the sum of the radii.
bool SpheresOverlap(const vector3df& a, float radiusA, const vector3df& b, float radiusB) {
    const float reach = radiusA + radiusB;
    return (a - b).getLengthSQ() < reach * reach;
}

const CGameObject* Living(const ObjectHandle& handle) {
    const CGameObject* object = handle.Get();
    return object != nullptr && !object->IsDead() ? object : nullptr;
}

} // namespace

void GameMpManager::AddVehicle(const CGameObject* vehicle) {
    if (vehicle == nullptr) {
        return;
    }
    // A vehicle of another game mode never takes part: it has no index and never respawns.
    const auto* modes = dynamic_cast<const CMPGameModeComponent*>(vehicle->GetComponent(CMPGameModeComponent::kTypeId));
    if (modes != nullptr && !modes->IsInCurrentMode()) {
        return;
    }
    m_vehicles.push_back(vehicle->GetHandle());
    m_vehicleRespawnTimers.push_back(-1);
}

void GameMpManager::AddMech(const CGameObject* mech) {
    if (mech != nullptr) {
        m_mechs.push_back(mech->GetHandle());
        m_mechRespawnTimers.push_back(-1);
    }
}

void GameMpManager::ClearVehicles() {
    m_vehicles.clear();
    m_vehicleRespawnTimers.clear();
    m_vehicleLineRate.Clear();
}

void GameMpManager::ClearMechs() {
    m_mechs.clear();
    m_mechRespawnTimers.clear();
    m_mechLineRate.Clear();
}

void GameMpManager::ClearWeaponTypes() {
    m_weaponTypes.clear();
}

bool GameMpManager::IsVehicleSpawnClear(int32_t vehicleIndex) const {
    if (vehicleIndex < 0 || static_cast<size_t>(vehicleIndex) >= m_vehicles.size()) {
        return false;
    }
    const CGameObject* vehicle = m_vehicles[static_cast<size_t>(vehicleIndex)].Get();
    if (vehicle == nullptr) {
        return false;
    }
    const vector3df spawn = SpawnPointOf(*vehicle);
    const float radius = SizeOf(*vehicle).radius;
    for (int32_t slot = 0; slot < kParticipantSlots; ++slot) {
        const CGameObject* player = static_cast<size_t>(slot) < m_players.size() ? m_players[slot].gameObject : nullptr;
        if (player != nullptr && MpManager::IsPlayerActive(slot) &&
            SpheresOverlap(player->GetPosition(), SizeOf(*player).radius, spawn, radius)) {
            return false;
        }
    }
    for (size_t j = 0; j < m_vehicles.size(); ++j) {
        const CGameObject* other = Living(m_vehicles[j]);
        if (j != static_cast<size_t>(vehicleIndex) && other != nullptr &&
            SpheresOverlap(other->GetPosition(), SizeOf(*other).radius, spawn, radius)) {
            return false;
        }
    }
    for (const ObjectHandle& handle : m_mechs) {
        const CGameObject* mech = Living(handle);
        if (mech != nullptr && TestCapsuleSphere(UprightCapsule(mech->GetPosition(), SizeOf(*mech)), {spawn, radius})) {
            return false;
        }
    }
    return true;
}

bool GameMpManager::IsMechSpawnClear(int32_t mechIndex) const {
    if (mechIndex < 0 || static_cast<size_t>(mechIndex) >= m_mechs.size()) {
        return false;
    }
    const CGameObject* mech = m_mechs[static_cast<size_t>(mechIndex)].Get();
    if (mech == nullptr) {
        return false;
    }
    const SCapsule spot = UprightCapsule(SpawnPointOf(*mech), SizeOf(*mech));
    for (int32_t slot = 0; slot < kParticipantSlots; ++slot) {
        const CGameObject* player = static_cast<size_t>(slot) < m_players.size() ? m_players[slot].gameObject : nullptr;
        if (player != nullptr && MpManager::IsPlayerActive(slot) &&
            TestCapsuleSphere(spot, {player->GetPosition(), SizeOf(*player).radius})) {
            return false;
        }
    }
    // The vehicle list is apart from the mech list: no entry of it is the mech itself.
    for (const ObjectHandle& handle : m_vehicles) {
        const CGameObject* vehicle = Living(handle);
        if (vehicle != nullptr && TestCapsuleSphere(spot, {vehicle->GetPosition(), SizeOf(*vehicle).radius})) {
            return false;
        }
    }
    for (size_t j = 0; j < m_mechs.size(); ++j) {
        const CGameObject* other = Living(m_mechs[j]);
        if (j != static_cast<size_t>(mechIndex) && other != nullptr &&
            TestCapsuleCapsule(spot, UprightCapsule(other->GetPosition(), SizeOf(*other)))) {
            return false;
        }
    }
    return true;
}
