#pragma once

#include <string>

namespace tools {

// The decals' atlas "FX_decals_bullets.tga": 64 x 64 pixels, 4 x 4 cells of 16 pixels, each a round dark mark
// fading out towards its rim (alpha), a little larger from cell to cell so that the kinds tell apart.
std::string WriteDecalAtlasTexture();

// The trails' "bullet_trail.tga": 16 x 64 pixels, white, opaque along the middle and fading out to both edges
// across the ribbon.
std::string WriteBulletTrailTexture();

} // namespace tools
