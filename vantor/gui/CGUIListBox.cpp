/*
 * Keeps a scrolling list of text rows with optional icons and colours, lets mouse and keyboard
 * pick one, and reports the choice to the parent. OnEvent hands input to selectAt, navigate and
 * typeAhead, which move Selected and scroll it into view. The scroll bar's value is a pixel offset
 * that drawing and hit testing both apply, so the two must stay in step. Row height comes from the
 * skin's font, and a change to the number of items has to be followed by recalculateRowHeight,
 * which refits the bar's range.
 */
#include "vantor/gui/CGUIListBox.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/CGUIScrollBar.h"
#include "vantor/gui/GUIItemAttributeNames.h"
#include "vantor/gui/GUIRects.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFont.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUISpriteBank.h"
#include "vantor/io/IAttributes.h"
#include "vantor/os/Timer.h"

#include <algorithm>
#include <string>
#include <utility>

namespace vantor::gui {

namespace {

// Attribute names per colour kind: the use flag and the colour.
constexpr const char* kUseNames[LIST_ITEM_COLOR_COUNT] = {"UseColText", "UseColTextHl", "UseColIcon", "UseColIconHl"};
// Both tables are indexed by the colour kind, so their order must follow the enum's.
constexpr const char* kColorNames[LIST_ITEM_COLOR_COUNT] = {"ColText", "ColTextHl", "ColIcon", "ColIconHl"};

} // namespace

CGUIListBox::CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                         const core::rect<int32_t>& rectangle, bool clip, bool drawBack, bool moveOverSelect)
    : IGUIListBox(EGUIET_LIST_BOX, environment, parent, id, rectangle), DrawBack(drawBack),
      MoveOverSelect(moveOverSelect) {
    // A layout file can make list boxes in an environment that has no skin: the bar then has no width.
    const Ptr<IGUISkin> skin = Environment->getSkin();
    const int32_t size = skin != nullptr ? skin->getSize(EGDS_SCROLLBAR_SIZE) : 0;
    const int32_t width = RelativeRect.getWidth();
    const int32_t height = RelativeRect.getHeight();
    // The bar takes the right edge of the box: at width 200 and bar size 16 it spans x 184 to 200.
    ScrollBar = new CGUIScrollBar(false, Environment, this, 0, {width - size, 0, width, height}, !clip);
    ScrollBar->setSubElement(true);
    ScrollBar->setTabStop(false);
    // Left and right edges both follow the box's right edge while top and bottom follow their own
    // sides, so on a resize the bar keeps its width and stretches in height.
    ScrollBar->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    ScrollBar->setVisible(false);
    ScrollBar->setValue(0);
    setNotClipped(!clip);
    setTabStop(true);
    setTabOrder(-1);
    // The row calculation below reads the height of AbsoluteRect, so the rectangle has to be
    // worked out first.
    IGUIElement::updateAbsoluteRect();
    recalculateRowHeight();
}

CGUIListBox::~CGUIListBox() = default;

// The pointer leads into the item's own string, so it must not be kept across changes to the list.
// An index out of range gives null.
const wchar_t* CGUIListBox::getItemText(uint32_t index) const {
    return index < Items.size() ? Items[index].Text.c_str() : nullptr;
}

uint32_t CGUIListBox::addItem(const wchar_t* text, int32_t icon) {
    SListItem item;
    item.Text = text != nullptr ? text : L"";
    item.Icon = icon;
    Items.push_back(std::move(item));
    recalculateRowHeight();
    recalculateIconColumn(icon);
    return static_cast<uint32_t>(Items.size() - 1);
}

int32_t CGUIListBox::insertItem(uint32_t index, const wchar_t* text, int32_t icon) {
    SListItem item;
    item.Text = text != nullptr ? text : L"";
    item.Icon = icon;
    // An index past the end appends: 9 in a list of 3 items inserts at position 3.
    Items.insert(Items.begin() + std::min<std::size_t>(index, Items.size()), std::move(item));
    recalculateRowHeight();
    recalculateIconColumn(icon);
    return static_cast<int32_t>(index);
}

