// The commands that move the local player between on foot, the hover-bike, cars, mounted guns, mechs,
// controlled flight and limited control, steer the bike and tune the cars that drive on their own. Switching
// disables one player behaviour and enables another; without the behaviour to enable nothing switches, and
// without a player, object or waypoint a command changes nothing.
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CCannonAIComponent.h"
#include "Physics/CCarAIComponent.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Physics/CPlayerBikeComponent.h"
#include "Physics/CPlayerRideComponents.h"
#include "Player/PlayerComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

#include <cmath>
#include <cstdint>

namespace {

// km/h to units per second, as the cars' data keeps it.
constexpr float kKmhToUnitsPerSecond = 0.2777777910232544f;
// The weapon in hand on a mounted gun when the script names none: the gun's default one.
constexpr int32_t kDefaultGunWeapon = -1;

CWayPointObject* FindWaypointArg(lua_State* state, int index) {
    return ScriptWaypointIdArg(state, index);
}

// Disables the on-foot behaviour and enables the ride; nothing without the ride.
void SwitchFromFootTo(IComponent* ride) {
    const CLevel* level = GetLevel();
    if (ride == nullptr || level == nullptr) {
        return;
    }
    if (PlayerComponent* player = level->GetPlayerComponent()) {
        player->SetEnabled(false);
    }
    ride->SetEnabled(true);
}

// The object a switch enters: the one of the id among the active zones (or all zones) when the script names
// one, else the object the player is interacting with.
CGameObject* RideObjectArg(lua_State* state, bool activeZonesOnly) {
    const CLevel* level = GetLevel();
    if (level == nullptr) {
        return nullptr;
    }
    if (lua_gettop(state) >= 1) {
        const int32_t id = ScriptIntegerArg(state, 1);
        return activeZonesOnly ? level->FindObjectInActiveZones(id) : level->FindObject(id);
    }
    const PlayerComponent* player = level->GetPlayerComponent();
    return player != nullptr ? player->GetInteractObject() : nullptr;
}

template <typename T>
T* LocalRide(IComponent* (CLevel::*getter)() const) {
    const CLevel* level = GetLevel();
    return level != nullptr ? static_cast<T*>((level->*getter)()) : nullptr;
}

template <typename T>
T* CarComponentArg(lua_State* state) {
    CGameObject* car = ScriptLevelObjectArg(state, 1);
    return car != nullptr ? static_cast<T*>(car->GetComponent(T::kTypeId)) : nullptr;
}

void DisableRide(IComponent* ride) {
    if (ride != nullptr) {
        ride->SetEnabled(false);
    }
}

// In a session, the others hear that the local player leaves the mech it drives, whose seat is free again.
void AnnounceMechLeft(const CPlayerMechComponent* pilot) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr || pilot == nullptr || !pilot->IsEnabled() || pilot->GetMech() == nullptr) {
        return;
    }
    session->MP_ExitMech(session->GetMyPlayerId(), session->GetMechIndex(pilot->GetMech()), true);
}

} // namespace

// "PlayerBikeMoveTo" (waypoint id, heading in whole radians, clip name): the bike rides to the waypoint,
// arriving along (-sin heading, cos heading, 0), and plays the clip once.
int scriptcommands::PlayerBikeMoveTo(lua_State* state) {
    auto* bike = LocalRide<CPlayerBikeComponent>(&CLevel::GetPlayerBikeComponent);
    const CWayPointObject* waypoint = FindWaypointArg(state, 1);
    if (bike == nullptr || waypoint == nullptr) {
        return 0;
    }
    const auto heading = static_cast<float>(ScriptIntegerArg(state, 2));
    bike->MoveTo(waypoint->GetPosition(), {-std::sin(heading), std::cos(heading), 0.0f}, ScriptNameArg(state, 3));
    return 0;
}

