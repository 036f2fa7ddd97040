#pragma once

#include "vantor/gui/IGUIElement.h"
#include "vantor/video/SColor.h"

namespace vantor::gui {

class IGUISpriteBank;

// Which of an item's colours: its text or icon, as an ordinary or as the selected item.
enum E_GUI_LIST_ITEM_COLOR : int32_t {
    LIST_ITEM_COLOR_TEXT = 0,
    LIST_ITEM_COLOR_TEXT_HIGHLIGHT = 1,
    LIST_ITEM_COLOR_ICON = 2,
    LIST_ITEM_COLOR_ICON_HIGHLIGHT = 3,
    LIST_ITEM_COLOR_COUNT = 4,
};

// A list box (element type "listBox"): a framed, vertically scrolling list of text items with optional icons and
// colours. The user selects by pointer, arrow, home, end and page keys or by typing an item's first characters;
// each change the user makes is told to the parent (GUI_EVENT_LISTBOX_CHANGED), choosing the selection again too
// (GUI_EVENT_LISTBOX_SELECTED_AGAIN). Indices out of range are ignored; getters then give null, -1, false or 0.
class IGUIListBox : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    virtual uint32_t getItemCount() const = 0;
    virtual const wchar_t* getItemText(uint32_t index) const = 0;
    virtual uint32_t addItem(const wchar_t* text) = 0;
    // Returns the new item's index.
    virtual uint32_t addItem(const wchar_t* text, int32_t icon) = 0;
    virtual void removeItem(uint32_t index) = 0;
    virtual int32_t getItemIcon(uint32_t index) const = 0;
    virtual void setSpriteBank(const Ptr<IGUISpriteBank>& bank) = 0;
    virtual void clear() = 0;
    virtual int32_t getSelected() const = 0;
    // -1 or an index out of range selects nothing; tells no one.
    virtual void setSelected(int32_t index) = 0;
    virtual void setAutoScroll(bool scroll) = 0;
    virtual bool isAutoScroll() const = 0;
    virtual void setItemColor(uint32_t index, video::SColor color) = 0;
    virtual void setItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind, video::SColor color) = 0;
    virtual void clearItemColor(uint32_t index) = 0;
    virtual void clearItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind) = 0;
    virtual bool hasItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind) const = 0;
    // The stored colour, used or not.
    virtual video::SColor getItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind) const = 0;
    // The skin's colour for the kind.
    virtual video::SColor getDefaultItemColor(E_GUI_LIST_ITEM_COLOR kind) const = 0;
    virtual void setItem(uint32_t index, const wchar_t* text, int32_t icon) = 0;
    // index may equal the item count; returns index. The selection is not moved.
    virtual int32_t insertItem(uint32_t index, const wchar_t* text, int32_t icon) = 0;
    virtual void swapItems(uint32_t index1, uint32_t index2) = 0;
};

} // namespace vantor::gui
