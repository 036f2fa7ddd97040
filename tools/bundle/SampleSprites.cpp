#include "tools/bundle/SampleSprites.h"

#include "tools/bsprite/SpriteSheetWriter.h"
#include "tools/bundle/PixelText.h"
#include "tools/level/SampleHud.h"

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
// animations, if any, are numbered from 0 in their order.
void AddCellSheet(Entries& entries, const std::string& name, const std::string& imageName, int frames, int cell,
                  int columns, const std::vector<std::vector<SpriteSheet::AnimationFrame>>& animations = {}) {
    SpriteSheet sheet;
    sheet.images = {imageName};
    SpriteSheetImage image;
    image.width = static_cast<uint32_t>(cell * columns);
    image.height = image.width; // square, a power of two: every driver takes it
    std::vector<SpriteSheet::Module> pictures;
    for (int frame = 0; frame < frames; ++frame) {
        const int x = (frame % columns) * cell;
        const int y = (frame / columns) * cell;
        const uint32_t fill = frame % 2 == 0 ? Hue(frame * 37 % 360, 0xD0) : Lighter(Hue((frame - 1) * 37 % 360, 0xD0));
        image.fills.push_back({x, y, cell, cell, 0x202020E0});
        image.fills.push_back({x + 2, y + 2, cell - 4, cell - 4, fill});
        pictures.push_back(
            {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(cell), static_cast<int16_t>(cell)});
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

// Six spinner arms (frames 1 to 6): a bar reaching from the frame's origin, each its own colour and length.
void AddLoadingSheet(Entries& entries) {
    // The loading screens draw the six layers centred on their "Loading" word, each turning at its own speed: each
    // layer is one dot on a ring round the word, inside the screen's 35 units below the word's middle and clear of
    // the word itself (about 50 units wide and 10 high).
    constexpr int kDot = 6;
    constexpr int kRadius = 30;
    SpriteSheet sheet;
    sheet.images = {"loading.png"};
    SpriteSheetImage image;
    image.width = 64;
    image.height = 64;
    sheet.AddFrame({}); // frame 0 is not drawn
    for (int layer = 0; layer < 6; ++layer) {
        // Warm to cool colours, from red to cyan.
        image.fills.push_back({layer * 8, 0, kDot, kDot, Hue(layer * 36)});
        sheet.modules.push_back({static_cast<int16_t>(layer * 8), 0, kDot, kDot});
        sheet.AddFrame({{static_cast<uint16_t>(layer), kRadius - kDot / 2, -kDot / 2, 0}});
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

// The minigame's buttons name what they do: frames 15 and 16 (idle and pressed) leave the board, 17 and 18 show
// its help.
void AddMinigameButtonLabel(SpriteSheetImage& image, int frame, int x, int y, int size) {
    const char* label = frame == 15 || frame == 16 ? "LEAVE" : frame == 17 || frame == 18 ? "HELP" : nullptr;
    if (label == nullptr) {
        return;
    }
    const int32_t width = PixelTextWidth(label, 1);
    AddPixelText(image, label, x + (size - width) / 2, y + (size - 7) / 2, 1, 0x101820FF);
}

// The hacking minigame's sheet: frame 0 the board (8 x 6 cells of 32 pixels, a grid of channels), frame 1 the
// packet (16 pixels) and frames 2 to 33 cells of 32 pixels in distinct colours. The pieces, beams and packet are
// drawn about their centre; the board and the buttons (frames 15 to 18) from their top left corner.
void AddMinigameSheet(Entries& entries) {
    constexpr int kCell = 32;
    constexpr int kColumns = 16;
    constexpr int kBoardWidth = 8 * kCell;
    constexpr int kBoardHeight = 6 * kCell;
    constexpr int kFrames = 34;
    SpriteSheet sheet;
    sheet.images = {"minigame.png"};
    SpriteSheetImage image;
    image.width = 512;
    image.height = 512;
    image.fills.push_back({0, 0, kBoardWidth, kBoardHeight, kSampleMinigameBoardRgba});
    for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 8; ++column) {
            image.fills.push_back({column * kCell + 2, row * kCell + 2, kCell - 4, kCell - 4, kSampleMinigameChannelRgba});
        }
    }
    sheet.modules.push_back({0, 0, kBoardWidth, kBoardHeight});
    for (int frame = 1; frame < kFrames; ++frame) {
        const int x = ((frame - 1) % kColumns) * kCell;
        const int y = kBoardHeight + ((frame - 1) / kColumns) * kCell;
        const int size = frame == 1 ? kCell / 2 : kCell;
        image.fills.push_back({x, y, size, size, SampleMinigameFrameRgba(frame)});
        if (frame == kSampleMinigameBlockFrame) {
            // A block (and the packet's start) is a grey stone with a lighter face inside its dark rim.
            image.fills.push_back({x + 4, y + 4, size - 8, size - 8, kSampleMinigameBlockFaceRgba});
        }
        AddMinigameButtonLabel(image, frame, x, y, size);
        sheet.modules.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(size),
                                 static_cast<int16_t>(size)});
    }
    for (int frame = 0; frame < kFrames; ++frame) {
        const bool fromCorner = frame == 0 || (frame >= 15 && frame <= 18);
        const auto offset = static_cast<int16_t>(fromCorner ? 0 : -sheet.modules[static_cast<size_t>(frame)].width / 2);
        sheet.AddFrame({{static_cast<uint16_t>(frame), offset, offset, 0}});
    }
    AddSheet(entries, "minigame.bsprite", sheet, "minigame.png", image);
}

} // namespace

uint32_t SampleMinigameFrameRgba(int frame) {
    if (frame == kSampleMinigameBlockFrame) {
        return kSampleMinigameBlockRgba;
    }
    // Hues from red to blue only: none of the pieces is magenta, which reads as a texture gone missing.
    return Hue(frame * 47 % 360 * 2 / 3);
}

std::vector<std::pair<std::string, std::string>> WriteSampleSprites() {
    Entries entries = WriteSampleControlsSheet();
    for (auto& sheet : {WriteSampleCrosshairSheet(), WriteSampleChatboard()}) {
        entries.insert(entries.end(), sheet.begin(), sheet.end());
    }
    // The tutorial's pictures and the icons that texts place with their markup; its 20 hint animations each
    // blink between a frame and its lighter twin.
    AddCellSheet(entries, "tutorial.bsprite", "tutorial.png", 32, 16, 8, TutorialHintAnimations());
    // The menus' rank insignia (the results panels reach frame 41) and the kill signature (frame 0).
    AddCellSheet(entries, "Ranks.bsprite", "ranks.png", 64, 16, 8);
    AddCellSheet(entries, "kill_signature.bsprite", "kill_signature.png", 4, 16, 2);
    AddLoadingSheet(entries);
    AddDigitsSheet(entries);
    AddMinigameSheet(entries);
    return entries;
}

} // namespace tools
