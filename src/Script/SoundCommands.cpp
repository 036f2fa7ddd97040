// The commands by which level scripts start and stop music and sounds, the particle effects of objects and the
// height-fog colour of an object. Sound names go through the sound manager's ids; a negative id is no sound.
#include "Level/CLevel.h"
#include "Level/CWayPointObject.h"
#include "Level/CZoneManager.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Script/LevelScriptCommands.h"
#include "Script/ScriptCommandArgs.h"
#include "Script/ScriptCommandLookups.h"
#include "Sound/CSoundManager.h"

#include <lua.hpp>

#include <string>

namespace {

constexpr int kSoundDefaultFadeMs = 4000;
// The sound's own loop setting.
constexpr int kOwnLoop = -1;

int32_t SoundIdArg(const CSoundManager& sound, lua_State* state, int index) {
    return sound.GetSoundId(std::string(ScriptTextArg(state, index)));
}

// An optional fade argument: its value when given, the default otherwise.
int32_t FadeArg(lua_State* state, int index, int32_t absent) {
    return lua_gettop(state) >= index ? ScriptIntegerArg(state, index) : absent;
}

// The player's object for id 0, else the object of the id in an active zone.
CGameObject* EffectObject(lua_State* state) {
    CLevel* level = GetLevel();
    if (level == nullptr) {
        return nullptr;
    }
    const int32_t id = ScriptIntegerArg(state, 1);
    return id == 0 ? level->GetPlayer() : level->FindObjectInActiveZones(id);
}

CEffectsComponent* EffectsOf(CGameObject* object) {
    return object != nullptr ? dynamic_cast<CEffectsComponent*>(object->GetComponent(COMPONENT_EFFECTS)) : nullptr;
}

} // namespace

// "StartMusic" (name, loop, fade-in = 0): a music already playing goes on untouched; otherwise it starts and the
// level records it as its music.
int scriptcommands::StartMusic(lua_State* state) {
    CSoundManager* sound = CSoundManager::Get();
    if (sound == nullptr) {
        return 0;
    }
    int32_t soundId = SoundIdArg(*sound, state, 1);
    if (sound->IsSoundIdPlaying(soundId)) {
        return 0;
    }
    const bool loop = ScriptFlagArg(state, 2);
    sound->PlaySound(soundId, loop ? 1 : 0, FadeArg(state, 3, 0), false);
    if (CLevel* level = GetLevel()) {
        level->GetMusic() = {soundId, loop};
    }
    return 0;
}

// "StopMusic" (name, fade-out).
int scriptcommands::StopMusic(lua_State* state) {
    CSoundManager* sound = CSoundManager::Get();
    const int32_t soundId = sound != nullptr ? SoundIdArg(*sound, state, 1) : -1;
    if (soundId >= 0) {
        sound->StopSoundAll(soundId, ScriptIntegerArg(state, 2));
    }
    return 0;
}

// "StartSound" (name, loop, fade-in = 4000, unscaled pitch).
int scriptcommands::StartSound(lua_State* state) {
    if (CSoundManager* sound = CSoundManager::Get()) {
        int32_t soundId = SoundIdArg(*sound, state, 1);
        sound->PlaySound(soundId, ScriptFlagArg(state, 2) ? 1 : 0, FadeArg(state, 3, kSoundDefaultFadeMs),
                              ScriptFlagArg(state, 4));
    }
    return 0;
}

// "StartSoundFromEvent" (music layer name, fade-in = 4000): the layer with its own loop setting.
int scriptcommands::StartSoundFromEvent(lua_State* state) {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->PlayMusic(std::string(ScriptTextArg(state, 1)), kOwnLoop, FadeArg(state, 2, kSoundDefaultFadeMs));
    }
    return 0;
}

// "StartSoundAtWaypoint" (name, waypoint id, loop, fade-in = 0): at the waypoint, or without a place when the
// level has no such waypoint.
int scriptcommands::StartSoundAtWaypoint(lua_State* state) {
    CSoundManager* sound = CSoundManager::Get();
    if (sound == nullptr) {
        return 0;
    }
    int32_t soundId = SoundIdArg(*sound, state, 1);
    const CWayPointObject* waypoint = ScriptWaypointIdArg(state, 2);
    const int loop = ScriptFlagArg(state, 3) ? 1 : 0;
    const int32_t fadeMs = FadeArg(state, 4, 0);
    if (waypoint != nullptr) {
        // The emitter is not kept: the sound plays out by itself.
        sound->PlaySound3D(soundId, waypoint->GetPosition(), loop, fadeMs);
    } else {
        sound->PlaySound(soundId, loop, fadeMs, false);
    }
    return 0;
}

// "StopSound" (name, fade-out = 4000).
int scriptcommands::StopSound(lua_State* state) {
    CSoundManager* sound = CSoundManager::Get();
    const int32_t soundId = sound != nullptr ? SoundIdArg(*sound, state, 1) : -1;
    if (soundId >= 0) {
        sound->StopSoundAll(soundId, FadeArg(state, 2, kSoundDefaultFadeMs));
    }
    return 0;
}

// "StopSoundFromEvent" (music layer name, fade-out = 4000).
int scriptcommands::StopSoundFromEvent(lua_State* state) {
    if (CSoundManager* sound = CSoundManager::Get()) {
        sound->StopMusic(std::string(ScriptTextArg(state, 1)), FadeArg(state, 2, kSoundDefaultFadeMs));
    }
    return 0;
}

// "SetInteractiveMusicState" (name, state name): the sound of that label, or the stream of that file name.
int scriptcommands::SetInteractiveMusicState(lua_State* state) {
    if (CSoundManager* sound = CSoundManager::Get()) {
        const std::string name(ScriptTextArg(state, 1));
        const std::string musicState(ScriptTextArg(state, 2));
        sound->SetMusicState(sound->GetSoundId(name), CSoundManager::kNoEmitter, musicState);
        sound->SetStreamMusicState(name, musicState);
    }
    return 0;
}

// "StartEffect" (object id, 0 for the player; effect index).
int scriptcommands::StartEffect(lua_State* state) {
    if (CEffectsComponent* effects = EffectsOf(EffectObject(state))) {
        effects->StartEffect(ScriptIntegerArg(state, 2), false);
    }
    return 0;
}

// "StopEffect" (object id, 0 for the player; effect index).
int scriptcommands::StopEffect(lua_State* state) {
    if (CEffectsComponent* effects = EffectsOf(EffectObject(state))) {
        effects->StopEffect(ScriptIntegerArg(state, 2));
    }
    return 0;
}
