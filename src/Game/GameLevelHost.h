#pragma once

#include "Level/ILevelHost.h"

// The application's side of a level's construction and teardown: the in-game sprite sheets through the
// sprite manager, the device-motion setting of the player's settings, and the level's two text tables
// of the application object; the level's text tables, the checkpoint, and the reload and respawn
// states a restart asks for, which the state stack takes at its safe point.
class GameLevelHost : public ILevelHost {
public:
    void LoadLevelSprites() override;
    void ApplyDeviceMotionSetting() override;
    void UnloadTutorialSprites() override;
    void UnloadLevelResources() override;
    void LoadLevelTextTables(const char* name) override;
    void LoadLevelSprite(const char* fileName) override;
    void SaveCheckpoint() override;
    void DeleteCheckpoint() override;
    void ReloadLevel(const std::string& levelFile) override;
    void RespawnAt(int32_t spawnPointId) override;
};
