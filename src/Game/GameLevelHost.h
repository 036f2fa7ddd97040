#pragma once

#include "Level/ILevelHost.h"

// The application's side of a level's construction, play, restart and teardown: the in-game sprite sheets
// through the sprite manager, the device-motion setting of the player's settings, the level's two text tables
// of the application object, its state stack (the reload and respawn states a restart asks for go on at the
// stack's safe point) and its checkpoint save.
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
    void LoadLevelTextTables(const char* name) override;
    void LoadLevelSprite(const char* fileName) override;
    void DeleteCheckpoint() override;
    void ReloadLevel(const std::string& levelFile) override;
    void RespawnAt(int32_t spawnPointId) override;
    bool ReadCheckpointInMemory() override;
    void PushHackingMinigame(int32_t objectId, const std::string& boardFile) override;
    void ApplyControlsLayout() override;
    void SelectTextTable(int index) override;
    std::string GetText(int32_t textId) const override;
    std::string GetTextKey(int32_t textId) const override;
    int32_t GetTextIdByKey(const char* key) const override;
    bool HasFont(int32_t kind) const override;
    int32_t GetLanguage() const override;
    int32_t GetFrameCounter() const override;
    void SaveProfileValue(int32_t value) override;
    void LoadLevelSection(const SSectionLoad& load) override;
    STimeScale GetTimeScale() const override;
    void SetTimeScale(const STimeScale& scale) override;
    void PushPauseMenuState() override;
    void PushScoreState() override;
    void PushChatBoardState() override;
};
