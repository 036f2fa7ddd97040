// The NPC commands of level scripts: the queue of scripted orders, waiting for an order to finish, the
// primary target, the super-speed run and the NPC's posture, accuracy and aggressiveness.
#include "AI/CAIComponent.h"
#include "AI/CNPCComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Navigation/CCoverPoint.h"
#include "Objects/CGameObject.h"
#include "Script/CScriptThread.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include "vantor/os/Printer.h"

#include <lua.hpp>

#include <string>

namespace {

// Command ids travel in 16 bits: a script id outside them could never be matched.
constexpr int32_t kLargestCommandId = 65535;

bool IsCommandId(int32_t id) {
    if (id >= 0 && id <= kLargestCommandId) {
        return true;
    }
    const std::string message = "[script] NPC command id " + std::to_string(id) + " is outside 0 to 65535\n";
    vantor::os::Printer::log(message.c_str(), vantor::ELL_WARNING);
    return false;
}

} // namespace

// "WaitNpcCmdFinished" (id, command id): waits for the end of that order of that object. An id that does not
// fit a command id is refused (logged) and nothing is waited for.
int scriptcommands::WaitNpcCmdFinished(lua_State* state) {
    const int32_t objectId = ScriptIntegerArg(state, 1);
    const int32_t commandId = ScriptIntegerArg(state, 2);
    if (!IsCommandId(commandId)) {
        return 0;
    }
    lua_settop(state, 0);
    lua_pushnumber(state, CScriptThread::STATE_WAIT_EVENTS);
    lua_pushliteral(state, "NpcCmdFinished");
    lua_pushnumber(state, objectId);
    lua_pushnumber(state, commandId);
    return lua_yield(state, 4);
}

// "Npc_SetPrimaryTarget" (id, target id; negative clears): an id that finds no object does nothing.
int scriptcommands::Npc_SetPrimaryTarget(lua_State* state) {
    const CLevel* level = GetLevel();
    CGameObject* object = ScriptActiveObjectArg(state, 1);
    auto* npc = object != nullptr ? static_cast<CNPCComponent*>(object->GetComponent(COMPONENT_NPC)) : nullptr;
    if (npc == nullptr) {
        return 0;
    }
    const int32_t targetId = ScriptIntegerArg(state, 2);
    if (targetId < 0) {
        npc->SetTarget(nullptr);
        npc->ChangeTarget(nullptr);
        return 0;
    }
    // Asked for and taken at once; the AI's later choices keep preferring it.
    if (CGameObject* target = level->FindObjectInActiveZones(targetId)) {
        npc->SetTarget(target);
        npc->ChangeTarget(target);
    }
    return 0;
}

// --- The command queue ---------------------------------------------------------------------------------------

namespace {

// The NPC of the active zones whose id is the argument.
CGameObject* NpcArg(lua_State* state, int index) {
    return ScriptActiveObjectArg(state, index);
}

CAIComponent* AiOf(CGameObject* object) {
    return object != nullptr ? static_cast<CAIComponent*>(object->GetComponent(CAIComponent::kTypeId)) : nullptr;
}

// The row of the state name in the NPC's state set; -1 for none.
int32_t StateRow(const CGameObject& npc, const char* name) {
    const auto* states = static_cast<const CStatesSetComponent*>(npc.GetComponent(COMPONENT_STATE_SET));
    return states != nullptr && name[0] != '\0' ? states->FindState(name) : -1;
}

CWayPointObject* WaypointArg(lua_State* state, int index) {
    return ScriptWaypointIdArg(state, index);
}

// The named node of the object's scene; none without a name or a scene node.
vantor::Ptr<vantor::scene::ISceneNode> NodeOf(const CGameObject& object, const char* name) {
    const vantor::Ptr<vantor::scene::ISceneNode> root = object.GetSceneNode();
    return root && name[0] != '\0' ? root->getSceneNodeFromName(name) : vantor::Ptr<vantor::scene::ISceneNode>();
}

// Queues the order of the kind for the NPC of argument 1 with the command id of argument 2, after fill has
// set its operands; fill answers false when an operand it needs is missing.
template <class Fill> int QueueOrder(lua_State* state, int32_t kind, Fill fill) {
    CGameObject* npc = NpcArg(state, 1);
    CAIComponent* ai = AiOf(npc);
    const int32_t id = ScriptIntegerArg(state, 2);
    if (ai == nullptr || !IsCommandId(id)) {
        return 0;
    }
    CAIComponent::SCommand command;
    command.kind = kind;
    command.id = id;
    if (fill(*npc, command)) {
        ai->QueueCommand(command);
    }
    return 0;
}

} // namespace

// "NpcCmd_GetCurrentCmdId" (id): the command id of the order being carried out; -1 without the object or its
// AI behaviour.
int scriptcommands::NpcCmd_GetCurrentCmdId(lua_State* state) {
    const CAIComponent* ai = AiOf(NpcArg(state, 1));
    lua_pushnumber(state, ai != nullptr ? ai->GetCurrentCommandId() : -1);
    return 1;
}

