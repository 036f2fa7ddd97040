/*
 * Implements a drop-down selection from a text field, a button and a list box that exists just
 * while the menu is open. Items and Selected hold the data, and setSelected changes the index and
 * the shown caption together without telling anyone. User actions go through OnEvent, which calls
 * setSelected and then sendChanged to notify the parent. A non-null ListBox is the mark of an open
 * menu, and openCloseMenu switches between the two states.
 */
#include "vantor/gui/CGUIComboBox.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/CGUIListBox.h"
#include "vantor/gui/EGUIElementTypes.h"
#include "vantor/gui/GUIItemAttributeNames.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUISpriteBank.h"
#include "vantor/gui/IGUIStaticText.h"
#include "vantor/io/IAttributes.h"

#include <algorithm>

namespace vantor::gui {

CGUIComboBox::CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                           const core::rect<int32_t>& rectangle)
    : IGUIComboBox(EGUIET_COMBO_BOX, environment, parent, id, rectangle) {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const int32_t width = RelativeRect.getWidth();
    const int32_t height = RelativeRect.getHeight();
    const int32_t buttonWidth = skin != nullptr ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;

    // The button sits 2 pixels inside the right edge: for a width of 100 and a button width of 16
    // it spans 82 to 98. Its alignment below ties it to the right edge when the box is resized.
    ListButton = Environment->addButton({width - buttonWidth - 2, 2, width - 2, height - 2}, this, -1, L"");
    if (skin != nullptr && skin->getSpriteBank() != nullptr) {
        ListButton->setSpriteBank(skin->getSpriteBank());
        const auto icon = static_cast<int32_t>(skin->getIcon(EGDI_CURSOR_DOWN));
        const video::SColor symbol = skin->getColor(EGDC_WINDOW_SYMBOL);
        ListButton->setSprite(GUI_BUTTON_STATE_RELEASED, icon, symbol, false);
        ListButton->setSprite(GUI_BUTTON_STATE_PRESSED, icon, symbol, false);
    }
    ListButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    ListButton->setSubElement(true);
    // Keyboard focus belongs to the combo box as a whole, so the inner button is not a tab stop of
    // its own.
    ListButton->setTabStop(false);

    SelectedText =
        Environment->addStaticText(L"", {2, 2, width - 2 - ListButton->getAbsolutePosition().getWidth(), height - 2},
                                   false, false, this, -1, false);
    SelectedText->setSubElement(true);
    SelectedText->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    SelectedText->setTextAlignment(EGUIA_UPPERLEFT, EGUIA_CENTER);
    SelectedText->enableOverrideColor(true);

    setNotClipped(true);
    setTabStop(true);
    setTabOrder(-1);
}

CGUIComboBox::~CGUIComboBox() = default;

const wchar_t* CGUIComboBox::getItem(uint32_t index) const {
    return index < Items.size() ? Items[index].c_str() : nullptr;
}

uint32_t CGUIComboBox::addItem(const wchar_t* text) {
    Items.emplace_back(text != nullptr ? text : L"");
    // With nothing selected, adding an entry selects item 0, which is the new entry just when the
    // list was empty before.
    if (Selected == -1) {
        setSelected(0);
    }
    return static_cast<uint32_t>(Items.size() - 1);
}

void CGUIComboBox::removeItem(uint32_t index) {
    if (index >= Items.size()) {
        return;
    }
    // Removing the selected entry leaves nothing selected and an empty caption; no neighbour takes
    // its place and no change event is sent.
    if (Selected == static_cast<int32_t>(index)) {
        setSelected(-1);
    }
    Items.erase(Items.begin() + index);
}

void CGUIComboBox::clear() {
    Items.clear();
    setSelected(-1);
}

// An index outside -1 to size - 1 is ignored and the old selection stays, which the mouse wheel
// code relies on at the end of the list. The value -1 means no selection and clears the caption.
void CGUIComboBox::setSelected(int32_t index) {
    if (index < -1 || index >= static_cast<int32_t>(Items.size())) {
        return;
    }
    Selected = index;
    SelectedText->setCaption(index >= 0 ? Items[index].c_str() : L"");
}

void CGUIComboBox::setTextAlignment(E_GUI_ALIGNMENT horizontal, E_GUI_ALIGNMENT vertical) {
    HAlign = horizontal;
    VAlign = vertical;
    SelectedText->setTextAlignment(horizontal, vertical);
}

