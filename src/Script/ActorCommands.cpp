// The actor commands of the state-machine scripts: places, targets, attacks, spawning and identity. Every
// object argument is a handle number; 0, a stale or a forged number does nothing and returns nothing, as
// does an object without the behaviour the command needs.
#include "AI/CAwarenessComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Script/ActorCommandArgs.h"
#include "Script/LevelScriptCommands.h"

#include <lua.hpp>

#include <cstdint>

using vantor::core::vector3df;

namespace {

constexpr float kDefaultAttackAngle = 30.0f;

void PushPoint(lua_State* state, const vector3df& point) {
    lua_pushnumber(state, point.X);
    lua_pushnumber(state, point.Y);
    lua_pushnumber(state, point.Z);
}

CGameObject* LevelObject(int32_t id) {
    CLevel* level = GetLevel();
    return level != nullptr ? level->GetZoneManager()->FindObject(id) : nullptr;
}

} // namespace

// --- Places ------------------------------------------------------------------------------------------------

// "Actor_SetPatrolArea" (handle, size): the area around the object's position, the size on every axis.
int scriptcommands::Actor_SetPatrolArea(lua_State* state) {
    if (CActorComponent* actor = ScriptActorArg(state, 1)) {
        const float size = ScriptFloatArg(state, 2);
        actor->SetPatrolArea({size, size, size});
    }
    return 0;
}

// "Actor_GetPatrolRandomPoint" (handle): three numbers.
int scriptcommands::Actor_GetPatrolRandomPoint(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    PushPoint(state, actor->GetPatrolRandomPoint());
    return 3;
}

// "Actor_MoveInPosition" (handle, x, y, z, flags, unused flag): true when the flight navigation planned the
// path.
int scriptcommands::Actor_MoveInPosition(lua_State* state) {
    CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    const vector3df point(ScriptFloatArg(state, 2), ScriptFloatArg(state, 3), ScriptFloatArg(state, 4));
    lua_pushboolean(state, actor->MoveInPosition(point, ScriptIntegerArg(state, 5)) ? 1 : 0);
    return 1;
}

// "Actor_GetPositionAroundTarget" (handle, target handle, unused...): the point, or (0, 0, 0) when it is not
// in the navigation space.
int scriptcommands::Actor_GetPositionAroundTarget(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    vector3df point;
    if (!actor->GetPositionAroundTarget(ScriptObjectArg(state, 2), point)) {
        point = vector3df();
    }
    PushPoint(state, point);
    return 3;
}

// "Actor_GetClosestWayPoint" (handle, hook name): the nearest enabled waypoint of the object's zone (with the
// hook when a name is given) as a handle, 0 when none.
int scriptcommands::Actor_GetClosestWayPoint(lua_State* state) {
    const CGameObject* object = ScriptObjectArg(state, 1);
    if (object == nullptr || object->GetComponent(COMPONENT_ACTOR) == nullptr) {
        return 0;
    }
    const char* hook = lua_isstring(state, 2) != 0 ? ScriptNameArg(state, 2) : nullptr;
    const CZone* zone = object->GetZone();
    const CWayPointObject* waypoint =
        zone != nullptr ? zone->FindNearestWaypoint(object->GetPosition(), nullptr, hook) : nullptr;
    lua_pushnumber(state, static_cast<lua_Number>(waypoint != nullptr ? waypoint->GetHandle().ToNumber() : 0));
    return 1;
}

// "Actor_GetClosestObject" (handle, template id): the nearest object of the template at a free position, as a
// handle; 0 when none.
int scriptcommands::Actor_GetClosestObject(lua_State* state) {
    const CGameObject* object = ScriptObjectArg(state, 1);
    if (object == nullptr || object->GetComponent(COMPONENT_ACTOR) == nullptr) {
        return 0;
    }
    const CZone* zone = object->GetZone();
    const CGameObject* nearest =
        zone != nullptr ? zone->FindNearestObjectOfTemplate(*object, ScriptIntegerArg(state, 2), true) : nullptr;
    ScriptPushHandle(state, nearest != nullptr ? nearest->GetHandle() : ObjectHandle());
    return 1;
}