void CGUIListBox::setItem(uint32_t index, const wchar_t* text, int32_t icon) {
    if (index >= Items.size()) {
        return;
    }
    // Only text and icon are replaced; the item keeps its colour overrides.
    Items[index].Text = text != nullptr ? text : L"";
    Items[index].Icon = icon;
    recalculateRowHeight();
    recalculateIconColumn(icon);
}

void CGUIListBox::removeItem(uint32_t index) {
    if (index >= Items.size()) {
        return;
    }
    // Selected is an index, so it must move with its item: with 5 selected, removing item 2 makes
    // it 4. Removing the selected item itself leaves no selection.
    if (Selected == static_cast<int32_t>(index)) {
        Selected = -1;
    } else if (Selected > static_cast<int32_t>(index)) {
        Selected -= 1;
        LastSelectTime = os::Timer::getTime();
    }
    Items.erase(Items.begin() + index);
    recalculateRowHeight();
}

void CGUIListBox::swapItems(uint32_t index1, uint32_t index2) {
    if (index1 < Items.size() && index2 < Items.size()) {
        std::swap(Items[index1], Items[index2]);
    }
}

void CGUIListBox::clear() {
    Items.clear();
    // Elsewhere the column only grows, so emptying the list is what takes it back to 0.
    IconColumnWidth = 0;
    Selected = -1;
    ScrollBar->setValue(0);
    recalculateRowHeight();
}

int32_t CGUIListBox::getItemIcon(uint32_t index) const {
    return index < Items.size() ? Items[index].Icon : -1;
}

// Icons are measured when an item is added or set, so the bank has to be in place before items
// with icons for the column to get its width.
void CGUIListBox::setSpriteBank(const Ptr<IGUISpriteBank>& bank) {
    SpriteBank = bank;
}

void CGUIListBox::setSelected(int32_t index) {
    // An index out of range clears the selection. No event is sent from here; code that wants one
    // sends it itself.
    Selected = index >= 0 && index < static_cast<int32_t>(Items.size()) ? index : -1;
    LastSelectTime = os::Timer::getTime();
    scrollToSelection();
}

void CGUIListBox::setItemColor(uint32_t index, video::SColor color) {
    for (int32_t kind = 0; kind < LIST_ITEM_COLOR_COUNT; ++kind) {
        setItemColor(index, static_cast<E_GUI_LIST_ITEM_COLOR>(kind), color);
    }
}

void CGUIListBox::setItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind, video::SColor color) {
    if (index < Items.size() && kind >= 0 && kind < LIST_ITEM_COLOR_COUNT) {
        Items[index].ItemColors[kind] = {true, color};
    }
}

void CGUIListBox::clearItemColor(uint32_t index) {
    for (int32_t kind = 0; kind < LIST_ITEM_COLOR_COUNT; ++kind) {
        clearItemColor(index, static_cast<E_GUI_LIST_ITEM_COLOR>(kind));
    }
}

void CGUIListBox::clearItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind) {
    if (index < Items.size() && kind >= 0 && kind < LIST_ITEM_COLOR_COUNT) {
        // The stored colour stays behind and getItemColor still returns it; the flag alone decides
        // whether it is drawn.
        Items[index].ItemColors[kind].Use = false;
    }
}

bool CGUIListBox::hasItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind) const {
    // The range checks come first, so the array access is reached only with a valid index and
    // kind.
    return index < Items.size() && kind >= 0 && kind < LIST_ITEM_COLOR_COUNT && Items[index].ItemColors[kind].Use;
}

video::SColor CGUIListBox::getItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind) const {
    if (index < Items.size() && kind >= 0 && kind < LIST_ITEM_COLOR_COUNT) {
        return Items[index].ItemColors[kind].Color;
    }
    return video::SColor(0);
}

video::SColor CGUIListBox::getDefaultItemColor(E_GUI_LIST_ITEM_COLOR kind) const {
    const Ptr<IGUISkin> skin = Environment != nullptr ? Environment->getSkin() : nullptr;
    if (skin == nullptr) {
        return video::SColor(0);
    }
    switch (kind) {
    case LIST_ITEM_COLOR_TEXT:
        return skin->getColor(EGDC_BUTTON_TEXT);
    case LIST_ITEM_COLOR_TEXT_HIGHLIGHT:
        return skin->getColor(EGDC_HIGH_LIGHT_TEXT);
    case LIST_ITEM_COLOR_ICON:
        return skin->getColor(EGDC_ICON);
    case LIST_ITEM_COLOR_ICON_HIGHLIGHT:
        return skin->getColor(EGDC_ICON_HIGH_LIGHT);
    default:
        return video::SColor(0);
    }
}

