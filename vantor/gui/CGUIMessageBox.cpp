/*
 * Shows a message with a row of answer buttons and reports one answer to the parent before
 * removing itself. refreshControls builds or updates the text and the buttons from Flags,
 * MessageText and the skin, and runs both after construction and after loading attributes. OnEvent
 * maps button clicks and key releases to an answer kind, and answer delivers it and takes the box
 * away. Pressed links a key press to its later release, so a release with no press seen by the box
 * gives no answer.
 */
#include "vantor/gui/CGUIMessageBox.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUIStaticText.h"
#include "vantor/io/IAttributes.h"

#include <cmath>

namespace vantor::gui {

// A null text becomes an empty message, and a null caption leaves the window's caption alone.
CGUIMessageBox::CGUIMessageBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text, int32_t flags,
                               IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle)
    : CGUIWindow(environment, parent, id, rectangle), Flags(flags), MessageText(text != nullptr ? text : L"") {
    Type = EGUIET_MESSAGE_BOX;
    Environment->setFocus(nullptr);
    getMaximizeButton()->remove();
    getMinimizeButton()->remove();
    if (caption != nullptr) {
        setCaption(caption);
    }
    // The box must hold focus before refreshControls runs, because that method passes focus to the
    // first button only when the box itself has it.
    Environment->setFocus(this);
    refreshControls();
}

// Defined here, where IGUIStaticText is fully declared; the header only forward-declares it.
CGUIMessageBox::~CGUIMessageBox() = default;