// --- Targets -----------------------------------------------------------------------------------------------

// "Actor_GetCurrentTarget" (handle): the target's handle, 0 when none.
int scriptcommands::Actor_GetCurrentTarget(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    const CGameObject* target = actor->GetTarget();
    ScriptPushHandle(state, target != nullptr ? target->GetHandle() : ObjectHandle());
    return 1;
}

// "Actor_LockCurrentTarget" (handle, lock).
int scriptcommands::Actor_LockCurrentTarget(lua_State* state) {
    if (CActorComponent* actor = ScriptActorArg(state, 1)) {
        actor->LockCurrentTarget(ScriptFlagArg(state, 2));
    }
    return 0;
}

// "Actor_KeepTargetInSight" (handle, keep).
int scriptcommands::Actor_KeepTargetInSight(lua_State* state) {
    if (CActorComponent* actor = ScriptActorArg(state, 1)) {
        actor->KeepTargetInSight(ScriptFlagArg(state, 2));
    }
    return 0;
}

// "Actor_GetPreferredRange" (handle): the data's preferred range as an integer.
int scriptcommands::Actor_GetPreferredRange(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    lua_pushnumber(state, ScriptNumberToInt32(actor->GetPreferredRange()));
    return 1;
}

// "Actor_IsTargetInRange" (handle, other handle, range): false without the other object.
int scriptcommands::Actor_IsTargetInRange(lua_State* state) {
    const CGameObject* object = ScriptObjectArg(state, 1);
    if (object == nullptr || object->GetComponent(COMPONENT_ACTOR) == nullptr) {
        return 0;
    }
    const CGameObject* other = ScriptObjectArg(state, 2);
    const bool inRange =
        other != nullptr && object->GetPosition().getDistanceFrom(other->GetPosition()) < ScriptFloatArg(state, 3);
    lua_pushboolean(state, inRange ? 1 : 0);
    return 1;
}

// "Actor_GetZDistance" (handle, other handle): the height difference, 0 without the other object.
int scriptcommands::Actor_GetZDistance(lua_State* state) {
    const CGameObject* object = ScriptObjectArg(state, 1);
    if (object == nullptr || object->GetComponent(COMPONENT_ACTOR) == nullptr) {
        return 0;
    }
    const CGameObject* other = ScriptObjectArg(state, 2);
    lua_pushnumber(state, other != nullptr ? object->GetPosition().Z - other->GetPosition().Z : 0.0f);
    return 1;
}

// "Actor_IsFacingTarget" (handle, target handle, angle in degrees).
int scriptcommands::Actor_IsFacingTarget(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    lua_pushboolean(state, actor->IsFacingTarget(ScriptObjectArg(state, 2), ScriptFloatArg(state, 3)) ? 1 : 0);
    return 1;
}

// "Actor_GetTargetDamageRate" (handle, target handle): the hit score of the target's awareness entry, 0
// without one.
int scriptcommands::Actor_GetTargetDamageRate(lua_State* state) {
    CGameObject* object = ScriptObjectArg(state, 1);
    if (object == nullptr || object->GetComponent(COMPONENT_ACTOR) == nullptr) {
        return 0;
    }
    auto* awareness = static_cast<CAwarenessComponent*>(object->GetComponent(COMPONENT_AWARENESS));
    CGameObject* target = ScriptObjectArg(state, 2);
    const CAwarenessComponent::TAwarenessEntry* entry =
        awareness != nullptr && target != nullptr ? awareness->FindTargetEntry(target) : nullptr;
    lua_pushnumber(state, entry != nullptr ? entry->hitScore : 0.0f);
    return 1;
}

// --- Attacks -----------------------------------------------------------------------------------------------

// "Actor_IsAttacking" (handle).
int scriptcommands::Actor_IsAttacking(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    lua_pushboolean(state, actor->IsAttacking() ? 1 : 0);
    return 1;
}

// "Actor_CanAttack" (handle, angle in degrees, 30 when not given).
int scriptcommands::Actor_CanAttack(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    const float angle = lua_isnoneornil(state, 2) ? kDefaultAttackAngle : ScriptFloatArg(state, 2);
    lua_pushboolean(state, actor->CanAttack(angle) ? 1 : 0);
    return 1;
}

