/*
 * Supplies the strings that stand for element types, alignments and ordering modes. Each getter
 * hands out a static array ended by a null pointer, so a caller can index it by value or walk it
 * without a length.
 */
#include "vantor/gui/EGUIElementTypes.h"

namespace vantor::gui {

const char* const* GetGUIElementTypeNames() {
    static const char* const names[] = {
        "button",     "checkBox",    "comboBox",       "contextMenu",
        "menu",       "editBox",     "fileOpenDialog", "colorSelectDialog",
        "inOutFader", "image",       "listBox",        "meshViewer",
        "messageBox", "modalScreen", "scrollBar",      "spinBox",
        "staticText", "tab",         "tabControl",     "table",
        "toolbar",    "window",      nullptr,
    };
    // One entry more than the 22 types, for the null; a type added without its name stops the
    // build.
    static_assert(sizeof(names) / sizeof(names[0]) == EGUIET_COUNT + 1);
    return names;
}

const char* const* GetGUIAlignmentNames() {
    static const char* const names[] = {"upperLeft", "lowerRight", "center", "scale", nullptr};
    return names;
}

const char* const* GetGUITableOrderingModeNames() {
    static const char* const names[] = {"none", "custom", "ascend", "descend", "ascend_descend", nullptr};
    return names;
}

const char* const* GetGUIOrderingModeNames() {
    static const char* const names[] = {"none", "ascending", "descending", nullptr};
    return names;
}

} // namespace vantor::gui
