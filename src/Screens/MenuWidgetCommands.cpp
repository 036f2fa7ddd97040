#include "Screens/MenuWidgetCommands.h"

#include "Game/CGame.h"
#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuSlider.h"
#include "Menu/CMenuSwitch.h"
#include "Menu/CMenuTable.h"
#include "Menu/CMenuText.h"
#include "Menu/CMenuTextBox.h"
#include "Menu/MenuWidgetText.h"
#include "Screens/MenuScriptArgs.h"
#include "bkf/DataTextFormat.h"

#include <strings.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace menucommands {

namespace {

constexpr const char* kUnknownFormat = "Err: Unknown format";
// Formatted texts are at most this long, as the scripts' layouts expect.
constexpr size_t kFormattedTextLimit = 259;
// The text box that Menu_SetText's one known text name turns to the career reset warning.
constexpr int32_t kResetCareerProgressStringId = 1826;

CMenuManager* Menus() {
    return CMenuManager::Get();
}

// Four script arguments from first on as the widgets' colour bytes R, G, B, A; each channel is taken modulo
// 256. The scripts give them alpha first or red first, as the command says.
std::array<uint8_t, 4> ColourArgs(lua_State* state, int red, int green, int blue, int alpha) {
    const auto channel = [state](int index) { return static_cast<uint8_t>(MenuIntegerArg(state, index) & 0xFF); };
    return {channel(red), channel(green), channel(blue), channel(alpha)};
}

std::array<uint8_t, 4> AlphaFirstColourArgs(lua_State* state, int first) {
    return ColourArgs(state, first + 1, first + 2, first + 3, first);
}

std::string TextArgOrEmpty(lua_State* state, int index) {
    const char* text = MenuTextArg(state, index);
    return text != nullptr ? text : "";
}

// Whether the argument is a text equal to the name without regard to case.
bool NameArgIs(lua_State* state, int index, const char* name) {
    const char* text = MenuTextArg(state, index);
    return text != nullptr && strcasecmp(text, name) == 0;
}

int PushBoolean(lua_State* state, bool value) {
    lua_pushboolean(state, value ? 1 : 0);
    return 1;
}

// A whole number as the labels show it: below 1000 as it is, otherwise in groups of three digits separated
// by a blank, every group after the first zero-padded ("1 005 000").
std::string GroupedNumber(int32_t number) {
    char buffer[20];
    if (number < 1000) {
        std::snprintf(buffer, sizeof buffer, "%d", number);
        return buffer;
    }
    std::vector<int32_t> groups;
    for (int32_t rest = number; rest > 0; rest /= 1000) {
        groups.push_back(rest % 1000);
    }
    std::snprintf(buffer, sizeof buffer, "%d", groups.back());
    std::string text = buffer;
    for (auto group = groups.rbegin() + 1; group != groups.rend(); ++group) {
        std::snprintf(buffer, sizeof buffer, " %03d", *group);
        text += buffer;
    }
    return text;
}

// The label text of a value by kind: 0 a text, 1 a grouped whole number, 2 a fraction ("%g").
std::string LabelOfKind(lua_State* state, int32_t kind, int valueIndex) {
    switch (kind) {
    case 0:
        return TextArgOrEmpty(state, valueIndex);
    case 1:
        return GroupedNumber(MenuIntegerArg(state, valueIndex));
    case 2: {
        char buffer[20];
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(MenuNumberArg(state, valueIndex)));
        return buffer;
    }
    default:
        return kUnknownFormat;
    }
}

} // namespace

// --- State and visibility ---------------------------------------------------------------------------------

int EnableMenuObject(lua_State* state) {
    if (CMenuManager* menus = Menus()) {
        menus->SetObjectEnabled(MenuIntegerArg(state, 1), true);
    }
    return 0;
}

int DisableMenuObject(lua_State* state) {
    if (CMenuManager* menus = Menus()) {
        menus->SetObjectEnabled(MenuIntegerArg(state, 1), false);
    }
    return 0;
}

int ShowMenuObject(lua_State* state) {
    if (CMenuManager* menus = Menus()) {
        menus->SetObjectVisible(MenuIntegerArg(state, 1), true);
    }
    return 0;
}

int HideMenuObject(lua_State* state) {
    if (CMenuManager* menus = Menus()) {
        menus->SetObjectVisible(MenuIntegerArg(state, 1), false);
    }
    return 0;
}

