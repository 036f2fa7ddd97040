#include "Screens/MenuSlideShowCommands.h"

#include "Menu/CMenuScreen.h"
#include "Menu/CMenuScreen2d.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideShow.h"
#include "Screens/MenuCommandTable.h"
#include "Screens/MenuScriptArgs.h"
#include "Script/ScriptValues.h"

#include <array>
#include <string>

namespace slideshowcommands {
namespace {

using Colour = std::array<uint8_t, 4>;

// The slide commands' colours come alpha first, then red, green and blue; the slide keeps the channels red,
// green, blue, alpha, each taken modulo 256.
Colour SlideColourArgs(lua_State* state, int first) {
    const auto channel = [state](int index) { return static_cast<uint8_t>(MenuIntegerArg(state, index) & 0xFF); };
    return {channel(first + 1), channel(first + 2), channel(first + 3), channel(first)};
}

CMenuSlideShow* ShowArg(lua_State* state) {
    return FindMenuWidget<CMenuSlideShow>(MenuIntegerArg(state, 1));
}

// The slide of the show id and slide index in the first two arguments; null when either names nothing.
CMenuSlide* SlideArgs(lua_State* state) {
    const CMenuSlideShow* show = ShowArg(state);
    return show != nullptr ? show->GetSlide(MenuIntegerArg(state, 2)) : nullptr;
}

// The widget with that id in the menus, looked for also among the slides that slide shows show: those are
// no children of their show, so the menus' own search does not reach the widgets inside them.
IMenuObject* FindWidgetAlsoInSlides(const CMenuContainer& group, int32_t id) {
    for (IMenuObject* child : group.GetChildren()) {
        if (const auto* show = dynamic_cast<const CMenuSlideShow*>(child)) {
            for (int32_t index = 0; index < show->GetSlideCount(); ++index) {
                if (IMenuObject* found = show->GetSlide(index)->FindObject(id)) {
                    return found;
                }
            }
        }
        if (const auto* inner = dynamic_cast<const CMenuContainer*>(child)) {
            if (IMenuObject* found = FindWidgetAlsoInSlides(*inner, id)) {
                return found;
            }
        }
    }
    return nullptr;
}

// The widget named by the value a click hook hands to the script: a number holding the widget's id. Any
// other value, or an id the menus no longer hold, names nothing; no script value is ever taken for an
// address.
IMenuObject* WidgetOfHookValue(lua_State* state, int index) {
    if (index > lua_gettop(state) || lua_type(state, index) != LUA_TNUMBER) {
        return nullptr;
    }
    const uint64_t handle = ScriptNumberToHandle(lua_tonumber(state, index));
    if (handle == 0 || handle > UINT32_MAX) {
        return nullptr;
    }
    const auto id = static_cast<int32_t>(static_cast<uint32_t>(handle));
    CMenuManager* menus = CMenuManager::Get();
    if (menus == nullptr) {
        return nullptr;
    }
    if (IMenuObject* found = menus->FindWidget(id)) {
        return found;
    }
    for (const auto& screen : menus->GetScreens()) {
        if (IMenuObject* found = FindWidgetAlsoInSlides(*screen, id)) {
            return found;
        }
    }
    for (const auto& screen : menus->GetScreens2d()) {
        if (IMenuObject* found = FindWidgetAlsoInSlides(*screen, id)) {
            return found;
        }
    }
    return nullptr;
}

// --- Selection and counts -----------------------------------------------------------------------------------

int GetSelectedSlideIdx(lua_State* state) {
    const CMenuSlideShow* show = ShowArg(state);
    return PushMenuInteger(state, show != nullptr ? show->GetSelectedSlide() : -1);
}

// 0, not -1, without a selection: slide ids are the scripts' own numbers.
int GetSelectedSlideId(lua_State* state) {
    const CMenuSlideShow* show = ShowArg(state);
    const CMenuSlide* slide = show != nullptr ? show->GetSlide(show->GetSelectedSlide()) : nullptr;
    return PushMenuInteger(state, slide != nullptr ? slide->GetSlideId() : 0);
}

int GetCenteredSlideIdx(lua_State* state) {
    const CMenuSlideShow* show = ShowArg(state);
    return PushMenuInteger(state, show != nullptr ? show->GetTargetSlide() : -1);
}

int GetSlidesCount(lua_State* state) {
    const CMenuSlideShow* show = ShowArg(state);
    return PushMenuInteger(state, show != nullptr ? show->GetSlideCount() : 0);
}

// Runs the selection hooks as a touch would.
int SetSelectedSlide(lua_State* state) {
    if (CMenuSlideShow* show = ShowArg(state)) {
        show->SelectSlide(MenuIntegerArg(state, 2), true);
    }
    return 0;
}

// --- Slides and their texts -----------------------------------------------------------------------------------

// Arguments: show id, slide id, a value the scripts pass and nothing reads, then the normal, selected,
// disabled and disabled-selected frames. Script-made slides have no overlay frames.
int CreateSlide(lua_State* state) {
    CMenuSlideShow* show = ShowArg(state);
    if (show == nullptr) {
        return PushMenuInteger(state, -1);
    }
    return PushMenuInteger(state, show->CreateSlide(MenuIntegerArg(state, 2), 0, MenuIntegerArg(state, 4),
                                                    MenuIntegerArg(state, 5), MenuIntegerArg(state, 6),
                                                    MenuIntegerArg(state, 7), -1, -1));
}

// Arguments from the third on: the text (a string id or a literal), modules A, B and C of the slide's
// frame, the visible flag, font, vertical and horizontal alignment and scale. The new text's index, -1
// without a slide.
int AddTextToSlide(lua_State* state) {
    CMenuSlideShow* show = ShowArg(state);
    if (show == nullptr) {
        return PushMenuInteger(state, -1);
    }
    return PushMenuInteger(state, show->AddTextToSlide(MenuIntegerArg(state, 2), MenuIntegerArg(state, 3),
                                                       MenuIntegerArg(state, 4), MenuIntegerArg(state, 5),
                                                       MenuIntegerArg(state, 6), MenuFlagArg(state, 7),
                                                       MenuIntegerArg(state, 8), MenuIntegerArg(state, 9),
                                                       MenuIntegerArg(state, 10), MenuNumberArg(state, 11)));
}

// The same with a literal text; an argument that is no text adds nothing.
int AddCustomTextToSlide(lua_State* state) {
    CMenuSlideShow* show = ShowArg(state);
    const char* text = MenuTextArg(state, 3);
    if (show == nullptr || text == nullptr) {
        return PushMenuInteger(state, -1);
    }
    return PushMenuInteger(state, show->AddCustomTextToSlide(MenuIntegerArg(state, 2), text, MenuIntegerArg(state, 4),
                                                             MenuIntegerArg(state, 5), MenuIntegerArg(state, 6),
                                                             MenuFlagArg(state, 7), MenuIntegerArg(state, 8),
                                                             MenuIntegerArg(state, 9), MenuIntegerArg(state, 10),
                                                             MenuNumberArg(state, 11)));
}

// The show removes the slide's texts of the string id the scripts give here.
int RemoveTextFromSlide(lua_State* state) {
    if (CMenuSlideShow* show = ShowArg(state)) {
        show->RemoveTextFromSlide(MenuIntegerArg(state, 2), MenuIntegerArg(state, 3));
    }
    return 0;
}

int ChangeTextFromSlide(lua_State* state) {
    CMenuSlideShow* show = ShowArg(state);
    const char* text = MenuTextArg(state, 4);
    if (show != nullptr && text != nullptr) {
        show->ChangeTextOfSlide(MenuIntegerArg(state, 2), MenuIntegerArg(state, 3), text);
    }
    return 0;
}

// The text's colour; with a second colour after it (eight arguments or more) its gradient as well.
int SetSlideTextColor(lua_State* state) {
    CMenuSlide* slide = SlideArgs(state);
    if (slide == nullptr) {
        return 0;
    }
    const int32_t text = MenuIntegerArg(state, 3);
    slide->SetTextColor(text, SlideColourArgs(state, 4));
    if (lua_gettop(state) >= 8) {
        slide->SetTextSecondColor(text, SlideColourArgs(state, 8));
        slide->SetTextTwoColour(text, true);
    }
    return 0;
}

int SetSlideTextOutlined(lua_State* state) {
    if (CMenuSlide* slide = SlideArgs(state)) {
        slide->SetTextOutline(MenuIntegerArg(state, 3), MenuFlagArg(state, 4), SlideColourArgs(state, 5));
    }
    return 0;
}

// --- Tinted frames and the pressed animation ----------------------------------------------------------------

// Arguments from the third on: frame, alpha, red, green, blue, blend mode and the module of the slide's
// frame at whose top-left the tinted frame stands (negative: the slide's corner).
int AddColorImageToSlide(lua_State* state) {
    if (CMenuSlide* slide = SlideArgs(state)) {
        slide->AddColorFrame(MenuIntegerArg(state, 3), SlideColourArgs(state, 4), MenuIntegerArg(state, 8),
                             MenuIntegerArg(state, 9));
    }
    return 0;
}

int SetSlideImageColor(lua_State* state) {
    if (CMenuSlide* slide = SlideArgs(state)) {
        slide->SetColorFrameColor(MenuIntegerArg(state, 3), SlideColourArgs(state, 4));
    }
    return 0;
}

// Played when the slide's selection is confirmed; -1 for none.
int SetSlidePressedAnim(lua_State* state) {
    if (CMenuSlide* slide = SlideArgs(state)) {
        slide->SetPressedAnim(MenuIntegerArg(state, 3));
    }
    return 0;
}

// Arguments: an object id and the widget value a click hook received. When that widget stands in a slide,
// the slide id of the show's slide that holds an object of the id; -1 otherwise.
int GetSlideIndexForObjectId(lua_State* state) {
    const IMenuObject* widget = WidgetOfHookValue(state, 2);
    const auto* slide = widget != nullptr ? dynamic_cast<const CMenuSlide*>(widget->GetParent()) : nullptr;
    const auto* show = slide != nullptr ? dynamic_cast<const CMenuSlideShow*>(slide->GetParent()) : nullptr;
    return PushMenuInteger(state, show != nullptr ? show->FindSlideIdOfObject(MenuIntegerArg(state, 1)) : -1);
}

constexpr SMenuCommand kSlideShowCommands[] = {
    {"Menu_GetSelectedSlideIdx", GetSelectedSlideIdx},
    {"Menu_GetSelectedSlideID", GetSelectedSlideId},
    {"Menu_GetCenteredSlideIdx", GetCenteredSlideIdx},
    {"Menu_CreateSlide", CreateSlide},
    {"Menu_GetSlidesCount", GetSlidesCount},
    {"Menu_AddTextToSlide", AddTextToSlide},
    {"Menu_SetSlideTextOutlined", SetSlideTextOutlined},
    {"Menu_SetSlideTextColor", SetSlideTextColor},
    {"Menu_AddCustomTextToSlide", AddCustomTextToSlide},
    {"Menu_AddColorImageToSlide", AddColorImageToSlide},
    {"Menu_SetSlideImageColor", SetSlideImageColor},
    {"Menu_SetSelectedSlide", SetSelectedSlide},
    {"Menu_GetSlideIndexForObjectId", GetSlideIndexForObjectId},
    {"Menu_SetSlidePressedAnim", SetSlidePressedAnim},
    {"Menu_RemoveTextFromSlide", RemoveTextFromSlide},
    {"Menu_ChangeTextFromSlide", ChangeTextFromSlide},
};

} // namespace
} // namespace slideshowcommands

void RegisterSlideShowCommands(CScriptManager& host) {
    RegisterMenuCommands(host, slideshowcommands::kSlideShowCommands);
}