// Can be run repeatedly: existing controls are moved and relabelled, missing ones are created, and
// buttons whose flag is gone are removed. Without a skin there are no sizes to work from, so
// nothing changes.
void CGUIMessageBox::refreshControls() {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (skin == nullptr) {
        return;
    }
    const int32_t bh = skin->getSize(EGDS_BUTTON_HEIGHT);
    const int32_t bw = skin->getSize(EGDS_BUTTON_WIDTH);
    const int32_t d = skin->getSize(EGDS_WINDOW_BUTTON_WIDTH);
    const int32_t th = d + 2;
    int32_t width = ClipRect.getWidth();
    const int32_t height = ClipRect.getHeight();

    // The margins are half a button wide at each side. With a button width of 80 and a box width
    // of 400, the text runs from 40 to 360.
    const core::rect<int32_t> textArea(bw / 2, th + bh / 2, width - bw + bw / 2, th + bh / 2 + height - 3 * bh);
    if (StaticText == nullptr) {
        StaticText = Environment->addStaticText(MessageText.c_str(), textArea, false, false, this, -1, false);
        StaticText->setWordWrap(true);
        StaticText->setSubElement(true);
    } else {
        StaticText->setRelativeRect(textArea);
        StaticText->setCaption(MessageText.c_str());
    }
    // The height of wrapped text depends on its width, so the text gets its area first, is then
    // measured, and is finally cut to the measured height.
    const int32_t textHeight = StaticText->getTextHeight();
    core::rect<int32_t> textRect = StaticText->getRelativePosition();
    textRect.LowerRightCorner.Y = textRect.UpperLeftCorner.Y + textHeight;
    StaticText->setRelativeRect(textRect);

    // The 2.5 button heights cover half a height above the text, half between text and buttons,
    // the buttons themselves and half below. With th 22, text height 40 and bh 30, the box is 22 +
    // 40 + 75 = 137 high.
    const int32_t boxHeight = th + textHeight + static_cast<int32_t>(std::floor(2.5 * static_cast<double>(bh)));
    // Without a parent the box's own height stands in, which puts its top at 0. In a parent 600
    // high, a box of 137 starts at 231.
    const int32_t parentHeight = Parent != nullptr ? Parent->getAbsolutePosition().getHeight() : boxHeight;
    core::rect<int32_t> box = RelativeRect;
    box.UpperLeftCorner.Y = (parentHeight - boxHeight) / 2;
    box.LowerRightCorner.Y = box.UpperLeftCorner.Y + boxHeight;
    setRelativeRect(box);

    struct SSlot {
        int32_t flag;
        Ptr<IGUIButton>* button;
        E_GUI_SKIN_TEXT caption;
    };
    // The order of this table is the left-to-right order of the buttons and decides which one gets
    // focus. Pointers to the members let the loop below create or clear each button in place.
    const SSlot slots[] = {{GUI_MESSAGEBOX_FLAG_OK, &OkButton, EGDT_MSG_BOX_OK},
                           {GUI_MESSAGEBOX_FLAG_CANCEL, &CancelButton, EGDT_MSG_BOX_CANCEL},
                           {GUI_MESSAGEBOX_FLAG_YES, &YesButton, EGDT_MSG_BOX_YES},
                           {GUI_MESSAGEBOX_FLAG_NO, &NoButton, EGDT_MSG_BOX_NO}};
    int32_t count = 0;
    for (const SSlot& slot : slots) {
        count += (Flags & slot.flag) != 0 ? 1 : 0;
    }
    const int32_t step = bw + d;
    // Read again because setRelativeRect above may have changed the clip rectangle.
    width = ClipRect.getWidth();
    // Each button counts with one gap of d after it. With bw 80, d 20, width 400 and two buttons,
    // the row starts at (400 - 200) / 2 = 100 and the second button at 200.
    const int32_t x = (width - count * step) / 2;
    const int32_t y = th + bh / 2 + bh / 2 + textHeight;
    core::rect<int32_t> place(x, y, x + bw, y + bh);
    Ptr<IGUIButton> focusCandidate;
    for (const SSlot& slot : slots) {
        Ptr<IGUIButton>& button = *slot.button;
        if ((Flags & slot.flag) == 0) {
            if (button != nullptr) {
                button->remove();
                // The reference is cleared as well, since OnEvent and a later refreshControls take
                // a non-null member to mean that the button is shown.
                button = nullptr;
            }
            continue;
        }
        if (button == nullptr) {
            button = Environment->addButton(place, this, -1, nullptr, nullptr);
            button->setSubElement(true);
        } else {
            button->setRelativeRect(place);
        }
        button->setCaption(skin->getDefaultText(slot.caption));
        place.UpperLeftCorner.X += step;
        place.LowerRightCorner.X += step;
        if (focusCandidate == nullptr) {
            focusCandidate = button;
        }
    }
    // Focus goes to the first shown button only from the box itself, so a new layout does not take
    // it from another element.
    if (focusCandidate != nullptr && Environment->hasFocus(this)) {
        Environment->setFocus(focusCandidate);
    }
}

// The parent hears the answer while the box is still in place, with the box as Caller. The
// parent's return value is ignored, and the result is true so that OnEvent can return it directly
// as handled.
bool CGUIMessageBox::answer(int32_t kind) {
    if (Parent != nullptr) {
        GUIEvent gui;
        gui.Caller = this;
        gui.Element = nullptr;
        gui.EventType = static_cast<E_GUI_EVENT_TYPE>(kind);
        bkf::CoreEvent::DataType record = gui.toRecord();
        Parent->OnEvent(record);
    }
    remove();
    return true;
}