int IsObjectVisible(lua_State* state) {
    const IMenuObject* widget = FindMenuWidget<IMenuObject>(MenuIntegerArg(state, 1));
    return PushBoolean(state, widget != nullptr && widget->IsVisible());
}

int SetButtonEnabledState(lua_State* state) {
    if (IMenuObject* widget = FindMenuWidget<IMenuObject>(MenuIntegerArg(state, 1))) {
        widget->SetEnabled(MenuIntegerArg(state, 2) != 0);
    }
    return 0;
}

int Show3dObject(lua_State* state) {
    if (CMenuManager* menus = Menus()) {
        menus->Set3dObjectEnabled(MenuIntegerArg(state, 1), true);
    }
    return 0;
}

int Hide3dObject(lua_State* state) {
    if (CMenuManager* menus = Menus()) {
        menus->Set3dObjectEnabled(MenuIntegerArg(state, 1), false);
    }
    return 0;
}

int DestroyObject(lua_State* state) {
    if (CMenuManager* menus = Menus()) {
        menus->DestroyObject(MenuIntegerArg(state, 1));
    }
    return 0;
}

int SendEvent(lua_State* state) {
    CMenuManager* menus = Menus();
    const char* command = MenuTextArg(state, 2);
    if (menus != nullptr && command != nullptr) {
        menus->SendCommand(MenuIntegerArg(state, 1), command, 0);
    }
    return 0;
}

// Arguments: parent id, id, reserved integer, reserved flag, visible, enabled, text key, layout frame and
// module, enter, idle, active, pressed and exit animations, layout sprite, animation sprite, font. What
// they leave open takes the plain choice: top-left alignment, no options, sound, script or highlight frame,
// the look flags off.
int ConstructButton(lua_State* state) {
    CTemplateMenuAnimatedButton record;
    record.parentId = MenuIntegerArg(state, 1);
    record.id = MenuIntegerArg(state, 2);
    record.reserved = MenuIntegerArg(state, 3);
    record.reservedFlag = MenuFlagArg(state, 4);
    record.visible = MenuFlagArg(state, 5);
    record.enabled = MenuFlagArg(state, 6);
    record.textKey = TextArgOrEmpty(state, 7).c_str();
    record.layoutFrame = MenuIntegerArg(state, 8);
    record.layoutModule = MenuIntegerArg(state, 9);
    record.enterAnim = MenuIntegerArg(state, 10);
    record.idleAnim = MenuIntegerArg(state, 11);
    record.activeAnim = MenuIntegerArg(state, 12);
    record.pressedAnim = MenuIntegerArg(state, 13);
    record.exitAnim = MenuIntegerArg(state, 14);
    record.sprites.value1 = MenuIntegerArg(state, 15);
    record.sprites.value2 = MenuIntegerArg(state, 16);
    record.fonts.fonts.push_back({MenuIntegerArg(state, 17)});
    const CMenuAnimatedButton* button = Menus() != nullptr ? CMenuManager::ConstructButton(record) : nullptr;
    return PushMenuInteger(state, button != nullptr ? button->GetId() : -1);
}

// --- Switches, sliders, option buttons --------------------------------------------------------------------

int SetSwitchOnOffState(lua_State* state) {
    if (CMenuManager* menus = Menus()) {
        menus->SendCommand(MenuIntegerArg(state, 1), MenuFlagArg(state, 2) ? "SwitchOn" : "SwitchOff", 0);
    }
    return 0;
}

int IsSwitchOn(lua_State* state) {
    const CMenuSwitch* widget = FindMenuWidget<CMenuSwitch>(MenuIntegerArg(state, 1));
    return PushBoolean(state, widget != nullptr && widget->IsOn());
}

// The slider's "SetValue" takes the float's bits in its value word.
int SliderSetValue(lua_State* state) {
    if (CMenuManager* menus = Menus()) {
        const float value = MenuNumberArg(state, 2);
        int bits = 0;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        menus->SendCommand(MenuIntegerArg(state, 1), "SetValue", bits);
    }
    return 0;
}

int SliderGetValue(lua_State* state) {
    const CMenuSlider* widget = FindMenuWidget<CMenuSlider>(MenuIntegerArg(state, 1));
    lua_pushnumber(state, widget != nullptr ? widget->GetValue() : 0.0f);
    return 1;
}

