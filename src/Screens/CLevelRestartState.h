#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>

// Restarts the running level in place, over the game-play state and whatever screens are above it (the pause
// menu, the confirmation): the first update only shows the screen; the second stores the spawn point in the
// level, opens the cut-scene bars, stops the sounds and sets the level time back to its start, and from then
// on asks the level once per update whether it holds the restart back; the update after a "no" pops every
// state above the game-play state, this one included, then restarts the level from its checkpoint
// (CLevel::RestartFromCheckpoint: the transient layers clear, nothing of the previous life keeps running, the
// player comes back alive at the spawn point, the checkpoint kept in memory, if any, is read back and the spawn
// script starts) and plays the theme again. Meanwhile it paints a black screen with the loading text, whose
// dots grow with every paint. The music stops while the level restarts.
class CLevelRestartState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kLevelRestart;
    // The update that stops the sounds and the bars; the level restarts once it is not busy (the third update).
    static constexpr int32_t kStopUpdate = 2;
    // The loading text's string id and font (medium), its anchor (right and bottom), and its margins from
    // the screen's right and bottom edges in units of the vertical scale.
    static constexpr int32_t kLoadingStringId = 299;
    static constexpr int kLoadingFont = 1;
    static constexpr int32_t kLoadingAnchor = 0x21;
    static constexpr float kLoadingRightMargin = 15.0f;
    static constexpr float kLoadingBottomMargin = 20.0f;
    static constexpr int32_t kMaxDots = 3;
    // The game's frame rate while the level resets (a 1 ms frame) and for play.
    static constexpr int32_t kResetFrameRate = 1000;
    static constexpr int32_t kPlayFrameRate = 20;

    explicit CLevelRestartState(int32_t spawnPointId) : m_spawnPointId(spawnPointId) {}

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // The music group stops.
    int Enter() override;
    void Update() override;
    void Paint() override;
    // The play frame rate back.
    void Exit() override;

    int32_t GetSpawnPointId() const { return m_spawnPointId; }
    int32_t GetUpdates() const { return m_updates; }
    // The dots the next paint adds to the loading text (0 to kMaxDots).
    int32_t GetDots() const { return m_dots; }

private:
    int32_t m_spawnPointId;
    // Updates since the state was pushed; it stops counting once done.
    int32_t m_updates = 0;
    bool m_levelBusy = false;
    bool m_done = false;
    int32_t m_dots = 0;
};
