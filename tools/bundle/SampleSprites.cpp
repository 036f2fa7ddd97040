#include "tools/bundle/SampleSprites.h"

#include "tools/bsprite/SpriteSheetWriter.h"
#include "tools/level/SampleHud.h"

#include <algorithm>
#include <cstdint>

namespace tools {

namespace {

// A colour of the hue wheel (0 to 359 degrees), full saturation, as 0xRRGGBBAA.
uint32_t Hue(int degrees, uint8_t alpha = 0xFF) {
    const int sector = (degrees / 60) % 6;
    const auto rising = static_cast<uint32_t>((degrees % 60) * 255 / 60);
    const uint32_t falling = 255 - rising;
    const uint32_t rgb[6][3] = {{255, rising, 0},  {falling, 255, 0}, {0, 255, rising},
                                {0, falling, 255}, {rising, 0, 255},  {255, 0, falling}};
    return rgb[sector][0] << 24 | rgb[sector][1] << 16 | rgb[sector][2] << 8 | alpha;
}

uint32_t Lighter(uint32_t rgba) {
    uint32_t out = rgba & 0xFF;
    for (int shift = 8; shift <= 24; shift += 8) {
        const uint32_t channel = (rgba >> shift) & 0xFF;
        out |= (channel + (255 - channel) / 2) << shift;
    }
    return out;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

void AddSheet(Entries& entries, const std::string& name, const SpriteSheet& sheet, const std::string& imageName,
              const SpriteSheetImage& image) {
    entries.emplace_back(name, WriteSpriteSheet(sheet));
    entries.emplace_back(imageName, image.WritePng());
}

// Frames of square cells in rows, each a framed plain colour; pressed frames (odd ones of a pair) lighter. The
// animations, if any, are numbered from 0 in their order. Wide frames are strips of kWideCells cells, drawn in
// a second half of the image, for buttons whose labels must show.
constexpr int kWideCells = 12;

void AddCellSheet(Entries& entries, const std::string& name, const std::string& imageName, int frames, int cell,
                  int columns, const std::vector<std::vector<SpriteSheet::AnimationFrame>>& animations = {},
                  const std::vector<int>& wideFrames = {}) {
    SpriteSheet sheet;
    sheet.images = {imageName};
    SpriteSheetImage image;
    image.width = static_cast<uint32_t>(cell * columns * (wideFrames.empty() ? 1 : 2));
    image.height = image.width; // square, a power of two: every driver takes it
    std::vector<SpriteSheet::Module> pictures;
    int wideIndex = 0;
    for (int frame = 0; frame < frames; ++frame) {
        int x = (frame % columns) * cell;
        int y = (frame / columns) * cell;
        int width = cell;
        if (std::find(wideFrames.begin(), wideFrames.end(), frame) != wideFrames.end()) {
            const int perRow = static_cast<int>(image.width) / (cell * kWideCells);
            x = (wideIndex % perRow) * cell * kWideCells;
            y = cell * columns + (wideIndex / perRow) * cell;
            width = cell * kWideCells;
            ++wideIndex;
        }
        const uint32_t fill = frame % 2 == 0 ? Hue(frame * 37 % 360, 0xD0) : Lighter(Hue((frame - 1) * 37 % 360, 0xD0));
        image.fills.push_back({x, y, width, cell, 0x202020E0});
        image.fills.push_back({x + 2, y + 2, width - 4, cell - 4, fill});
        pictures.push_back(
            {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(width), static_cast<int16_t>(cell)});
    }
    sheet.AddPictureFrames(0, pictures);
    for (const std::vector<SpriteSheet::AnimationFrame>& steps : animations) {
        sheet.AddAnimation(steps);
    }
    AddSheet(entries, name, sheet, imageName, image);
}

// The hints of the tutorial steps and the quick-time events: animation a shows frames 2a + 2 and 2a + 3 of the 32
// in turn, 150 ms each (frames 0 and 1 are of the red of the move stick's base, which the first hint points at).
std::vector<std::vector<SpriteSheet::AnimationFrame>> TutorialHintAnimations() {
    constexpr int kHintAnimations = 20;
    constexpr uint8_t kHintFrameTime = 3;
    std::vector<std::vector<SpriteSheet::AnimationFrame>> animations;
    for (int animation = 0; animation < kHintAnimations; ++animation) {
        const auto first = static_cast<uint16_t>((animation * 2 + 2) % 32);
        animations.push_back({{first, kHintFrameTime}, {static_cast<uint16_t>(first + 1), kHintFrameTime}});
    }
    return animations;
}

// The controls' frames in cells of 32 pixels, 8 to a row; each draws the top left part of its cell.
void AddControlsSheet(Entries& entries) {
    constexpr int kFrames = 64;
    constexpr int kCell = 32;
    constexpr int kColumns = 8;
    SpriteSheet sheet;
    sheet.images = {"controls.png"};
    SpriteSheetImage image;
    image.width = kCell * kColumns;
    image.height = image.width;
    for (int frame = 0; frame < kFrames; ++frame) {
        const SSampleControlFrame placed = SampleControlFrame(frame);
        const auto x = static_cast<int16_t>((frame % kColumns) * kCell);
        const auto y = static_cast<int16_t>((frame / kColumns) * kCell);
        image.fills.push_back({x, y, placed.size, placed.size, placed.rgba});
        sheet.modules.push_back({x, y, placed.size, placed.size});
        sheet.AddFrame({{static_cast<uint16_t>(frame), placed.x, placed.y, 0}});
    }
    AddSheet(entries, "controls.bsprite", sheet, "controls.png", image);
}

// Six spinner arms (frames 1 to 6): a bar reaching from the frame's origin, each its own colour and length.
void AddLoadingSheet(Entries& entries) {
    SpriteSheet sheet;
    sheet.images = {"loading.png"};
    SpriteSheetImage image;
    image.width = 64;
    image.height = 64;
    sheet.AddFrame({}); // frame 0 is not drawn
    for (int arm = 0; arm < 6; ++arm) {
        const int length = 24 + arm * 6;
        image.fills.push_back({0, arm * 8, length, 6, Hue(arm * 60)});
        sheet.modules.push_back({0, static_cast<int16_t>(arm * 8), static_cast<int16_t>(length), 6});
        sheet.AddFrame({{static_cast<uint16_t>(arm), 8, -3, 0}});
    }
    AddSheet(entries, "loading.bsprite", sheet, "loading.png", image);
}

// The HUD digits: each character one module, its cell of the shared digit pictures, so a character is one
// rectangle (the HUD's ammunition text holds 12 of them). '/' (frame 14) nests the frame of its picture.
void AddDigitsSheet(Entries& entries) {
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    SpriteSheet sheet;
    sheet.images = {"hud3d.png"};
    SpriteSheetImage image;
    image.width = kSampleDigitImageSize;
    image.height = kSampleDigitImageSize;
    for (int32_t cell = 0; cell < kSampleDigitCells; ++cell) {
        const SSampleTexelRect at = SampleDigitCell(cell);
        sheet.modules.push_back({static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), static_cast<int16_t>(at.width),
                                 static_cast<int16_t>(at.height)});
        for (const SSampleTexelRect& bar : SampleDigitBars(cell)) {
            image.fills.push_back({bar.x, bar.y, bar.width, bar.height, kWhite});
        }
    }
    for (uint16_t digit = 0; digit < 10; ++digit) {
        sheet.AddFrame({{digit, 0, 0, 0}});
    }
    const uint16_t diagonal = sheet.AddFrame({{10, 0, 0, 0}});
    while (sheet.frames.size() < 14) {
        sheet.AddFrame({}); // 11 to 13 unused
    }
    sheet.AddFrame({{diagonal, 0, 0, SpriteSheet::kNestedFrame}});
    AddSheet(entries, "hud3d.bsprite", sheet, "hud3d.png", image);
}

} // namespace

// Pressed frames (odd ones of a pair) are lighter. At the lower right corner the fire button (0, 2) is centred on
// its point, the iron sight (6, 7) and jump (8, 9) buttons stand in a row to its left and the powers selector
// (3, 30) below it; the stick's base (10) and its knobs (11, 12) are centred on their points, the knobs smaller.
// The others are 32 pixels square from their point.
SSampleControlFrame SampleControlFrame(int frame) {
    constexpr struct {
        int frame;
        int16_t size;
        int16_t x;
        int16_t y;
    } kPlaced[] = {
        {0, 32, -16, -16}, {1, 32, -16, -16}, {2, 32, -16, -16},  {3, 32, -16, 38},   {30, 32, -16, 38},
        {6, 32, -72, -16}, {7, 32, -72, -16}, {8, 32, -128, -16}, {9, 32, -128, -16}, {10, 32, -16, -16},
        {11, 16, -8, -8},  {12, 16, -8, -8},  {31, 32, -16, -16}, {32, 32, -16, -16}, {57, 32, -16, -16},
    };
    SSampleControlFrame placed;
    placed.rgba = frame % 2 == 0 ? Hue(frame * 37 % 360) : Lighter(Hue((frame - 1) * 37 % 360));
    placed.size = 32;
    for (const auto& entry : kPlaced) {
        if (entry.frame == frame) {
            placed.size = entry.size;
            placed.x = entry.x;
            placed.y = entry.y;
        }
    }
    return placed;
}

std::vector<std::pair<std::string, std::string>> WriteSampleSprites() {
    Entries entries;
    AddControlsSheet(entries);
    // The chat board's button animations: idle (frame 26), pressed (27) and an activation that blinks for 200 ms.
    // Its frames reach the pause screen's credits button (252, 253); the pause screen's rows, toggles and group
    // tabs and its mission page's tabs are wide enough for their labels.
    AddCellSheet(entries, "Chatboard.bsprite", "chatboard.png", 254, 16, 16,
                 {{{26, 1}}, {{27, 1}}, {{27, 1}, {26, 1}, {27, 1}, {26, 1}}},
                 {29, 30, 123, 124, 157, 158, 187, 188, 189, 190});
    // The tutorial's pictures and the icons that texts place with their markup; its 20 hint animations each
    // blink between a frame and its lighter twin.
    AddCellSheet(entries, "tutorial.bsprite", "tutorial.png", 32, 16, 8, TutorialHintAnimations());
    // The menus' rank insignia (the results panels reach frame 41) and the kill signature (frame 0).
    AddCellSheet(entries, "Ranks.bsprite", "ranks.png", 64, 16, 8);
    AddCellSheet(entries, "kill_signature.bsprite", "kill_signature.png", 4, 16, 2);
    AddLoadingSheet(entries);
    AddDigitsSheet(entries);
    return entries;
}

} // namespace tools