// "SetBikeRoad" (waypoint id): the bike follows the road from the waypoint; an unknown id clears the road.
int scriptcommands::SetBikeRoad(lua_State* state) {
    if (auto* bike = LocalRide<CPlayerBikeComponent>(&CLevel::GetPlayerBikeComponent)) {
        bike->SetRoad(FindWaypointArg(state, 1));
    }
    return 0;
}

// "SwitchToPlayerBike" (configuration object id): the bike takes the settings of an object of the active zones
// that carries them (ids above 0), then the player rides it.
int scriptcommands::SwitchToPlayerBike(lua_State* state) {
    const CLevel* level = GetLevel();
    auto* bike = LocalRide<CPlayerBikeComponent>(&CLevel::GetPlayerBikeComponent);
    if (level == nullptr || bike == nullptr) {
        return 0;
    }
    const int32_t id = ScriptIntegerArg(state, 1);
    const CGameObject* carrier = id > 0 ? level->FindObjectInActiveZones(id) : nullptr;
    const auto* settings = carrier != nullptr ? static_cast<const CPlayerBikeConfigComponent*>(
                                                    carrier->GetComponent(CPlayerBikeConfigComponent::kTypeId))
                                              : nullptr;
    if (settings != nullptr && settings->GetConfig() != nullptr) {
        bike->SetConfig(*settings->GetConfig());
    }
    SwitchFromFootTo(bike);
    return 0;
}

// "SwitchToPlayerOnFoot": every ride is left (a session hears of a mech left). A mounted gun is only started
// to be left: the gun hands the player back to the on-foot behaviour once the leaving has played.
int scriptcommands::SwitchToPlayerOnFoot(lua_State* /*state*/) {
    const CLevel* level = GetLevel();
    if (level == nullptr || level->GetPlayer() == nullptr) {
        return 0;
    }
    DisableRide(level->GetPlayerBikeComponent());
    DisableRide(level->GetPlayerCarComponent());
    AnnounceMechLeft(static_cast<const CPlayerMechComponent*>(level->GetPlayerMechComponent()));
    DisableRide(level->GetPlayerMechComponent());
    DisableRide(level->GetPlayerControlledFlyComponent());
    DisableRide(level->GetPlayerLimitedControlComponent());
    DisableRide(level->GetPlayerSentinelComponent());
    if (auto* jeep = static_cast<CPlayerJeepComponent*>(level->GetPlayerJeepComponent())) {
        jeep->ExitVehicle(0);
    }
    auto* gun = static_cast<CPlayerMachineGunComponent*>(level->GetPlayerMachineGunComponent());
    if (gun != nullptr && gun->IsEnabled()) {
        gun->LeaveGun();
        return 0;
    }
    if (PlayerComponent* player = level->GetPlayerComponent()) {
        player->SetEnabled(true);
    }
    return 0;
}

// "SwitchToCar" (car object id, optional): the player drives the car of the active zones, or without an id
// the object it is interacting with.
int scriptcommands::SwitchToCar(lua_State* state) {
    auto* drive = LocalRide<CPlayerCarComponent>(&CLevel::GetPlayerCarComponent);
    CGameObject* car = RideObjectArg(state, true);
    if (drive == nullptr || car == nullptr) {
        return 0;
    }
    drive->EnterCar(car);
    SwitchFromFootTo(drive);
    return 0;
}

// "SwitchToMachineGun" (gun object id, optional; the weapon in hand on the gun, -1 (the default one) when
// omitted): the player takes the gun. In a session the player asks for it (a client asks the server; a gun
// already taken stays its user's).
int scriptcommands::SwitchToMachineGun(lua_State* state) {
    auto* mount = LocalRide<CPlayerMachineGunComponent>(&CLevel::GetPlayerMachineGunComponent);
    CGameObject* gun = RideObjectArg(state, true);
    if (mount == nullptr || gun == nullptr) {
        return 0;
    }
    if (GameMpManager::IsMultiplayerGame()) {
        if (PlayerComponent* player = GetLevel()->GetPlayerComponent()) {
            player->MountMachineGun(gun, true);
        }
        return 0;
    }
    mount->AttachToGun(gun, lua_gettop(state) >= 2 ? ScriptIntegerArg(state, 2) : kDefaultGunWeapon);
    SwitchFromFootTo(mount);
    return 0;
}

