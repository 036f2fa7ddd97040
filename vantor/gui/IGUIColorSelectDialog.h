#pragma once

#include "vantor/gui/IGUIElement.h"
#include "vantor/video/SColor.h"

namespace vantor::gui {

// A colour-select dialog (element type "colorSelectDialog"): a hue ring and seven channel rows (alpha, red,
// green, blue, hue, saturation, lightness) with OK and Cancel. The parent learns the outcome from
// GUI_EVENT_DIALOG_ACCEPTED or GUI_EVENT_DIALOG_CANCELLED.
class IGUIColorSelectDialog : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    // The colour the alpha, red, green and blue rows show, each read as a number and held to 0..255.
    virtual video::SColor getColor() const = 0;
};

} // namespace vantor::gui
