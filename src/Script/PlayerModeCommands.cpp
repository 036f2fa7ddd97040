// The level-script commands that switch the local player between walking and its special control modes.
// Without a level, a player or the mode's component they change nothing.
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Player/CPlayerControlledFlyComponent.h"
#include "Script/LevelScriptCommands.h"

#include <lua.hpp>

namespace {

// The walking player component of the local player.
constexpr int32_t kWalkingPlayerTypeId = 42;
// The player's control modes that walking replaces.
constexpr int32_t kPlayerModeTypeIds[] = {CPlayerControlledFlyComponent::kTypeId};

CGameObject* ModePlayer() {
    CLevel* level = GetLevel();
    return level != nullptr ? level->GetPlayer() : nullptr;
}

} // namespace

// "SwitchToPlayerControlledFly": the walking player off, the controlled descent on.
int scriptcommands::SwitchToPlayerControlledFly(lua_State* /*state*/) {
    CGameObject* player = ModePlayer();
    IComponent* fly = player != nullptr ? player->GetComponent(CPlayerControlledFlyComponent::kTypeId) : nullptr;
    if (fly == nullptr) {
        return 0;
    }
    if (IComponent* walking = player->GetComponent(kWalkingPlayerTypeId)) {
        walking->SetEnabled(false);
    }
    fly->SetEnabled(true);
    return 0;
}

// "SwitchToPlayerOnFoot": every control mode off, the walking player on.
int scriptcommands::SwitchToPlayerOnFoot(lua_State* /*state*/) {
    CGameObject* player = ModePlayer();
    if (player == nullptr) {
        return 0;
    }
    for (const int32_t typeId : kPlayerModeTypeIds) {
        if (IComponent* mode = player->GetComponent(typeId)) {
            mode->SetEnabled(false);
        }
    }
    if (IComponent* walking = player->GetComponent(kWalkingPlayerTypeId)) {
        walking->SetEnabled(true);
    }
    return 0;
}
