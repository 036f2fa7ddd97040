#pragma once

#include "vantor/gui/IGUIElement.h"

namespace vantor::gui {

class IGUIButton;

// A window (element type "window"): a framed pane with a title bar showing its caption, dragged by the primary
// button anywhere on it. Its close button asks the parent (GUI_EVENT_CLOSED); the window removes itself unless
// the parent consumed that event.
class IGUIWindow : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    virtual Ptr<IGUIButton> getCloseButton() const = 0;
    virtual Ptr<IGUIButton> getMinimizeButton() const = 0;
    virtual Ptr<IGUIButton> getMaximizeButton() const = 0;
};

} // namespace vantor::gui