// The default is looked up at each call, so items without an override follow a change of the
// skin's colours.
video::SColor CGUIListBox::colorOf(uint32_t index, E_GUI_LIST_ITEM_COLOR kind) const {
    return hasItemColor(index, kind) ? getItemColor(index, kind) : getDefaultItemColor(kind);
}

void CGUIListBox::recalculateRowHeight() {
    const Ptr<IGUISkin> skin = Environment != nullptr ? Environment->getSkin() : nullptr;
    const Ptr<IGUIFont> font = skin != nullptr ? skin->getFont(GUI_SKIN_FONT_DEFAULT) : nullptr;
    // Measuring text is needed only when the font object changes. A text height of 12 gives rows
    // of 16 pixels; without a font the row height is 0, which code that divides by it has to
    // check.
    if (font != Font) {
        Font = font;
        RowHeight = Font != nullptr ? Font->getTextDimension(L"A").Height + 4 : 0;
    }
    ContentHeight = RowHeight * static_cast<int32_t>(Items.size());
    if (ScrollBar != nullptr) {
        // The range is the part of the content that does not fit: 10 rows of 16 pixels in a box
        // 100 high give a maximum of 60.
        ScrollBar->setMax(ContentHeight - AbsoluteRect.getHeight());
        ScrollBar->setVisible(ContentHeight > AbsoluteRect.getHeight());
    }
}

void CGUIListBox::recalculateIconColumn(int32_t icon) {
    if (SpriteBank == nullptr || icon < 0) {
        return;
    }
    const std::vector<SGUISprite>& sprites = SpriteBank->getSprites();
    const std::vector<core::rect<int32_t>>& rects = SpriteBank->getRects();
    if (static_cast<std::size_t>(icon) >= sprites.size()) {
        return;
    }
    // The first frame with a valid rectangle stands for the whole sprite. The column is shared by
    // all rows and takes the widest icon measured, which keeps the texts aligned.
    for (const SGUISpriteFrame& frame : sprites[icon].Frames) {
        if (frame.RectNumber < rects.size()) {
            IconColumnWidth = std::max(IconColumnWidth, rects[frame.RectNumber].getWidth());
            return;
        }
    }
}

void CGUIListBox::updateAbsoluteRect() {
    IGUIElement::updateAbsoluteRect();
    // The bar's range depends on the box height, so it is refitted after the base class has set
    // the new rectangle.
    recalculateRowHeight();
}

void CGUIListBox::scrollToSelection() {
    if (!AutoScroll) {
        return;
    }
    const int32_t value = ScrollBar->getValue();
    // This is the row's top relative to the top of the box; without a selection the end of the
    // content is the target. With rows of 16, a box of 100, row 7 and value 0, position is 112 and
    // lastRowTop 84, so the bar moves to 28 and the row ends exactly at the lower edge.
    const int32_t position = Selected >= 0 ? Selected * RowHeight - value : ContentHeight - value;
    const int32_t lastRowTop = AbsoluteRect.getHeight() - RowHeight;
    if (position < 0) {
        ScrollBar->setValue(value + position);
    } else if (position > lastRowTop) {
        ScrollBar->setValue(value + position - lastRowTop);
    }
}

void CGUIListBox::sendEvent(int32_t kind) {
    if (Parent == nullptr) {
        return;
    }
    GUIEvent gui;
    gui.Caller = this;
    gui.Element = nullptr;
    gui.EventType = static_cast<E_GUI_EVENT_TYPE>(kind);
    bkf::CoreEvent::DataType record = gui.toRecord();
    Parent->OnEvent(record);
}

