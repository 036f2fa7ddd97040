// The seat buttons of the match's vehicles: the driver of a vehicle with a free gunner seat may move to it, and
// its gunner to a free driver seat.
#include "HUD/CButtonSpr.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CVehicleCarComponent.h"

namespace {

constexpr int32_t kDriverSeat = 0;
constexpr int32_t kGunnerSeat = 1;

// The first of the match's vehicles where the local player can change seats, and the seat it can take.
struct SSeatChange {
    int32_t vehicleIndex = -1;
    int32_t seat = -1;
    CVehicleCarComponent* car = nullptr;
};

SSeatChange FindSeatChange(GameMpManager& session) {
    const MpPlayer* me = session.GetMyMpPlayer();
    const CGameObject* player = me != nullptr ? me->gameObject : nullptr;
    if (player == nullptr) {
        return {};
    }
    const std::vector<ObjectHandle>& vehicles = session.GetVehicles();
    for (size_t index = 0; index < vehicles.size(); ++index) {
        const CGameObject* vehicle = vehicles[index].Get();
        auto* car = vehicle != nullptr
                        ? dynamic_cast<CVehicleCarComponent*>(vehicle->GetComponent(COMPONENT_VEHICLE_CAR))
                        : nullptr;
        if (car == nullptr) {
            continue;
        }
        if (car->GetDriver() == player && car->GetGunner() == nullptr) {
            return {static_cast<int32_t>(index), kGunnerSeat, car};
        }
        if (car->GetGunner() == player && car->GetDriver() == nullptr) {
            return {static_cast<int32_t>(index), kDriverSeat, car};
        }
    }
    return {};
}

} // namespace

void CLevelInterfaceNormal::UpdateSeatButtons() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const SSeatChange change = session != nullptr ? FindSeatChange(*session) : SSeatChange{};
    m_gunnerSeatButton->SetEnabled(change.seat == kGunnerSeat);
    m_driverSeatButton->SetEnabled(change.seat == kDriverSeat);
}

void CLevelInterfaceNormal::ChangeSeat() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    const SSeatChange change = session != nullptr ? FindSeatChange(*session) : SSeatChange{};
    if (change.car == nullptr) {
        return;
    }
    const int32_t me = session->GetMyPlayerId();
    // A client asks the server, which seats the player and tells everyone.
    if (!session->IsServer()) {
        session->SendVehicleEnterRequest(me, change.vehicleIndex, change.seat);
        return;
    }
    // The host's own player leaves its seat, then takes the other one, and everybody hears both.
    session->MP_ExitVehicle(me, change.vehicleIndex, true, GameMpManager::kNoCreditedPlayer);
    session->SeatLocalPlayer(change.vehicleIndex, change.seat);
    session->MP_EnterVehicle(me, change.vehicleIndex, change.seat, true);
}
