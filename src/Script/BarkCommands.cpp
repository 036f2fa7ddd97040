// The bark commands of level scripts: a bark on the script channel, and switching the soldiers' own barks.
#include "AI/NPCBarksManager.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

// "PlayNPCBark" (bark id, speaker id; negative: the nearest enemy on the player that may say it). A speaker id
// that finds no object in the active zones plays nothing.
int scriptcommands::PlayNPCBark(lua_State* state) {
    NPCBarksManager* barks = NPCBarksManager::Get();
    if (barks == nullptr) {
        return 0;
    }
    const int32_t barkId = ScriptIntegerArg(state, 1);
    const int32_t speakerId = ScriptIntegerArg(state, 2);
    CGameObject* speaker = nullptr;
    if (speakerId >= 0) {
        const CLevel* level = GetLevel();
        speaker = level != nullptr ? level->FindObjectInActiveZones(speakerId) : nullptr;
        if (speaker == nullptr) {
            return 0;
        }
    }
    barks->PlayScriptBark(barkId, speaker);
    return 0;
}

// "EnableAiNPCBarks" / "DisableAiNPCBarks" (): the barks game code raises are heard again, or ignored.
int scriptcommands::EnableAiNPCBarks(lua_State* /*state*/) {
    if (NPCBarksManager* barks = NPCBarksManager::Get()) {
        barks->SetAiBarksOff(false);
    }
    return 0;
}

int scriptcommands::DisableAiNPCBarks(lua_State* /*state*/) {
    if (NPCBarksManager* barks = NPCBarksManager::Get()) {
        barks->SetAiBarksOff(true);
    }
    return 0;
}