void CGUIListBox::selectAt(int32_t y, bool hover) {
    if (hover) {
        return; // following the pointer selects nothing; only the release does
    }
    const int32_t old = Selected;
    if (RowHeight != 0) {
        // The pointer's y becomes a content offset, less one pixel for the border. With the box
        // top at 50, y 91, value 20 and rows of 16, the offset is 60 and the row is 3.
        Selected = (y - 1 - AbsoluteRect.UpperLeftCorner.Y + ScrollBar->getValue()) / RowHeight;
    }
    const int32_t count = static_cast<int32_t>(Items.size());
    if (Selected < 0) {
        Selected = 0;
    } else if (Selected >= count) {
        // A click under the last row picks the last row.
        Selected = count - 1;
    }
    scrollToSelection();
    const uint32_t now = os::Timer::getTime();
    // The previous time must be compared before it is overwritten below. A second click on the
    // same row within the limit reports SELECTED_AGAIN; a slower one reports CHANGED although the
    // row is the same.
    sendEvent(Selected == old && now < LastSelectTime + kDoubleClickMs ? GUI_EVENT_LISTBOX_SELECTED_AGAIN
                                                                       : GUI_EVENT_LISTBOX_CHANGED);
    LastSelectTime = now;
}

bool CGUIListBox::navigate(int32_t key) {
    const int32_t old = Selected;
    const int32_t count = static_cast<int32_t>(Items.size());
    // Whole rows that fit: a height of 100 with rows of 16 gives a page of 6. The test avoids a
    // division by zero when there is no font.
    const int32_t page = RowHeight != 0 ? AbsoluteRect.getHeight() / RowHeight : 0;
    switch (key) {
    case kKeyUp:
        Selected -= 1;
        break;
    case kKeyDown:
        Selected += 1;
        break;
    case kKeyHome:
        Selected = 0;
        break;
    case kKeyEnd:
        Selected = count - 1;
        break;
    case kKeyPageUp:
        Selected -= page;
        break;
    case kKeyPageDown:
        Selected += page;
        break;
    default:
        // False tells OnEvent that the key is free for type-ahead. A navigation key gives true
        // even when the selection could not move.
        return false;
    }
    if (Selected >= count) {
        Selected = count - 1;
    } else if (Selected < 0) {
        Selected = 0;
    }
    scrollToSelection();
    // The parent hears of real changes only, and of none while the button is held or
    // MoveOverSelect is on.
    if (Selected != old && !MousePressed && !MoveOverSelect) {
        sendEvent(GUI_EVENT_LISTBOX_CHANGED);
    }
    return true;
}

bool CGUIListBox::matchesPrefix(const SListItem& item) const {
    // A shorter text cannot match, and this test also keeps the loop below inside the item's text.
    if (item.Text.size() < TypedPrefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < TypedPrefix.size(); ++i) {
        const int32_t difference = static_cast<int32_t>(item.Text[i]) - static_cast<int32_t>(TypedPrefix[i]);
        // Codes that differ by exactly 65 also count as equal.
        if (difference != 0 && difference != 65 && difference != -65) {
            return false;
        }
    }
    return true;
}

void CGUIListBox::typeAhead(wchar_t character) {
    const uint32_t now = os::Timer::getTime();
    if (now - LastTypeTime >= kTypeAheadMs) {
        TypedPrefix.assign(1, character);
    } else if (!(TypedPrefix.size() == 1 && TypedPrefix[0] == character)) {
        TypedPrefix.push_back(character);
    }
    LastTypeTime = now;
    const int32_t count = static_cast<int32_t>(Items.size());
    // A longer prefix that still fits the selected item stays there; otherwise refining the search
    // would jump to the next match.
    if (Selected >= 0 && Selected < count && TypedPrefix.size() >= 2 && matchesPrefix(Items[Selected])) {
        return;
    }
    // The items after the selection first, then from the top round to the selection itself.
    const int32_t start = Selected >= 0 ? Selected + 1 : 0;
    for (int32_t step = 0; step < count; ++step) {
        // With 5 items and 3 selected, the order is 4, 0, 1, 2, 3.
        const int32_t index = (start + step) % count;
        if (!matchesPrefix(Items[index])) {
            continue;
        }
        if (Parent != nullptr && index != Selected && !MousePressed && !MoveOverSelect) {
            // Selected is set before the event so that the parent's handler already sees the new
            // row. setSelected then checks the index against the list again, scrolls and restarts
            // the selection time.
            Selected = index;
            sendEvent(GUI_EVENT_LISTBOX_CHANGED);
        }
        setSelected(index);
        return;
    }
}

