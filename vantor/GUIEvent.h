#pragma once

#include "bkf/CoreEvent.h"

#include <cstdint>

namespace vantor {

namespace gui {
class IGUIElement;

// What a GUI event says; Caller is always the element the event is about.
enum E_GUI_EVENT_TYPE : int32_t {
    GUI_EVENT_FOCUS_LOST = 0, // Element: the element about to get the focus; true keeps the focus
    GUI_EVENT_FOCUSED = 1,    // Element: the previous focus; true refuses the focus
    GUI_EVENT_HOVERED = 2,
    GUI_EVENT_LEFT = 3,
    GUI_EVENT_CLOSED = 4,
    GUI_EVENT_BUTTON_CLICKED = 5,
    GUI_EVENT_SCROLL_BAR_CHANGED = 6,
    GUI_EVENT_CHECKBOX_CHANGED = 7,
    GUI_EVENT_LISTBOX_CHANGED = 8,
    GUI_EVENT_LISTBOX_SELECTED_AGAIN = 9,
    GUI_EVENT_DIALOG_ACCEPTED = 10,
    GUI_EVENT_DIALOG_CANCELLED = 11,
    GUI_EVENT_MESSAGEBOX_YES = 12,
    GUI_EVENT_MESSAGEBOX_NO = 13,
    GUI_EVENT_MESSAGEBOX_OK = 14,
    GUI_EVENT_MESSAGEBOX_CANCEL = 15,
    GUI_EVENT_EDITBOX_ENTER = 16,
    GUI_EVENT_TAB_CHANGED = 17,
    GUI_EVENT_MENU_ITEM_SELECTED = 18,
    GUI_EVENT_COMBO_BOX_CHANGED = 19,
    GUI_EVENT_SPINBOX_CHANGED = 20,
    GUI_EVENT_TABLE_CHANGED = 21,
    GUI_EVENT_TABLE_HEADER_CHANGED = 22,
    GUI_EVENT_TABLE_SELECTED_AGAIN = 23,
};
} // namespace gui

// The framework event record the GUI toolkit sends, of the type the application's event manager registers
// under "vantor::GUIEvent". It carries plain element pointers, so it is only ever sent (delivered at once),
// never posted to the queue, where the elements could be gone by delivery.
struct GUIEvent {
    static constexpr const char* kTypeName = "vantor::GUIEvent";
    static constexpr int kRecordSize = 32;

    // Type registered, flags 0, no elements and EventType -1.
    GUIEvent();

    // The registered type id; -1 while no application exists.
    static int getTypeId();

    // The record as a framework event, to hand to a receiver's OnEvent.
    bkf::CoreEvent::DataType toRecord() const;
    // The GUI event a framework record holds; false (out untouched) for a record of another type.
    static bool fromRecord(const bkf::CoreEvent::DataType& record, GUIEvent& out);

    uint16_t type;
    uint16_t flags;
    gui::IGUIElement* Caller;
    gui::IGUIElement* Element;
    int32_t EventType;
};
static_assert(sizeof(GUIEvent) == GUIEvent::kRecordSize, "the record is registered with its own size");
static_assert(sizeof(GUIEvent) <= sizeof(bkf::CoreEvent::DataType), "a GUI event fits a framework record");

} // namespace vantor
