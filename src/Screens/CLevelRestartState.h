#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>

// Restarts the running level in place, over the game-play state and whatever screens are above it (the pause
// menu, the confirmation): the first update only shows the screen; the second resets the level to its
// checkpoint (CLevel::ResetToCheckpoint: nothing of the previous life keeps running, the player comes back
// alive at the spawn point, the checkpoint kept in memory, if any, is read back and the spawn script starts);
// the third pops every state above the game-play state, this one included, and play goes on. Meanwhile it
// paints a black screen with the loading text, whose dots grow with every paint. The music stops while the
// level resets; once play goes on the theme plays again, fading in.
class CLevelRestartState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kLevelRestart;
    // The update on which the level is reset, and the one on which the screens above the level leave.
    static constexpr int32_t kResetUpdate = 2;
    static constexpr int32_t kDoneUpdate = 3;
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
    int32_t m_dots = 0;
};
