/*
 * Runs a window with a title bar: it builds the three title buttons, drags the window with the
 * primary mouse button, raises it on focus or press, and closes it on request. The close button's
 * click comes back through OnEvent(), which passes it to askToClose(), where the parent may
 * refuse. DragStart and Dragging hold the drag between a press, the moves and the release.
 */
#include "vantor/gui/CGUIWindow.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUISpriteBank.h"

namespace vantor::gui {

// Works without a skin too: size, symbol colour and tool tips then come from the fixed values
// below, and the buttons get no sprites.
CGUIWindow::CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                       const core::rect<int32_t>& rectangle)
    : IGUIWindow(EGUIET_WINDOW, environment, parent, id, rectangle) {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const int32_t b = skin != nullptr ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    const Ptr<IGUISpriteBank> sprites = skin != nullptr ? skin->getSpriteBank() : nullptr;
    const video::SColor symbol = skin != nullptr ? skin->getColor(EGDC_WINDOW_SYMBOL) : video::SColor(0xffffffff);
    // Leaves 4 pixels to the right of the close button and 2 between buttons. A window 300 wide
    // with 15-pixel buttons puts close at 281 to 296, restore at 264 to 279 and minimize at 247 to
    // 262.
    const int32_t x = RelativeRect.getWidth() - b - 4;
    // One row per title button. It points at the member to fill, so the loop below can create all
    // three in the same way.
    struct SPlace {
        Ptr<IGUIButton>* button;
        core::rect<int32_t> rectangle;
        E_GUI_SKIN_TEXT tip;
        const wchar_t* fallbackTip;
        E_GUI_SKIN_ICON icon;
        bool visible;
    };
    const SPlace places[] = {
        {&CloseButton, {x, 3, x + b, 3 + b}, EGDT_WINDOW_CLOSE, L"Close", EGDI_WINDOW_CLOSE, true},
        {&RestoreButton, {x - b - 2, 3, x - 2, 3 + b}, EGDT_WINDOW_RESTORE, L"Restore", EGDI_WINDOW_RESTORE, false},
        {&MinButton,
         {x - 2 * b - 4, 3, x - b - 4, 3 + b},
         EGDT_WINDOW_MINIMIZE,
         L"Minimize",
         EGDI_WINDOW_MINIMIZE,
         false},
    };
    for (const SPlace& place : places) {
        Ptr<IGUIButton>& button = *place.button;
        button = Environment->addButton(place.rectangle, this, -1, L"",
                                        skin != nullptr ? skin->getDefaultText(place.tip) : place.fallbackTip);
        button->setVisible(place.visible);
        button->setSubElement(true);
        button->setTabStop(false);
        // Both side edges follow the window's right edge and both vertical edges its top, so the
        // buttons stay in the upper right corner when the window is resized.
        button->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
        // Sprites exist only if there is a skin, so the skin needs no test of its own inside.
        if (sprites != nullptr) {
            button->setSpriteBank(sprites);
            const auto icon = static_cast<int32_t>(skin->getIcon(place.icon));
            button->setSprite(GUI_BUTTON_STATE_RELEASED, icon, symbol, false);
            button->setSprite(GUI_BUTTON_STATE_PRESSED, icon, symbol, false);
        }
    }
    setTabGroup(true);
    setTabStop(true);
    setTabOrder(-1);
}

CGUIWindow::~CGUIWindow() = default;

Ptr<IGUIButton> CGUIWindow::getCloseButton() const {
    return CloseButton;
}

Ptr<IGUIButton> CGUIWindow::getMinimizeButton() const {
    return MinButton;
}

// Hands out the middle button, the same one that carries the restore icon and tool tip.
Ptr<IGUIButton> CGUIWindow::getMaximizeButton() const {
    return RestoreButton;
}

