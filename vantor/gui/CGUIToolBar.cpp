/*
 * Places a bar across the top of its parent, below the bars already there, and fills it with
 * buttons from left to right. The constructor picks the vertical place once, while
 * updateAbsoluteRect() fits the width to the parent each time it runs. ButtonX carries the next
 * free position from one addButton() call to the next.
 */
#include "vantor/gui/CGUIToolBar.h"

#include "vantor/gui/CGUIButton.h"
#include "vantor/gui/GUIRects.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/video/ITexture.h"

namespace vantor::gui {

// The given rectangle reaches only the base class; the computed one replaces it at the end.
CGUIToolBar::CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                         const core::rect<int32_t>& rectangle)
    : IGUIToolBar(EGUIET_TOOL_BAR, environment, parent, id, rectangle) {
    int32_t y = 0;
    int32_t width = 100;
    if (Parent != nullptr) {
        width = Parent->getAbsolutePosition().getWidth();
        // Stack under every full-width bar that already lines the parent's top (this bar is in the list too).
        for (const Ptr<IGUIElement>& child : Parent->getChildren()) {
            const core::rect<int32_t>& area = child->getAbsolutePosition();
            if (area.UpperLeftCorner.X == 0 && area.UpperLeftCorner.Y <= y && area.LowerRightCorner.X == width) {
                // Bars at 0 to 24 and 24 to 48, met in that order, move y to 24 and then to 48.
                y = area.LowerRightCorner.Y;
            }
        }
    }
    const Ptr<IGUISkin> skin = Environment->getSkin();
    // Without a skin the bar gets a height of 0.
    const int32_t height = skin != nullptr ? skin->getSize(EGDS_MENU_HEIGHT) : 0;
    setRelativeRect({0, y, width, y + height});
}

Ptr<IGUIButton> CGUIToolBar::addButton(int32_t id, const wchar_t* text, const wchar_t* toolTipText,
                                       const Ptr<video::ITexture>& image, const Ptr<video::ITexture>& pressedImage,
                                       bool isPushButton, bool useAlphaChannel) {
    ButtonX += 3;
    // Without an image the rectangle is inverted (right and bottom 0), and the next button starts again at 0.
    core::rect<int32_t> area(ButtonX, 2, 0, 0);
    if (image != nullptr) {
        area.LowerRightCorner = {ButtonX + static_cast<int32_t>(image->getWidth()) + 8,
                                 static_cast<int32_t>(image->getHeight()) + 8};
    }
    // From the initial 5, a first button with a 16 by 16 image covers 8 to 32 across and 2 to 24
    // down. ButtonX becomes 32, so the next button starts at 35.
    ButtonX += area.getWidth();

    const Ptr<IGUIButton> button = new CGUIButton(Environment, this, id, area, false);
    // Null pointers and false flags leave the new button's own defaults in place.
    if (text != nullptr) {
        button->setCaption(text);
    }
    if (toolTipText != nullptr) {
        button->setToolTip(toolTipText);
    }
    if (image != nullptr) {
        button->setImage(image);
    }
    if (pressedImage != nullptr) {
        button->setPressedImage(pressedImage);
    }
    if (isPushButton) {
        button->setIsPushButton(true);
    }
    if (useAlphaChannel) {
        button->setUseAlphaChannel(true);
    }
    return button;
}

bool CGUIToolBar::OnEvent(bkf::CoreEvent::DataType& event) {
    if (isEnabled() && event.type == bkf::CoreEvent::IET_MOUSE_BTN_DOWN && event.payload.input.index == 0) {
        const core::vector2d<int32_t> point(event.payload.input.pointer.x, event.payload.input.pointer.y);
        // Claims the press so that it is not handled further. ClipRect is tested, so a part of the
        // bar that is clipped away does not catch it.
        if (containsInclusive(ClipRect, point)) {
            return true;
        }
    }
    return IGUIElement::OnEvent(event);
}

// Sets only the horizontal edges, so the place and height from the constructor stay. They must be
// written before the base class recalculates the absolute rectangle.
void CGUIToolBar::updateAbsoluteRect() {
    if (Parent != nullptr) {
        DesiredRect.UpperLeftCorner.X = 0;
        DesiredRect.LowerRightCorner.X = Parent->getAbsolutePosition().getWidth();
    }
    IGUIElement::updateAbsoluteRect();
}

void CGUIToolBar::draw() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (!Visible || skin == nullptr) {
        return;
    }
    // The background goes first, as the base call then paints the buttons over it.
    skin->drawToolBar(this, AbsoluteRect, &ClipRect);
    IGUIElement::draw();
}

} // namespace vantor::gui
