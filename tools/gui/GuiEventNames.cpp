/*
 * Names a GUI event by indexing a fixed table with its number, behind a range check.
 */
#include "tools/gui/GuiEventNames.h"

#include <iterator>

namespace tools::gui {

const char* GuiEventName(int32_t eventType) {
    // The position is the event's number, counted from 0, so 5 gives GUI_EVENT_BUTTON_CLICKED; a
    // name put in the middle would shift those after it.
    static const char* const kNames[] = {
        "GUI_EVENT_FOCUS_LOST",         "GUI_EVENT_FOCUSED",          "GUI_EVENT_HOVERED",
        "GUI_EVENT_LEFT",               "GUI_EVENT_CLOSED",           "GUI_EVENT_BUTTON_CLICKED",
        "GUI_EVENT_SCROLL_BAR_CHANGED", "GUI_EVENT_CHECKBOX_CHANGED", "GUI_EVENT_LISTBOX_CHANGED",
        "GUI_EVENT_LISTBOX_SELECTED_AGAIN", "GUI_EVENT_DIALOG_ACCEPTED", "GUI_EVENT_DIALOG_CANCELLED",
        "GUI_EVENT_MESSAGEBOX_YES",     "GUI_EVENT_MESSAGEBOX_NO",    "GUI_EVENT_MESSAGEBOX_OK",
        "GUI_EVENT_MESSAGEBOX_CANCEL",  "GUI_EVENT_EDITBOX_ENTER",    "GUI_EVENT_TAB_CHANGED",
        "GUI_EVENT_MENU_ITEM_SELECTED", "GUI_EVENT_COMBO_BOX_CHANGED", "GUI_EVENT_SPINBOX_CHANGED",
        "GUI_EVENT_TABLE_CHANGED",      "GUI_EVENT_TABLE_HEADER_CHANGED", "GUI_EVENT_TABLE_SELECTED_AGAIN",
    };
    // The bound follows the table's size: 24 names make 23 the last number looked up.
    return eventType >= 0 && eventType < static_cast<int32_t>(std::size(kNames)) ? kNames[eventType]
                                                                                  : "GUI_EVENT_UNKNOWN";
}

} // namespace tools::gui
