#pragma once

#include "Screens/gxGameState.h"

#include <memory>

class CLevel;

// The state that runs a loaded level: the level loading hands it the finished level, and every frame it
// updates the level with the frame's game time and steps the physics when the physics world has no worker
// of its own. It answers state type 2, by which the frame and the screens know that a level runs. It owns
// the level: leaving the state ends the level.
class CGameplayState : public gxGameState {
public:
    static constexpr int kTypeId = 2;

    explicit CGameplayState(std::unique_ptr<CLevel> level);
    ~CGameplayState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    void Exit() override;
    void Update() override;
    void Paint() override {}

    CLevel* GetLevel() const { return m_level.get(); }

private:
    std::unique_ptr<CLevel> m_level;
};
