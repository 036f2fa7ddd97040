#pragma once

#include "vantor/gui/IGUIElement.h"

namespace vantor::gui {

// A context menu (element type "contextMenu"): a vertical list of text items and separators, each with a command
// id, an enabled flag, a check mark and an optional sub-menu opening to its right. Releasing the primary button
// on an enabled plain item tells the parent GUI_EVENT_MENU_ITEM_SELECTED. Indices outside the items are ignored;
// getters then give null, false or -1.
class IGUIContextMenu : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    virtual uint32_t getItemCount() const = 0;
    // A null text makes a separator; returns the new item's index.
    virtual uint32_t addItem(const wchar_t* text, int32_t commandId = -1, bool enabled = true, bool hasSubMenu = false,
                             bool checked = false) = 0;
    virtual void addSeparator() = 0;
    virtual const wchar_t* getItemText(uint32_t index) const = 0;
    virtual void setItemText(uint32_t index, const wchar_t* text) = 0;
    virtual bool isItemEnabled(uint32_t index) const = 0;
    virtual void setItemEnabled(uint32_t index, bool enabled) = 0;
    virtual void setItemChecked(uint32_t index, bool checked) = 0;
    virtual bool isItemChecked(uint32_t index) const = 0;
    virtual void removeItem(uint32_t index) = 0;
    virtual void removeAllItems() = 0;
    // The highlighted item, -1 for none.
    virtual int32_t getSelectedItem() const = 0;
    virtual int32_t getItemCommandId(uint32_t index) const = 0;
    virtual void setItemCommandId(uint32_t index, int32_t id) = 0;
    virtual Ptr<IGUIContextMenu> getSubMenu(uint32_t index) const = 0;
};

} // namespace vantor::gui
