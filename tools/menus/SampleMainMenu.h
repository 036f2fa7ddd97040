#pragma once

#include <cstdint>
#include <string>

namespace tools {

// The sample bundle's front end: the main menu screen (its picture is frame 0 of "menu_elements_vesk3.bsprite",
// animation 0), its 2-D overlay screen, the menu script whose start hook asks for the main menu, so that the
// script, not the data, opens the first screen, and three buttons labelled from the string table: "New game"
// sends "NewGame" to the main menu state when clicked, "Options" opens the options screen, "Social" sends
// "StartKelvo" (the social feature opens over the menus). The options screen (its
// picture frame kSampleOptionsFrame) holds the music slider, whose hook sets the music volume and saves the
// settings, and a back button. Both screens move between the four placements named "main" in front of the
// bundle's scene, the menus' 3-D backdrop.
inline constexpr const char* kSampleMenuBackdrop = "sample_meshes.bdae";
inline constexpr int32_t kSampleMainMenuScreen = 150056;
inline constexpr int32_t kSampleOptionsScreen = 150057;
inline constexpr int32_t kSampleMainMenuOverlay = 150900;
inline constexpr int32_t kSampleMainMenuButtonCount = 3;
inline constexpr int32_t kSampleFirstButtonId = 150100;
inline constexpr int32_t kSampleBackButtonId = 150110;
// The buttons' label keys, top to bottom, then the back button's.
inline constexpr const char* kSampleMainMenuButtonKeys[kSampleMainMenuButtonCount] = {
    "STR_MENU_NEW_GAME", "STR_MENU_OPTIONS", "STR_MENU_SOCIAL"};
inline constexpr const char* kSampleBackButtonKey = "STR_MENU_BACK";
// The options screen's back button stands where the main menu's third button does.
inline constexpr int32_t kSampleBackButtonSlot = 2;

// Where the buttons stand in the 480 x 320 menu picture, and where their faces lie in the sheet's image.
inline constexpr int16_t kSampleButtonLeft = 110;
inline constexpr int16_t kSampleButtonWidth = 260;
inline constexpr int16_t kSampleButtonHeight = 52;
inline constexpr int16_t kSampleButtonFaceTop = 330;
constexpr int32_t ButtonTop(int32_t index) {
    return 88 + index * 72;
}
// The options screen's music slider, as wide as the buttons above the back button: its bar, its knob at the
// middle, their faces in the image.
inline constexpr int32_t kSampleSliderId = 150200;
inline constexpr int16_t kSampleSliderBarTop = 150;
inline constexpr int16_t kSampleSliderBarHeight = 8;
inline constexpr int16_t kSampleSliderKnobWidth = 16;
inline constexpr int16_t kSampleSliderKnobHeight = 18;
inline constexpr int16_t kSampleSliderKnobLeft = kSampleButtonLeft + (kSampleButtonWidth - kSampleSliderKnobWidth) / 2;
inline constexpr int16_t kSampleSliderFaceTop = 444;
inline constexpr int16_t kSampleSliderKnobFaceLeft = 280;

// A vertical strip of three slides right of the buttons (a slide show cloning its three slide records), the
// first selected: the slides' two faces (plain and lit) lie right of the button faces in the image.
inline constexpr int32_t kSampleSlideShowId = 150300;
inline constexpr int32_t kSampleFirstSlideId = 150301;
inline constexpr int32_t kSampleSlideCount = 3;
inline constexpr int16_t kSampleSlideWidth = 80;
inline constexpr int16_t kSampleSlideHeight = 40;
inline constexpr int16_t kSampleSlideFaceLeft = 280;
inline constexpr int16_t kSampleSlideFaceTop = 330;
// The strip's path (its centre line, top to bottom) and its clip rectangle in the menu picture.
inline constexpr int16_t kSampleSlidePathX = 425;
inline constexpr int16_t kSampleSlidePathTop = 110;
inline constexpr int16_t kSampleSlidePathBottom = 270;
inline constexpr int16_t kSampleSlideClipLeft = 375;
inline constexpr int16_t kSampleSlideClipTop = 80;
inline constexpr int16_t kSampleSlideClipRight = 476;
inline constexpr int16_t kSampleSlideClipBottom = 292;
// The sheet's frames of the strip (SampleMenus.cpp): its layout and the slides' plain and lit faces.
inline constexpr int32_t kSampleSlideShowLayoutFrame = 8;
inline constexpr int32_t kSampleSlideFrame = 9;
inline constexpr int32_t kSampleSlideLitFrame = 10;
// The options screen's picture: its frame and the animation showing it; it lies below the main picture.
inline constexpr int32_t kSampleOptionsFrame = 11;
inline constexpr int32_t kSampleOptionsAnim = 8;
inline constexpr int16_t kSampleOptionsPictureTop = 512;

// The options screen's LOGIN button (where the main menu's second button stands) opens the social feature's login
// panel: it sends "ChangeState: Login" (the main menu state pushes the panel's state) and shows the panel's screen,
// whose picture (frame kSampleLoginFrame, in its own image) holds two white boxes where the panel's native text
// fields stand once the screen has come (its enter-finished hook sends "ShowTextFields"). The panel state finds
// the fields' corners in frame 24 of the sheet: frame-modules 8 and 9 the user name's top-left and bottom-right,
// 11 and 12 the password's. SIGN IN sends "ChangeState: LoginPanel" (the online sign-in starts), BACK "PopState"
// and returns to the options screen.
inline constexpr int32_t kSampleLoginButtonId = 150111;
inline constexpr int32_t kSampleLoginButtonSlot = 1;
inline constexpr const char* kSampleLoginButtonKey = "STR_MENU_LOGIN";
inline constexpr int32_t kSampleLoginScreen = 150165;
inline constexpr int32_t kSampleSignInButtonId = 150112;
inline constexpr const char* kSampleSignInButtonKey = "STR_MENU_SIGN_IN";
inline constexpr int32_t kSampleLoginBackButtonId = 150113;
inline constexpr int32_t kSampleLoginFrame = 12;
inline constexpr int32_t kSampleLoginAnim = 9;
inline constexpr int32_t kSampleLoginFieldsFrame = 24;
// The two fields' boxes in the panel's 480 x 320 picture.
inline constexpr int16_t kSampleLoginFieldLeft = 220;
inline constexpr int16_t kSampleLoginFieldWidth = 150;
inline constexpr int16_t kSampleLoginFieldHeight = 26;
inline constexpr int16_t kSampleLoginUserTop = 76;
inline constexpr int16_t kSampleLoginPasswordTop = 116;

std::string WriteSampleMainMenu();

} // namespace tools
