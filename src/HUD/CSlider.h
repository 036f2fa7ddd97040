#pragma once

#include "HUD/CButton.h"

#include <cstdint>

class CSprite;

// A vertical integer range drawn as a track and a thumb at the right edge of its rectangle: the scroll bar of
// the in-game menu and of scrolling lists. A drag anywhere in the rectangle changes the value so that the
// content follows the finger (a finger moving up n pixels raises the value by n; the thumb moves down). It is
// exclusive, so it gets a press together with the ordinary control under the finger. A slider whose minimum
// equals its maximum is neither drawn nor updated. The sprite belongs to the sprite cache.
class CSlider : public CButton {
public:
    // The scale is not used.
    CSlider(CSprite* sprite, float scale, int32_t trackFrame, int32_t thumbFrame, const Rect& rect);

    void OnTouchBegan(Point point, const void* touch) override;
    void OnTouchMoved(Point point, const void* touch) override;
    void Update() override;
    // Track and thumb at full opacity over the whole viewport, whatever the alpha and draw offsets.
    void Paint(int32_t alpha) override;

    // Touch and clip rectangle.
    void SetArea(const Rect& rect);
    // The value clamped into the range.
    void SetValue(int32_t value);
    // Minimum = the smaller of a and b, at least 0; maximum = b, at least the minimum; the value clamped.
    void SetRange(int32_t a, int32_t b);

    int32_t GetMinimum() const { return m_minimum; }
    int32_t GetMaximum() const { return m_maximum; }
    int32_t GetSliderValue() const { return m_sliderValue; }
    int32_t GetTravel() const { return m_travel; }

private:
    CSprite* m_sprite;
    int32_t m_trackFrame;
    int32_t m_thumbFrame;
    // Track height minus thumb height.
    int32_t m_travel = 0;
    int32_t m_thumbHeight = 0;
    int32_t m_thumbWidth = 0;
    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_sliderValue = 0;
    int32_t m_lastTouchY = 0;
    int32_t m_currentTouchY = 0;
};
