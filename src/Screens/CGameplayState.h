#pragma once

#include "Screens/gxGameState.h"

#include <cstdint>
#include <memory>

class CLevel;

// The state that runs a loaded level: the level loading hands it the finished level, and every frame it
// updates the level with the frame's game time and steps the physics when the physics world has no worker
// of its own. It answers state type 2, by which the frame and the screens know that a level runs. The
// running level belongs to itself (a new level destroys the old one); leaving the state ends the level it
// plays, unless a newer level has replaced it already.
class CGameplayState : public gxGameState {
public:
    static constexpr int kTypeId = 2;

    explicit CGameplayState(std::unique_ptr<CLevel> level);
    ~CGameplayState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    void Exit() override;
    void Update() override;
    void Paint() override {}

    // The level the state plays while it still runs; null once it ended or was replaced.
    CLevel* GetLevel() const;

private:
    void EndLevel();

    CLevel* m_level = nullptr;
    uint32_t m_levelSerial = 0;
};