int MultiOptionSetValue(lua_State* state) {
    if (CMenuAnimatedButton* button = FindMenuWidget<CMenuAnimatedButton>(MenuIntegerArg(state, 1))) {
        button->SetOptionIndex(MenuIntegerArg(state, 2));
    }
    return 0;
}

int MultiOptionGetValue(lua_State* state) {
    const CMenuAnimatedButton* button = FindMenuWidget<CMenuAnimatedButton>(MenuIntegerArg(state, 1));
    return PushMenuInteger(state, button != nullptr ? button->GetOptionIndex() : 0);
}

// The button's own string id, else the selected option's while the index lies in the list; -1 otherwise.
int GetButtonStringId(lua_State* state) {
    int32_t id = -1;
    if (const CMenuAnimatedButton* button = FindMenuWidget<CMenuAnimatedButton>(MenuIntegerArg(state, 1))) {
        const std::vector<int32_t>& options = button->GetOptionIds();
        const int32_t index = button->GetOptionIndex();
        if (button->GetStringId() >= 0) {
            id = button->GetStringId();
        } else if (index >= 0 && static_cast<size_t>(index) < options.size()) {
            id = options[static_cast<size_t>(index)];
        }
    }
    return PushMenuInteger(state, id);
}

// --- Button texts and frames --------------------------------------------------------------------------------

int SetButtonTextId(lua_State* state) {
    if (CMenuAnimatedButton* button = FindMenuWidget<CMenuAnimatedButton>(MenuIntegerArg(state, 1))) {
        button->SetStringId(MenuIntegerArg(state, 2));
    }
    return 0;
}

int SetButtonTextColor(lua_State* state) {
    if (CMenuAnimatedButton* button = FindMenuWidget<CMenuAnimatedButton>(MenuIntegerArg(state, 1))) {
        button->SetTextColour(AlphaFirstColourArgs(state, 2));
    }
    return 0;
}

int SetButtonTextOutlineColor(lua_State* state) {
    if (CMenuAnimatedButton* button = FindMenuWidget<CMenuAnimatedButton>(MenuIntegerArg(state, 1))) {
        button->SetOutlineColour(AlphaFirstColourArgs(state, 2));
    }
    return 0;
}

int SetButtonCustomString(lua_State* state) {
    if (CMenuAnimatedButton* button = FindMenuWidget<CMenuAnimatedButton>(MenuIntegerArg(state, 1))) {
        button->SetCustomText(TextArgOrEmpty(state, 2));
    }
    return 0;
}

// Replaces the extra frame at the index, or appends one for an index past the list (-1 among them).
int SetExtraFrame(lua_State* state) {
    if (!NameArgIs(state, 2, "MenuAnimatedButton")) {
        return 0;
    }
    if (CMenuAnimatedButton* button = FindMenuWidget<CMenuAnimatedButton>(MenuIntegerArg(state, 1))) {
        const auto index = static_cast<uint32_t>(MenuIntegerArg(state, 3));
        button->SetExtraFrame(index, MenuIntegerArg(state, 4), MenuFlagArg(state, 5));
    }
    return 0;
}

// --- Text widgets and previews ------------------------------------------------------------------------------

int SetMenuTextStringId(lua_State* state) {
    if (CMenuText* text = FindMenuWidget<CMenuText>(MenuIntegerArg(state, 1))) {
        text->SetStringId(MenuIntegerArg(state, 2));
    }
    return 0;
}

int SetStaticTextLabel(lua_State* state) {
    if (CMenuText* text = FindMenuWidget<CMenuText>(MenuIntegerArg(state, 1))) {
        text->SetText(LabelOfKind(state, MenuIntegerArg(state, 2), 3));
    }
    return 0;
}

// Red, green, blue, alpha; with a second colour after it (nine arguments in all) the gradient's too.
int SetStaticTextColor(lua_State* state) {
    const int count = lua_gettop(state);
    CMenuText* text = count >= 5 ? FindMenuWidget<CMenuText>(MenuIntegerArg(state, 1)) : nullptr;
    if (text == nullptr) {
        return 0;
    }
    text->SetTextColour(ColourArgs(state, 2, 3, 4, 5));
    if (count == 9) {
        text->SetGradientColour(ColourArgs(state, 6, 7, 8, 9));
    }
    return 0;
}

