#pragma once

#include "HUD/CButton.h"

#include <cstdint>

class CSprite;

// An exclusive drag area that reports how far its finger has moved: its owner consumes the vertical part each
// frame (ConsumeDragDeltaY) and scrolls by it. One finger holds it at a time; the finger keeps reporting when it
// leaves the area, and a finger sliding onto it without pressing it is ignored. With a frame, the frame's
// rectangle at the position is the touch rectangle; it is drawn with its pressed frame while held, and kNoFrame
// draws nothing. The sprite belongs to the sprite cache.
class CDragHandle : public CButton {
public:
    static constexpr int32_t kNoFrame = -1;

    CDragHandle(int32_t x, int32_t y, CSprite* sprite, int32_t frame, int32_t pressedFrame, int32_t soundKind);

    // Holds the handle for the touch unless a finger holds it already; the drag so far is kept.
    void OnTouchBegan(Point point, const void* touch) override;
    // The holding finger's way from where it started (or was last consumed).
    void OnTouchMoved(Point point, const void* touch) override;
    void Paint(int32_t alpha) override;

    // The vertical way moved since the previous call (or the press); the next call counts from here. The
    // horizontal drag keeps counting from the press.
    int16_t ConsumeDragDeltaY();

private:
    CSprite* m_sprite;
    int32_t m_frame;
    int32_t m_pressedFrame;
    // Where the holding finger was last seen.
    Point m_current;
};
