/*
 * Implements a two-state box that the pointer or the Return and Space keys can flip. OnEvent arms
 * the box on a press by setting Pressed, and the matching release calls toggle, which inverts
 * Checked and then reports to the parent. Losing the focus, Escape or a pointer release outside
 * disarms it without a change. The draw method reads the same two flags, so an armed box looks
 * different before its value has changed.
 */
#include "vantor/gui/CGUICheckBox.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/CGUIButton.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/IAttributes.h"
#include "vantor/os/Timer.h"

namespace vantor::gui {

CGUICheckBox::CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                           const core::rect<int32_t>& rectangle)
    : IGUICheckBox(EGUIET_CHECK_BOX, environment, parent, id, rectangle), Checked(checked) {
    setTabStop(true);
    setTabOrder(-1);
}

void CGUICheckBox::toggle() {
    if (Parent == nullptr) {
        return;
    }
    // The state is inverted before the event goes out, so a parent that calls isChecked while
    // handling it reads the new value.
    Checked = !Checked;
    GUIEvent changed;
    changed.Caller = this;
    changed.Element = nullptr;
    changed.EventType = GUI_EVENT_CHECKBOX_CHANGED;
    bkf::CoreEvent::DataType record = changed.toRecord();
    Parent->OnEvent(record);
}

bool CGUICheckBox::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        // Losing the focus between press and release cancels the press, so a later release finds
        // Pressed false and leaves the value alone.
        if (gui.EventType == GUI_EVENT_FOCUS_LOST && gui.Caller == this) {
            Pressed = false;
        }
        return IGUIElement::OnEvent(event);
    }
    const auto& input = event.payload.input;
    const bool actionKey = input.key.key == CGUIButton::kReturnKey || input.key.key == CGUIButton::kSpaceKey;
    switch (event.type) {
    case bkf::CoreEvent::IET_MOUSE_BTN_DOWN:
        if (input.index != 0) {
            break;
        }
        Pressed = true;
        CheckTime = os::Timer::getTime();
        Environment->setFocus(this);
        return true;
    case bkf::CoreEvent::IET_MOUSE_BTN_UP: {
        if (input.index != 0) {
            break;
        }
        // Pressed is copied before the focus is given up, because the focus-lost branch above
        // clears it. Reading it after removeFocus could lose a valid click.
        const bool wasPressed = Pressed;
        Environment->removeFocus(this);
        Pressed = false;
        if (wasPressed && IGUIElement::containsPoint({input.pointer.x, input.pointer.y})) {
            toggle();
        }
        return true;
    }
    case bkf::CoreEvent::IET_KEY_PRESSED:
        if (actionKey) {
            Pressed = true;
            return true;
        }
        if (Pressed && input.key.key == CGUIButton::kEscapeKey) {
            Pressed = false;
            return true;
        }
        break;
    case bkf::CoreEvent::IET_KEY_RELEASED:
        // The release counts when the press was seen here too: a key pressed while another element
        // had the focus and released over this one does not toggle it.
        if (Pressed && actionKey) {
            Pressed = false;
            toggle();
            return true;
        }
        break;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

void CGUICheckBox::draw() {
    const Ptr<IGUISkin> skin = Environment != nullptr ? Environment->getSkin() : nullptr;
    if (!Visible || skin == nullptr) {
        return;
    }
    const int32_t side = skin->getSize(EGDS_CHECK_BOX_WIDTH);
    const int32_t left = AbsoluteRect.UpperLeftCorner.X;
    // Centres the square vertically: with a height of 30 and a side of 14 it starts (30 - 14) / 2
    // = 8 pixels below the top.
    const int32_t top = AbsoluteRect.UpperLeftCorner.Y + (AbsoluteRect.getHeight() - side) / 2;
    const core::rect<int32_t> box(left, top, left + side, top + side);
    const video::SColor background = skin->getColor(Pressed || !isEnabled() ? EGDC_3D_FACE : EGDC_ACTIVE_CAPTION);
    skin->drawSunkenPane(this, background, false, true, box, &ClipRect);
    if (Checked) {
        skin->drawIcon(this, EGDI_CHECK_BOX_CHECKED,
                       {(box.UpperLeftCorner.X + box.LowerRightCorner.X) / 2,
                        (box.UpperLeftCorner.Y + box.LowerRightCorner.Y) / 2},
                       CheckTime, os::Timer::getTime(), false, &ClipRect);
    }
    const Ptr<IGUIFont> font = skin->getFont(GUI_SKIN_FONT_DEFAULT);
    if (!Caption.empty() && font != nullptr) {
        core::rect<int32_t> area = AbsoluteRect;
        area.UpperLeftCorner.X = left + side + 5;
        font->draw(Caption.c_str(), area, skin->getColor(EGDC_BUTTON_TEXT), false, true, &ClipRect);
    }
    IGUIElement::draw();
}

void CGUICheckBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addBool("Checked", Checked);
}

void CGUICheckBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    // Assigned directly rather than through toggle, so loading sends no change event.
    Checked = in->getBool("Checked");
    IGUIElement::deserializeAttributes(in, options);
}

} // namespace vantor::gui