// "Actor_CanEvade" (handle, state name).
int scriptcommands::Actor_CanEvade(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    lua_pushboolean(state, actor->CanEvade(ScriptNameArg(state, 2)) ? 1 : 0);
    return 1;
}

// "Actor_DoAttack" (handle, state name, layer, sweep, sweep time, interrupt).
int scriptcommands::Actor_DoAttack(lua_State* state) {
    if (CActorComponent* actor = ScriptActorArg(state, 1)) {
        actor->DoAttack(ScriptNameArg(state, 2), ScriptIntegerArg(state, 3), ScriptFlagArg(state, 4),
                        ScriptIntegerArg(state, 5), ScriptFlagArg(state, 6));
    }
    return 0;
}

// "Actor_CancelAttack" (handle, layer).
int scriptcommands::Actor_CancelAttack(lua_State* state) {
    if (CActorComponent* actor = ScriptActorArg(state, 1)) {
        actor->CancelAttack(ScriptIntegerArg(state, 2));
    }
    return 0;
}

// "Actor_GetAttackTicket" (handle): true when the actor holds or now takes an attack slot on its target.
int scriptcommands::Actor_GetAttackTicket(lua_State* state) {
    CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    lua_pushboolean(state, actor->GetAttackTicket() ? 1 : 0);
    return 1;
}

// "Actor_ReleaseAttackTicket" (handle).
int scriptcommands::Actor_ReleaseAttackTicket(lua_State* state) {
    if (CActorComponent* actor = ScriptActorArg(state, 1)) {
        actor->ReleaseAttackTicket();
    }
    return 0;
}

// "Actor_SetAnimState" (handle, state name, layer 0 when not given): the object's state set switches.
int scriptcommands::Actor_SetAnimState(lua_State* state) {
    CGameObject* object = ScriptObjectArg(state, 1);
    auto* states =
        object != nullptr ? static_cast<CStatesSetComponent*>(object->GetComponent(COMPONENT_STATE_SET)) : nullptr;
    if (states != nullptr) {
        states->SetStateByName(ScriptIntegerArg(state, 3), ScriptNameArg(state, 2));
    }
    return 0;
}

// --- Spawn and identity ------------------------------------------------------------------------------------

// "Actor_GetStartSpawn" (handle).
int scriptcommands::Actor_GetStartSpawn(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    lua_pushboolean(state, actor->GetStartSpawn() ? 1 : 0);
    return 1;
}

// "Actor_SetStartSpawn" (object id, not a handle; flag).
int scriptcommands::Actor_SetStartSpawn(lua_State* state) {
    CGameObject* object = LevelObject(ScriptIntegerArg(state, 1));
    auto* actor = object != nullptr ? static_cast<CActorComponent*>(object->GetComponent(COMPONENT_ACTOR)) : nullptr;
    if (actor != nullptr) {
        actor->SetStartSpawn(ScriptFlagArg(state, 2));
    }
    return 0;
}

// "Actor_HasPatrolPoint" (handle).
int scriptcommands::Actor_HasPatrolPoint(lua_State* state) {
    const CActorComponent* actor = ScriptActorArg(state, 1);
    if (actor == nullptr) {
        return 0;
    }
    lua_pushboolean(state, actor->GetPatrolPoint() != nullptr ? 1 : 0);
    return 1;
}

// "Actor_GetIDFromPtr" (handle): the object's id; nothing for a stale or forged handle.
int scriptcommands::Actor_GetIDFromPtr(lua_State* state) {
    const CGameObject* object = ScriptObjectArg(state, 1);
    if (object == nullptr) {
        return 0;
    }
    lua_pushnumber(state, object->GetId());
    return 1;
}

// "Actor_GetPtrFromID" (object id): the handle of the level's object with that id, 0 when none.
int scriptcommands::Actor_GetPtrFromID(lua_State* state) {
    const CGameObject* object = LevelObject(ScriptIntegerArg(state, 1));
    ScriptPushHandle(state, object != nullptr ? object->GetHandle() : ObjectHandle());
    return 1;
}
