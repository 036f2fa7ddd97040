#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tools {

// The sample bundle's sprite sheets with their PNG images, as (file name, bytes) entries for the sprites pack:
// "controls.bsprite" (64 plain button frames, 32 x 32, lighter when pressed), "Chatboard.bsprite" (229 small
// frames; 227 and 228 the message buttons), "loading.bsprite" (frames 1 to 6 the spinner's arms about the
// frame's origin) and "hud3d.bsprite" (the digits 0 to 9 and '/' at frame 14, built of seven-segment bars).
std::vector<std::pair<std::string, std::string>> WriteSampleSprites();

} // namespace tools
