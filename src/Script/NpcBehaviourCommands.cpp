// The NPC commands of level scripts that reach the soldier's own behaviour: the bullets its weapons fire, its
// custom idle row and the attacks its behaviour scripts order.
#include "AI/CNPCComponent.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Script/CScriptThread.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

namespace {

// The NPC behaviour of the active zones' object whose id is the argument; null without either.
CNPCComponent* NpcBehaviourArg(lua_State* state, int index) {
    CGameObject* object = ScriptActiveObjectArg(state, index);
    return object != nullptr ? static_cast<CNPCComponent*>(object->GetComponent(COMPONENT_NPC)) : nullptr;
}

} // namespace

// "Npc_SetCustomIdleState" (id, state name; none: the NPC's own idle).
int scriptcommands::Npc_SetCustomIdleState(lua_State* state) {
    if (CNPCComponent* npc = NpcBehaviourArg(state, 1)) {
        npc->SetCustomIdleRow(ScriptNameArg(state, 2));
    }
    return 0;
}

// "NpcAction_Attack" (object handle, state name, flag not used): the NPC plays the attack row and the calling
// thread is held (wait request 5) until its NPC lets it go on. A stale or forged handle does nothing.
int scriptcommands::NpcAction_Attack(lua_State* state) {
    CGameObject* object = ScriptObjectArg(state, 1);
    auto* npc = object != nullptr ? static_cast<CNPCComponent*>(object->GetComponent(COMPONENT_NPC)) : nullptr;
    if (npc == nullptr) {
        return 0;
    }
    npc->SetScriptAttack(ScriptNameArg(state, 2));
    lua_settop(state, 0);
    lua_pushnumber(state, CScriptThread::STATE_HELD);
    return lua_yield(state, 1);
}

// "Npc_SetAttackBehavior" (object handle, behaviour name): the NPC starts that behaviour of its template at its
// next update. A stale or forged handle does nothing.
int scriptcommands::Npc_SetAttackBehavior(lua_State* state) {
    CGameObject* object = ScriptObjectArg(state, 1);
    auto* npc = object != nullptr ? static_cast<CNPCComponent*>(object->GetComponent(COMPONENT_NPC)) : nullptr;
    if (npc != nullptr) {
        npc->SetAttackBehavior(ScriptNameArg(state, 2));
    }
    return 0;
}

// "Npc_SetBulletType" (id, weapon index, template id): that weapon of the NPC fires the template's projectile
// from now on (a negative id gives it back its own); an index past the weapon list does nothing.
int scriptcommands::Npc_SetBulletType(lua_State* state) {
    if (CNPCComponent* npc = NpcBehaviourArg(state, 1)) {
        // A negative index reads as a huge unsigned one: past the list.
        npc->SetBulletType(static_cast<uint32_t>(ScriptIntegerArg(state, 2)), ScriptIntegerArg(state, 3));
    }
    return 0;
}
