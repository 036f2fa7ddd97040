#pragma once

#include "Screens/gxGameState.h"

#include <cstdint>

// Puts the player back into the running level at a spawn point, over the game-play state: on its first
// frame the level resets its per-life state, the player comes back alive at the spawn point, the checkpoint
// kept in memory (if any) is read back and the spawn script starts; then the state leaves and play goes on
// below it.
class CRespawnState : public gxGameState {
public:
    static constexpr int kTypeId = 39;

    explicit CRespawnState(int32_t spawnPointId) : m_spawnPointId(spawnPointId) {}

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    void Update() override;
    void Paint() override {}

    int32_t GetSpawnPointId() const { return m_spawnPointId; }

private:
    int32_t m_spawnPointId;
    bool m_done = false;
};
