#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

// The front end's sprite sheets with their PNG images, as (file name, bytes) entries for the sprites pack:
// "splash.bsprite" (frame 0 the 480 x 320 title picture) and "menu_elements_vesk3.bsprite" (frame 0 the main
// menu's 480 x 320 picture with its title, animation 0 that frame alone; frame 11 the options screen's).
std::vector<std::pair<std::string, std::string>> WriteSampleMenuSprites();

} // namespace tools
