/*
 * Supplies the text names of the skin's looks, colours, sizes, captions and icons. The
 * enumerator's value is the index into the matching static array, and the trailing null lets a
 * reader walk the names without a count. Names and enumerators live in separate files, so both
 * have to change together and at the same position.
 */
#include "vantor/gui/EGUISkinTypes.h"

namespace vantor::gui {

const char* const* GetGUISkinTypeNames() {
    static const char* const names[] = {"windowsClassic", "windowsMetallic", "burning", nullptr};
    // Three looks and the null make four entries. Only the number is checked: two names in the
    // wrong order still compile and would be read as each other's value.
    static_assert(sizeof(names) / sizeof(names[0]) == EGST_COUNT + 1);
    return names;
}

const char* const* GetGUISkinColorNames() {
    static const char* const names[] = {
        "3DDarkShadow",      "3DShadow",      "3DFace",         "3DHighlight",     "3DLight",
        "ActiveBorder",      "ActiveCaption", "AppWorkspace",   "ButtonText",      "GrayText",
        "Highlight",         "HighlightText", "InactiveBorder", "InactiveCaption", "ToolTip",
        "ToolTipBackground", "ScrollBar",     "Window",         "WindowSymbol",    "Icon",
        "IconHighlight",     nullptr,
    };
    static_assert(sizeof(names) / sizeof(names[0]) == EGDC_COUNT + 1);
    return names;
}

const char* const* GetGUISkinSizeNames() {
    static const char* const names[] = {
        "ScrollBarSize", "MenuHeight",   "WindowButtonWidth", "CheckBoxWidth", "MessageBoxWidth", "MessageBoxHeight",
        "ButtonWidth",   "ButtonHeight", "TextDistanceX",     "TextDistanceY", nullptr,
    };
    // EGDS_TEXT_DISTANCE_Y is 9, the tenth name, and index 10 holds the null.
    static_assert(sizeof(names) / sizeof(names[0]) == EGDS_COUNT + 1);
    return names;
}

const char* const* GetGUISkinTextNames() {
    static const char* const names[] = {
        "MessageBoxOkay",       "MessageBoxCancel",     "MessageBoxYes",       "MessageBoxNo", "WindowButtonClose",
        "WindowButtonMaximize", "WindowButtonMinimize", "WindowButtonRestore", nullptr,
    };
    static_assert(sizeof(names) / sizeof(names[0]) == EGDT_COUNT + 1);
    return names;
}

const char* const* GetGUISkinIconNames() {
    static const char* const names[] = {
        "windowMaximize", "windowRestore",   "windowClose",        "windowMinimize", "windowResize",    "cursorUp",
        "cursorDown",     "cursorLeft",      "cursorRight",        "menuMore",       "checkBoxChecked", "dropDown",
        "smallCursorUp",  "smallCursorDown", "radioButtonChecked", "moreLeft",       "moreRight",       "moreUp",
        "moreDown",       "expand",          "collapse",           "file",           "directory",       nullptr,
    };
    static_assert(sizeof(names) / sizeof(names[0]) == EGDI_COUNT + 1);
    return names;
}

} // namespace vantor::gui
