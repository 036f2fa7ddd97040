#pragma once

#include "vantor/gui/IGUIElement.h"

namespace vantor::gui {

// A combo box (element type "comboBox"): a one-line field showing the selected item of a list of texts, with a
// drop-down button; the field, the button, Return or Space open a list of the items below it, and choosing a row
// selects that item and tells the parent GUI_EVENT_COMBO_BOX_CHANGED. The wheel steps through the items.
class IGUIComboBox : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    virtual uint32_t getItemCount() const = 0;
    // Null when the index is not below the count.
    virtual const wchar_t* getItem(uint32_t index) const = 0;
    // The first item added is selected; returns the new item's index.
    virtual uint32_t addItem(const wchar_t* text) = 0;
    virtual void removeItem(uint32_t index) = 0;
    virtual void clear() = 0;
    // -1 for no selection.
    virtual int32_t getSelected() const = 0;
    // Accepts -1 .. count - 1 and ignores anything else; tells no one.
    virtual void setSelected(int32_t index) = 0;
    virtual void setTextAlignment(E_GUI_ALIGNMENT horizontal, E_GUI_ALIGNMENT vertical) = 0;
};

} // namespace vantor::gui
