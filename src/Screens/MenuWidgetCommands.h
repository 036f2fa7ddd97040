#pragma once

#include <lua.hpp>

// The menu-script commands that act on single widgets by id: switch them on and off, show, hide, build and
// destroy them, send them text commands, read and set switches, sliders, option buttons and tables, set and format
// the texts of buttons and text widgets, and reach the string table. A command finds its widget through the
// menu manager by id and kind; with no widget of that kind it does nothing and returns its default.
namespace menucommands {

// State and visibility.
int EnableMenuObject(lua_State* state);
int DisableMenuObject(lua_State* state);
int ShowMenuObject(lua_State* state);
int HideMenuObject(lua_State* state);
int IsObjectVisible(lua_State* state);
int SetButtonEnabledState(lua_State* state);
int Show3dObject(lua_State* state);
int Hide3dObject(lua_State* state);
int DestroyObject(lua_State* state);
int SendEvent(lua_State* state);
int ConstructButton(lua_State* state);

// Switches, sliders, option buttons.
int SetSwitchOnOffState(lua_State* state);
int IsSwitchOn(lua_State* state);
int SliderSetValue(lua_State* state);
int SliderGetValue(lua_State* state);
int MultiOptionSetValue(lua_State* state);
int MultiOptionGetValue(lua_State* state);
int GetButtonStringId(lua_State* state);

// Button texts and frames.
int SetButtonTextId(lua_State* state);
int SetButtonTextColor(lua_State* state);
int SetButtonTextOutlineColor(lua_State* state);
int SetButtonCustomString(lua_State* state);
int SetExtraFrame(lua_State* state);

// Text widgets and previews.
int SetMenuTextStringId(lua_State* state);
int SetStaticTextLabel(lua_State* state);
int SetStaticTextColor(lua_State* state);
int FormatText(lua_State* state);
int SetText(lua_State* state);
int SetFramePreviewDisplayFrame(lua_State* state);

// Tables.
int SetTableCellText(lua_State* state);
int SetTableNumUsedRows(lua_State* state);
int GetTableClickedValue(lua_State* state);
int GetSelectedPlayerName(lua_State* state);

// The string table and formatting.
int GetStringFromId(lua_State* state);
int GetStringIdFromName(lua_State* state);
int GetFormattedString(lua_State* state);

} // namespace menucommands
