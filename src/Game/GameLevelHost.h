#pragma once

#include "Level/ILevelHost.h"

// The application's side of a level's construction and teardown: the in-game sprite sheets through the
// sprite manager, the device-motion setting of the player's settings, and the level's two text tables
// of the application object.
class GameLevelHost : public ILevelHost {
public:
    void LoadLevelSprites() override;
    void ApplyDeviceMotionSetting() override;
    void UnloadTutorialSprites() override;
    void UnloadLevelResources() override;
};
