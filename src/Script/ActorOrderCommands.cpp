// The movement-order commands of the state-machine scripts: an order built from a script table, and the
// queries and cancelling of the actor's current order.
#include "Anim/CStatesSetComponent.h"
#include "Script/ActorCommandArgs.h"
#include "Script/LevelScriptCommands.h"

#include <lua.hpp>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// The field of the table at the index is pushed; the caller pops it.
bool FieldIsNil(lua_State* state, int table, const char* key) {
    lua_getfield(state, table, key);
    return lua_isnil(state, -1) != 0;
}

// The value on top of the stack as a number the game can keep (a float); 0 for anything that is not a number.
// A non-finite number, or one past the floats, is a bad field of the table argument.
double CheckedNumber(lua_State* state, int table, const char* key) {
    const double value = lua_tonumber(state, -1);
    if (!(value >= -FLT_MAX && value <= FLT_MAX)) {
        ScriptBadNumberField(state, table, key, value);
    }
    return value;
}

// The field as a number; 0 for nil and anything that is not a number.
double NumberField(lua_State* state, int table, const char* key) {
    lua_getfield(state, table, key);
    const double value = CheckedNumber(state, table, key);
    lua_pop(state, 1);
    return value;
}

// The values of a table field, in traversal order, as floats; empty when the field is not a table.
std::vector<float> FloatListField(lua_State* state, int table, const char* key) {
    std::vector<float> values;
    lua_getfield(state, table, key);
    if (lua_istable(state, -1)) {
        const int list = lua_gettop(state);
        lua_pushnil(state);
        while (lua_next(state, list) != 0) {
            values.push_back(static_cast<float>(CheckedNumber(state, table, key)));
            lua_pop(state, 1);
        }
    }
    lua_pop(state, 1);
    return values;
}

// An object field given as a handle number; null for nil, 0, stale or forged numbers.
CGameObject* ObjectField(lua_State* state, int table, const char* key) {
    lua_getfield(state, table, key);
    const double value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    if (!std::isfinite(value)) {
        ScriptBadNumberField(state, table, key, value);
    }
    return ObjectHandle::FromNumber(ScriptNumberToHandle(value)).Get();
}

} // namespace

// "Actor_PushMovementOrder" (handle, table): the order of the table's "type" (1 to 9) replaces the actor's
// current one; without a valid type nothing is pushed.
int scriptcommands::Actor_PushMovementOrder(lua_State* state) {
    CGameObject* object = ScriptObjectArg(state, 1);
    CActorComponent* actor = ScriptActorArg(state, 1);
    auto* states =
        object != nullptr ? static_cast<CStatesSetComponent*>(object->GetComponent(COMPONENT_STATE_SET)) : nullptr;
    const int table = lua_gettop(state);
    if (actor == nullptr || states == nullptr || table < 2 || !lua_istable(state, table)) {
        return 0;
    }
    const double type = NumberField(state, table, "type");
    if (!(type >= 1.0 && type <= 9.0)) {
        return 0;
    }
    TMovementOrder order(static_cast<uint8_t>(type));
    order.SetTarget(ObjectField(state, table, "target"));
    order.SetSpeed(static_cast<float>(NumberField(state, table, "speed")));
    order.SetAcceleration(static_cast<float>(NumberField(state, table, "acc")));
    order.SetReevaluationInterval(ScriptNumberToInt32(NumberField(state, table, "reevaluation_interval")));
    order.SetReevaluationIdle(ScriptNumberToInt32(NumberField(state, table, "reevaluation_idle")));
    lua_getfield(state, table, "winding");
    order.SetWinding(lua_toboolean(state, -1) != 0);
    lua_getfield(state, table, "scrambleDirections");
    order.SetScrambleDirections(lua_toboolean(state, -1) != 0);
    lua_pop(state, 2);
    order.SetRange(static_cast<float>(NumberField(state, table, "range")));
    order.SetRange2(static_cast<float>(NumberField(state, table, "range2")));
    if (!FieldIsNil(state, table, "anim_state")) {
        const char* name = lua_tostring(state, -1);
        order.SetAnimState(states->FindState(name != nullptr ? name : ""));
    }
    lua_pop(state, 1);
    if (order.GetType() == TMovementOrder::MOVE_TO_OBJECT) {
        if (CGameObject* target = ObjectField(state, table, "toobject_ptr")) {
            order.SetObject(target);
        }
    } else if (order.GetType() == TMovementOrder::MOVE_IN_WAY_POINT) {
        lua_getfield(state, table, "waypoint_ptr");
        if (CWayPointObject* waypoint = ScriptWaypointArg(state, lua_gettop(state))) {
            order.waypoint = waypoint;
        }
        lua_pop(state, 1);
    }
    order.directionYaw = FloatListField(state, table, "directionYaw");
    order.directionPitch = FloatListField(state, table, "directionPitch");
    order.directionForward = FloatListField(state, table, "directionForward");
    actor->PushMovementOrder(order);
    return 0;
}

// "Actor_HasPendingMovementOrder" (handle): the actor has an order.
int scriptcommands::Actor_HasPendingMovementOrder(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    lua_pushboolean(state, actor->HasPendingMovementOrder() ? 1 : 0);
    return 1;
}

// "Actor_HasMovementOrder" (handle, type): the current order is of that type.
int scriptcommands::Actor_HasMovementOrder(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    lua_pushboolean(state, actor->HasMovementOrder(ScriptIntegerArg(state, 2)) ? 1 : 0);
    return 1;
}

// "Actor_IsExecutingMovementOrder" (handle, type or 0 for any): started and not done.
int scriptcommands::Actor_IsExecutingMovementOrder(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    lua_pushboolean(state, actor->IsExecutingMovementOrder(ScriptIntegerArg(state, 2)) ? 1 : 0);
    return 1;
}

// "Actor_CancelAllMovementOrders" (handle).
int scriptcommands::Actor_CancelAllMovementOrders(lua_State* state) {
    if (CActorComponent* actor = ScriptActorArg(state, 1)) {
        actor->CancelAllMovementOrders();
    }
    return 0;
}
