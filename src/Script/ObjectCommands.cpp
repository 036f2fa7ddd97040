// The commands that switch objects, waypoints, portals and triggers, pass commands to objects, link them
// to other objects' nodes and answer questions about objects and enemies. A missing object ends a command
// without effect and without results.
#include "AI/CAIController.h"
#include "Level/CLevel.h"
#include "Level/CTriggerComponent.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Level/CZonePortal.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CSpawnManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/SScriptCommand.h"
#include "Player/CHealthComponent.h"
#include "Scene/NodeSearch.h"
#include "Script/CScriptThread.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"
#include "Script/ScriptHealth.h"

#include "vantor/scene/ISceneNode.h"

#include <lua.hpp>

#include <array>
#include <string>

namespace {

CWayPointObject* FindWaypointArg(lua_State* state) {
    return ScriptWaypointIdArg(state, 1);
}

// The records "SendEvent" delivers its commands in, one per nesting level (a receiver's script may send
// again), made with room before the program runs and reused, so that a command allocates nothing: its name
// and parameters are written over the last ones. A deeper nesting makes a record of its own.
class SendEventRecords {
public:
    static constexpr size_t kLevels = 4;
    static constexpr size_t kParameterRoom = 8;
    static constexpr size_t kNameRoom = 32;

    SendEventRecords() {
        for (SScriptCommand& record : m_records) {
            record.name.reserve(kNameRoom);
            record.params.reserve(kParameterRoom);
        }
    }
    // The record of the next nesting level, emptied; held until the returned lease ends.
    class Lease {
    public:
        explicit Lease(SendEventRecords& records) : m_records(records) {
            SScriptCommand* record =
                m_records.m_depth < kLevels ? &m_records.m_records[m_records.m_depth] : &m_own;
            ++m_records.m_depth;
            record->name.clear();
            record->params.clear();
            m_record = record;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { --m_records.m_depth; }
        SScriptCommand& Get() { return *m_record; }

    private:
        SendEventRecords& m_records;
        SScriptCommand m_own;
        SScriptCommand* m_record = nullptr;
    };

private:
    std::array<SScriptCommand, kLevels> m_records;
    size_t m_depth = 0;
};

// Scripts run on the game thread only.
SendEventRecords g_sendEventRecords;

} // namespace

namespace {

// The kinds whose "Enable" with teleport-in plays the teleport effect and waits for it.
constexpr uint32_t kTeleportKindA = 2;
constexpr uint32_t kTeleportKindB = 3;
// The teleport-in effect runs this long before the object appears.
constexpr int32_t kTeleportInMs = 260;
// Every enemy kind but kind 1.
constexpr int32_t kScriptCountedEnemyKinds = -3;

CGameObject* FindZoneOrGlobalObject(int32_t id) {
    CZoneManager* zones = CZoneManager::Get();
    if (zones == nullptr) {
        return nullptr;
    }
    CGameObject* object = zones->FindObject(id);
    return object != nullptr ? object : zones->FindGlobalObject(id);
}

CZonePortal* FindPortalArg(lua_State* state) {
    CZoneManager* zones = CZoneManager::Get();
    CZonePortal* portal = zones != nullptr ? zones->FindPortal(ScriptIntegerArg(state, 1)) : nullptr;
    if (portal == nullptr) {
        ScriptReportUnknownId(state, 1, "portal");
    }
    return portal;
}

} // namespace

// "Enable" and "ShowObject" (object id, teleport-in): switches the object on. A zone object of kind 2 or 3
// with teleport-in plays the teleport effect and appears 260 ms later, the calling thread waiting until
// then; a dead zone object stays as it is. Outside a session the object's zone keeps its active count.
int scriptcommands::Enable(lua_State* state) {
    CZoneManager* zones = CZoneManager::Get();
    const int32_t id = ScriptIntegerArg(state, 1);
    CGameObject* object = zones != nullptr ? zones->FindObject(id) : nullptr;
    if (object == nullptr) {
        CGameObject* global = zones != nullptr ? zones->FindGlobalObject(id) : nullptr;
        if (global != nullptr && !global->IsDead()) {
            global->SetActive(true);
        }
        return 0;
    }
    if (object->IsDead()) {
        return 0;
    }
    const uint32_t kind = object->GetTargetClass() & 0x7Fu;
    if (ScriptFlagArg(state, 2) && (kind == kTeleportKindA || kind == kTeleportKindB)) {
        PlayTeleportSpawnEffect(object);
        const ObjectHandle handle = object->GetHandle();
        lua_settop(state, 0);
        lua_pushnumber(state, CScriptThread::STATE_WAIT_TIME_ACTIVATE);
        lua_pushnumber(state, kTeleportInMs);
        ScriptPushHandle(state, handle);
        return lua_yield(state, 3);
    }
    CZone* zone = object->GetZone();
    if (zone == nullptr) {
        object->SetActive(true);
        return 0;
    }
    // Activating takes the zone's reference for the object; outside a session it is given back, so the
    // zone's active count stays as it was. In a session the zone stays active.
    zone->AddActiveRef();
    object->SetActive(true);
    if (!GameMpManager::IsMultiplayerGame()) {
        zone->ReleaseActiveRef();
    }
    return 0;
}

// "Disable" and "HideObject" (object id): switches a zone or global object off.
int scriptcommands::Disable(lua_State* state) {
    if (CGameObject* object = FindZoneOrGlobalObject(ScriptIntegerArg(state, 1))) {
        object->SetActive(false);
    }
    return 0;
}

// "EnableGlobal" (object id): switches a living object outside zones on.
int scriptcommands::EnableGlobal(lua_State* state) {
    CZoneManager* zones = CZoneManager::Get();
    CGameObject* object = zones != nullptr ? zones->FindGlobalObject(ScriptIntegerArg(state, 1)) : nullptr;
    if (object != nullptr && !object->IsDead()) {
        object->SetActive(true);
    }
    return 0;
}

// "DisableGlobal" (object id): switches an object outside zones off.
int scriptcommands::DisableGlobal(lua_State* state) {
    CZoneManager* zones = CZoneManager::Get();
    if (CGameObject* object = zones != nullptr ? zones->FindGlobalObject(ScriptIntegerArg(state, 1)) : nullptr) {
        object->SetActive(false);
    }
    return 0;
}

// "EnableAI" (object id, flag): reads its arguments and changes nothing.
int scriptcommands::EnableAI(lua_State* /*state*/) {
    return 0;
}

// "EnablePortal" and "DisablePortal" (portal id): opens or closes the portal.
int scriptcommands::EnablePortal(lua_State* state) {
    if (CZonePortal* portal = FindPortalArg(state)) {
        portal->SetOpen(true);
    }
    return 0;
}

int scriptcommands::DisablePortal(lua_State* state) {
    if (CZonePortal* portal = FindPortalArg(state)) {
        portal->SetOpen(false);
    }
    return 0;
}

// "IsDead" (object id): whether the object's health is spent; nil without the object or its health.
int scriptcommands::IsDead(lua_State* state) {
    const CHealthComponent* health = HealthOf(ScriptLevelObjectArg(state, 1));
    if (health == nullptr) {
        return 0;
    }
    lua_pushboolean(state, health->IsDead() ? 1 : 0);
    return 1;
}

// "IsParalyzed" (object id): whether the object's hurt effect shows; nil without the object or its health.
int scriptcommands::IsParalyzed(lua_State* state) {
    const CHealthComponent* health = HealthOf(ScriptLevelObjectArg(state, 1));
    if (health == nullptr) {
        return 0;
    }
    lua_pushboolean(state, health->IsHurtEffectActive() ? 1 : 0);
    return 1;
}

// "GetNoEnemies": the active enemies of every kind but kind 1.
int scriptcommands::GetNoEnemies(lua_State* state) {
    const CAIController* ai = GetAIController();
    lua_pushnumber(state, ai != nullptr ? ai->CountActiveEnemies(kScriptCountedEnemyKinds) : 0);
    return 1;
}

// "SetLODLevelDist" (level from 1, distance): one distance of the level-of-detail table.
int scriptcommands::SetLODLevelDist(lua_State* state) {
    if (CLevel* level = GetLevel()) {
        level->SetLodLevelDistance(ScriptIntegerArg(state, 1) - 1, ScriptFloatArg(state, 2));
    }
    return 0;
}

// "SendEvent" (object id, command name, parameters...): delivers the command to the object's listeners
// at once as message 18. Each parameter becomes an entry that starts as a copy of the one before: a number
// sets its integer and float, a text its text, a flag its flag; any other value leaves the copy as it is.
int scriptcommands::SendEvent(lua_State* state) {
    const CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    const int32_t id = ScriptIntegerArg(state, 1);
    CGameObject* object = level->FindObjectInActiveZones(id);
    if (object == nullptr) {
        object = level->FindObject(id);
    }
    if (object == nullptr) {
        return 0;
    }
    SendEventRecords::Lease lease(g_sendEventRecords);
    SScriptCommand& command = lease.Get();
    command.name.assign(ScriptTextArg(state, 2));
    paramData entry;
    for (int index = 3; index <= lua_gettop(state); ++index) {
        switch (lua_type(state, index)) {
        case LUA_TNUMBER:
            entry.intValue = ScriptIntegerArg(state, index);
            entry.floatValue = ScriptFloatArg(state, index);
            break;
        case LUA_TSTRING:
            entry.text.assign(ScriptTextArg(state, index));
            break;
        case LUA_TBOOLEAN:
            entry.flag = ScriptFlagArg(state, index);
            break;
        default:
            break;
        }
        command.params.push_back(entry);
    }
    object->SendMessage(SScriptCommand::kMessage, &command);
    return 0;
}

// "ObjectLinkToObjectNode" (object id, parent id, node name): hangs the object's node under the named node
// of the parent's tree, at its origin and unrotated, and makes the parent its link parent.
int scriptcommands::ObjectLinkToObjectNode(lua_State* state) {
    const CLevel* level = GetLevel();
    if (level == nullptr) {
        return 0;
    }
    CGameObject* object = ScriptActiveObjectArg(state, 1);
    CGameObject* parent = ScriptActiveObjectArg(state, 2);
    if (parent == nullptr || !parent->GetSceneNode()) {
        return 0;
    }
    const std::string name(ScriptTextArg(state, 3));
    const vantor::Ptr<vantor::scene::ISceneNode> node = FindNodeByName(name.c_str(), parent->GetSceneNode().get());
    if (!node || object == nullptr || !object->GetSceneNode()) {
        return 0;
    }
    // A link the scene graph refuses (the parent hangs under the object) is not made.
    if (!object->LinkToParent(*parent, node)) {
        return 0;
    }
    const vantor::Ptr<vantor::scene::ISceneNode> child = object->GetSceneNode();
    child->setPosition({0.0f, 0.0f, 0.0f});
    child->setRotation(vantor::core::quaternion());
    return 0;
}

// "EnableWaypoint" (waypoint id): the waypoint is eligible again; nothing for an unknown id.
int scriptcommands::EnableWaypoint(lua_State* state) {
    if (CWayPointObject* waypoint = FindWaypointArg(state)) {
        waypoint->SetEnabled(true);
    }
    return 0;
}

// "DisableWaypoint" (waypoint id): searches for free or nearest waypoints skip it.
int scriptcommands::DisableWaypoint(lua_State* state) {
    if (CWayPointObject* waypoint = FindWaypointArg(state)) {
        waypoint->SetEnabled(false);
    }
    return 0;
}

// "ResetTriggerRunCount" (object id): a trigger gets its full run count back and its object is switched on.
int scriptcommands::ResetTriggerRunCount(lua_State* state) {
    CZoneManager* zones = CZoneManager::Get();
    CGameObject* object = zones != nullptr ? zones->FindObject(ScriptIntegerArg(state, 1)) : nullptr;
    auto* trigger =
        object != nullptr ? static_cast<CTriggerComponent*>(object->GetComponent(CTriggerComponent::kTypeId)) : nullptr;
    if (trigger != nullptr) {
        trigger->ResetRunCount();
        object->SetActive(true);
    }
    return 0;
}
