#pragma once

#include <cstdint>

// What the level asks of the application above it while it is built, played and torn down: the sprite
// sheets that live as long as a level, the level's text tables, the device-motion setting of the player's
// options, the checkpoint save and the screens that end a mission. The application installs one host at
// start-up (SetLevelHost); without one these steps do nothing.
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
};

// The installed host, or null. The host stays the installer's; it clears it before it goes.
ILevelHost* GetLevelHost();
void SetLevelHost(ILevelHost* host);
