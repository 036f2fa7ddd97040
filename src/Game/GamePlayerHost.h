#pragma once

#include "Player/IPlayerHost.h"

// The application's answers to the player, weapons and damage code: the application object's game time
// and bullet-time scale, the difficulty, all-weapons, control and invincibility settings of the player, and
// the running level's on-screen controls; whether the enemies leave the player alone.
class GamePlayerHost : public IPlayerHost {
public:
    int32_t GetGameTime() const override;
    float GetBulletTimeScale() const override;
    int32_t GetDifficulty() const override;
    bool AreAllWeaponsAvailable() const override;
    float GetControlSensitivity() const override;
    void SetControlSensitivity(float value) override;
    void StartBulletTime(int32_t durationMs, float factor) override;
    bool IsLookInverted() const override;
    int32_t GetScreenOrientation() const override;
    bool IsInvulnerable() const override;
    int32_t GetFrameTime() const override;
    int32_t GetAimAssistLevel() const override;
    bool IsAutoLevelingOn() const override;
    bool IsIgnoredByEnemies() const override;
    bool AreAllPowersUnlocked() const override;
    bool IsPickupSwitchAllowed() const override;
    bool HasLevelInterface() const override;
    void PushControlsState() override;
    void PopControlsState() override;
    void ShowControls(bool show) override;
    void EnableRotateControl(bool enable) override;
    void EnableMoveControl(bool enable) override;
    void EnableShootControl(bool enable) override;
};
