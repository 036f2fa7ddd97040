/*
 * Measures, aligns and lays out short digit strings, either painting them at once or collecting
 * them as quads in a batch. Both ways measure the string first, shift the start for the alignment,
 * then step through the same frames with the same advance. Painting and filling must stay in step,
 * since they promise equal placement and an equal packed end position.
 */
#include "HUD/HudDigits.h"

#include "HUD/CSprite.h"
#include "Render/CHudQuadBatchSceneNode.h"

namespace {

constexpr int32_t kSlashFrame = 14;
constexpr int32_t kMeasureOverlap = 6;
// Differs from the measuring overlap, so the end is not the aligned edge. Two digits of width 20,
// right-aligned at x = 100, measure 28 and start at 72, but drawing advances 24 and ends at 96.
constexpr int32_t kDrawOverlap = 8;

int32_t DigitFrame(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return c == '/' ? kSlashFrame : -1;
}

} // namespace

SHudDigitsSize MeasureHudDigits(const CSprite& sprite, const char* digits) {
    SHudDigitsSize size;
    if (digits == nullptr) {
        return size;
    }
    for (const char* c = digits; *c != '\0'; ++c) {
        const int32_t frame = DigitFrame(*c);
        if (frame >= 0) {
            size.width += sprite.GetFrameWidth(frame) - kMeasureOverlap;
        }
    }
    size.height = sprite.GetFrameHeight(0);
    return size;
}

namespace {

// The string's start for its size and alignment.
void AlignHudDigits(const SHudDigitsSize& size, uint8_t alignment, int32_t& x, int32_t& y) {
    // Bottom wins over centre when both bits are set, as right does below; with neither bit the
    // coordinate is the top or left edge.
    if ((alignment & 0x40) != 0) {
        y -= size.height;
    } else if ((alignment & 0x20) != 0) {
        y -= size.height / 2;
    }
    if ((alignment & 0x04) != 0) {
        x -= size.width;
    } else if ((alignment & 0x02) != 0) {
        x -= size.width / 2;
    }
}

int32_t PackHudDigitsEnd(int32_t x, int32_t y) {
    // The mask keeps a negative x from overwriting y with its sign bits: x = -1, y = 10 packs to
    // 0x000AFFFF.
    return static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu));
}

} // namespace

int32_t DrawHudDigits(CSprite& sprite, const char* digits, int32_t x, int32_t y, uint8_t alignment) {
    if (digits == nullptr) {
        return -1;
    }
    AlignHudDigits(MeasureHudDigits(sprite, digits), alignment, x, y);
    constexpr int32_t kOpaque = 255;
    for (const char* c = digits; *c != '\0'; ++c) {
        const int32_t frame = DigitFrame(*c);
        if (frame >= 0) {
            sprite.PaintFrame(frame, static_cast<float>(x), static_cast<float>(y), 0, kOpaque);
            x += sprite.GetFrameWidth(frame) - kDrawOverlap;
        }
    }
    return PackHudDigitsEnd(x, y);
}

int32_t FillHudDigits(CHudQuadBatchSceneNode& batch, const CSprite& sprite, const char* digits, int32_t x, int32_t y,
                      uint8_t alignment) {
    // Cleared before the null test, so a missing string also removes the old digits.
    batch.Clear();
    if (digits == nullptr) {
        return -1;
    }
    AlignHudDigits(MeasureHudDigits(sprite, digits), alignment, x, y);
    for (const char* c = digits; *c != '\0'; ++c) {
        const int32_t frame = DigitFrame(*c);
        if (frame >= 0) {
            sprite.AddFrameQuads(batch, frame, static_cast<float>(x), static_cast<float>(y), 0);
            x += sprite.GetFrameWidth(frame) - kDrawOverlap;
        }
    }
    return PackHudDigitsEnd(x, y);
}
