#pragma once

#include "vantor/gui/IGUIWindow.h"

namespace vantor::gui {

// The window widget. The close button sits in the top-right corner; restore and minimize buttons next to it are
// made hidden. A drag step is ignored while the pointer is outside the parent shrunk by one pixel, so a window
// cannot be dragged off its parent by a pointer that left it.
class CGUIWindow : public IGUIWindow {
public:
    CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle);
    ~CGUIWindow() override;

    Ptr<IGUIButton> getCloseButton() const override;
    Ptr<IGUIButton> getMinimizeButton() const override;
    Ptr<IGUIButton> getMaximizeButton() const override;

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void updateAbsoluteRect() override { IGUIElement::updateAbsoluteRect(); }
    void draw() override;

protected:
    // Tells the parent GUI_EVENT_CLOSED and removes the window unless the parent consumed it.
    void askToClose();

    core::vector2d<int32_t> DragStart;
    bool Dragging = false;
    Ptr<IGUIButton> CloseButton;
    Ptr<IGUIButton> MinButton;
    Ptr<IGUIButton> RestoreButton;
};

} // namespace vantor::gui
