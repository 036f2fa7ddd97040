#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// The sample bundle's sprite sheets with their PNG images, as (file name, bytes) entries for the sprites pack:
// "controls.bsprite" (64 frames, SampleControlFrame), "Chatboard.bsprite" (229 small frames; 227 and 228 the
// message buttons), "tutorial.bsprite" (32 small frames; 20 hint animations, animation a blinking frames 2a + 2
// and 2a + 3), "Ranks.bsprite" (64 small frames), "kill_signature.bsprite" (4 small frames), "loading.bsprite"
// (frames 1 to 6 the spinner's arms about the frame's origin) and "hud3d.bsprite" (the digits 0 to 9 and '/' at
// frame 14, seven-segment pictures of one module each).
std::vector<std::pair<std::string, std::string>> WriteSampleSprites();

// A frame of "controls.bsprite": one square of a plain opaque colour (0xRRGGBBAA) of its own, its side and the
// offset of its top left corner from the point a control paints the frame at, in sheet pixels. Frames that a
// scheme places at one point are offset so that they do not overlap.
struct SSampleControlFrame {
    uint32_t rgba = 0;
    int16_t size = 0;
    int16_t x = 0;
    int16_t y = 0;
};
SSampleControlFrame SampleControlFrame(int frame);

} // namespace tools
