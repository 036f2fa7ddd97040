#pragma once

#include <cstdint>
#include <string>

namespace tools {

// The sample bundle's front end: the main menu screen (its picture is frame 0 of "menu_elements_vesk3.bsprite",
// animation 0), its 2-D overlay screen, and the menu script whose start hook asks for the main menu, so that
// the script, not the data, opens the first screen.
inline constexpr int32_t kSampleMainMenuScreen = 150056;
inline constexpr int32_t kSampleMainMenuOverlay = 150900;
std::string WriteSampleMainMenu();

} // namespace tools
