#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// The main colour of the sample level's loading picture (0xRRGGBBAA).
inline constexpr uint32_t kSampleLevelLoadingRgba = 0xB07A2AFF;

// The front end's sprite sheets with their PNG images, as (file name, bytes) entries for the sprites pack:
// "splash.bsprite" (frame 0 the 480 x 320 title picture), "LOADING_sample_level.bsprite" (frame 0 the sample
// level's 480 x 320 loading picture, mostly kSampleLevelLoadingRgba) and "menu_elements_vesk3.bsprite" (frame 0 the main
// menu's 480 x 320 picture with its title, animation 0 that frame alone; frame 11 the options screen's, frame 12 the
// login panel's).
std::vector<std::pair<std::string, std::string>> WriteSampleMenuSprites();

} // namespace tools
