#pragma once

#include "vantor/gui/IGUIElement.h"

namespace vantor::gui {

class IGUIEditBox;

// A spin box (element type "spinBox"): one number shown as text in an edit box, stepped by two small buttons and
// kept within a range.
class IGUISpinBox : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    virtual Ptr<IGUIEditBox> getEditBox() const = 0;
    virtual void setValue(float value) = 0;
    // The edit box's text read as a number; 0 without text.
    virtual float getValue() const = 0;
    virtual void setRange(float min, float max) = 0;
    virtual float getMin() const = 0;
    virtual float getMax() const = 0;
    virtual void setStepSize(float step) = 0;
    // -1 writes the value in the free format "%f"; n >= 0 with exactly n decimals.
    virtual void setDecimalPlaces(int32_t places) = 0;
    virtual float getStepSize() const = 0;
};

} // namespace vantor::gui
