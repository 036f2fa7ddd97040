#pragma once

#include "HUD/CTouchZone.h"

#include <cstdint>
#include <string>

namespace vantor::io {
class IReadFile;
class IWriteFile;
} // namespace vantor::io

// Base of every on-screen control. It follows one touch at a time: a press on it (or a finger sliding onto it)
// holds it, a release on it is a click that the next Update turns into one frame of activation, with the
// feedback sound of its sound kind. In layout-edit mode touches drag the control and its touch rectangle
// instead; the layout record is its position, x then y, two little-endian bytes each. Construction registers
// it for touches with the screen on top and enables it; destruction unregisters it and resets it. Subclasses
// draw it and react through OnPress, OnDrag and OnRelease. Game thread only.
class CButton : public CTouchZone {
public:
    // Touch rectangle 10 pixels around (x, y); position and home (x, y).
    CButton(int32_t x, int32_t y, int32_t soundKind = 0, int32_t value = 0);
    ~CButton() override;

    void OnTouchBegan(Point point, const void* touch) override;
    void OnTouchMoved(Point point, const void* touch) override;
    void OnTouchEnded(Point point, const void* touch) override;
    void OnTouchCancelled(Point point, const void* touch) override;
    // Forgets the press, the click, the activation and the drag, then OnRelease.
    void Reset() override;
    void OnFrame() override {}
    // Pressed and not in edit mode.
    virtual bool IsHeld() const { return m_pressed != 0 && m_editMode == 0; }
    // Enabled and (activated this frame or activation forced).
    virtual bool IsActivated() const { return m_enabled != 0 && (m_activated != 0 || m_activationForced != 0); }
    virtual bool WasActivated() const { return m_activated != 0 || m_activationForced != 0; }
    // Move the control and its touch rectangle with it.
    virtual void SetX(int32_t x);
    virtual void SetY(int32_t y);
    virtual void SetHomeX(int32_t x) { m_homeX = static_cast<int16_t>(x); }
    virtual void SetHomeY(int32_t y) { m_homeY = static_cast<int16_t>(y); }
    virtual void SetTouchRect(const Rect& rect) { m_touchRect = rect; }
    virtual bool IsEditMode() const { return m_editMode != 0; }
    virtual void SetEditMode(bool on) { m_editMode = on ? 1 : 0; }
    virtual bool SaveLayout(vantor::io::IWriteFile& file) const;
    // Reads the four bytes even while the layout is locked, and then keeps the position. False, with the
    // position unchanged, when the record is cut short.
    virtual bool LoadLayout(vantor::io::IReadFile& file);
    // The application's frame counter, and the frame's game milliseconds (0 to 100).
    virtual int32_t GetFrameCount() const;
    virtual int32_t GetFrameTime() const;
    virtual void SetTextMargins(int32_t left, int32_t right);
    // Once per frame from the owner: a click (or a forced activation) becomes this frame's activation with the
    // feedback sound; the clock runs on by the frame's real milliseconds.
    virtual void Update();
    // Draws the control with an opacity of 0 to 255.
    virtual void Paint(int32_t /*alpha*/) {}
    // A touch started holding the control: a control of sound kind 4 plays "sfx_menu_browse".
    virtual void OnPress();
    // The holding touch moved; it left or the control was reset.
    virtual void OnDrag() {}
    virtual void OnRelease() {}
    // True registers the control for touches with the screen on top; false unregisters and resets it.
    virtual void SetEnabled(bool enabled);
    // Shows or hides with a fade in the sprite widgets.
    virtual void SetShown(bool /*shown*/) {}
    virtual bool IsEnabled() const { return m_enabled != 0; }
    // Puts a widget back to its idle layout; takes the current position as home in the animated buttons; the
    // touch rectangle recomputed from the control's frame and position.
    virtual void Cancel() {}
    virtual void StoreHome() {}
    virtual void UpdateTouchRect() {}

