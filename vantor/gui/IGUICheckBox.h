#pragma once

#include "vantor/gui/IGUIElement.h"

namespace vantor::gui {

// A check box (element type "checkBox"): a square with a check mark and the caption to its right, toggled by a
// click or by Return or Space, telling its parent of each toggle.
class IGUICheckBox : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    // Sets the state without telling anyone.
    virtual void setChecked(bool checked) = 0;
    virtual bool isChecked() const = 0;
};

} // namespace vantor::gui
