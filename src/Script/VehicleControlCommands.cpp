// The "Vehicle_" commands: cars that drive on their own (stop, follow an object or a path, their speed and
// steering limits) and the local player getting into or out of the car next to him. A command whose object,
// vehicle behaviour or waypoint is missing does nothing.
#include "Level/CLevel.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CVehicleCarComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/PlayerComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

#include <cstdint>

namespace {

// The object id by which scripts name the local player.
constexpr int32_t kVehicleScriptPlayerId = 0x1E240;
constexpr float kVehicleScriptRadiansPerDegree = 0.017453292f;
constexpr int32_t kVehicleStopParameter = -1;

CGameObject* VehicleObjectArg(lua_State* state, int index) {
    return ScriptLevelObjectArg(state, index);
}

CVehicleComponent* VehicleArg(lua_State* state) {
    return CVehicleComponent::FindOn(VehicleObjectArg(state, 1));
}

CVehicleCarComponent* VehicleCarArg(lua_State* state) {
    const CGameObject* object = VehicleObjectArg(state, 1);
    return object != nullptr ? dynamic_cast<CVehicleCarComponent*>(object->GetComponent(COMPONENT_VEHICLE_CAR))
                             : nullptr;
}

// A target id: the player's id (or, where allowed, 0) names the local player.
CGameObject* VehicleTargetArg(lua_State* state, int index, bool zeroIsPlayer) {
    const CLevel* level = GetLevel();
    if (level == nullptr) {
        return nullptr;
    }
    const int32_t id = ScriptIntegerArg(state, index);
    if (id == kVehicleScriptPlayerId || (zeroIsPlayer && id == 0)) {
        return level->GetPlayer();
    }
    return level->FindObject(id);
}

// "Vehicle_Set..." (vehicle id, value, blend ms): the value of the index, in degrees when asked.
void SetVehicleParameter(lua_State* state, int32_t index, bool degrees) {
    CVehicleComponent* vehicle = VehicleArg(state);
    if (vehicle == nullptr) {
        return;
    }
    const float value = ScriptFloatArg(state, 2) * (degrees ? kVehicleScriptRadiansPerDegree : 1.0f);
    vehicle->SetParameter(index, value, lua_gettop(state) >= 3 ? ScriptIntegerArg(state, 3) : 0);
}

// The player leaves its feet for the car: the on-foot behaviour off, its bodies out of the world, the jeep on.
void BoardVehicle(PlayerComponent* onFoot, CPlayerJeepComponent* jeep, CVehicleCarComponent* car) {
    onFoot->SetEnabled(false);
    CGameObject* player = onFoot->GetOwner();
    if (auto* targetable = dynamic_cast<CTargetableComponent*>(player->GetComponent(COMPONENT_TARGETABLE))) {
        targetable->SetBodiesInWorld(false);
    }
    jeep->EnterVehicle(car, true);
    jeep->SetEnabled(true);
}

} // namespace

int scriptcommands::Vehicle_Stop(lua_State* state) {
    if (CVehicleComponent* vehicle = VehicleArg(state)) {
        vehicle->SetState(CVehicleComponent::STATE_STOPPED, kVehicleStopParameter);
    }
    return 0;
}

int scriptcommands::Vehicle_FollowObject(lua_State* state) {
    if (CVehicleCarComponent* car = VehicleCarArg(state)) {
        car->FollowObject(VehicleTargetArg(state, 2, false), ScriptFloatArg(state, 3));
    }
    return 0;
}

// (vehicle id, target id, path object id, distance, a value passed along unused)
int scriptcommands::Vehicle_FollowObject_OnPath(lua_State* state) {
    if (CVehicleCarComponent* car = VehicleCarArg(state)) {
        car->FollowObjectOnPath(VehicleTargetArg(state, 2, true), VehicleObjectArg(state, 3), ScriptFloatArg(state, 5),
                                ScriptFloatArg(state, 4));
    }
    return 0;
}

int scriptcommands::Vehicle_MoveOnPath(lua_State* state) {
    CVehicleCarComponent* car = VehicleCarArg(state);
    CLevel* level = GetLevel();
    if (car == nullptr || level == nullptr) {
        return 0;
    }
    const int32_t waypointId = ScriptIntegerArg(state, 2);
    const bool found = level->GetZoneManager()->FindWaypoint(waypointId) != nullptr;
    car->MoveOnPath(waypointId, found, ScriptFloatArg(state, 3));
    return 0;
}

