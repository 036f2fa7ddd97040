#include "tools/bundle/SampleMenus.h"

#include "tools/bsprite/SpriteSheetWriter.h"
#include "tools/bundle/PixelText.h"

#include <cstdint>

namespace tools {

namespace {

constexpr int16_t kPictureWidth = 480;
constexpr int16_t kPictureHeight = 320;
// Square, a power of two: every driver takes it.
constexpr uint32_t kImageSize = 512;

// A sheet whose frame 0 is the whole picture, with animation 0 showing that frame.
std::pair<std::string, std::string> PictureSheet(const std::string& imageName) {
    SpriteSheet sheet;
    sheet.images = {imageName};
    sheet.AddPictureFrames(0, {{0, 0, kPictureWidth, kPictureHeight}});
    sheet.AddAnimation({{0, 1, 0, 0, 0}});
    return {imageName, WriteSpriteSheet(sheet)};
}

void AddCentredText(SpriteSheetImage& image, const std::string& text, int32_t y, int32_t scale, uint32_t rgba) {
    AddPixelText(image, text, (kPictureWidth - PixelTextWidth(text, scale)) / 2, y, scale, rgba);
}

// An image whose picture area is filled with the background colour (0xRRGGBBAA).
SpriteSheetImage PictureImage(uint32_t background) {
    SpriteSheetImage image;
    image.width = kImageSize;
    image.height = kImageSize;
    image.fills.push_back({0, 0, kPictureWidth, kPictureHeight, background});
    return image;
}

SpriteSheetImage SplashImage() {
    SpriteSheetImage image = PictureImage(0x0B1630FF);
    image.fills.push_back({0, 200, kPictureWidth, 120, 0x142448FF});
    image.fills.push_back({0, 150, kPictureWidth, 6, 0xC8282AFF});
    AddCentredText(image, "VESK 3", 48, 12, 0xE8ECF4FF);
    return image;
}

SpriteSheetImage MainMenuImage() {
    SpriteSheetImage image = PictureImage(0x101A2CFF);
    image.fills.push_back({0, 0, kPictureWidth, 60, 0x1C2C4AFF});
    image.fills.push_back({0, 60, kPictureWidth, 3, 0xC8282AFF});
    AddCentredText(image, "MAIN MENU", 20, 3, 0xE8ECF4FF);
    const char* const buttons[] = {"CAMPAIGN", "MULTIPLAYER", "OPTIONS"};
    for (int index = 0; index < 3; ++index) {
        const int32_t top = 88 + index * 72;
        image.fills.push_back({110, top, 260, 52, 0x5A6E96FF});
        image.fills.push_back({113, top + 3, 254, 46, 0x25385CFF});
        AddCentredText(image, buttons[index], top + 16, 3, 0xF0F2F8FF);
    }
    return image;
}

} // namespace

std::vector<std::pair<std::string, std::string>> WriteSampleMenuSprites() {
    std::vector<std::pair<std::string, std::string>> entries;
    const auto [splashImage, splashSheet] = PictureSheet("splash.png");
    entries.emplace_back("splash.bsprite", splashSheet);
    entries.emplace_back(splashImage, SplashImage().WritePng());
    const auto [menuImage, menuSheet] = PictureSheet("menu_elements.png");
    entries.emplace_back("menu_elements_vesk3.bsprite", menuSheet);
    entries.emplace_back(menuImage, MainMenuImage().WritePng());
    return entries;
}

} // namespace tools