// "NpcCmd_MoveToObj" (id, command id, target id, node name, state name).
int scriptcommands::NpcCmd_MoveToObj(lua_State* state) {
    return QueueOrder(state, CAIComponent::KIND_MOVE_TO_OBJECT, [state](CGameObject& npc, CAIComponent::SCommand& c) {
        CGameObject* target = NpcArg(state, 3);
        if (target == nullptr) {
            return false;
        }
        c.object = target->GetHandle();
        c.node = NodeOf(*target, ScriptNameArg(state, 4));
        c.stateRow = StateRow(npc, ScriptNameArg(state, 5));
        return true;
    });
}

// "NpcCmd_MoveToWp" (id, command id, waypoint id, run, state name).
int scriptcommands::NpcCmd_MoveToWp(lua_State* state) {
    return QueueOrder(state, CAIComponent::KIND_MOVE_TO_WAYPOINT, [state](CGameObject& npc, CAIComponent::SCommand& c) {
        const CWayPointObject* waypoint = WaypointArg(state, 3);
        if (waypoint == nullptr) {
            return false;
        }
        c.waypoint = waypoint->GetHandle();
        c.flag = ScriptFlagArg(state, 4);
        c.stateRow = StateRow(npc, ScriptNameArg(state, 5));
        return true;
    });
}

// "NpcCmd_JumpToWp" (id, command id, waypoint id, state name).
int scriptcommands::NpcCmd_JumpToWp(lua_State* state) {
    return QueueOrder(state, CAIComponent::KIND_JUMP_TO_WAYPOINT, [state](CGameObject& npc, CAIComponent::SCommand& c) {
        const CWayPointObject* waypoint = WaypointArg(state, 3);
        if (waypoint == nullptr) {
            return false;
        }
        c.waypoint = waypoint->GetHandle();
        c.stateRow = StateRow(npc, ScriptNameArg(state, 4));
        return true;
    });
}

namespace {

// The orders whose one operand is a waypoint (and for some a flag).
int QueueWaypointOrder(lua_State* state, int32_t kind, bool withFlag) {
    return QueueOrder(state, kind, [state, withFlag](CGameObject& /*npc*/, CAIComponent::SCommand& c) {
        const CWayPointObject* waypoint = WaypointArg(state, 3);
        if (waypoint == nullptr) {
            return false;
        }
        c.waypoint = waypoint->GetHandle();
        c.flag = withFlag && ScriptFlagArg(state, 4);
        return true;
    });
}

} // namespace

// "NpcCmd_MoveTargetedToWp" (id, command id, waypoint id, flag).
int scriptcommands::NpcCmd_MoveTargetedToWp(lua_State* state) {
    return QueueWaypointOrder(state, CAIComponent::KIND_MOVE_TARGETED_TO_WAYPOINT, true);
}

// "NpcCmd_TurnToWp" (id, command id, waypoint id).
int scriptcommands::NpcCmd_TurnToWp(lua_State* state) {
    return QueueWaypointOrder(state, CAIComponent::KIND_TURN_TO_WAYPOINT, false);
}

// "NpcCmd_TeleportToWp" (id, command id, waypoint id).
int scriptcommands::NpcCmd_TeleportToWp(lua_State* state) {
    return QueueWaypointOrder(state, CAIComponent::KIND_TELEPORT_TO_WAYPOINT, false);
}

// "NpcCmd_DoAction" (id, command id, state name).
int scriptcommands::NpcCmd_DoAction(lua_State* state) {
    return QueueOrder(state, CAIComponent::KIND_DO_ACTION, [state](CGameObject& npc, CAIComponent::SCommand& c) {
        c.stateRow = StateRow(npc, ScriptNameArg(state, 3));
        return true;
    });
}

// "NpcCmd_DoActionAlign" (id, command id, state name, align object id, node name).
int scriptcommands::NpcCmd_DoActionAlign(lua_State* state) {
    return QueueOrder(state, CAIComponent::KIND_DO_ACTION, [state](CGameObject& npc, CAIComponent::SCommand& c) {
        c.stateRow = StateRow(npc, ScriptNameArg(state, 3));
        if (CGameObject* align = NpcArg(state, 4)) {
            c.object = align->GetHandle();
            c.node = NodeOf(*align, ScriptNameArg(state, 5));
        }
        return true;
    });
}

// "NpcCmd_ThrowObject" (id, command id, object id, target id or 0 for the player).
int scriptcommands::NpcCmd_ThrowObject(lua_State* state) {
    return QueueOrder(state, CAIComponent::KIND_THROW_OBJECT, [state](CGameObject& /*npc*/, CAIComponent::SCommand& c) {
        const CLevel* level = GetLevel();
        CGameObject* thrown = NpcArg(state, 3);
        const int32_t targetId = ScriptIntegerArg(state, 4);
        CGameObject* target = targetId == 0 ? level->GetPlayer() : NpcArg(state, 4);
        if (thrown == nullptr || target == nullptr) {
            return false;
        }
        c.object = thrown->GetHandle();
        c.other = target->GetHandle();
        return true;
    });
}

