#pragma once

#include "HUD/SpriteClipRect.h"

#include <cstdint>

// The HUD's 2-D painting besides sprite frames: filled rectangles and text in one of the sprite manager's font
// kinds. Painting goes through the one painter in force: the game's own fills with the video driver's 2-D
// material; another painter can be put in its place (a frame's painting can so be recorded).
class CPainter2D {
public:
    CPainter2D() = default;
    CPainter2D(const CPainter2D&) = delete;
    CPainter2D& operator=(const CPainter2D&) = delete;
    virtual ~CPainter2D() = default;

    // The painter in force: the one installed, else the game's own.
    static CPainter2D& Get();
    // Puts the painter in force; null goes back to the game's own. The caller keeps it alive meanwhile.
    static void Install(CPainter2D* painter);

    // Fills the rectangle (pixels, right and bottom excluded) with the colour word (red in the low byte, alpha in
    // the top one); the sprite clip rectangle does not apply.
    virtual void FillRect2D(uint32_t color, const SClipRect& rect);
    // Draws the text at (x, y) in the font of the kind (0 big, 1 medium, 2 small) with the anchor flags of the
    // HUD's texts (0x02 centres horizontally), fully opaque; nothing without that font.
    virtual void DrawText(int fontKind, const char* text, int32_t x, int32_t y, int32_t anchor);
    // The width in pixels of the text in the font of the kind; 0 without that font.
    virtual int32_t GetTextWidth(int fontKind, const char* text);
};
