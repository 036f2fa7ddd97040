/*
 * Lays the items of a context menu out in a horizontal bar and turns mouse input on it into
 * opening, following and closing sub-menus. recalculateSize measures the items with the menu font
 * and stores their offsets; getHRect turns those offsets into screen rectangles, which draw uses
 * for painting. OnEvent leaves highlighting and item clicks to the inherited highlight and
 * sendClick, and decides when the open sub-menu closes and when the bar takes or gives up focus.
 * HighLighted and the item measurements are the state shared between layout, input and drawing.
 */
#include "vantor/gui/CGUIMenu.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISkin.h"

namespace vantor::gui {

CGUIMenu::CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle)
    : CGUIContextMenu(environment, parent, id, rectangle, false, true) {
    Type = EGUIET_MENU;
    setNotClipped(false);
    // A virtual call made in a constructor runs this class's version, so the horizontal layout is
    // in place once construction ends.
    recalculateSize();
}

// The wanted right edge is refreshed from the parent's current width before the base class
// computes the rectangle, so the bar follows a parent that changes size.
void CGUIMenu::updateAbsoluteRect() {
    if (Parent != nullptr) {
        DesiredRect.LowerRightCorner.X = Parent->getAbsolutePosition().getWidth();
    }
    IGUIElement::updateAbsoluteRect();
}

// PosY holds the horizontal offset of an item here, not a vertical one. Text widths of 30 and 40
// become items 50 and 60 wide at offsets 0 and 50. Without a font the items keep their previous
// measurements.
void CGUIMenu::recalculateSize() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const Ptr<IGUIFont> font = skin != nullptr ? skin->getFont(GUI_SKIN_FONT_MENU) : nullptr;
    if (font == nullptr) {
        if (Parent != nullptr && skin != nullptr) {
            RelativeRect = {0, 0, Parent->getAbsolutePosition().LowerRightCorner.X, skin->getSize(EGDS_MENU_HEIGHT)};
        }
        return;
    }
    const int32_t height = font->getTextDimension(L"A").Height + 5;
    int32_t x = 0;
    for (SItem& item : Items) {
        if (item.IsSeparator) {
            // A separator has no width, so the next item starts at the same offset.
            item.Dim = {0, height};
        } else {
            item.Dim = font->getTextDimension(item.Text.c_str());
            item.Dim.Width += 20;
        }
        item.PosY = x;
        x += item.Dim.Width;
    }
    const int32_t width = Parent != nullptr ? Parent->getAbsolutePosition().getWidth() : x;
    setRelativeRect({0, 0, width, height});
    // Sub-menus are placed after the bar has its new height, since their top edge sits at that
    // height.
    for (SItem& item : Items) {
        if (item.SubMenu != nullptr) {
            const core::rect<int32_t>& sub = item.SubMenu->getAbsolutePosition();
            item.SubMenu->setRelativeRect(
                {item.PosY, height, item.PosY + sub.getWidth() - 5, height + sub.getHeight()});
        }
    }
}

// Uses the full height of the bar rather than the item's own. With the bar's left edge at 10, an
// item at offset 50 and 60 wide spans 60 to 120.
core::rect<int32_t> CGUIMenu::getHRect(const SItem& item, const core::rect<int32_t>& parentRect) const {
    return {parentRect.UpperLeftCorner.X + item.PosY, parentRect.UpperLeftCorner.Y,
            parentRect.UpperLeftCorner.X + item.PosY + item.Dim.Width, parentRect.LowerRightCorner.Y};
}

core::rect<int32_t> CGUIMenu::getRect(const SItem& item, const core::rect<int32_t>& parentRect) const {
    return getHRect(item, parentRect);
}

bool CGUIMenu::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    const Ptr<IGUIElement> self(this); // whoever hears a chosen item may remove the bar
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        // Focus moving into a descendant, such as an open sub-menu, must not close the menus,
        // hence the ancestor test.
        if (gui.EventType == GUI_EVENT_FOCUSED && gui.Caller == this && Parent != nullptr) {
            Parent->bringToFront(this);
        } else if (gui.EventType == GUI_EVENT_FOCUS_LOST && gui.Caller == this && !isAncestorOf(gui.Element)) {
            closeAllSubMenus();
            HighLighted = -1;
        }
        return IGUIElement::OnEvent(event);
    }
    const auto& input = event.payload.input;
    const core::vector2d<int32_t> pointer(input.pointer.x, input.pointer.y);
    switch (event.type) {
    case bkf::CoreEvent::IET_MOUSE_BTN_UP:
        if (input.index == 0) {
            if (!Environment->hasFocus(this)) {
                Environment->setFocus(this);
            }
            if (Parent != nullptr) {
                Parent->bringToFront(this);
            }
            // Read before highlight runs below, because that call may itself open a sub-menu and a
            // first click would then close it at once.
            const bool open = hasOpenSubMenu();
            bool close = false;
            const bool onBar = ClipRect.UpperLeftCorner.X <= pointer.X && pointer.X < ClipRect.LowerRightCorner.X &&
                               ClipRect.UpperLeftCorner.Y <= pointer.Y && pointer.Y < ClipRect.LowerRightCorner.Y;
            if (onBar) {
                close = open;
            } else {
                // A click outside the bar's visible area is offered to the sub-menus. Focus is
                // tested again afterwards because whoever handled the choice may have moved it.
                const uint32_t result = sendClick(pointer);
                if ((result == CLICK_NOTHING || result == CLICK_CHOSEN) && Environment->hasFocus(this)) {
                    Environment->removeFocus(this);
                }
            }
            highlight(pointer, true);
            if (close) {
                closeAllSubMenus();
            }
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_MOVED:
        if (Environment->hasFocus(this)) {
            // Passing whether a sub-menu is open makes the opening follow the pointer, while a
            // closed bar only changes its highlight.
            highlight(pointer, hasOpenSubMenu());
        }
        return true;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

void CGUIMenu::draw() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (!Visible || skin == nullptr) {
        return;
    }
    // Item widths depend on the font, so a changed font needs a new layout before anything is
    // painted.
    if (refreshFont()) {
        recalculateSize();
    }
    skin->drawToolBar(this, AbsoluteRect, &ClipRect);
    for (uint32_t i = 0; i < Items.size(); ++i) {
        const SItem& item = Items[i];
        if (item.IsSeparator) {
            continue;
        }
        const core::rect<int32_t> text = getRect(item, AbsoluteRect);
        // A disabled item under the pointer gets neither the sunken pane nor the highlight colour.
        const bool highlighted = static_cast<int32_t>(i) == HighLighted && item.Enabled;
        if (highlighted) {
            skin->drawSunkenPane(this, skin->getColor(EGDC_3D_DARK_SHADOW), true, true, text, &ClipRect);
        }
        if (LastFont != nullptr) {
            const video::SColor color = skin->getColor(highlighted    ? EGDC_HIGH_LIGHT_TEXT
                                                       : item.Enabled ? EGDC_BUTTON_TEXT
                                                                      : EGDC_GRAY_TEXT);
            LastFont->draw(item.Text.c_str(), text, color, true, true, &ClipRect);
        }
    }
    IGUIElement::draw();
}

} // namespace vantor::gui
