// The commands that hold doors open or closed, lock them one by one or all of the level's doors, and lock
// or unlock elevators. An unknown id or an object without the behaviour is left alone.
#include "Level/CLevel.h"
#include "Level/CZoneManager.h"
#include "Objects/CDoorAIComponent.h"
#include "Objects/CElevatorAIComponent.h"
#include "Objects/CGameObject.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"

#include <lua.hpp>

#include <cstdint>
#include <functional>

namespace {

// The door of the id: an object outside zones first, then one of any zone.
CDoorAIComponent* DoorArg(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return nullptr;
    }
    const int32_t id = ScriptIntegerArg(state, 1);
    CGameObject* object = level->GetZoneManager()->FindGlobalObject(id);
    if (object == nullptr) {
        object = level->FindObject(id);
    }
    return object != nullptr ? static_cast<CDoorAIComponent*>(object->GetComponent(COMPONENT_DOOR_AI)) : nullptr;
}

// Every door of the level, active zones or not.
void ForEveryDoor(const std::function<void(CDoorAIComponent&)>& visit) {
    if (CLevel* level = GetLevel()) {
        CDoorAIComponent::ForEachDoor(*level->GetZoneManager(), visit);
    }
}

CElevatorAIComponent* ElevatorArg(lua_State* state) {
    CGameObject* object = ScriptLevelObjectArg(state, 1);
    return object != nullptr ? static_cast<CElevatorAIComponent*>(object->GetComponent(CElevatorAIComponent::kTypeId))
                             : nullptr;
}

} // namespace

// "OpenDoor" (door id, flag): holds the door open, or lets it go; holding it open drops a hold closed.
int scriptcommands::OpenDoor(lua_State* state) {
    if (CDoorAIComponent* door = DoorArg(state)) {
        door->HoldOpen(ScriptFlagArg(state, 2));
    }
    return 0;
}

// "CloseDoor" (door id, flag): holds the door closed, or lets it go; holding it closed drops a hold open.
int scriptcommands::CloseDoor(lua_State* state) {
    if (CDoorAIComponent* door = DoorArg(state)) {
        door->HoldClosed(ScriptFlagArg(state, 2));
    }
    return 0;
}

// "OpenAllDoors" and "CloseAllDoors" (flag): as "OpenDoor" and "CloseDoor" for every door.
int scriptcommands::OpenAllDoors(lua_State* state) {
    const bool on = ScriptFlagArg(state, 1);
    ForEveryDoor([on](CDoorAIComponent& door) { door.HoldOpen(on); });
    return 0;
}

int scriptcommands::CloseAllDoors(lua_State* state) {
    const bool on = ScriptFlagArg(state, 1);
    ForEveryDoor([on](CDoorAIComponent& door) { door.HoldClosed(on); });
    return 0;
}

// "LockDoor" and "UnlockDoor" (door id).
int scriptcommands::LockDoor(lua_State* state) {
    if (CDoorAIComponent* door = DoorArg(state)) {
        door->SetLocked(true);
    }
    return 0;
}

int scriptcommands::UnlockDoor(lua_State* state) {
    if (CDoorAIComponent* door = DoorArg(state)) {
        door->SetLocked(false);
    }
    return 0;
}

// "LockAllDoors" and "UnlockAllDoors".
int scriptcommands::LockAllDoors(lua_State* /*state*/) {
    ForEveryDoor([](CDoorAIComponent& door) { door.SetLocked(true); });
    return 0;
}

int scriptcommands::UnlockAllDoors(lua_State* /*state*/) {
    ForEveryDoor([](CDoorAIComponent& door) { door.SetLocked(false); });
    return 0;
}

// "KeepDoorUnlocked" (door id, flag): the door stays unlocked whatever the enemies do.
int scriptcommands::KeepDoorUnlocked(lua_State* state) {
    if (CDoorAIComponent* door = DoorArg(state)) {
        door->KeepUnlocked(ScriptFlagArg(state, 2));
    }
    return 0;
}

// "LockElevator" (object id): locks an idle elevator at once, a moving one once its ride has ended.
int scriptcommands::LockElevator(lua_State* state) {
    if (CElevatorAIComponent* elevator = ElevatorArg(state)) {
        elevator->Lock();
    }
    return 0;
}

// "UnlockElevator" (object id): the elevator goes idle and forgets a pending lock.
int scriptcommands::UnlockElevator(lua_State* state) {
    if (CElevatorAIComponent* elevator = ElevatorArg(state)) {
        elevator->Unlock();
    }
    return 0;
}
