#pragma once

#include "Level/ILevelHost.h"

#include <cstdint>

namespace tests {

// An application side that does nothing the level asks, for tests that override only what they record.
// The top state counts as the level being played; a checkpoint save is not written.
class QuietLevelHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return true; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
};

} // namespace tests
