#pragma once

#include <cstdint>

class CSprite;

// The HUD's digit strings, drawn from "hud3d.bsprite": '0' to '9' are frames 0 to 9 and '/' frame 14; other
// characters have no frame and are skipped. Alignment flags: 0x02 centre and 0x04 right horizontally, 0x20
// centre and 0x40 bottom vertically.
struct SHudDigitsSize {
    int32_t width = 0;
    int32_t height = 0;
};

// Each frame's width less 6; the height of frame 0.
SHudDigitsSize MeasureHudDigits(const CSprite& sprite, const char* digits);
// Draws the string at full opacity from (x, y) shifted for the alignment, advancing by each frame's width less
// 8. The end position: y in the high 16 bits, x in the low 16 bits; -1 for no string.
int32_t DrawHudDigits(CSprite& sprite, const char* digits, int32_t x, int32_t y, uint8_t alignment);

class CHudQuadBatchSceneNode;
// The batch holds the string's digit frames in place of what it held, placed and advancing as DrawHudDigits
// paints them (the batch's y runs down its -z axis); the end position as DrawHudDigits gives it, -1 (the batch
// left empty) for no string.
int32_t FillHudDigits(CHudQuadBatchSceneNode& batch, const CSprite& sprite, const char* digits, int32_t x, int32_t y,
                      uint8_t alignment);
