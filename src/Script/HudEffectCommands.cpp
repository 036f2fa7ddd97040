// The commands that drive the HUD's flashback picture and frost overlay. The HUD lives in the level's
// interface objects (ILevelUi); without them these commands do nothing.
#include "Level/CLevel.h"
#include "Level/ILevelUi.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"

#include <lua.hpp>

namespace {

ILevelUi* HudUi() {
    const CLevel* level = GetLevel();
    return level != nullptr ? level->GetUi() : nullptr;
}

} // namespace

// "Hud_FlashbackStart" (number, not used): the picture shown, the interface view's controls hidden.
int scriptcommands::Hud_FlashbackStart(lua_State* /*state*/) {
    if (ILevelUi* ui = HudUi()) {
        ui->StartHudFlashback();
    }
    return 0;
}

// "Hud_FlashbackStop" (number, not used): the picture hidden, the view's controls back.
int scriptcommands::Hud_FlashbackStop(lua_State* /*state*/) {
    if (ILevelUi* ui = HudUi()) {
        ui->StopHudFlashback();
    }
    return 0;
}

// "Hud_FlashbackShowPicture" (texture file, duration ms, fade-in ms, fade-out ms).
int scriptcommands::Hud_FlashbackShowPicture(lua_State* state) {
    if (ILevelUi* ui = HudUi()) {
        ui->ShowHudFlashbackPicture(ScriptNameArg(state, 1), ScriptIntegerArg(state, 2), ScriptIntegerArg(state, 3),
                                    ScriptIntegerArg(state, 4));
    }
    return 0;
}

// "HUD_StartFrost" (ms), "HUD_StopFrost" (ms), "HUD_SetFrostMaxFactor" (factor).
int scriptcommands::HUD_StartFrost(lua_State* state) {
    if (ILevelUi* ui = HudUi()) {
        ui->StartHudFrost(ScriptIntegerArg(state, 1));
    }
    return 0;
}

int scriptcommands::HUD_StopFrost(lua_State* state) {
    if (ILevelUi* ui = HudUi()) {
        ui->StopHudFrost(ScriptIntegerArg(state, 1));
    }
    return 0;
}

int scriptcommands::HUD_SetFrostMaxFactor(lua_State* state) {
    if (ILevelUi* ui = HudUi()) {
        ui->SetHudFrostMaxFactor(ScriptFloatArg(state, 1));
    }
    return 0;
}
