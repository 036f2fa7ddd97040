#pragma once

#include <cstdint>

namespace vantor::gui {

// The three looks a skin can take; each value is the index of its name in GetGUISkinTypeNames.
enum E_GUI_SKIN_TYPE : uint32_t {
    EGST_WINDOWS_CLASSIC = 0,
    EGST_WINDOWS_METALLIC = 1,
    EGST_BURNING_SKIN = 2,
    EGST_COUNT
};

// The skin's colour table.
enum E_GUI_SKIN_COLOR : uint32_t {
    EGDC_3D_DARK_SHADOW = 0,
    EGDC_3D_SHADOW,
    EGDC_3D_FACE,
    EGDC_3D_HIGH_LIGHT,
    EGDC_3D_LIGHT,
    EGDC_ACTIVE_BORDER,
    EGDC_ACTIVE_CAPTION,
    EGDC_APP_WORKSPACE,
    EGDC_BUTTON_TEXT,
    EGDC_GRAY_TEXT,
    EGDC_HIGH_LIGHT,
    EGDC_HIGH_LIGHT_TEXT,
    EGDC_INACTIVE_BORDER,
    EGDC_INACTIVE_CAPTION,
    EGDC_TOOLTIP,
    EGDC_TOOLTIP_BACKGROUND,
    EGDC_SCROLLBAR,
    EGDC_WINDOW,
    EGDC_WINDOW_SYMBOL,
    EGDC_ICON,
    EGDC_ICON_HIGH_LIGHT,
    EGDC_COUNT
};

// The skin's size table, in pixels.
enum E_GUI_SKIN_SIZE : uint32_t {
    EGDS_SCROLLBAR_SIZE = 0,
    EGDS_MENU_HEIGHT,
    EGDS_WINDOW_BUTTON_WIDTH,
    EGDS_CHECK_BOX_WIDTH,
    EGDS_MESSAGE_BOX_WIDTH,
    EGDS_MESSAGE_BOX_HEIGHT,
    EGDS_BUTTON_WIDTH,
    EGDS_BUTTON_HEIGHT,
    EGDS_TEXT_DISTANCE_X,
    EGDS_TEXT_DISTANCE_Y,
    EGDS_COUNT
};

// The default captions of message-box and window buttons.
enum E_GUI_SKIN_TEXT : uint32_t {
    EGDT_MSG_BOX_OK = 0,
    EGDT_MSG_BOX_CANCEL,
    EGDT_MSG_BOX_YES,
    EGDT_MSG_BOX_NO,
    EGDT_WINDOW_CLOSE,
    EGDT_WINDOW_MAXIMIZE,
    EGDT_WINDOW_MINIMIZE,
    EGDT_WINDOW_RESTORE,
    EGDT_COUNT
};

// The symbols widgets draw; the skin maps each to a sprite of its bank.
enum E_GUI_SKIN_ICON : uint32_t {
    EGDI_WINDOW_MAXIMIZE = 0,
    EGDI_WINDOW_RESTORE,
    EGDI_WINDOW_CLOSE,
    EGDI_WINDOW_MINIMIZE,
    EGDI_WINDOW_RESIZE,
    EGDI_CURSOR_UP,
    EGDI_CURSOR_DOWN,
    EGDI_CURSOR_LEFT,
    EGDI_CURSOR_RIGHT,
    EGDI_MENU_MORE,
    EGDI_CHECK_BOX_CHECKED,
    EGDI_DROP_DOWN,
    EGDI_SMALL_CURSOR_UP,
    EGDI_SMALL_CURSOR_DOWN,
    EGDI_RADIO_BUTTON_CHECKED,
    EGDI_MORE_LEFT,
    EGDI_MORE_RIGHT,
    EGDI_MORE_UP,
    EGDI_MORE_DOWN,
    EGDI_EXPAND,
    EGDI_COLLAPSE,
    EGDI_FILE,
    EGDI_DIRECTORY,
    EGDI_COUNT
};

// The skin's font slots; every slot left empty falls back to the default one.
enum E_GUI_SKIN_FONT : uint32_t {
    GUI_SKIN_FONT_DEFAULT = 0, // check boxes, combo boxes
    GUI_SKIN_FONT_BUTTON,      // button captions
    GUI_SKIN_FONT_WINDOW,      // window titles
    GUI_SKIN_FONT_MENU,        // menu items
    GUI_SKIN_FONT_TOOLTIP,     // tool tips
    GUI_SKIN_FONT_COUNT
};

// Null-terminated name tables in enumeration order; the names are also the skin's attribute names.
const char* const* GetGUISkinTypeNames();
const char* const* GetGUISkinColorNames();
const char* const* GetGUISkinSizeNames();
const char* const* GetGUISkinTextNames();
const char* const* GetGUISkinIconNames();

} // namespace vantor::gui
