#pragma once

#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideShow.h"

#include "MenuWidgetTestSupport.h"

#include <lua.hpp>

#include <initializer_list>
#include <string>

namespace menutest {

// One sheet serves as the slide show's layout and as its slides' sprite.
//
// Layout frame 0: a horizontal path from (100, 200) to (700, 200) (frame-modules 0 and 1), the clip rectangle
// (50, 100) to (750, 300) (2 and 3) and the same touch area by its corners top-left, bottom-left,
// bottom-right, top-right (4 to 7).
// Frames 1 to 4 are the slide's normal, selected, disabled and disabled-selected frames: 100 x 50, its
// touch rectangle marked by frame-modules 0 and 1. Frames 5, 6 and 7 are single pixels (colour frame,
// icon, overlay). Animation 0 (two ticks) serves as the pressed animation.
inline tools::SpriteSheet SlideShowSheet() {
    tools::SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 100, 50}, {0, 0, 1, 1}};
    sheet.AddFrame({{1, 100, 200, 0},
                    {1, 700, 200, 0},
                    {1, 50, 100, 0},
                    {1, 749, 299, 0},
                    {1, 50, 100, 0},
                    {1, 50, 300, 0},
                    {1, 750, 300, 0},
                    {1, 750, 100, 0}});
    for (int frame = 1; frame <= 4; ++frame) {
        sheet.AddFrame({{0, 0, 0, 0}, {1, 99, 49, 0}});
    }
    for (int frame = 5; frame <= 7; ++frame) {
        sheet.AddFrame({{1, 0, 0, 0}});
    }
    sheet.AddAnimation({{2, 1, 0, 0, 0}, {2, 1, 0, 0, 0}});
    return sheet;
}

constexpr int32_t kShowId = 50;
constexpr float kPathY = 200.0f;

// Hooks that write what they were given into the global "log".
inline std::string LoggingHooks(int32_t id) {
    const std::string prefix = "Obj" + std::to_string(id) + "_";
    return "log = ''\n"
           "function " + prefix + "OnSelectSlide(i, s) log = log .. 'select ' .. i .. ' ' .. s .. ';' end\n"
           "function " + prefix + "OnUnselectSlide(i, s) log = log .. 'unselect ' .. i .. ' ' .. s .. ';' end\n"
           "function " + prefix + "OnSelectionConfirmed(i) log = log .. 'confirm ' .. i .. ';' end\n";
}

inline std::string LuaString(const char* name) {
    lua_State* state = CScriptManager::GetInstance()->GetState();
    lua_getglobal(state, name);
    const char* text = lua_tostring(state, -1);
    std::string value = text != nullptr ? text : "";
    lua_pop(state, 1);
    return value;
}

inline void ClearLuaLog() {
    lua_State* state = CScriptManager::GetInstance()->GetState();
    lua_pushstring(state, "");
    lua_setglobal(state, "log");
}

class SlideShowTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        UseSheet(SlideShowSheet());
    }

    static CTemplateMenuSlideShow SlideShowRecord() {
        CTemplateMenuSlideShow record;
        record.layoutSpriteId = kMenuSpriteId;
        record.slideSpriteId = kMenuSpriteId;
        record.vertical = false;
        record.looping = false;
        record.layoutFrame = 0;
        record.startModule = 0;
        record.endModule = 1;
        record.clipModuleA = 2;
        record.clipModuleB = 3;
        record.touchModules = {4, 5, 6, 7};
        record.flingFactor = 4;
        record.selectSoundName = "click";
        record.id = kShowId;
        record.parentId = 1;
        return record;
    }

    // The slide show of the record on screen 1, resolved, with that many script-made slides (ids 1, 2, ...).
    CMenuSlideShow* ShowWithSlides(int slideCount, const CTemplateMenuSlideShow& record = SlideShowRecord()) {
        CMenuSlideShow* show = LoadWidget<CMenuSlideShow>(record);
        if (show != nullptr) {
            for (int i = 0; i < slideCount; ++i) {
                show->CreateSlide(i + 1, 0, 1, 2, 3, 4, -1, -1);
            }
        }
        return show;
    }

    // Screen 1 holding the slide show of the record, told to clone its children, and a slide record of
    // each id as its child; widgets added after them may stand in those slides.
    static void WriteShowOfPrototypes(CMenusWriter& writer, std::initializer_list<int32_t> prototypeIds) {
        writer.AddScreen(1);
        CTemplateMenuSlideShow record = SlideShowRecord();
        record.slidesFromChildren = true;
        writer.AddWidget(CMenuSlideShow::kKind, record);
        CTemplateMenuSlide slide;
        slide.slide.values = {1, 2, 3, 4};
        slide.parentId = kShowId;
        for (const int32_t id : prototypeIds) {
            slide.id = id;
            writer.AddWidget(CMenuSlide::kKind, slide);
        }
    }

    // Brings the strip to rest at the offset and lays it out.
    static void RestAt(CMenuSlideShow& show, float offset) {
        show.SetScroll(offset, true);
        show.Update(16);
    }

    // Screen 1, which the loaded widgets join.
    static CMenuContainer* FindGroupOfScreen() { return IMenuObject::FindGroupById(1); }

    static void Tap(CMenuSlideShow& show, float x, float y = kPathY) {
        show.OnTouchBegan(x, y);
        show.OnTouchEnded(x, y);
    }
};

} // namespace menutest