// The parent is asked first and keeps the window by returning true from its OnEvent(). A window
// without a parent is removed at once.
void CGUIWindow::askToClose() {
    if (Parent != nullptr) {
        GUIEvent closed;
        closed.Caller = this;
        closed.Element = nullptr;
        closed.EventType = GUI_EVENT_CLOSED;
        bkf::CoreEvent::DataType record = closed.toRecord();
        if (Parent->OnEvent(record)) {
            return; // the parent keeps the window
        }
    }
    // This can drop the last outside reference to the window; the one held in OnEvent() keeps it
    // alive until that call returns.
    remove();
}

bool CGUIWindow::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    // The window may remove itself inside this call; it stays alive until the call returns.
    const Ptr<IGUIElement> self(this);
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        // Only the close button is handled here; clicks from the other two go on to the base
        // class.
        if (gui.EventType == GUI_EVENT_BUTTON_CLICKED && gui.Caller == CloseButton.get()) {
            askToClose();
            return true;
        }
        // Focus on any element inside the window raises it as well, and the event still goes on to
        // the base class.
        if (gui.EventType == GUI_EVENT_FOCUSED && Parent != nullptr &&
            (gui.Caller == this || isAncestorOf(gui.Caller))) {
            Parent->bringToFront(this);
        } else if (gui.EventType == GUI_EVENT_FOCUS_LOST) {
            // Without focus the release may go elsewhere, and the window would keep following the
            // pointer.
            Dragging = false;
        }
        return IGUIElement::OnEvent(event);
    }
    const auto& input = event.payload.input;
    const core::vector2d<int32_t> pointer(input.pointer.x, input.pointer.y);
    switch (event.type) {
    case bkf::CoreEvent::IET_MOUSE_BTN_DOWN:
        if (input.index == 0) {
            // Any primary press that reaches the window starts a drag, not only one on the title
            // bar.
            DragStart = pointer;
            Dragging = true;
            if (Parent != nullptr) {
                Parent->bringToFront(this);
            }
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_BTN_UP:
        if (input.index == 0) {
            Dragging = false;
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_MOVED:
        if (Dragging) {
            if (Parent != nullptr) {
                const core::rect<int32_t>& area = Parent->getAbsolutePosition();
                // The window stands still while the pointer is outside the parent or on its edge.
                // DragStart is kept meanwhile, so the window catches up on return: left at 790 and
                // back at 700, it moves by -90.
                if (pointer.X < area.UpperLeftCorner.X + 1 || pointer.Y < area.UpperLeftCorner.Y + 1 ||
                    pointer.X > area.LowerRightCorner.X - 1 || pointer.Y > area.LowerRightCorner.Y - 1) {
                    return true;
                }
            }
            moveBy({pointer.X - DragStart.X, pointer.Y - DragStart.Y});
            // Each move is measured from the one before; without this the whole distance would be
            // added again every time.
            DragStart = pointer;
            return true;
        }
        break;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

void CGUIWindow::draw() {
    if (!Visible) {
        return;
    }
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (skin != nullptr) {
        // The skin returns the rectangle for the title, which is then narrowed for the caption.
        core::rect<int32_t> title =
            skin->drawWindowBackground(this, true, skin->getColor(EGDC_ACTIVE_BORDER), AbsoluteRect, &ClipRect);
        if (!Caption.empty()) {
            title.UpperLeftCorner.X += skin->getSize(EGDS_TEXT_DISTANCE_X);
            title.UpperLeftCorner.Y += skin->getSize(EGDS_TEXT_DISTANCE_Y);
            // With a button width of 15, the right edge moves 10 pixels to the left.
            title.LowerRightCorner.X += 5 - skin->getSize(EGDS_WINDOW_BUTTON_WIDTH);
            if (const Ptr<IGUIFont> font = skin->getFont(GUI_SKIN_FONT_WINDOW)) {
                font->draw(Caption.c_str(), title, skin->getColor(EGDC_ACTIVE_CAPTION), false, true, &ClipRect);
            }
        }
    }
    // Runs without a skin as well, so the children are still drawn when the window has no
    // background.
    IGUIElement::draw();
}

} // namespace vantor::gui
