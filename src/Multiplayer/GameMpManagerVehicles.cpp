// The match's vehicles and mechs: their indices and the seat messages.
#include "Multiplayer/GameMpManager.h"

#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CGameObject.h"
#include "Physics/CVehicleCarComponent.h"

int32_t GameMpManager::GetVehicleIndex(const CGameObject* vehicle) const {
    if (vehicle == nullptr) {
        return -1;
    }
    for (size_t i = 0; i < m_vehicles.size(); ++i) {
        if (m_vehicles[i].Get() == vehicle) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void GameMpManager::MP_EnterVehicle(int32_t playerIndex, int32_t vehicleIndex, int32_t seat, bool send) {
    if (send) {
        m_vehicleMessages.push_back({VEHICLE_ENTER, playerIndex, vehicleIndex, seat});
    }
}

void GameMpManager::MP_LeaveVehicle(int32_t playerIndex, int32_t vehicleIndex, bool send, int32_t seat) {
    if (send) {
        m_vehicleMessages.push_back({VEHICLE_LEAVE, playerIndex, vehicleIndex, seat});
        if (!IsServer()) {
            return;
        }
    }
    // The host empties the seat the player held.
    if (vehicleIndex < 0 || static_cast<size_t>(vehicleIndex) >= m_vehicles.size()) {
        return;
    }
    const CGameObject* vehicle = m_vehicles[static_cast<size_t>(vehicleIndex)].Get();
    auto* car = vehicle != nullptr ? dynamic_cast<CVehicleCarComponent*>(vehicle->GetComponent(COMPONENT_VEHICLE_CAR))
                                   : nullptr;
    const MpPlayer* player = FindPlayer(playerIndex);
    if (car == nullptr || player == nullptr || player->gameObject == nullptr) {
        return;
    }
    if (car->GetDriver() == player->gameObject) {
        car->SetDriver(nullptr);
    }
    if (car->GetGunner() == player->gameObject) {
        car->SetGunner(nullptr);
    }
}

void GameMpManager::MP_SendEnterVehicleRequest(int32_t playerIndex, int32_t vehicleIndex, int32_t seat) {
    m_vehicleMessages.push_back({VEHICLE_ENTER_REQUEST, playerIndex, vehicleIndex, seat});
}

void GameMpManager::MP_SendVehicleKinematicState(int32_t vehicleIndex) {
    m_vehicleMessages.push_back({VEHICLE_KINEMATIC_STATE, -1, vehicleIndex, -1});
}

CGameObject* GameMpManager::GetMechOfPlayer(int32_t playerIndex, int32_t& mechIndex) const {
    for (size_t i = 0; i < m_mechs.size(); ++i) {
        CGameObject* mech = m_mechs[i].Get();
        const auto* remote = mech != nullptr
                                 ? dynamic_cast<const CRemoteMechComponent*>(mech->GetComponent(COMPONENT_REMOTE_MECH))
                                 : nullptr;
        if (remote != nullptr && playerIndex >= 0 && remote->GetControllingPlayer() == playerIndex) {
            mechIndex = static_cast<int32_t>(i);
            return mech;
        }
    }
    mechIndex = -1;
    return nullptr;
}
