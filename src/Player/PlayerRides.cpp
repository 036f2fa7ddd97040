/*
 * Switches control from the player's own behaviour to a ride's behaviour on the same object, and
 * reads back which ride is in use. Each ride function looks up the matching behaviour on the
 * player's object, tells it what it rides, then disables the player behaviour and enables the
 * ride's. GetPlayerRideState judges by those enabled flags, so they are the state that a change
 * here must keep right.
 */
#include "Player/PlayerRides.h"

#include "Objects/CGameObject.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Physics/CPlayerBikeComponent.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CPlayerRideComponents.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/PlayerComponent.h"

namespace {

// The cast gives null both for an absent component and for one of another class under that id, so
// a single null test covers both.
template <class T> T* RideOf(const CGameObject& object) {
    return dynamic_cast<T*>(object.GetComponent(T::kTypeId));
}

// The player behaviour steps aside for the ride's.
void HandOver(PlayerComponent& player, IComponent& ride) {
    // Off comes before on, so the switch itself does not leave both behaviours enabled.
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
    // The id needs an enabled mech behaviour that also holds a mech: enabled without one gives
    // inMech true with mechId -1.
    const CGameObject* mechObject = state.inMech ? mech->GetMech() : nullptr;
    state.mechId = mechObject != nullptr ? mechObject->GetId() : -1;
    const auto* jeep = RideOf<CPlayerJeepComponent>(player);
    // A disabled jeep behaviour counts as no jeep, even if it still refers to a vehicle.
    const CVehicleCarComponent* vehicle = jeep != nullptr && jeep->IsEnabled() ? jeep->GetVehicle() : nullptr;
    state.jeepId = vehicle != nullptr && vehicle->GetOwner() != nullptr ? vehicle->GetOwner()->GetId() : -1;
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
    // Leaving before the bike is touched keeps it in play when nobody can ride it.
    if (ride == nullptr) {
        return;
    }
    // A bike without settings leaves the ride behaviour with the configuration it already has.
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
    // Car physics is tested first, so an object with both components is driven as a car. The
    // result tells that the object was recognised, not that the player boarded it.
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

bool RideJeep(PlayerComponent& player, CGameObject& vehicle) {
    CGameObject& owner = *player.GetOwner();
    auto* jeep = RideOf<CPlayerJeepComponent>(owner);
    auto* car = RideOf<CVehicleCarComponent>(vehicle);
    // Both behaviours are checked before anything changes, so a false result leaves the player as
    // it was.
    if (jeep == nullptr || car == nullptr) {
        return false;
    }
    // HandOver is not used here because the boarding steps come between the disabling and the
    // enabling.
    player.SetEnabled(false);
    // The player's own bodies leave the world while it sits in the car.
    if (auto* targetable = dynamic_cast<CTargetableComponent*>(owner.GetComponent(COMPONENT_TARGETABLE))) {
        targetable->SetBodiesInWorld(false);
    }
    jeep->EnterVehicle(car, true);
    car->SetGunner(&owner);
    jeep->SetEnabled(true);
    return true;
}

void ResumeBike(PlayerComponent& player) {
    if (auto* ride = RideOf<CPlayerBikeComponent>(*player.GetOwner())) {
        // Neither a configuration nor a bike object is set here; the behaviour resumes with what
        // it holds.
        HandOver(player, *ride);
    }
}