// "NpcCmd_Crouch" (id, command id, flag).
int scriptcommands::NpcCmd_Crouch(lua_State* state) {
    return QueueOrder(state, CAIComponent::KIND_CROUCH, [state](CGameObject& /*npc*/, CAIComponent::SCommand& c) {
        c.flag = ScriptFlagArg(state, 3);
        return true;
    });
}

// "NpcCmd_TeleportToTarget" (id, command id).
int scriptcommands::NpcCmd_TeleportToTarget(lua_State* state) {
    return QueueOrder(state, CAIComponent::KIND_TELEPORT_TO_TARGET,
                      [](CGameObject& /*npc*/, CAIComponent::SCommand& /*c*/) { return true; });
}

// "NpcCmd_CancelAll" (id, force).
int scriptcommands::NpcCmd_CancelAll(lua_State* state) {
    if (CAIComponent* ai = AiOf(NpcArg(state, 1))) {
        ai->CancelAllCommands(ScriptFlagArg(state, 2));
    }
    return 0;
}

// "NpcCmd_TakeCover" (id, command id, cover object id, cover index): the cover point of that index that belongs
// to the cover object, in the cover object's zone; queued only when it is there and nobody holds it.
int scriptcommands::NpcCmd_TakeCover(lua_State* state) {
    return QueueOrder(state, CAIComponent::KIND_TAKE_COVER, [state](CGameObject& npc, CAIComponent::SCommand& c) {
        CGameObject* coverObject = NpcArg(state, 3);
        const CZone* zone = coverObject != nullptr ? coverObject->GetZone() : nullptr;
        const int32_t index = ScriptIntegerArg(state, 4);
        const CCoverPoint* cover = zone != nullptr ? zone->FindCoverPoint(index, coverObject) : nullptr;
        if (cover == nullptr || cover->GetOccupant() != nullptr) {
            return false;
        }
        c.object = coverObject->GetHandle();
        c.coverIndex = index;
        // The target the NPC had when the order was given, and the mark of a script's order.
        if (const auto* soldier = static_cast<const CNPCComponent*>(npc.GetComponent(COMPONENT_NPC))) {
            if (const CGameObject* target = soldier->GetTarget()) {
                c.other = target->GetHandle();
            }
        }
        c.flag = true;
        return true;
    });
}

// "NPCSuperSpeedToWaypoint" (id, waypoint id): the NPC (any zone) dashes to the waypoint at super speed without
// a dash token (it runs there when it may not dash); in a session only the host does.
int scriptcommands::NPCSuperSpeedToWaypoint(lua_State* state) {
    CGameObject* object = ScriptLevelObjectArg(state, 1);
    auto* npc = object != nullptr ? static_cast<CNPCComponent*>(object->GetComponent(COMPONENT_NPC)) : nullptr;
    const CWayPointObject* waypoint = WaypointArg(state, 2);
    const GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (npc == nullptr || waypoint == nullptr || (session != nullptr && !session->IsServer())) {
        return 0;
    }
    // A soldier that may not dash there runs.
    if (!npc->StartSuperSpeedDash(waypoint->GetPosition(), true, true)) {
        npc->RunToPoint(waypoint->GetPosition(), true, true);
    }
    return 0;
}

// --- Queries by the object handle of state-machine scripts; a stale or forged handle answers nothing ------

// "Npc_GetPosture" (object): 0 stand, 1 cover, 2 cover fire, 3 machine gun, 4 high cover, 5 crouch.
int scriptcommands::Npc_GetPosture(lua_State* state) {
    const CGameObject* object = ScriptObjectArg(state, 1);
    const auto* npc =
        object != nullptr ? static_cast<const CNPCComponent*>(object->GetComponent(COMPONENT_NPC)) : nullptr;
    if (npc == nullptr) {
        return 0;
    }
    lua_pushnumber(state, npc->GetPosture());
    return 1;
}

// "Npc_GetAccuracy" (object): 0 to 1.
int scriptcommands::Npc_GetAccuracy(lua_State* state) {
    const CAIComponent* ai = AiOf(ScriptObjectArg(state, 1));
    if (ai == nullptr) {
        return 0;
    }
    lua_pushnumber(state, ai->GetAccuracy());
    return 1;
}

// "Npc_GetAggressiveness" (object): 0 to 100.
int scriptcommands::Npc_GetAggressiveness(lua_State* state) {
    const CAIComponent* ai = AiOf(ScriptObjectArg(state, 1));
    if (ai == nullptr) {
        return 0;
    }
    lua_pushnumber(state, ai->GetAggressiveness());
    return 1;
}
