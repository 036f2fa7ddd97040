#include "tools/menus/SampleMainMenu.h"

#include "tools/menus/CMenusWriter.h"

namespace tools {

namespace {

// Menu sprite id of "menu_elements_vesk3.bsprite".
constexpr int32_t kMenuElementsSprite = 2;
constexpr int32_t kScriptId = 1;

} // namespace

std::string WriteSampleMainMenu() {
    CTemplateSimpleScreen main;
    main.id = kSampleMainMenuScreen;
    main.layoutSpriteId = kMenuElementsSprite;
    main.animSpriteId = kMenuElementsSprite;
    main.overlayScreenId = kSampleMainMenuOverlay;
    main.layoutFrame = 0;
    main.layoutModule = 0;
    main.enterAnim = 0;
    main.idleAnim = 0;
    main.exitAnim = 0;
    main.placementName = "main";
    CMenusWriter menus;
    menus.AddScreen(main).AddScreen2d(kSampleMainMenuOverlay);
    menus.AddMenuScript(kScriptId, "function Obj1_OnEnter()\n"
                                   "    Menu_GoToMenu(" +
                                       std::to_string(kSampleMainMenuScreen) +
                                       ")\n"
                                       "end\n");
    return menus.Build();
}

} // namespace tools