void CGUIComboBox::sendChanged() {
    if (Parent == nullptr) {
        return;
    }
    GUIEvent gui;
    gui.Caller = this;
    gui.Element = nullptr;
    gui.EventType = GUI_EVENT_COMBO_BOX_CHANGED;
    bkf::CoreEvent::DataType record = gui.toRecord();
    Parent->OnEvent(record);
}

void CGUIComboBox::openCloseMenu() {
    if (ListBox != nullptr) {
        // The focus returns to this box before the list goes away. The focus-lost branch in
        // OnEvent ignores a move to this box, so closing does not call this method a second time.
        Environment->setFocus(this);
        ListBox->remove();
        ListBox = nullptr;
        return;
    }
    if (Parent != nullptr) {
        Parent->bringToFront(this);
    }
    // An empty combo box still opens a list one row high, and a long one stops growing at
    // kMaxListRows. With a font, the count becomes a pixel height: 3 rows of 12 pixel text give 3
    // * (12 + 4) = 48.
    int32_t rows = std::clamp(static_cast<int32_t>(Items.size()), 1, kMaxListRows);
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const Ptr<IGUIFont> font = skin != nullptr ? skin->getFont(GUI_SKIN_FONT_DEFAULT) : nullptr;
    if (font != nullptr) {
        rows *= font->getTextDimension(L"A").Height + 4;
    }
    const int32_t width = AbsoluteRect.getWidth();
    const int32_t height = AbsoluteRect.getHeight();
    // The rectangle is relative to this box, so a top equal to the box's height puts the list
    // directly below it.
    ListBox = new CGUIListBox(Environment, this, -1, {0, height, width, height + rows}, false, true, true);
    ListBox->setSubElement(true);
    for (const core::stringw& item : Items) {
        ListBox->addItem(item.c_str());
    }
    ListBox->setSelected(Selected);
    Environment->setFocus(ListBox);
}

