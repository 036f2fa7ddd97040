#include "tools/menus/SampleMainMenu.h"

#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideShow.h"
#include "Menu/CMenuSlider.h"
#include "tools/menus/CMenusWriter.h"

namespace tools {

namespace {

// Menu sprite id of "menu_elements_vesk3.bsprite".
constexpr int32_t kMenuElementsSprite = 2;
constexpr int32_t kScriptId = 1;
constexpr int32_t kFirstPlacementId = 150800;
constexpr int32_t kCardMoveMs = 300;
// Menu font index 2: the medium font.
constexpr int32_t kButtonFont = 2;
// The sheet's layout frame and the button animations (SampleMenus.cpp).
constexpr int32_t kButtonLayoutFrame = 4;
constexpr int32_t kEnterAnim = 1;
constexpr int32_t kIdleAnim = 2;
constexpr int32_t kActiveAnim = 3;
constexpr int32_t kPressedAnim = 4;
// The slider's layout frame and animations.
constexpr int32_t kSliderLayoutFrame = 7;
constexpr int32_t kSliderBarAnim = 5;
constexpr int32_t kSliderKnobAnim = 6;
constexpr int32_t kSliderHeldKnobAnim = 7;

CTemplateMenuAnimatedButton SampleButton(int32_t index) {
    CTemplateMenuAnimatedButton button;
    button.fonts.fonts.push_back({kButtonFont});
    button.sprites.value1 = kMenuElementsSprite;
    button.sprites.value2 = kMenuElementsSprite;
    button.vAlign = 1;
    button.hAlign = 1;
    button.clickSound = "sfx_menu_browse.wav";
    button.visible = true;
    button.enabled = true;
    button.textKey = kSampleMainMenuButtonKeys[index];
    button.layoutFrame = kButtonLayoutFrame;
    button.layoutModule = index;
    button.enterAnim = kEnterAnim;
    button.idleAnim = kIdleAnim;
    button.activeAnim = kActiveAnim;
    button.pressedAnim = kPressedAnim;
    button.exitAnim = kIdleAnim;
    button.id = kSampleFirstButtonId + index;
    button.parentId = kSampleMainMenuScreen;
    return button;
}

CTemplateMenuSlider SampleSlider() {
    CTemplateMenuSlider slider;
    slider.fonts.fonts.push_back({kButtonFont});
    slider.sprites.value1 = kMenuElementsSprite;
    slider.sprites.value2 = kMenuElementsSprite;
    slider.layoutFrame = kSliderLayoutFrame;
    slider.barModule = 0;
    slider.knobModule = 1;
    slider.labelModule = -1;
    slider.barAnim = kSliderBarAnim;
    slider.knobAnim = kSliderKnobAnim;
    slider.knobPressedAnim = kSliderHeldKnobAnim;
    slider.id = kSampleSliderId;
    slider.parentId = kSampleMainMenuScreen;
    return slider;
}

// A vertical strip whose slides are copies of its slide records; one is always selected.
CTemplateMenuSlideShow SampleSlideShow() {
    CTemplateMenuSlideShow show;
    show.layoutSpriteId = kMenuElementsSprite;
    show.slideSpriteId = kMenuElementsSprite;
    show.vertical = true;
    show.selectionMandatory = true;
    show.slidesFromChildren = true;
    show.layoutFrame = kSampleSlideShowLayoutFrame;
    show.startModule = 0;
    show.endModule = 1;
    show.clipModuleA = 2;
    show.clipModuleB = 3;
    show.touchModules = {4, 5, 6, 7};
    show.flingFactor = 4;
    show.selectSoundName = "sfx_menu_browse.wav";
    show.id = kSampleSlideShowId;
    show.parentId = kSampleMainMenuScreen;
    return show;
}

CTemplateMenuSlide SampleSlide(int32_t index) {
    CTemplateMenuSlide slide;
    slide.slide.values = {kSampleSlideFrame, kSampleSlideLitFrame, kSampleSlideFrame, kSampleSlideLitFrame};
    slide.id = kSampleFirstSlideId + index;
    slide.parentId = kSampleSlideShowId;
    return slide;
}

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
    menus.AddCardPlacements("main", kFirstPlacementId, kCardMoveMs);
    for (int32_t index = 0; index < kSampleMainMenuButtonCount; ++index) {
        CTemplateMenuAnimatedButton button = SampleButton(index);
        if (index == 0) {
            // The campaign starts a new game from the first campaign level, on the middle difficulty.
            button.script = "function Obj" + std::to_string(button.id) +
                            "_OnClick(id, widget)\n"
                            "    Menu_SetDifficulty(1)\n"
                            "    Menu_SetLevel(0)\n"
                            "    Menu_SendStateEvent(\"NewGame\")\n"
                            "end\n";
        }
        menus.AddWidget(CMenuAnimatedButton::kKind, button);
    }
    menus.AddWidget(CMenuSlider::kKind, SampleSlider());
    menus.AddWidget(CMenuSlideShow::kKind, SampleSlideShow());
    for (int32_t index = 0; index < kSampleSlideCount; ++index) {
        menus.AddWidget(CMenuSlide::kKind, SampleSlide(index));
    }
    menus.AddMenuScript(kScriptId, "function Obj1_OnEnter()\n"
                                   "    Menu_GoToMenu(" +
                                       std::to_string(kSampleMainMenuScreen) +
                                       ")\n"
                                       "end\n");
    return menus.Build();
}

} // namespace tools
