#pragma once

#include "vantor/core/quaternion.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <string>

// A level section read in with the level ("LoadLevelSections"): the level file, the section's bit, and
// the player's place, heading and weapon index kept over the reload.
struct SSectionLoad {
    std::string levelFile;
    uint32_t sectionMask = 0;
    vantor::core::vector3df position;
    vantor::core::quaternion rotation;
    int32_t weapon = 0;
};

// What the level asks of the application above it while it is built, played, restarted and torn down: the
// sprite sheets that live as long as a level, the level's text tables, the device-motion setting of the
// player's options, the checkpoint save, the screens that end a mission and the states a restart asks for.
// The application installs one host at start-up (SetLevelHost); without one these steps do nothing.
class ILevelHost {
public:
    virtual ~ILevelHost() = default;

    // The in-game sprite sheets: "Chatboard.bsprite" and "controls.bsprite"; when both loaded and in a
    // multiplayer session "kill_signature.bsprite" and, when that loaded, "game_actions_icons.bsprite";
    // in every case "hud3d.bsprite".
    virtual void LoadLevelSprites() = 0;
    // Device motion on or off as the player's tilt setting says.
    virtual void ApplyDeviceMotionSetting() = 0;
    // The sheets of the tutorial and the upgrades screen ("tutorial.bsprite", "upgrades.bsprite").
    virtual void UnloadTutorialSprites() = 0;
    // The level's text tables and the in-game sprite sheets with the HUD's fonts.
    virtual void UnloadLevelResources() = 0;

    // The game's state stack: whether its top state is of that kind (2: the level being played).
    virtual bool IsTopStateOfKind(int32_t kind) const = 0;
    // Pushes the mission-complete state (with an empty text) or the mission-failed state over the level.
    virtual void PushMissionCompleteState() = 0;
    virtual void PushMissionFailedState() = 0;
    // Saves the level checkpoint ("../Documents/a9.dat"); false when it was not written.
    virtual bool SaveLevelCheckpoint() = 0;

    // --- Start-up and restart ---------------------------------------------------------------------------
    // The level's text tables: the texts of that name in the current language with the NPC barks, and the
    // same as name tables; then the main table is selected again.
    virtual void LoadLevelTextTables(const char* /*name*/) {}
    // Loads a sprite sheet that lives as long as the level ("tutorial.bsprite").
    virtual void LoadLevelSprite(const char* /*fileName*/) {}
    // Deletes the checkpoint save of the running game.
    virtual void DeleteCheckpoint() {}
    // The top game-play state gives way to a loading state for the level file. The change happens at the
    // state stack's safe point after the frame's update, never under the caller's feet.
    virtual void ReloadLevel(const std::string& /*levelFile*/) {}
    // A respawn state over the game-play state puts the player back at the spawn point.
    virtual void RespawnAt(int32_t /*spawnPointId*/) {}
    // Reads the checkpoint the game keeps in memory back into the running level (its body, the player's state
    // and the front end's part); false when there is none or the level refused it.
    virtual bool ReadCheckpointInMemory() { return false; }
    // The hacking minigame of an interactive object over the game-play state, reading its board file; when it
    // ends it posts EvMinigame with the result and the object's id.
    virtual void PushHackingMinigame(int32_t /*objectId*/, const std::string& /*boardFile*/) {}
    // Reads the player's options again and applies the saved controls layout (or the screen's default one) to
    // the running level.
    virtual void ApplyControlsLayout() {}

    // --- Texts --------------------------------------------------------------------------------------------
    // The text tables: the main one, the level's texts and the level's names (its speakers).
    static constexpr int kMainTextTable = 0;
    static constexpr int kLevelTextTable = 1;
    static constexpr int kLevelNameTable = 2;
    // Makes text table 0 (the main one), 1 or 2 (the level's) the current one.
    virtual void SelectTextTable(int /*index*/) {}
    // The text of a text id in the current table; empty when there is none.
    virtual std::string GetText(int32_t /*textId*/) const { return {}; }
    // The "STR_" key of a text id in the current table; empty when there is none.
    virtual std::string GetTextKey(int32_t /*textId*/) const { return {}; }
    // The text id of a "STR_" key in the current table; -1 when none.
    virtual int32_t GetTextIdByKey(const char* /*key*/) const { return -1; }
    // The game's current language index (1 is French).
    virtual int32_t GetLanguage() const { return 0; }
    // Whether the font of a text kind (0 big, 1 medium, 2 small) is loaded.
    virtual bool HasFont(int32_t /*kind*/) const { return true; }
    // Whether the device can run the post effects (without them the level's LOD distances are halved).
    virtual bool IsPostProcessingAvailable() const { return true; }
    // The game's frame counter (advanced by 2 every frame); 0 without a game.
    virtual int32_t GetFrameCounter() const { return 0; }
    // Writes the value field of the profile save (a resumed game reads the sections it names).
    virtual void SaveProfileValue(int32_t /*value*/) {}
    // Replaces the game-play screen by the loading screen of the section load.
    virtual void LoadLevelSection(const SSectionLoad& /*load*/) {}

    // --- Time scale and pause ------------------------------------------------------------------------------
    // The game's time scale: the current factor of the frame's game time, the bullet time left (ms) and the
    // ramp's target and start factors. The slow-motion power sets the ramp; the level's slow motion runs it.
    struct STimeScale {
        float current = 1.0f;
        int32_t bulletTimeLeftMs = 0;
        float target = 1.0f;
        float start = 1.0f;
    };
    virtual STimeScale GetTimeScale() const { return {}; }
    virtual void SetTimeScale(const STimeScale& /*scale*/) {}
    // Pushes the pause screen on the game's state stack.
    virtual void PushPauseMenuState() {}
    // Pushes the live score screen of a multiplayer match on the game's state stack.
    virtual void PushScoreState() {}
    // Pushes the quick-chat board of a multiplayer match on the game's state stack.
    virtual void PushChatBoardState() {}
};

// The installed host, or null. The host stays the installer's; it clears it before it goes.
ILevelHost* GetLevelHost();
void SetLevelHost(ILevelHost* host);
// The text of a string id through the host; empty for a negative id or without a host.
std::string GetLevelHostText(int32_t textId);
