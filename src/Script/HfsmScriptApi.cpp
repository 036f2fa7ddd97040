#include "Script/HfsmScriptApi.h"

#include "Script/CScriptManager.h"
#include "Script/LevelScriptCommands.h"

#include <cstddef>
#include <iterator>

namespace {

// The state-machine and actor table; the number after each entry is its order. Scripts address objects
// in it by handle number (CHandleTable), never by address.
constexpr SScriptCommandEntry kHfsmScriptCommands[] = {
    {"HFSM_SetState", scriptcommands::NotBuiltYet},                  // 0
    {"HFSM_SetSubState", scriptcommands::NotBuiltYet},               // 1
    {"Actor_SetPatrolArea", scriptcommands::NotBuiltYet},            // 2
    {"Actor_GetPatrolRandomPoint", scriptcommands::NotBuiltYet},     // 3
    {"Actor_MoveInPosition", scriptcommands::NotBuiltYet},           // 4
    {"Actor_HasPendingMovementOrder", scriptcommands::NotBuiltYet},  // 5
    {"Actor_HasMovementOrder", scriptcommands::NotBuiltYet},         // 6
    {"Actor_IsExecutingMovementOrder", scriptcommands::NotBuiltYet}, // 7
    {"Actor_CancelAllMovementOrders", scriptcommands::NotBuiltYet},  // 8
    {"Actor_GetCurrentTarget", scriptcommands::NotBuiltYet},         // 9
    {"Actor_GetPreferredRange", scriptcommands::NotBuiltYet},        // 10
    {"Actor_IsTargetInRange", scriptcommands::NotBuiltYet},          // 11
    {"Actor_GetPositionAroundTarget", scriptcommands::NotBuiltYet},  // 12
    {"Actor_LockCurrentTarget", scriptcommands::NotBuiltYet},        // 13
    {"Actor_PushMovementOrder", scriptcommands::NotBuiltYet},        // 14
    {"Actor_SetAnimState", scriptcommands::NotBuiltYet},             // 15
    {"Actor_IsAttacking", scriptcommands::NotBuiltYet},              // 16
    {"Actor_CanAttack", scriptcommands::NotBuiltYet},                // 17
    {"Actor_CanEvade", scriptcommands::NotBuiltYet},                 // 18
    {"Actor_DoAttack", scriptcommands::NotBuiltYet},                 // 19
    {"Actor_CancelAttack", scriptcommands::NotBuiltYet},             // 20
    {"Actor_GetAttackTicket", scriptcommands::NotBuiltYet},          // 21
    {"Actor_ReleaseAttackTicket", scriptcommands::NotBuiltYet},      // 22
    {"Actor_KeepTargetInSight", scriptcommands::NotBuiltYet},        // 23
    {"Actor_GetZDistance", scriptcommands::NotBuiltYet},             // 24
    {"Actor_IsFacingTarget", scriptcommands::NotBuiltYet},           // 25
    {"Actor_GetTargetDamageRate", scriptcommands::NotBuiltYet},      // 26
    {"Actor_GetClosestWayPoint", scriptcommands::NotBuiltYet},       // 27
    {"Actor_GetClosestObject", scriptcommands::NotBuiltYet},         // 28
    {"Actor_GetStartSpawn", scriptcommands::NotBuiltYet},            // 29
    {"Actor_SetStartSpawn", scriptcommands::NotBuiltYet},            // 30
    {"Actor_GetIDFromPtr", scriptcommands::Actor_GetIDFromPtr},      // 31
    {"Actor_GetPtrFromID", scriptcommands::Actor_GetPtrFromID},      // 32
    {"Actor_HasPatrolPoint", scriptcommands::NotBuiltYet},           // 33
};

// "MO": the movement-order types. Its table is made with room for 7 keys and grows to take all 9.
constexpr SScriptConstant kMovementOrders[] = {
    {"MoveInTargetRange", 1}, {"ChooseLineofFire", 2},    {"MoveInWayPoint", 3}, {"MoveToObject", 4}, {"Evade", 5},
    {"MoveAroundTarget", 6},  {"MoveInDiveAttackPos", 7}, {"DiveAttack", 8},     {"Patrol", 9},
};

// "HFSM": the events of a state machine.
constexpr SScriptConstant kHfsmEvents[] = {
    {"EventDeath", 0},
    {"EventHurt", 1},
};

} // namespace

std::span<const SScriptCommandEntry> GetHfsmScriptCommands() {
    return kHfsmScriptCommands;
}

void RegisterHfsmScriptApi() {
    CScriptManager* host = CScriptManager::GetInstance();
    if (host == nullptr) {
        return;
    }
    static_assert(std::size(kHfsmScriptCommands) == 34);
    static_assert(std::size(kMovementOrders) == 9);
    for (const SScriptCommandEntry& command : kHfsmScriptCommands) {
        host->RegisterFunction(command.name, command.function);
    }
    RegisterScriptConstants("MO", kMovementOrders, 7);
    RegisterScriptConstants("HFSM", kHfsmEvents, 2);
}
