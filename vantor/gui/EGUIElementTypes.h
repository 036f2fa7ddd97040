#pragma once

#include <cstdint>

namespace vantor::gui {

// Element types; each value is the index of its name in GetGUIElementTypeNames.
enum E_GUI_ELEMENT_TYPE : uint32_t {
    EGUIET_BUTTON = 0,
    EGUIET_CHECK_BOX = 1,
    EGUIET_COMBO_BOX = 2,
    EGUIET_CONTEXT_MENU = 3,
    EGUIET_MENU = 4,
    EGUIET_EDIT_BOX = 5,
    EGUIET_FILE_OPEN_DIALOG = 6,
    EGUIET_COLOR_SELECT_DIALOG = 7,
    EGUIET_IN_OUT_FADER = 8,
    EGUIET_IMAGE = 9,
    EGUIET_LIST_BOX = 10,
    EGUIET_MESH_VIEWER = 11,
    EGUIET_MESSAGE_BOX = 12,
    EGUIET_MODAL_SCREEN = 13,
    EGUIET_SCROLL_BAR = 14,
    EGUIET_SPIN_BOX = 15,
    EGUIET_STATIC_TEXT = 16,
    EGUIET_TAB = 17,
    EGUIET_TAB_CONTROL = 18,
    EGUIET_TABLE = 19,
    EGUIET_TOOL_BAR = 20,
    EGUIET_WINDOW = 21,
    EGUIET_COUNT = 22,
    // The environment's root element: no name.
    EGUIET_ROOT = 23,
    // Any type whose low 16 bits are 255 prints as "unknown".
    EGUIET_UNKNOWN = 255,
};

// Rules by which an edge of an element follows its parent's size.
enum E_GUI_ALIGNMENT : uint32_t {
    EGUIA_UPPERLEFT = 0,  // keeps its distance to the parent's upper-left corner
    EGUIA_LOWERRIGHT = 1, // keeps its distance to the parent's lower-right corner
    EGUIA_CENTER = 2,     // moves by half the parent's size change
    EGUIA_SCALE = 3,      // keeps its position as a fraction of the parent's size
};

// Null-terminated name tables in enumeration order, as layout files write them.
const char* const* GetGUIElementTypeNames();
const char* const* GetGUIAlignmentNames();
const char* const* GetGUITableOrderingModeNames();
const char* const* GetGUIOrderingModeNames();

} // namespace vantor::gui
