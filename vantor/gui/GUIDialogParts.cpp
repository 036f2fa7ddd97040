/*
 * Gives dialogs their shared placement, buttons, frame, dragging and closing. Sizes, captions and
 * colours come from the environment's skin; without one the buttons use fixed values and the frame
 * is not drawn. SDialogDrag keeps the drag state between events and shifts the dialog through
 * moveBy.
 */
#include "vantor/gui/GUIDialogParts.h"

#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUISpriteBank.h"

namespace vantor::gui {

// Only the parent's size counts, since the result is relative to it: 200 by 100 in an 800 by 600
// parent gives 300, 250 to 500, 350. A dialog larger than its parent gets a negative left or top.
core::rect<int32_t> centredDialogRect(const IGUIElement* parent, int32_t width, int32_t height) {
    const core::rect<int32_t> area = parent != nullptr ? parent->getAbsolutePosition() : core::rect<int32_t>();
    const int32_t left = (area.getWidth() - width) / 2;
    const int32_t top = (area.getHeight() - height) / 2;
    return {left, top, left + width, top + height};
}

SDialogButtons addDialogButtons(IGUIElement& dialog) {
    IGUIEnvironment* environment = dialog.getEnvironment();
    const Ptr<IGUISkin> skin = environment->getSkin();
    const int32_t b = skin != nullptr ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    const int32_t w = dialog.getRelativePosition().getWidth();
    const auto text = [&](E_GUI_SKIN_TEXT which, const wchar_t* fallback) {
        return skin != nullptr ? skin->getDefaultText(which) : fallback;
    };
    // Left and right edges both follow the dialog's right side, so a button keeps its width when
    // the dialog is widened, while its height and distance from the top stay fixed.
    const auto place = [](const Ptr<IGUIButton>& button) {
        button->setSubElement(true);
        button->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    };

    SDialogButtons buttons;
    // Measured from the right edge: a dialog 350 wide with a 15 pixel button puts it at 331 to
    // 346.
    buttons.Close = environment->addButton({w - 4 - b, 3, w - 4, 3 + b}, &dialog, -1, L"",
                                           text(EGDT_WINDOW_CLOSE, L"Close"));
    place(buttons.Close);
    buttons.Close->setTabStop(false);
    // A bank is found only when there is a skin, so the skin can be used inside without another
    // test.
    if (const Ptr<IGUISpriteBank> sprites = skin != nullptr ? skin->getSpriteBank() : nullptr; sprites != nullptr) {
        const auto icon = static_cast<int32_t>(skin->getIcon(EGDI_WINDOW_CLOSE));
        const video::SColor symbol = skin->getColor(EGDC_WINDOW_SYMBOL);
        buttons.Close->setSpriteBank(sprites);
        buttons.Close->setSprite(GUI_BUTTON_STATE_RELEASED, icon, symbol, false);
        buttons.Close->setSprite(GUI_BUTTON_STATE_PRESSED, icon, symbol, false);
    }
    buttons.OK = environment->addButton({w - 80, 30, w - 10, 50}, &dialog, -1, text(EGDT_MSG_BOX_OK, L"OK"));
    place(buttons.OK);
    buttons.Cancel =
        environment->addButton({w - 80, 55, w - 10, 75}, &dialog, -1, text(EGDT_MSG_BOX_CANCEL, L"Cancel"));
    place(buttons.Cancel);
    return buttons;
}

void drawDialogFrame(IGUIElement& dialog) {
    const Ptr<IGUISkin> skin = dialog.getEnvironment()->getSkin();
    if (skin == nullptr) {
        return;
    }
    const core::rect<int32_t>* clip = &dialog.getAbsoluteClippingRect();
    core::rect<int32_t> title = skin->drawWindowBackground(&dialog, true, skin->getColor(EGDC_ACTIVE_BORDER),
                                                           dialog.getAbsolutePosition(), clip);
    const wchar_t* caption = dialog.getCaption();
    if (caption == nullptr || caption[0] == L'\0') {
        return;
    }
    title.UpperLeftCorner.X += 2;
    // Keeps the caption clear of the close button, which starts 4 pixels plus its own width from
    // the right edge.
    title.LowerRightCorner.X -= skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
    if (const Ptr<IGUIFont> font = skin->getFont(GUI_SKIN_FONT_WINDOW); font != nullptr) {
        font->draw(caption, title, skin->getColor(EGDC_ACTIVE_CAPTION), false, true, clip);
    }
}

bool SDialogDrag::handle(IGUIElement& dialog, const bkf::CoreEvent::DataType& event, bool releaseGivesUpFocus) {
    const auto& input = event.payload.input;
    const core::vector2d<int32_t> pointer(input.pointer.x, input.pointer.y);
    switch (event.type) {
    case bkf::CoreEvent::IET_MOUSE_BTN_DOWN:
        if (input.index != 0) {
            return false;
        }
        DragStart = pointer;
        Dragging = true;
        dialog.getEnvironment()->setFocus(&dialog);
        return true;
    case bkf::CoreEvent::IET_MOUSE_BTN_UP:
        if (input.index != 0) {
            return false;
        }
        Dragging = false;
        if (releaseGivesUpFocus) {
            dialog.getEnvironment()->removeFocus(&dialog);
        }
        return true;
    case bkf::CoreEvent::IET_MOUSE_MOVED:
        if (!Dragging) {
            return false;
        }
        if (const IGUIElement* parent = dialog.getParent(); parent != nullptr) {
            const core::rect<int32_t>& area = parent->getAbsolutePosition();
            if (pointer.X < area.UpperLeftCorner.X + 1 || pointer.Y < area.UpperLeftCorner.Y + 1 ||
                pointer.X > area.LowerRightCorner.X - 1 || pointer.Y > area.LowerRightCorner.Y - 1) {
                // The move is consumed but DragStart stays, so when the pointer returns the dialog
                // catches up with the whole distance in one step.
                return true;
            }
        }
        dialog.moveBy({pointer.X - DragStart.X, pointer.Y - DragStart.Y});
        // Each step counts from the last pointer position: 100 to 104 moves by 4, then 104 to 107
        // by 3. Without this the first 4 would be added again.
        DragStart = pointer;
        return true;
    default:
        return false;
    }
}

// The parent hears the answer while the dialog is still its child. What OnEvent returns is
// ignored, so the parent cannot keep the dialog open by consuming the event.
void answerDialog(IGUIElement& dialog, E_GUI_EVENT_TYPE answer) {
    if (IGUIElement* parent = dialog.getParent(); parent != nullptr) {
        GUIEvent notice;
        notice.Caller = &dialog;
        notice.Element = nullptr;
        notice.EventType = answer;
        bkf::CoreEvent::DataType record = notice.toRecord();
        parent->OnEvent(record);
    }
    // This may drop the last reference to the dialog, so nothing may use it afterwards.
    dialog.remove();
}

} // namespace vantor::gui