int scriptcommands::Vehicle_SetMaxSpeed(lua_State* state) {
    if (CVehicleComponent* vehicle = VehicleArg(state)) {
        vehicle->SetParameter(CVehicleComponent::PARAM_MAX_SPEED, ScriptFloatArg(state, 2), 0);
    }
    return 0;
}

int scriptcommands::Vehicle_GetSpeedKmH(lua_State* state) {
    const CVehicleCarComponent* car = VehicleCarArg(state);
    lua_pushinteger(state, car != nullptr ? static_cast<lua_Integer>(static_cast<int32_t>(car->GetSpeedKmH())) : 0);
    return 1;
}

int scriptcommands::Vehicle_SetFollowDistance(lua_State* state) {
    if (CVehicleComponent* vehicle = VehicleArg(state)) {
        vehicle->SetParameter(CVehicleComponent::PARAM_FOLLOW_DISTANCE, ScriptFloatArg(state, 2), 0);
    }
    return 0;
}

// (seat: 0 driver, other gunner): the player gets into the car it stands at.
int scriptcommands::Vehicle_Activate(lua_State* state) {
    const CLevel* level = GetLevel();
    PlayerComponent* onFoot = level != nullptr ? level->GetPlayerComponent() : nullptr;
    CGameObject* vehicle = onFoot != nullptr ? onFoot->GetInteractObject() : nullptr;
    auto* car = vehicle != nullptr ? dynamic_cast<CVehicleCarComponent*>(vehicle->GetComponent(COMPONENT_VEHICLE_CAR))
                                   : nullptr;
    auto* jeep = level != nullptr ? dynamic_cast<CPlayerJeepComponent*>(level->GetPlayerJeepComponent()) : nullptr;
    if (car == nullptr || jeep == nullptr) {
        return 0;
    }
    const int32_t seat = ScriptIntegerArg(state, 1) == 0 ? 0 : 1;
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        BoardVehicle(onFoot, jeep, car);
        return 0;
    }
    const int32_t index = session->GetVehicleIndex(vehicle);
    if (!session->IsServer()) {
        session->SendVehicleEnterRequest(session->GetMyPlayerId(), index, seat);
        return 0;
    }
    CGameObject* player = onFoot->GetOwner();
    if (!car->CanEnterSeat(player, seat)) {
        return 0;
    }
    // The host's own player takes the seat at once and tells everybody.
    session->SeatLocalPlayer(index, seat);
    session->MP_EnterVehicle(session->GetMyPlayerId(), index, seat, true);
    return 0;
}

// Nothing without the player's jeep behaviour: the command is meant for a player who drives.
int scriptcommands::Vehicle_Deactivate(lua_State* /*state*/) {
    const CLevel* level = GetLevel();
    if (auto* jeep =
            level != nullptr ? dynamic_cast<CPlayerJeepComponent*>(level->GetPlayerJeepComponent()) : nullptr) {
        jeep->ExitVehicle(true);
    }
    return 0;
}

// (vehicle id, minimum degrees, maximum degrees, blend ms): the limits on at once, the angles over the blend.
int scriptcommands::Vehicle_SetYawLimits(lua_State* state) {
    CVehicleComponent* vehicle = VehicleArg(state);
    if (vehicle == nullptr) {
        return 0;
    }
    const int32_t blend = ScriptIntegerArg(state, 4);
    vehicle->SetParameter(CVehicleComponent::PARAM_YAW_LIMITS_ON, 1.0f, 0);
    vehicle->SetParameter(CVehicleComponent::PARAM_MIN_YAW, ScriptFloatArg(state, 2) * kVehicleScriptRadiansPerDegree,
                          blend);
    vehicle->SetParameter(CVehicleComponent::PARAM_MAX_YAW, ScriptFloatArg(state, 3) * kVehicleScriptRadiansPerDegree,
                          blend);
    return 0;
}

int scriptcommands::Vehicle_SetDebug(lua_State* /*state*/) {
    return 0;
}

int scriptcommands::Vehicle_SetSteeringMax(lua_State* state) {
    SetVehicleParameter(state, CVehicleComponent::PARAM_STEERING_MAX, true);
    return 0;
}

int scriptcommands::Vehicle_SetSteeringSpeed(lua_State* state) {
    SetVehicleParameter(state, CVehicleComponent::PARAM_STEERING_SPEED, true);
    return 0;
}