bool CGUIMessageBox::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return CGUIWindow::OnEvent(event);
    }
    // Answering removes the box inside this call; it stays alive until the call returns.
    const Ptr<IGUIElement> self(this);
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        // The null test matters: buttons that are not shown are null pointers, and an event
        // without a caller would otherwise match one of them.
        if (gui.EventType == GUI_EVENT_BUTTON_CLICKED && gui.Caller != nullptr) {
            if (gui.Caller == OkButton.get()) {
                return answer(GUI_EVENT_MESSAGEBOX_OK);
            }
            // Closing the window counts as Cancel, even when no Cancel button is shown.
            if (gui.Caller == CancelButton.get() || gui.Caller == CloseButton.get()) {
                return answer(GUI_EVENT_MESSAGEBOX_CANCEL);
            }
            if (gui.Caller == YesButton.get()) {
                return answer(GUI_EVENT_MESSAGEBOX_YES);
            }
            if (gui.Caller == NoButton.get()) {
                return answer(GUI_EVENT_MESSAGEBOX_NO);
            }
        }
        return CGUIWindow::OnEvent(event);
    }
    const int32_t key = event.payload.input.key.key;
    if (event.type == bkf::CoreEvent::IET_KEY_PRESSED) {
        // Pressed is set only if the button exists, so a key for a button that is not shown does
        // not arm an answer.
        const auto press = [this](const Ptr<IGUIButton>& button) {
            if (button != nullptr) {
                button->setPressed(true);
                Pressed = true;
            }
        };
        if (key == kKeyReturn) {
            press(OkButton);
        } else if (key == kKeyY) {
            press(YesButton);
        } else if (key == kKeyN) {
            press(NoButton);
        } else if (key == kKeyEscape) {
            // Escape calls off a key that is already down. After Return down and Escape down,
            // Pressed is false, so releasing either key gives no answer.
            if (Pressed) {
                for (const Ptr<IGUIButton>* button : {&OkButton, &YesButton, &NoButton}) {
                    if (*button != nullptr) {
                        (*button)->setPressed(false);
                    }
                }
                Pressed = false;
            } else if (CancelButton != nullptr) {
                press(CancelButton);
            } else if (CloseButton != nullptr && CloseButton->isVisible()) {
                press(CloseButton);
            }
        }
    } else if (event.type == bkf::CoreEvent::IET_KEY_RELEASED && Pressed) {
        if (OkButton != nullptr && key == kKeyReturn) {
            return answer(GUI_EVENT_MESSAGEBOX_OK);
        }
        if ((CancelButton != nullptr || CloseButton != nullptr) && key == kKeyEscape) {
            return answer(GUI_EVENT_MESSAGEBOX_CANCEL);
        }
        if (YesButton != nullptr && key == kKeyY) {
            return answer(GUI_EVENT_MESSAGEBOX_YES);
        }
        if (NoButton != nullptr && key == kKeyN) {
            return answer(GUI_EVENT_MESSAGEBOX_NO);
        }
    }
    return CGUIWindow::OnEvent(event);
}

void CGUIMessageBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    CGUIWindow::serializeAttributes(out, options);
    out->addBool("OkayButton", (Flags & GUI_MESSAGEBOX_FLAG_OK) != 0);
    out->addBool("CancelButton", (Flags & GUI_MESSAGEBOX_FLAG_CANCEL) != 0);
    out->addBool("YesButton", (Flags & GUI_MESSAGEBOX_FLAG_YES) != 0);
    out->addBool("NoButton", (Flags & GUI_MESSAGEBOX_FLAG_NO) != 0);
    out->addStringW("MessageText", MessageText.c_str());
}

// Flags are rebuilt from nothing, so Yes and No alone give 4 | 8 = 12 and an existing OK button is
// dropped. refreshControls comes last because it needs the loaded flags and text as well as the
// state restored by the window.
void CGUIMessageBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    Flags = (in->getBool("OkayButton") ? GUI_MESSAGEBOX_FLAG_OK : 0) |
            (in->getBool("CancelButton") ? GUI_MESSAGEBOX_FLAG_CANCEL : 0) |
            (in->getBool("YesButton") ? GUI_MESSAGEBOX_FLAG_YES : 0) |
            (in->getBool("NoButton") ? GUI_MESSAGEBOX_FLAG_NO : 0);
    MessageText = in->getStringW("MessageText");
    CGUIWindow::deserializeAttributes(in, options);
    refreshControls();
}

} // namespace vantor::gui
