#pragma once

#include "HUD/CAxisDragControl.h"

#include <cstdint>

// A fixed thumb stick: a press inside its circle holds it, the drag from the press point moves its knob (at
// most 40 pixels out) and every move posts the deflection of the knob the last paint placed (event 9, -1 to
// 1 per axis); the release posts event 10. Only the holding finger counts. In edit mode the drag moves the
// stick instead. Drawn from the controls sheet: frame 10 the base, 11 the knob at rest, 12 the knob held.
class CVirtualStick : public CAxisDragControl {
public:
    static constexpr int32_t kBaseFrame = 10;
    static constexpr int32_t kKnobFrame = 11;
    static constexpr int32_t kHeldKnobFrame = 12;

    CVirtualStick(int32_t x, int32_t y);

    void OnTouchBegan(Point point, const void* touch) override;
    void OnTouchMoved(Point point, const void* touch) override;
    void OnTouchEnded(Point point, const void* touch) override;
    void OnTouchCancelled(Point point, const void* touch) override;
    void Reset() override;
    // Strictly inside the circle of half the touch rectangle's width around the position.
    bool HitTest(Point point) const override;
    // Applies the stored place even while the layout is locked.
    bool LoadLayout(vantor::io::IReadFile& file) override;
    // Places the knob for the current drag, then draws base and knob.
    void Paint(int32_t alpha) override;
    void OnPress() override {}
    void OnDrag() override;
    void OnRelease() override;
    // The base frame's rectangle at the position; kept while the sheet is not loaded.
    void UpdateTouchRect() override;

protected:
    // Game-clock milliseconds of the last two presses, 0 for none (the double tap).
    int32_t m_firstTapTime = 0;
    int32_t m_secondTapTime = 0;
};
