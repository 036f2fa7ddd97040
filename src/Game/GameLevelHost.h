#pragma once

#include "Level/ILevelHost.h"

// The application's side of a level's construction, play and teardown: the in-game sprite sheets through
// the sprite manager, the device-motion setting of the player's settings, the level's two text tables of
// the application object, its state stack and its checkpoint save.
class GameLevelHost : public ILevelHost {
public:
    void LoadLevelSprites() override;
    void ApplyDeviceMotionSetting() override;
    void UnloadTutorialSprites() override;
    void UnloadLevelResources() override;
    bool IsTopStateOfKind(int32_t kind) const override;
    void PushMissionCompleteState() override;
    void PushMissionFailedState() override;
    bool SaveLevelCheckpoint() override;
};
