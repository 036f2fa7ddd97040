#pragma once

#include <cstdint>

// What the player, weapons and damage code asks of the application above it: the game clock by which
// damage histories are stamped, the bullet-time scale, the player's settings (the difficulty the front
// end chose, the all-weapons flag) and the level interface's on-screen controls. The application installs
// one host at start-up (SetPlayerHost); without one the clock reads GetTimeMs, time runs at normal speed,
// the difficulty is the first, the flag is clear and there is no level interface.
class IPlayerHost {
public:
    virtual ~IPlayerHost() = default;

    // The game's time in milliseconds.
    virtual int32_t GetGameTime() const = 0;
    // 1.0 at normal speed; another value while bullet time runs.
    virtual float GetBulletTimeScale() const = 0;
    // The current difficulty index (0, 1 or 2).
    virtual int32_t GetDifficulty() const = 0;
    // The settings' all-weapons flag: every weapon not marked locked is available outside multiplayer.
    virtual bool AreAllWeaponsAvailable() const = 0;
    // The control settings the input reads: the sensitivity multiplier, the invert-look flag and the stored
    // screen orientation code (1 or 3); and the settings' invincibility switch.
    virtual float GetControlSensitivity() const { return 1.0f; }
    virtual void SetControlSensitivity(float /*value*/) {}
    // A level script's bullet time: the scale and how long it lasts.
    virtual void StartBulletTime(int32_t /*durationMs*/, float /*factor*/) {}
    virtual bool IsLookInverted() const { return false; }
    virtual int32_t GetScreenOrientation() const { return 3; }
    virtual bool IsInvulnerable() const { return false; }
    // The duration of the game's current frame in ms (what a shot's launch deals per-second damage over).
    virtual int32_t GetFrameTime() const { return 0; }
    // The settings' aim-assist level (0 off; fresh settings start at 1), the auto-levelling option and the
    // quick-turn switch.
    virtual int32_t GetAimAssistLevel() const { return 1; }
    virtual bool IsAutoLevelingOn() const { return false; }
    virtual bool IsQuickTurnOn() const { return true; }

    // The settings' free-reload (infinite ammunition) flag: in single-player play a reload does not charge
    // the reserve.
    virtual bool IsFreeReload() const { return false; }
    // The settings have the enemies never pick the player as a target.
    virtual bool IsIgnoredByEnemies() const { return false; }
    // The settings' free-powers flag (powers cost no health in single player) and all-powers flag (every
    // special power counts as unlocked).
    virtual bool IsFreePowers() const { return false; }
    virtual bool AreAllPowersUnlocked() const { return false; }
    // The settings allow switching to a weapon picked up in a session.
    virtual bool IsPickupSwitchAllowed() const { return true; }
    // The settings' debug switches: the jetpack never runs out of energy; the player moves through walls.
    virtual bool IsUnlimitedEnergy() const { return false; }
    virtual bool IsNoCollision() const { return false; }

    // The running level's interface of on-screen controls, as a cinematic that lets the player look around
    // uses it. Without a level interface HasLevelInterface answers false and the others do nothing.
    virtual bool HasLevelInterface() const { return false; }
    // Saves the enabled state of every on-screen control on a stack; PopControlsState restores and removes
    // the last one saved.
    virtual void PushControlsState() {}
    virtual void PopControlsState() {}
    // Shows or hides the on-screen controls as the player's state allows.
    virtual void ShowControls(bool /*show*/) {}
    // Enables or disables the look control of the current control scheme and its input state.
    virtual void EnableRotateControl(bool /*enable*/) {}
    // The same for the movement control and for the shoot control.
    virtual void EnableMoveControl(bool /*enable*/) {}
    virtual void EnableShootControl(bool /*enable*/) {}
};

// The installed host, or null. The host stays the installer's; it clears it before it goes.
IPlayerHost* GetPlayerHost();
void SetPlayerHost(IPlayerHost* host);

// The host's answers, or those of no host.
int32_t PlayerGameTime();
float PlayerBulletTimeScale();
int32_t PlayerDifficulty();
bool PlayerAllWeaponsAvailable();
float PlayerControlSensitivity();
bool PlayerLookInverted();
int32_t PlayerScreenOrientation();
bool PlayerInvulnerable();
int32_t PlayerFrameTime();
int32_t PlayerAimAssistLevel();
bool PlayerAutoLevelingOn();
bool PlayerQuickTurnEnabled();
bool PlayerFreeReload();
bool PlayerIgnoredByEnemies();
bool PlayerFreePowers();
bool PlayerAllPowersUnlocked();
// True without a host.
bool PlayerPickupSwitchAllowed();
bool PlayerUnlimitedEnergy();
bool PlayerNoCollision();
