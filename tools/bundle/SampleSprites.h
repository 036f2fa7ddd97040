#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// The sample bundle's sprite sheets with their PNG images, as (file name, bytes) entries for the sprites pack:
// "controls.bsprite" and "Chatboard.bsprite" (below), "tutorial.bsprite" (32 small frames; 20 hint animations,
// animation a blinking frames 2a + 2 and 2a + 3), "Ranks.bsprite" (64 small frames), "kill_signature.bsprite" (4
// small frames), "loading.bsprite" (frames 1 to 6 the spinner's arms about the frame's origin) and "hud3d.bsprite"
// (the digits 0 to 9 and '/' at frame 14, seven-segment pictures of one module each) and "minigame.bsprite" (the
// hacking board, 256 x 192, at frame 0 and frames 1 to 33 in distinct colours).
std::vector<std::pair<std::string, std::string>> WriteSampleSprites();

// The level's controls, drawn for the 960 x 640 screen ("controls.960x640.bsprite", so the sprite cache scales it to
// any other): 64 frames, each a picture of what its control does (SampleControls.cpp), its pressed frame lit.
std::vector<std::pair<std::string, std::string>> WriteSampleControlsSheet();

// A frame of the controls sheet: the colour of its picture's main strokes (the fire buttons' reticle, the stick's
// opaque ring and its knob, the other icons; the one a pixel at the centre of the fire and knob frames shows and the
// stick's ring 28 pixels from its centre), its side and the
// offset of its top left corner from the point a control paints the frame at, in sheet pixels of the 960 x 640
// screen. Frames that a scheme places at one point are offset so that they do not overlap.
struct SSampleControlFrame {
    uint32_t rgba = 0;
    int16_t size = 0;
    int16_t x = 0;
    int16_t y = 0;
};
SSampleControlFrame SampleControlFrame(int frame);

// The sample pistol's crosshair sheet, drawn for the 960 x 640 screen (kSamplePistolCrosshairSheet): the pistol's
// picture and the crosshair's centre and corners.
std::vector<std::pair<std::string, std::string>> WriteSampleCrosshairSheet();

// The chat board, drawn for the 960 x 640 screen ("Chatboard.960x640.bsprite"): the pause screen's pages, the
// dialogs' panel and buttons (frames 26 and 27, 320 x 64, and the animations 0 to 2 of the buttons: idle, pressed
// and a blinking activation) and the HUD's few frames (SampleChatboard.cpp); frames no sample screen shows are a
// small dot.
std::vector<std::pair<std::string, std::string>> WriteSampleChatboard();
// The minigame sheet's colours: the board's ground (its grid between the cells) and its channel cells, and each of
// frames 1 to 33.
constexpr uint32_t kSampleMinigameBoardRgba = 0x102030FF;
constexpr uint32_t kSampleMinigameChannelRgba = 0x304860FF;
uint32_t SampleMinigameFrameRgba(int frame);
// The frame of a block and of the packet's start cell: a grey stone, its rim the frame's colour, its face lighter.
constexpr int kSampleMinigameBlockFrame = 14;
constexpr uint32_t kSampleMinigameBlockRgba = 0x3C4046FF;
constexpr uint32_t kSampleMinigameBlockFaceRgba = 0x5A6068FF;

// The colour of the chat board's hit marker (frame 231), strokes 6 to 16 pixels out from its point diagonally.
constexpr uint32_t kSampleHitMarkerRgba = 0xFF5A28FF;

} // namespace tools
