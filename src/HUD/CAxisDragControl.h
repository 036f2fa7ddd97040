#pragma once

#include "HUD/CButton.h"

#include <cstdint>

// A control steered by dragging the finger from its press point, such as a thumb stick: a button of sound kind
// 1 and value -1 that keeps where its knob was last drawn and an axis mask (bit 0 keeps the x drag, bit 1 the y
// drag).
class CAxisDragControl : public CButton {
public:
    // The knob travels at most this far from the control's position; the stick output is knob offset / this.
    static constexpr int32_t kKnobRange = 40;

    CAxisDragControl(int32_t x, int32_t y);
    // Switched off (SetEnabled false) before the button goes.
    ~CAxisDragControl() override;

    void SetAxisMask(uint32_t mask) { m_axisMask = mask; }
    uint32_t GetAxisMask() const { return m_axisMask; }
    // Switches the axes of the bits on or off; a drag along an axis switched off is zeroed at once.
    void SetAxes(uint32_t bits, bool on);
    int32_t GetKnobX() const { return m_knobX; }
    int32_t GetKnobY() const { return m_knobY; }

    // Zeroes the drag component whose mask bit is clear.
    void ApplyAxisMask();

protected:
    // Drag = point - anchor, masked.
    void DragTo(Point point);
    // Posts the knob's deflection as a stick move of the id.
    void PostStickMove(int32_t eventId) const;
    // The layout record read as CButton does, its place applied even while the layout is locked.
    bool LoadLayoutUnlocked(vantor::io::IReadFile& file);
    // Places the knob for the current drag around the position: the drag's length, at most kKnobRange, along
    // the drag's direction, worked in whole pixels.
    void PlaceKnob();
    // The output of one axis from the knob's offset: offset / kKnobRange, clamped to -1..1.
    static float KnobOutput(int32_t offset);
    float OutputX() const { return KnobOutput(m_knobX - m_x); }
    float OutputY() const { return KnobOutput(m_knobY - m_y); }

    int32_t m_knobX = 0;
    int32_t m_knobY = 0;
    uint32_t m_axisMask = 3;
};