int FormatText(lua_State* state) {
    CMenuText* text = FindMenuWidget<CMenuText>(MenuIntegerArg(state, 1));
    if (text == nullptr) {
        return 0;
    }
    std::vector<std::string> texts;
    for (int index = 2; index <= lua_gettop(state); ++index) {
        texts.push_back(TextArgOrEmpty(state, index));
    }
    text->FormatText(texts);
    return 0;
}

// Text boxes know one text by name, the warning before the career is reset.
int SetText(lua_State* state) {
    if (!NameArgIs(state, 2, "MenuTextBox") || !NameArgIs(state, 3, "ResetCareerProgress")) {
        return 0;
    }
    if (CMenuTextBox* box = FindMenuWidget<CMenuTextBox>(MenuIntegerArg(state, 1))) {
        box->SetStringId(kResetCareerProgressStringId);
    }
    return 0;
}

int SetFramePreviewDisplayFrame(lua_State* state) {
    if (CMenuFramePreview* preview = FindMenuWidget<CMenuFramePreview>(MenuIntegerArg(state, 1))) {
        preview->SetDisplayFrame(MenuIntegerArg(state, 2));
    }
    return 0;
}

// --- Tables ---------------------------------------------------------------------------------------------------

int SetTableCellText(lua_State* state) {
    if (CMenuTable* table = FindMenuWidget<CMenuTable>(MenuIntegerArg(state, 1))) {
        table->SetCellText(MenuIntegerArg(state, 2), MenuIntegerArg(state, 3), TextArgOrEmpty(state, 4));
    }
    return 0;
}

int SetTableNumUsedRows(lua_State* state) {
    if (CMenuTable* table = FindMenuWidget<CMenuTable>(MenuIntegerArg(state, 1))) {
        table->SetRowCount(MenuIntegerArg(state, 2));
    }
    return 0;
}

// The column's text in the row of the cell button clicked last; empty before any click.
int GetTableClickedValue(lua_State* state) {
    const CMenuTable* table = FindMenuWidget<CMenuTable>(MenuIntegerArg(state, 1));
    lua_pushstring(state, table != nullptr ? table->GetClickedRowText(MenuIntegerArg(state, 2)) : "");
    return 1;
}

// The cell's text; reading it clears the selection, so the next tap on any row counts as a change.
int GetSelectedPlayerName(lua_State* state) {
    CMenuTable* table = FindMenuWidget<CMenuTable>(MenuIntegerArg(state, 1));
    if (table == nullptr) {
        lua_pushstring(state, "");
        return 1;
    }
    lua_pushstring(state, table->GetCellText(MenuIntegerArg(state, 2), MenuIntegerArg(state, 3)));
    table->SetSelectedRow(-1);
    return 1;
}

// --- The string table and formatting ------------------------------------------------------------------------

int GetStringFromId(lua_State* state) {
    const CGame* game = GetGameIfCreated();
    const char* text = game != nullptr ? game->GetString(MenuIntegerArg(state, 1)) : nullptr;
    lua_pushstring(state, text != nullptr ? text : "");
    return 1;
}

int GetStringIdFromName(lua_State* state) {
    const char* key = MenuTextArg(state, 1);
    return PushMenuInteger(state, key != nullptr ? menutext::StringIdOfKey(key) : -1);
}

// The format comes from the scripts: it is filled only in the fields of the value's kind (0 "%s", 1 "%d",
// "%i", "%u", 2 "%f", "%g", "%e") and never reads more than the one value.
int GetFormattedString(lua_State* state) {
    if (lua_gettop(state) < 2) {
        return 0;
    }
    const std::string format = TextArgOrEmpty(state, 1);
    std::string text;
    switch (MenuIntegerArg(state, 2)) {
    case 0:
        text = bkf::FormatDataTextString(format, TextArgOrEmpty(state, 3));
        break;
    case 1:
        text = bkf::FormatDataText(format, {MenuIntegerArg(state, 3)});
        break;
    case 2:
        text = bkf::FormatDataTextNumber(format, static_cast<double>(MenuNumberArg(state, 3)));
        break;
    default:
        text = kUnknownFormat;
        break;
    }
    if (text.size() > kFormattedTextLimit) {
        text.resize(kFormattedTextLimit);
    }
    lua_pushlstring(state, text.data(), text.size());
    return 1;
}

} // namespace menucommands