bool CGUIListBox::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    GUIEvent gui;
    // GUI records are finished within this block, so the input payload is read only for other
    // kinds of event.
    if (GUIEvent::fromRecord(event, gui)) {
        if (gui.EventType == GUI_EVENT_SCROLL_BAR_CHANGED && gui.Caller == ScrollBar.get()) {
            return true; // the next draw follows the bar
        }
        if (gui.EventType == GUI_EVENT_FOCUS_LOST && gui.Caller == this) {
            // The release may not arrive here once focus is gone, so the held state is dropped.
            MousePressed = false;
        }
        return IGUIElement::OnEvent(event);
    }
    const auto& input = event.payload.input;
    const core::vector2d<int32_t> pointer(input.pointer.x, input.pointer.y);
    switch (event.type) {
    case bkf::CoreEvent::IET_MOUSE_BTN_DOWN:
        if (input.index == 0) {
            // The press only marks the button as held. Selection waits for a release inside the
            // box, so dragging out before letting go leaves it unchanged.
            MousePressed = true;
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_BTN_UP:
        if (input.index == 0) {
            MousePressed = false;
            if (containsPoint(pointer)) {
                selectAt(pointer.Y, false);
            }
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_MOVED:
        if ((MousePressed || MoveOverSelect) && containsPoint(pointer)) {
            selectAt(pointer.Y, true);
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_WHEEL:
        // A positive delta lowers the value and so scrolls towards the top, 10 pixels per unit.
        ScrollBar->setValue(ScrollBar->getValue() - static_cast<int32_t>(input.pointer.wheelDelta) * 10);
        return true;
    case bkf::CoreEvent::IET_KEY_PRESSED:
        if (navigate(input.key.key)) {
            return true;
        }
        // Key records carry the typed character ahead of the key code.
        if (input.index != 0) {
            typeAhead(static_cast<wchar_t>(input.index));
            return true;
        }
        break;
    case bkf::CoreEvent::IET_KEY_RELEASED:
        if (input.key.key == kKeyReturn || input.key.key == kKeySpace) {
            sendEvent(GUI_EVENT_LISTBOX_SELECTED_AGAIN);
            return true;
        }
        break;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

void CGUIListBox::draw() {
    if (!Visible) {
        return;
    }
    // The skin or its font can change without a call to this class, so row height and bar are
    // refreshed before they are used.
    recalculateRowHeight();
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (skin == nullptr) {
        return;
    }
    const bool barShown = ScrollBar->isVisible();
    const int32_t barSize = skin->getSize(EGDS_SCROLLBAR_SIZE);
    core::rect<int32_t> client = AbsoluteRect;
    client.UpperLeftCorner.X += 1;
    client.UpperLeftCorner.Y += 1;
    client.LowerRightCorner.Y -= 1;
    if (barShown) {
        // Leaving out the bar's strip keeps rows and texts from being painted under it.
        client.LowerRightCorner.X = AbsoluteRect.LowerRightCorner.X - barSize;
    }
    client = intersectRects(client, ClipRect);
    skin->drawSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, DrawBack, AbsoluteRect, &client);

    core::rect<int32_t> row = AbsoluteRect;
    row.UpperLeftCorner.X += 1;
    if (barShown) {
        row.LowerRightCorner.X -= barSize;
    }
    // Row 0 starts above the box by the scroll offset: at value 28 its top lies 28 pixels higher.
    row.UpperLeftCorner.Y = AbsoluteRect.UpperLeftCorner.Y - ScrollBar->getValue();
    row.LowerRightCorner.Y = row.UpperLeftCorner.Y + RowHeight;
    const uint32_t now = os::Timer::getTime();
    for (uint32_t i = 0; i < Items.size(); ++i) {
        // Rows wholly outside are skipped; one that shows in part is drawn and cut by the clip
        // rectangle.
        if (row.LowerRightCorner.Y >= AbsoluteRect.UpperLeftCorner.Y &&
            row.UpperLeftCorner.Y <= AbsoluteRect.LowerRightCorner.Y) {
            const bool selected = static_cast<int32_t>(i) == Selected;
            if (selected) {
                skin->drawFilledRect(this, skin->getColor(EGDC_HIGH_LIGHT), row, &client);
            }
            if (Font != nullptr) {
                core::rect<int32_t> text = row;
                text.UpperLeftCorner.X += 3;
                if (SpriteBank != nullptr && Items[i].Icon >= 0) {
                    const core::vector2d<int32_t> centre(text.UpperLeftCorner.X + IconColumnWidth / 2,
                                                         text.UpperLeftCorner.Y + text.getHeight() / 2);
                    if (selected) {
                        // The selected icon gets the selection time as its start, so its animation
                        // counts from there. The other icons get 0 for both times.
                        SpriteBank->drawSprite(static_cast<uint32_t>(Items[i].Icon), centre, &client,
                                               colorOf(i, LIST_ITEM_COLOR_ICON_HIGHLIGHT), LastSelectTime, now, false,
                                               true);
                    } else {
                        SpriteBank->drawSprite(static_cast<uint32_t>(Items[i].Icon), centre, &client,
                                               colorOf(i, LIST_ITEM_COLOR_ICON), 0, 0, false, true);
                    }
                }
                // The shift applies to rows without an icon too. A column of 16 puts the text 3 +
                // 16 + 3 = 22 pixels from the row's left edge.
                text.UpperLeftCorner.X += IconColumnWidth + 3;
                Font->draw(Items[i].Text.c_str(), text,
                           colorOf(i, selected ? LIST_ITEM_COLOR_TEXT_HIGHLIGHT : LIST_ITEM_COLOR_TEXT), false, true,
                           &client);
            }
        }
        // Skipped rows must advance as well, or later ones would land in the wrong place.
        row.UpperLeftCorner.Y += RowHeight;
        row.LowerRightCorner.Y += RowHeight;
    }
    IGUIElement::draw();
}

void CGUIListBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addBool("DrawBack", DrawBack);
    out->addBool("MoveOverSelect", MoveOverSelect);
    out->addBool("AutoScroll", AutoScroll);
    out->addInt("ItemCount", static_cast<int32_t>(Items.size()));
    for (uint32_t i = 0; i < Items.size(); ++i) {
        out->addStringW(itemAttributeName("text", i).c_str(), Items[i].Text.c_str());
        for (int32_t kind = 0; kind < LIST_ITEM_COLOR_COUNT; ++kind) {
            const SItemColor& color = Items[i].ItemColors[kind];
            out->addBool(itemAttributeName(kUseNames[kind], i).c_str(), color.Use);
            // A colour is written only when in use; the flag is always written and tells the
            // reader whether to look for one.
            if (color.Use) {
                out->addColor(itemAttributeName(kColorNames[kind], i).c_str(), color.Color);
            }
        }
    }
}

void CGUIListBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    // Loading replaces the items, so old ones and the selection go first.
    clear();
    DrawBack = in->getBool("DrawBack");
    MoveOverSelect = in->getBool("MoveOverSelect");
    AutoScroll = in->getBool("AutoScroll");
    IGUIElement::deserializeAttributes(in, options);
    // Files of the older naming hold item 0's text under the bare name, which the decimal naming never writes.
    const ItemAttributeNaming nameOf(in->contains("text"));
    const int32_t stated = in->getInt("ItemCount");
    const uint32_t limit = nameOf.limit();
    // The stated count only bounds the loop: it ends at the first item whose text is missing.
    for (uint32_t i = 0; stated > 0 && i < static_cast<uint32_t>(stated) && i < limit; ++i) {
        const std::string textName = nameOf("text", i);
        if (!in->contains(textName.c_str())) {
            break;
        }
        // Icons are not among the saved attributes, so loaded items start without one.
        const uint32_t index = addItem(in->getStringW(textName.c_str()).c_str(), -1);
        for (int32_t kind = 0; kind < LIST_ITEM_COLOR_COUNT; ++kind) {
            SItemColor& color = Items[index].ItemColors[kind];
            color.Use = in->getBool(nameOf(kUseNames[kind], i).c_str());
            if (color.Use) {
                color.Color = in->getColor(nameOf(kColorNames[kind], i).c_str());
            }
        }
    }
}

} // namespace vantor::gui
