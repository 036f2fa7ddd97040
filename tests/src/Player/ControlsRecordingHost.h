#pragma once

// A level interface for the player's takeover modes: it has an interface and records what a mode asks of the
// controls (saves and restores of their state, whether they are shown, whether the shoot control is on).
#include "Player/IPlayerHost.h"

#include <cstdint>

namespace tests {

class ControlsRecordingHost : public IPlayerHost {
public:
    int32_t GetGameTime() const override { return 0; }
    float GetBulletTimeScale() const override { return 1.0f; }
    int32_t GetDifficulty() const override { return 0; }
    bool AreAllWeaponsAvailable() const override { return false; }
    bool HasLevelInterface() const override { return true; }
    void PushControlsState() override { ++pushes; }
    void PopControlsState() override { ++pops; }
    void ShowControls(bool show) override { controlsShown = show; }
    void EnableShootControl(bool enable) override { shootControl = enable; }

    int pushes = 0;
    int pops = 0;
    bool controlsShown = true;
    bool shootControl = false;
};

} // namespace tests
