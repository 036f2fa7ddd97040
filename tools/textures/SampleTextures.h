#pragma once

#include "tools/textures/RgbaImage.h"

#include <array>
#include <cstdint>

namespace tools {

// The sample level's surface textures, 128 x 128 pixels each, made from shapes and seeded noise so that they tile
// without seams (each covers kSampleTextureSpan units of a surface):
// - the floor: 2 x 2 terracotta tiles of 64 pixels, each of its own shade, with dark grout lines 3 pixels wide
//   along the left and top edge of every tile;
// - the walls: grey concrete with noise and a faint horizontal board seam every 32 pixels;
// - the crates: a blue-grey steel panel with a light frame 10 pixels wide, a cross brace and rivets.
constexpr float kSampleTextureSpan = 2.0f;
RgbaImage FloorTileTexture();
RgbaImage ConcreteWallTexture();
RgbaImage MetalCrateTexture();
// A vehicle's paint, 64 x 64 pixels: the colour with a little noise, a dark seam round the edge (each face of the
// jeep's boxes shows it as a panel) and a lighter band across the middle.
RgbaImage PaintedPanelTexture(const std::array<float, 3>& paint);
// The sample humanoid's texture, 64 x 64 pixels: its left half a red suit with darker seams every 8 pixels, its
// right half skin with a little noise.
RgbaImage HumanoidTexture();
// The first-person pistol and arms' texture, 64 x 16 pixels in three thirds across: gun metal, an olive sleeve and
// skin.
RgbaImage ArmsTexture();
// The muzzle flash, 32 x 32 pixels: white-hot yellow at the centre fading to orange at the rim.
RgbaImage MuzzleFlashTexture();

// One face of the sky box, 128 x 128 pixels: the colour of the sky in each direction the face covers, from a
// gradient between the horizon (kSkyHorizonColor), the zenith and the haze below the horizon, with the sun (a
// white disc with a glow) where kSkySunDirection meets the face. The faces, in order +x, -x, +y, -y, +z, -z, map
// pixel (s, t) (0 to 1 from the top left) to the direction SkyFaceDirection gives.
constexpr int kSkyFaceCount = 6;
constexpr std::array<float, 3> kSkyHorizonColor{0.78f, 0.83f, 0.88f};
constexpr std::array<float, 3> kSkyZenithColor{0.22f, 0.42f, 0.78f};
// Towards the sun, normalised: the same sun lights the level's lightmaps.
constexpr std::array<float, 3> kSkySunDirection{0.36f, 0.48f, 0.8f};
RgbaImage SkyFaceTexture(int face);
// The direction (not normalised) of point (s, t) of a face: its axis plus (2s - 1) times its right axis plus
// (2t - 1) times its down axis.
std::array<float, 3> SkyFaceDirection(int face, float s, float t);
// The sky's colour in a direction (not normalised).
std::array<float, 3> SkyColor(const std::array<float, 3>& direction);

// Value noise in 0..1 that repeats every `period` cells in x and y (2 to 256), of the seed's own lattice.
float TileableNoise(float x, float y, uint32_t period, uint32_t seed);

} // namespace tools
