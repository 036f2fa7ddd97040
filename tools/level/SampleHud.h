#pragma once

#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/textures/RgbaImage.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tools {

// The sample level's 3-D HUD: the HUD object (template 1041) whose scene holds a camera looking along +y with z
// up, the nodes the HUD places ("Dummy_hud", the three buttons with a panel each, "ammo", "hud_display") and the
// part objects (health and vehicle bars, jet-pack indicator, scratches, weapon display with its "ammo_bar", damage
// overlay), all drawn in the HUD texture.
void AddSampleHudTemplates(CObjectLibraryWriter& library);

// The HUD's scene files, as {file name, bytes}.
std::vector<std::pair<std::string, std::string>> SampleHudFiles();

// The colour of the HUD texture's block that the ammunition bar shows (red, green, blue). The bar draws adding
// its colour to what is under it.
inline constexpr uint8_t kSampleAmmoBarColor[3] = {0, 230, 230};

// The HUD texture: green, brighter at its top, with the ammunition bar's block.
RgbaImage SampleHudTexture();

} // namespace tools
