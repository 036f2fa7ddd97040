// The commands that move objects along paths and let them ride on others. Each finds its objects by their
// level ids and does nothing when an object or its behaviour is missing.
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CLinkObjectComponent.h"
#include "Objects/CMotionOnPathComponent.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

#include <cstdint>

namespace {

// The motion-on-path behaviour of the level's object of the id given as argument 1, or null.
CMotionOnPathComponent* MotionOnPathArg(lua_State* state) {
    CGameObject* object = ScriptLevelObjectArg(state, 1);
    return object != nullptr
               ? static_cast<CMotionOnPathComponent*>(object->GetComponent(CMotionOnPathComponent::kTypeId))
               : nullptr;
}

// The object of the id among the objects of the active zones, or null.
CGameObject* FindInActiveZones(int32_t id) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return nullptr;
    }
    for (const CZone* zone : level->GetZoneManager()->GetZones()) {
        if (zone->IsActive()) {
            if (CGameObject* object = zone->FindObject(id)) {
                return object;
            }
        }
    }
    return nullptr;
}

CLinkObjectComponent* LinkComponentOf(CGameObject* object) {
    return object != nullptr ? static_cast<CLinkObjectComponent*>(object->GetComponent(CLinkObjectComponent::kTypeId))
                             : nullptr;
}

} // namespace

// "GameObject_MotionOnPathStart" (object id): whether the motion started; false without the object or behaviour.
int scriptcommands::GameObject_MotionOnPathStart(lua_State* state) {
    CMotionOnPathComponent* motion = MotionOnPathArg(state);
    lua_pushboolean(state, motion != nullptr && motion->StartMove() ? 1 : 0);
    return 1;
}

// "GameObject_MotionOnPathStop" (object id): brakes at once.
int scriptcommands::GameObject_MotionOnPathStop(lua_State* state) {
    if (CMotionOnPathComponent* motion = MotionOnPathArg(state)) {
        motion->Stop(-1);
    }
    return 0;
}

// "GameObject_MotionOnPathStopAtWaypoint" (object id, waypoint id).
int scriptcommands::GameObject_MotionOnPathStopAtWaypoint(lua_State* state) {
    if (CMotionOnPathComponent* motion = MotionOnPathArg(state)) {
        motion->Stop(ScriptIntegerArg(state, 2));
    }
    return 0;
}

// "GameObject_MotionOnPathChangeLinearVelocityMax" (object id, speed).
int scriptcommands::GameObject_MotionOnPathChangeLinearVelocityMax(lua_State* state) {
    if (CMotionOnPathComponent* motion = MotionOnPathArg(state)) {
        motion->SetMaxSpeed(ScriptFloatArg(state, 2));
    }
    return 0;
}

// "GameObject_MotionOnPathSetFollowTarget" (object id, target id, distance).
int scriptcommands::GameObject_MotionOnPathSetFollowTarget(lua_State* state) {
    if (CMotionOnPathComponent* motion = MotionOnPathArg(state)) {
        motion->SetFollowTarget(ScriptIntegerArg(state, 2), ScriptFloatArg(state, 3));
    }
    return 0;
}

// "Npc_Link" (object id, target id): the object rides on the target.
int scriptcommands::Npc_Link(lua_State* state) {
    CLinkObjectComponent* link = LinkComponentOf(FindInActiveZones(ScriptIntegerArg(state, 1)));
    CGameObject* target = FindInActiveZones(ScriptIntegerArg(state, 2));
    if (link != nullptr && target != nullptr) {
        link->LinkTo(target);
    }
    return 0;
}

// "Npc_UnLink" (object id).
int scriptcommands::Npc_UnLink(lua_State* state) {
    if (CLinkObjectComponent* link = LinkComponentOf(FindInActiveZones(ScriptIntegerArg(state, 1)))) {
        link->Unlink();
    }
    return 0;
}