// "SwitchToMech" (mech object id, optional): the player enters the mech of any zone, or without an id the
// object it is interacting with. In a session the player asks for it (a client asks the server; the server
// hands out only a mech nobody drives).
int scriptcommands::SwitchToMech(lua_State* state) {
    auto* pilot = LocalRide<CPlayerMechComponent>(&CLevel::GetPlayerMechComponent);
    CGameObject* mech = RideObjectArg(state, false);
    if (pilot == nullptr || mech == nullptr) {
        return 0;
    }
    if (GameMpManager::IsMultiplayerGame()) {
        if (PlayerComponent* player = GetLevel()->GetPlayerComponent()) {
            player->EnterMech(mech, true);
        }
        return 0;
    }
    pilot->EnterMech(mech);
    SwitchFromFootTo(pilot);
    return 0;
}

// "SwitchToPlayerControlledFly" and "SwitchToPlayerLimitedControl".
int scriptcommands::SwitchToPlayerControlledFly(lua_State* /*state*/) {
    const CLevel* level = GetLevel();
    SwitchFromFootTo(level != nullptr ? level->GetPlayerControlledFlyComponent() : nullptr);
    return 0;
}

int scriptcommands::SwitchToPlayerLimitedControl(lua_State* /*state*/) {
    const CLevel* level = GetLevel();
    SwitchFromFootTo(level != nullptr ? level->GetPlayerLimitedControlComponent() : nullptr);
    return 0;
}

// "SetCarSpeed", "SetCarAcceleration", "SetCarBrakeSpeed" (car object id, value) and "StopCar" (car object id,
// flag): the driving values of a car that drives on its own.
int scriptcommands::SetCarSpeed(lua_State* state) {
    if (auto* car = CarComponentArg<CCarAIComponent>(state)) {
        car->SetCruiseSpeed(ScriptFloatArg(state, 2));
    }
    return 0;
}

int scriptcommands::SetCarAcceleration(lua_State* state) {
    if (auto* car = CarComponentArg<CCarAIComponent>(state)) {
        car->SetAcceleration(ScriptFloatArg(state, 2));
    }
    return 0;
}

int scriptcommands::SetCarBrakeSpeed(lua_State* state) {
    if (auto* car = CarComponentArg<CCarAIComponent>(state)) {
        car->SetBraking(ScriptFloatArg(state, 2));
    }
    return 0;
}

int scriptcommands::StopCar(lua_State* state) {
    if (auto* car = CarComponentArg<CCarAIComponent>(state)) {
        car->SetStop(ScriptFlagArg(state, 2));
    }
    return 0;
}

// "SetCarStartingSpeed" (car object id, speed in km/h): the car moves at that speed at once.
int scriptcommands::SetCarStartingSpeed(lua_State* state) {
    if (auto* car = CarComponentArg<CCarPhysicsComponent>(state)) {
        car->SetStartingSpeed(ScriptFloatArg(state, 2) * kKmhToUnitsPerSecond);
    }
    return 0;
}

// "FireCannon" (cannon object id, waypoint id, arrival time in ms): the cannon, found in every zone, fires a
// rocket at the waypoint's position. A missing cannon, cannon behaviour or waypoint does nothing.
int scriptcommands::FireCannon(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    CGameObject* cannon = ScriptLevelObjectArg(state, 1);
    auto* behaviour =
        cannon != nullptr ? static_cast<CCannonAIComponent*>(cannon->GetComponent(CCannonAIComponent::kTypeId)) : nullptr;
    const CWayPointObject* waypoint = FindWaypointArg(state, 2);
    if (behaviour != nullptr && waypoint != nullptr) {
        behaviour->Fire(waypoint->GetPosition(), ScriptIntegerArg(state, 3));
    }
    return 0;
}
