#pragma once

#include "vantor/gui/IGUIElement.h"

namespace vantor::gui {

// A scroll bar (element type "scrollBar"): an integer value from 0 to a maximum, changed by the step buttons at
// its ends, a draggable thumb, presses on the track, the wheel and the keys; it tells its parent of every change
// the user makes.
class IGUIScrollBar : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    virtual int32_t getMax() const = 0;
    // 0 or less makes 0: the value is pinned to 0 and both buttons are disabled.
    virtual void setMax(int32_t max) = 0;
    virtual int32_t getSmallStep() const = 0;
    // 0 or less makes 10.
    virtual void setSmallStep(int32_t step) = 0;
    virtual int32_t getLargeStep() const = 0;
    // 0 or less makes 50.
    virtual void setLargeStep(int32_t step) = 0;
    virtual int32_t getValue() const = 0;
    // Clamped to 0 .. max; tells no one.
    virtual void setValue(int32_t value) = 0;
};

} // namespace vantor::gui
