#pragma once

#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/textures/RgbaImage.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// The sample level's 3-D HUD: the HUD object (template 1041) whose scene holds a camera looking along +y with z
// up, the nodes the HUD places ("Dummy_hud", the three buttons with their pictures, "ammo", "hud_display") and the
// part objects (health and vehicle bars, jet-pack indicator, scratches, weapon display with its "ammo_bar", damage
// overlay), all drawn in the HUD texture.
void AddSampleHudTemplates(CObjectLibraryWriter& library);

// The HUD's scene files, as {file name, bytes}.
std::vector<std::pair<std::string, std::string>> SampleHudFiles();

// The colour of the HUD texture's block that the ammunition bar shows (red, green, blue). The bar draws adding
// its colour to what is under it.
inline constexpr uint8_t kSampleAmmoBarColor[3] = {0, 230, 230};

// The HUD texture: green, brighter at its top, with the ammunition bar's block and the digits' pictures.
RgbaImage SampleHudTexture();

// The buttons' pictures: pause (two bars), grenade and weapons (a pistol with the reload's circular arrow), each
// released and pressed, opaque plates drawn by the unlit HUD material.
inline constexpr const char* kSampleHudIconsTexture = "sample_hud_icons.tga";
RgbaImage SampleHudIconsTexture();

// The HUD digits' pictures, one 20 x 22 cell a character ('0' to '9' are cells 0 to 9, '/' cell 10), white bars
// on clear: the digit sheet cuts its modules from these cells of its 128-texel image, and the HUD texture
// carries the same bars at the same texels, because the ammunition count takes the sheet's places but draws
// with the HUD texture.
struct SSampleTexelRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
inline constexpr int32_t kSampleDigitCells = 11;
inline constexpr uint32_t kSampleDigitImageSize = 128;
SSampleTexelRect SampleDigitCell(int32_t cell);
// The cell's bars, in texels of the image.
std::vector<SSampleTexelRect> SampleDigitBars(int32_t cell);

} // namespace tools
