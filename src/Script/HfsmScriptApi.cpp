/*
 * Ties the script names of the state-machine and actor commands to their C++ functions and puts
 * them on the script host, together with two tables of named numbers. RegisterLevelScriptApi calls
 * the registration as one of its later steps, after the level commands and their own tables. The
 * data is constant and the functions keep no state between calls, so the one thing needed
 * beforehand is a script host. The named numbers go through RegisterScriptConstants, which fetches
 * the host again for itself.
 */
#include "Script/HfsmScriptApi.h"

#include "Script/CScriptManager.h"
#include "Script/LevelScriptCommands.h"

#include <cstddef>
#include <iterator>

namespace {

// The state-machine and actor table; the number after each entry is its order. Scripts address objects
// in it by handle number (CHandleTable), never by address.
constexpr SScriptCommandEntry kHfsmScriptCommands[] = {
    {"HFSM_SetState", scriptcommands::HFSM_SetState},                                   // 0
    {"HFSM_SetSubState", scriptcommands::HFSM_SetSubState},                             // 1
    {"Actor_SetPatrolArea", scriptcommands::Actor_SetPatrolArea},                       // 2
    {"Actor_GetPatrolRandomPoint", scriptcommands::Actor_GetPatrolRandomPoint},         // 3
    {"Actor_MoveInPosition", scriptcommands::Actor_MoveInPosition},                     // 4
    {"Actor_HasPendingMovementOrder", scriptcommands::Actor_HasPendingMovementOrder},   // 5
    {"Actor_HasMovementOrder", scriptcommands::Actor_HasMovementOrder},                 // 6
    {"Actor_IsExecutingMovementOrder", scriptcommands::Actor_IsExecutingMovementOrder}, // 7
    {"Actor_CancelAllMovementOrders", scriptcommands::Actor_CancelAllMovementOrders},   // 8
    {"Actor_GetCurrentTarget", scriptcommands::Actor_GetCurrentTarget},                 // 9
    {"Actor_GetPreferredRange", scriptcommands::Actor_GetPreferredRange},               // 10
    {"Actor_IsTargetInRange", scriptcommands::Actor_IsTargetInRange},                   // 11
    {"Actor_GetPositionAroundTarget", scriptcommands::Actor_GetPositionAroundTarget},   // 12
    {"Actor_LockCurrentTarget", scriptcommands::Actor_LockCurrentTarget},               // 13
    {"Actor_PushMovementOrder", scriptcommands::Actor_PushMovementOrder},               // 14
    {"Actor_SetAnimState", scriptcommands::Actor_SetAnimState},                         // 15
    {"Actor_IsAttacking", scriptcommands::Actor_IsAttacking},                           // 16
    {"Actor_CanAttack", scriptcommands::Actor_CanAttack},                               // 17
    {"Actor_CanEvade", scriptcommands::Actor_CanEvade},                                 // 18
    {"Actor_DoAttack", scriptcommands::Actor_DoAttack},                                 // 19
    {"Actor_CancelAttack", scriptcommands::Actor_CancelAttack},                         // 20
    {"Actor_GetAttackTicket", scriptcommands::Actor_GetAttackTicket},                   // 21
    {"Actor_ReleaseAttackTicket", scriptcommands::Actor_ReleaseAttackTicket},           // 22
    {"Actor_KeepTargetInSight", scriptcommands::Actor_KeepTargetInSight},               // 23
    {"Actor_GetZDistance", scriptcommands::Actor_GetZDistance},                         // 24
    {"Actor_IsFacingTarget", scriptcommands::Actor_IsFacingTarget},                     // 25
    {"Actor_GetTargetDamageRate", scriptcommands::Actor_GetTargetDamageRate},           // 26
    {"Actor_GetClosestWayPoint", scriptcommands::Actor_GetClosestWayPoint},             // 27
    {"Actor_GetClosestObject", scriptcommands::Actor_GetClosestObject},                 // 28
    {"Actor_GetStartSpawn", scriptcommands::Actor_GetStartSpawn},                       // 29
    {"Actor_SetStartSpawn", scriptcommands::Actor_SetStartSpawn},                       // 30
    {"Actor_GetIDFromPtr", scriptcommands::Actor_GetIDFromPtr},                         // 31
    {"Actor_GetPtrFromID", scriptcommands::Actor_GetPtrFromID},                         // 32
    {"Actor_HasPatrolPoint", scriptcommands::Actor_HasPatrolPoint},                     // 33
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

// The result is a view into the constant table, which lives as long as the program, so a caller
// may keep it. It needs no script host and no earlier registration. An entry's index is its order:
// element 9 is "Actor_GetCurrentTarget".
std::span<const SScriptCommandEntry> GetHfsmScriptCommands() {
    return kHfsmScriptCommands;
}

void RegisterHfsmScriptApi() {
    CScriptManager* host = CScriptManager::GetInstance();
    // Without a host the function leaves before both loops and tables, and the caller gets no sign
    // of it.
    if (host == nullptr) {
        return;
    }
    // Stops the build when an entry is added or removed without changing this count, which is the
    // moment to renumber the order comments. Only the count is checked: two swapped entries still
    // pass.
    static_assert(std::size(kHfsmScriptCommands) == 34);
    static_assert(std::size(kMovementOrders) == 9);
    for (const SScriptCommandEntry& command : kHfsmScriptCommands) {
        host->RegisterCommand(command);
    }
    // The 7 does not limit what is stored: the helper loops over the array itself, so "DiveAttack"
    // (8) and "Patrol" (9) are set like the rest.
    RegisterScriptConstants("MO", kMovementOrders, 7);
    // These numbers begin at 0, those of "MO" at 1. Lua treats 0 as true, so a script has to
    // compare an event with HFSM.EventDeath and cannot use the number itself as a condition.
    RegisterScriptConstants("HFSM", kHfsmEvents, 2);
}
