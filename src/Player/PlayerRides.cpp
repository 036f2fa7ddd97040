#include "Player/PlayerRides.h"

#include "Objects/CGameObject.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Physics/CPlayerBikeComponent.h"
#include "Physics/CPlayerRideComponents.h"
#include "Player/PlayerComponent.h"

namespace {

template <class T> T* RideOf(const CGameObject& object) {
    return dynamic_cast<T*>(object.GetComponent(T::kTypeId));
}

// The player behaviour steps aside for the ride's.
void HandOver(PlayerComponent& player, IComponent& ride) {
    player.SetEnabled(false);
    ride.SetEnabled(true);
}

} // namespace

SPlayerRideState GetPlayerRideState(const CGameObject& player) {
    SPlayerRideState state;
    const auto* bike = RideOf<CPlayerBikeComponent>(player);
    state.onBike = bike != nullptr && bike->IsEnabled();
    const auto* mech = RideOf<CPlayerMechComponent>(player);
    state.inMech = mech != nullptr && mech->IsEnabled();
    const CGameObject* mechObject = state.inMech ? mech->GetMech() : nullptr;
    state.mechId = mechObject != nullptr ? mechObject->GetId() : -1;
    return state;
}

void RideMountedGun(PlayerComponent& player, CGameObject& gun) {
    if (auto* seat = RideOf<CPlayerMachineGunComponent>(*player.GetOwner())) {
        seat->AttachToGun(&gun, -1);
        HandOver(player, *seat);
    }
}

void RideBike(PlayerComponent& player, CGameObject& bike) {
    auto* ride = RideOf<CPlayerBikeComponent>(*player.GetOwner());
    if (ride == nullptr) {
        return;
    }
    if (const auto* settings = RideOf<CPlayerBikeConfigComponent>(bike); settings != nullptr && settings->GetConfig()) {
        ride->SetConfig(*settings->GetConfig());
    }
    HandOver(player, *ride);
    bike.SetActive(false);
}

void RideMech(PlayerComponent& player, CGameObject& mech) {
    if (auto* pilot = RideOf<CPlayerMechComponent>(*player.GetOwner())) {
        pilot->EnterMech(&mech);
        HandOver(player, *pilot);
    }
}

bool RideLoadedObject(PlayerComponent& player, CGameObject& ridden) {
    if (ridden.GetComponent(CCarPhysicsComponent::kTypeId) != nullptr) {
        if (auto* driver = RideOf<CPlayerCarComponent>(*player.GetOwner())) {
            driver->EnterCar(&ridden);
            HandOver(player, *driver);
        }
        return true;
    }
    if (ridden.GetComponent(COMPONENT_MACHINE_GUN_AI) != nullptr) {
        RideMountedGun(player, ridden);
        return true;
    }
    return false;
}

void ResumeBike(PlayerComponent& player) {
    if (auto* ride = RideOf<CPlayerBikeComponent>(*player.GetOwner())) {
        HandOver(player, *ride);
    }
}
