#pragma once

#include "Screens/gxGameState.h"

#include <cstdint>

// Puts the player back into the running level at a spawn point, over the game-play state: on its first
// frame the level resets itself to its checkpoint (CLevel::ResetToCheckpoint: nothing of the previous life
// keeps running, the player comes back alive at the spawn point, the checkpoint kept in memory, if any, is read
// back and the spawn script starts); then the state leaves and play goes on below it. Meanwhile it paints a
// black screen with the loading text, whose dots grow with every paint.
class CRespawnState : public gxGameState {
public:
    static constexpr int kTypeId = 39;
    // The loading text's string id and font (medium), its anchor (right and bottom), and its margins from
    // the screen's right and bottom edges in units of the vertical scale.
    static constexpr int32_t kLoadingStringId = 299;
    static constexpr int kLoadingFont = 1;
    static constexpr int32_t kLoadingAnchor = 0x21;
    static constexpr float kLoadingRightMargin = 15.0f;
    static constexpr float kLoadingBottomMargin = 20.0f;
    static constexpr int32_t kMaxDots = 3;

    explicit CRespawnState(int32_t spawnPointId) : m_spawnPointId(spawnPointId) {}

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    void Update() override;
    void Paint() override;

    int32_t GetSpawnPointId() const { return m_spawnPointId; }
    // The dots the next paint adds to the loading text (0 to kMaxDots).
    int32_t GetDots() const { return m_dots; }

private:
    int32_t m_spawnPointId;
    bool m_done = false;
    int32_t m_dots = 0;
};