    // Replaces the select sound by the sound of that name.
    void SetSound(const std::string& name);
    void SetVisible(bool visible) { m_visible = visible ? 1 : 0; }
    bool IsVisible() const { return m_visible != 0; }
    // Moves the touch rectangle by the draw offsets.
    void OffsetTouchRect();
    // Slide-in is set and the screen on top is not the level being played (type 2): a finger sliding onto the
    // control presses it. Allowed while no screen is on the stack.
    bool CanSlideIn() const;

    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetHomeX() const { return m_homeX; }
    int32_t GetHomeY() const { return m_homeY; }
    bool IsPressed() const { return m_pressed != 0; }
    bool IsTouchInside() const { return m_touchInside != 0; }
    const void* GetTouch() const { return m_touch; }
    Point GetAnchor() const { return m_anchor; }
    // Where the finger holding the control first touched it.
    Point GetPressPoint() const { return m_pressPoint; }
    // The sprite's colour word (red, green, blue, alpha in memory order); -1 none.
    void SetSpriteColour(int32_t colour) { m_spriteColour = colour; }
    int32_t GetSpriteColour() const { return m_spriteColour; }
    Point GetDrag() const { return m_drag; }
    int32_t GetClock() const { return m_clock; }
    int32_t GetSoundKind() const { return m_soundKind; }
    int32_t GetValue() const { return m_value; }
    int32_t GetSelectSound() const { return m_selectSound; }
    void SetLayoutLocked(bool locked) { m_layoutLocked = locked ? 1 : 0; }
    void SetActivationForced(bool forced) { m_activationForced = forced ? 1 : 0; }
    void SetReleaseAnywhere(bool on) { m_releaseAnywhere = on ? 1 : 0; }
    void SetKeepPressed(bool on) { m_keepPressed = on ? 1 : 0; }
    void SetSlideIn(bool on) { m_slideIn = on ? 1 : 0; }
    void SetMute(bool on) { m_mute = on ? 1 : 0; }
    int32_t GetDrawOffsetX() const { return m_drawOffsetX; }
    int32_t GetDrawOffsetY() const { return m_drawOffsetY; }
    void SetDrawOffsets(int32_t x, int32_t y) {
        m_drawOffsetX = x;
        m_drawOffsetY = y;
    }
    // The display offset a container moves the control by, apart from the scroll in the draw offset y.
    int32_t GetExtraOffsetY() const { return m_extraOffsetY; }
    void SetExtraOffsetY(int32_t y) { m_extraOffsetY = y; }
    // The label's colour word (red, green, blue, alpha in memory order), white until set.
    void SetTextColour(uint32_t colour) { m_textColour = colour; }
    uint32_t GetTextColour() const { return m_textColour; }
    // Set by every container that holds the control.
    void SetInContainer(bool on) { m_inContainer = on ? 1 : 0; }
    bool IsInContainer() const { return m_inContainer != 0; }

protected:
    // Presses the control for the touch at the point (OnPress unless in edit mode).
    void StartPress(Point point, const void* touch);
    // The control is pressed and this touch holds it.
    bool IsHeldBy(const void* touch) const { return m_pressed != 0 && m_touch == touch; }
    // The touch holds the control from the point: pressed, anchor there, no drag yet.
    void HoldTouch(Point point, const void* touch);
    // The holding touch went: not pressed, no drag.
    void DropTouch();
    // Drag = the way from the anchor to the point, and the point becomes the anchor (a step since the last).
    void StepTo(Point point);
    // Moves the control by the holding touch's way from the anchor to the point (edit mode).
    void MoveToRelease(Point point);
    void PlayFeedbackSound() const;

    uint8_t m_pressed = 0;
    uint8_t m_clicked = 0;
    uint8_t m_activated = 0;
    uint8_t m_enabled = 0;
    uint8_t m_editMode = 0;
    uint8_t m_releaseAnywhere = 0;
    uint8_t m_activationForced = 0;
    uint8_t m_layoutLocked = 0;
    const void* m_touch = nullptr;
    int32_t m_value = 0;
    int32_t m_soundKind = 0;
    int32_t m_drawOffsetX = 0;
    int32_t m_extraOffsetY = 0;
    int32_t m_drawOffsetY = 0;
    int32_t m_drawOffsetYAtPress = 0;
    Point m_anchor;
    Point m_pressPoint;
    Point m_drag;
    int16_t m_x = 0;
    int16_t m_y = 0;
    int16_t m_homeX = 0;
    int16_t m_homeY = 0;
    int16_t m_textMarginLeft = 0;
    int16_t m_textMarginRight = 0;
    int32_t m_clock = 0;
    uint8_t m_drawPressedForced = 0;
    uint8_t m_slideIn = 1;
    uint8_t m_visible = 1;
    uint8_t m_gradient = 0;
    uint8_t m_savedFontFlag = 0;
    uint8_t m_pressedLookAdditive = 0;
    uint8_t m_touchInside = 0;
    uint8_t m_keepPressed = 0;
    uint8_t m_mute = 0;
    uint8_t m_inContainer = 0;
    int32_t m_selectSound = -1;
    int32_t m_backSound = -1;
    uint32_t m_textColour = 0xFFFFFFFFu;
    uint32_t m_gradientColour = 0xFFFFFFFFu;
    uint32_t m_savedColours[2] = {};
    int32_t m_spriteColour = -1;
};
