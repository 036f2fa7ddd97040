#pragma once

#include "tools/level/LevelGeometry.h"
#include "tools/textures/RgbaImage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tools {

// Where a face's lightmap lies in its atlas: a block of columns x rows texels at (x + 1, y + 1), ringed by a border
// of one texel that repeats the block's edge (so that filtering never reaches a neighbour's texels).
struct SLightmapRect {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t columns = 0;
    uint32_t rows = 0;
};

// A square atlas of the faces' lightmaps (rects in the order of the faces) and the factor the shader scales its
// texels by: a texel holds the light divided by kLightmapScale, so that lit places can be brighter than the texture.
struct SLightmapAtlas {
    RgbaImage image;
    std::vector<SLightmapRect> rects;
};
constexpr float kLightmapScale = 2.0f;

// Bakes the light of a level into lightmaps by casting rays against its boxes: the sun's direct light where nothing
// stands between a point and the sun, each point light's within its radius where nothing stands between them
// (fading as (1 - d / radius)^2 and with the cosine to the face), the sky's light by the share of a fixed set of
// directions over the face that reach the open sky, and the ambient light by how far those directions reach within
// the occlusion reach (darker in corners and under things). Deterministic: the same level gives the same bytes.
class LightmapBaker {
public:
    LightmapBaker(const std::vector<SLevelBox>& occluders, const SLevelLighting& lighting);

    // The light (red, green, blue, not clamped) arriving at a point of a surface with that normal.
    std::array<float, 3> LightAt(const vantor::core::vector3df& point, const vantor::core::vector3df& normal) const;
    // The distance along the unit direction from the point to the first box, or `reach` when none is nearer.
    float Trace(const vantor::core::vector3df& from, const vantor::core::vector3df& direction, float reach) const;

    // Lays the faces out on a square atlas (texelsPerUnit texels along each unit of a face, at least 2 each way), at
    // least `side` texels wide and the smallest power of two that holds them all, and bakes each texel at its point
    // on the face (the average over 2 x 2 points across the texel).
    SLightmapAtlas Bake(const std::vector<SLevelFace>& faces, float texelsPerUnit, uint32_t side = 0) const;
    // The lightmap coordinates of point (s, t) (0 to 1 along u and v) of the face whose block is the rect.
    static std::array<float, 2> Coordinates(const SLightmapRect& rect, uint32_t side, float s, float t);

private:
    std::vector<SLevelBox> m_occluders;
    SLevelLighting m_lighting;
    // Directions over a face whose normal is +z, cosine-weighted.
    std::vector<vantor::core::vector3df> m_hemisphere;
};

} // namespace tools