bool CGUIComboBox::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        switch (gui.EventType) {
        case GUI_EVENT_LISTBOX_CHANGED:
        case GUI_EVENT_LISTBOX_SELECTED_AGAIN:
            if (ListBox != nullptr && gui.Caller == ListBox.get()) {
                // The choice must be read before openCloseMenu, which sets ListBox to null. The
                // parent is told last, so it sees the new selection and a closed menu. Picking the
                // entry that was already selected takes the same path and also sends a change
                // event.
                setSelected(ListBox->getSelected());
                if (Selected < 0 || Selected >= static_cast<int32_t>(Items.size())) {
                    setSelected(-1);
                }
                openCloseMenu();
                sendChanged();
            }
            return true;
        case GUI_EVENT_BUTTON_CLICKED:
            if (gui.Caller == ListButton.get()) {
                openCloseMenu();
                return true;
            }
            break;
        case GUI_EVENT_FOCUS_LOST:
            // Closes the menu when the focus leaves the list for something unrelated. Moves to
            // this box, its button, the list or the list's children are let through; closing on a
            // move to the button would make the click that follows open the menu again.
            if (ListBox != nullptr && (Environment->hasFocus(ListBox.get()) || ListBox->isAncestorOf(gui.Caller)) &&
                gui.Element != this && gui.Element != ListButton.get() && gui.Element != ListBox.get() &&
                !ListBox->isAncestorOf(gui.Element)) {
                openCloseMenu();
            }
            break;
        default:
            break;
        }
        return IGUIElement::OnEvent(event);
    }
    const auto& input = event.payload.input;
    const core::vector2d<int32_t> pointer(input.pointer.x, input.pointer.y);
    switch (event.type) {
    case bkf::CoreEvent::IET_MOUSE_BTN_DOWN:
        if (input.index == 0) {
            // A press on the open list is handed on to it, while a press elsewhere on the box is
            // just consumed: the menu opens or closes on the release.
            if (ListBox != nullptr && ListBox->containsPoint(pointer)) {
                ListBox->OnEvent(event);
            }
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_BTN_UP:
        if (input.index == 0) {
            if (ListBox != nullptr) {
                const core::rect<int32_t>& list = ListBox->getAbsolutePosition();
                // The right and bottom edges are exclusive: a list spanning 0 to 100 contains 99
                // but not 100.
                const bool inside = list.UpperLeftCorner.X <= pointer.X && pointer.X < list.LowerRightCorner.X &&
                                    list.UpperLeftCorner.Y <= pointer.Y && pointer.Y < list.LowerRightCorner.Y;
                // The list may close itself (and drop its last reference) while handling the release.
                const Ptr<IGUIListBox> open = ListBox;
                if (inside && open->OnEvent(event)) {
                    return true;
                }
            }
            // Reached when the list is closed, the pointer is outside it, or the list did not
            // handle the release; this opens a closed menu and closes an open one.
            openCloseMenu();
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_WHEEL: {
        // A negative delta moves down the list. At the last item setSelected rejects the step; at
        // item 0 the step up gives -1, which is put back to 0. In both cases Selected equals old
        // and no event is sent. An empty list stays at -1, because 0 is rejected too.
        const int32_t old = Selected;
        setSelected(input.pointer.wheelDelta < 0 ? old + 1 : old - 1);
        if (Selected < 0) {
            setSelected(0);
        }
        if (Selected >= static_cast<int32_t>(Items.size())) {
            setSelected(static_cast<int32_t>(Items.size()) - 1);
        }
        if (Selected != old) {
            sendChanged();
        }
        break;
    }
    case bkf::CoreEvent::IET_KEY_PRESSED:
    case bkf::CoreEvent::IET_KEY_RELEASED:
        if (input.key.key == kKeyReturn || input.key.key == kKeySpace) {
            openCloseMenu();
            ListButton->setPressed(ListBox == nullptr);
            return true;
        }
        break;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

void CGUIComboBox::draw() {
    if (!Visible) {
        return;
    }
    const Ptr<IGUISkin> skin = Environment->getSkin();
    IGUIElement* focus = Environment->getFocus().get();
    // Colours and background of the text are set again just when the focused element differs from
    // the one at the previous draw.
    if (focus != LastFocus) {
        HasFocus = focus == this || isAncestorOf(focus);
        LastFocus = focus;
        if (skin != nullptr) {
            SelectedText->setBackgroundColor(skin->getColor(EGDC_HIGH_LIGHT));
            SelectedText->setDrawBackground(HasFocus);
            SelectedText->setOverrideColor(skin->getColor(HasFocus ? EGDC_HIGH_LIGHT_TEXT : EGDC_BUTTON_TEXT));
        }
    }
    if (skin != nullptr) {
        skin->drawSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, true, AbsoluteRect, &ClipRect);
    }
    IGUIElement::draw();
}

void CGUIComboBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addEnumByIndex("HTextAlign", static_cast<int32_t>(HAlign), GetGUIAlignmentNames());
    out->addEnumByIndex("VTextAlign", static_cast<int32_t>(VAlign), GetGUIAlignmentNames());
    out->addInt("Selected", Selected);
    out->addInt("ItemCount", static_cast<int32_t>(Items.size()));
    for (uint32_t i = 0; i < Items.size(); ++i) {
        out->addStringW(itemAttributeName("Item", i, "Text").c_str(), Items[i].c_str());
    }
}

void CGUIComboBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    IGUIElement::deserializeAttributes(in, options);
    setTextAlignment(static_cast<E_GUI_ALIGNMENT>(in->getEnumIndex("HTextAlign", GetGUIAlignmentNames())),
                     static_cast<E_GUI_ALIGNMENT>(in->getEnumIndex("VTextAlign", GetGUIAlignmentNames())));
    // The stored items replace the present ones, and the selection is reset before the new entries
    // are added.
    clear();
    // Files of the older naming hold item 0 under the bare "Item", which the decimal naming never writes.
    const ItemAttributeNaming nameOf(in->contains("Item"));
    // A negative count has to be ruled out before the cast in the loop, where -1 would turn into
    // 4294967295.
    const int32_t stated = in->getInt("ItemCount");
    // The stated count only bounds the loop: it ends at the first item that is missing.
    for (uint32_t i = 0; stated > 0 && i < static_cast<uint32_t>(stated) && i < nameOf.limit(); ++i) {
        const std::string name = nameOf("Item", i, "Text");
        if (!in->contains(name.c_str())) {
            break;
        }
        addItem(in->getStringW(name.c_str()).c_str());
    }
    // Comes after the items, since setSelected checks the index against them. Adding the first one
    // has already selected item 0, so that choice stays if the stored index is out of range.
    setSelected(in->getInt("Selected"));
}

} // namespace vantor::gui
