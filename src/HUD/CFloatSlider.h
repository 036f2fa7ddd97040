#pragma once

#include "HUD/CButton.h"

#include <cstdint>

class CSprite;

// A track with a knob setting a float between two bounds (the minimum may be the larger: the zoom slider runs
// from 60 down to 10). A track frame wider than tall slides horizontally, the value growing to the right;
// otherwise vertically, growing upwards. The margin is taken off both ends of the track. A press puts the knob
// under the finger at once, and the drag moves it along the track. Sound kind 7 plays the slider's touch
// sound at a press. A slider whose bounds are equal, or whose track is not longer than twice its margin, keeps
// its knob at the start and its value at the minimum. The sprite belongs to the sprite cache.
class CFloatSlider : public CButton {
public:
    static constexpr int32_t kSliderSoundKind = 7;
    static constexpr const char* kTouchSound = "sfx_menu_in_game_slider_touch";

    CFloatSlider(int32_t x, int32_t y, CSprite* sprite, int32_t trackFrame, int32_t trackPressedFrame,
                 int32_t knobFrame, int32_t knobPressedFrame, float minimum, float maximum, float value,
                 int32_t soundKind, int32_t margin);

    // Move the track and the knob with the control.
    void SetX(int32_t x) override;
    void SetY(int32_t y) override;
    void Paint(int32_t alpha) override;
    void OnPress() override;
    void OnDrag() override;

    // Places the knob for the value; owners that set the bounds or the value directly call it.
    void UpdateKnob();

    void SetMinimum(float minimum) { m_minimum = minimum; }
    void SetMaximum(float maximum) { m_maximum = maximum; }
    void SetSliderValue(float value) { m_sliderValue = value; }
    float GetMinimum() const { return m_minimum; }
    float GetMaximum() const { return m_maximum; }
    float GetSliderValue() const { return m_sliderValue; }
    int32_t GetKnobX() const { return m_knobX; }
    int32_t GetKnobY() const { return m_knobY; }
    bool IsVertical() const { return m_direction == 1; }
    const Rect& GetTrackBounds() const { return m_track; }

private:
    // The bounds are equal or the track has no length between its margins.
    bool IsDegenerate() const;
    // Knob coordinate of the start (minimum) and end (maximum) of the track along its direction.
    int32_t TrackStart() const { return m_direction == 1 ? m_track.y1 : m_track.x0; }
    int32_t TrackEnd() const { return m_direction == 1 ? m_track.y0 : m_track.x1; }

    CSprite* m_sprite;
    int32_t m_trackFrame;
    int32_t m_trackPressedFrame;
    int32_t m_knobFrame;
    int32_t m_knobPressedFrame;
    int32_t m_knobX = 0;
    int32_t m_knobY = 0;
    float m_minimum;
    float m_maximum;
    float m_sliderValue;
    // The track frame's screen rectangle less the margins along the direction.
    Rect m_track;
    int32_t m_direction = 0;
};
