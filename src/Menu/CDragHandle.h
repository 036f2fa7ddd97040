#pragma once

#include "HUD/CButton.h"

#include <cstdint>

class CSprite;

// An exclusive pad that turns the holding finger's movement into scroll steps: ConsumeDragDeltaY returns the
// vertical way since its last call. With a frame, the frame's rectangle at the position is the touch
// rectangle and painting shows the pressed or the normal frame. The sprite belongs to the sprite cache.
class CDragHandle : public CButton {
public:
    static constexpr int32_t kNoFrame = -1;

    CDragHandle(int32_t x, int32_t y, CSprite* sprite, int32_t frame, int32_t pressedFrame, int32_t soundKind);

    void OnTouchBegan(Point point, const void* touch) override;
    void OnTouchMoved(Point point, const void* touch) override;
    void Paint(int32_t alpha) override;

    // The vertical movement of the holding touch since the previous call (0 when nothing moved); the next
    // call counts from the latest point.
    int32_t ConsumeDragDeltaY();

private:
    CSprite* m_sprite;
    int32_t m_frame;
    int32_t m_pressedFrame;
    // Where the holding touch was last seen, and where the next ConsumeDragDeltaY counts from.
    Point m_latest;
    int16_t m_takenY = 0;
};
