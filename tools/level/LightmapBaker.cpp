/*
 * Computes light per texel by testing rays against a plain list of boxes, then stores it in one
 * image shared by the faces. Bake sizes a block for each face, packs the blocks onto shelves, and
 * calls LightAt for points inside each texel. LightAt sums sun, lamps, sky and ambient light, and
 * relies on Trace for every visibility question. The constructor prepares the directions LightAt
 * reuses at each point, and the baking methods change no member. Texture coordinates must be
 * computed with the final image side, which can be larger than the side passed to Bake.
 */
#include "tools/level/LightmapBaker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tools {

namespace {

using vantor::core::vector3df;

// The same directions serve every point, so the sky share moves in steps of 1/16. Raising this
// adds rays for each of a texel's four samples, each ray tested against every box.
constexpr int kHemisphereDirections = 16;
// Each texel averages the light at 2 x 2 points across it, so that shadow edges are smooth.
constexpr int kTexelSamples = 2;
// Rays leave a surface this far off it, so that they do not meet the surface itself.
constexpr float kSurfaceOffset = 0.01f;
// A box first met at this distance or farther counts as open sky and casts no sun shadow.
constexpr float kSkyReach = 1000.0f;

// Where the ray enters the box (its distance), or infinity when it misses it or the box lies behind.
float EnterBox(const vector3df& from, const vector3df& direction, const SLevelBox& box) {
    // Starting at zero makes a ray that begins inside the box return 0, and rejects a box behind
    // it, whose exit distance is negative.
    float nearest = 0.0f;
    float farthest = std::numeric_limits<float>::infinity();
    const float origin[3] = {from.X, from.Y, from.Z};
    const float step[3] = {direction.X, direction.Y, direction.Z};
    const float low[3] = {box.min.X, box.min.Y, box.min.Z};
    const float high[3] = {box.max.X, box.max.Y, box.max.Z};
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of planes never crosses them, so dividing by its step would
        // be meaningless. It misses unless its origin lies strictly between them.
        if (std::fabs(step[axis]) < 1e-9f) {
            if (origin[axis] <= low[axis] || origin[axis] >= high[axis]) {
                return std::numeric_limits<float>::infinity();
            }
            continue;
        }
        float t0 = (low[axis] - origin[axis]) / step[axis];
        float t1 = (high[axis] - origin[axis]) / step[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        // The ray is inside the box only where its intervals on all three axes overlap. Intervals
        // 2 to 4 and 3 to 6 leave 3 to 4, so the entry is at 3.
        nearest = std::max(nearest, t0);
        farthest = std::min(farthest, t1);
        if (nearest > farthest) {
            return std::numeric_limits<float>::infinity();
        }
    }
    return nearest;
}

// Two axes across the normal, so that (a, b, normal) is right-handed.
void Basis(const vector3df& normal, vector3df& a, vector3df& b) {
    // The helper must not be nearly parallel to the normal, or the cross product would be too
    // short to normalize reliably.
    const vector3df helper = std::fabs(normal.Z) < 0.9f ? vector3df(0, 0, 1) : vector3df(1, 0, 0);
    a = helper.crossProduct(normal).normalize();
    b = normal.crossProduct(a);
}

// A power of two is returned unchanged: 16 gives 16, 17 gives 32, and 0 gives 1.
uint32_t NextPowerOfTwo(uint32_t value) {
    uint32_t power = 1;
    while (power < value) {
        power *= 2;
    }
    return power;
}

// Light of 1 becomes 0.5, then 127.5, stored as 128; light of 2 or more saturates at 255.
uint8_t TexelByte(float light) {
    return static_cast<uint8_t>(std::lround(std::clamp(light / kLightmapScale, 0.0f, 1.0f) * 255.0f));
}

} // namespace

LightmapBaker::LightmapBaker(const std::vector<SLevelBox>& occluders, const SLevelLighting& lighting)
    : m_occluders(occluders), m_lighting(lighting) {
    // A spiral over the disc, lifted onto the hemisphere: cosine-weighted directions spread evenly.
    const float golden = std::numbers::pi_v<float> * (3.0f - std::sqrt(5.0f));
    // The square root gives each sample an equal share of the disc's area. The first has r of
    // about 0.18 and z of about 0.98, the last the reverse.
    for (int i = 0; i < kHemisphereDirections; ++i) {
        const float r = std::sqrt((static_cast<float>(i) + 0.5f) / kHemisphereDirections);
        const float angle = golden * static_cast<float>(i);
        m_hemisphere.emplace_back(r * std::cos(angle), r * std::sin(angle), std::sqrt(std::max(0.0f, 1.0f - r * r)));
    }
}

float LightmapBaker::Trace(const vector3df& from, const vector3df& direction, float reach) const {
    // Starting from the reach means a miss, which is infinite, changes nothing. Callers therefore
    // recognise a clear path by a result not below the reach they passed.
    float nearest = reach;
    for (const SLevelBox& box : m_occluders) {
        nearest = std::min(nearest, EnterBox(from, direction, box));
    }
    return nearest;
}

std::array<float, 3> LightmapBaker::LightAt(const vector3df& point, const vector3df& normal) const {
    const vector3df from = point + normal * kSurfaceOffset;
    std::array<float, 3> light{};
    const auto add = [&light](const std::array<float, 3>& color, float amount) {
        for (int c = 0; c < 3; ++c) {
            light[c] += color[c] * amount;
        }
    };
    const float sunFacing = normal.dotProduct(m_lighting.sunDirection);
    // The sun direction points from the surface towards the sun. Testing the facing first saves a
    // ray for surfaces turned away.
    if (sunFacing > 0.0f && Trace(from, m_lighting.sunDirection, kSkyReach) >= kSkyReach) {
        add(m_lighting.sunColor, sunFacing);
    }
    for (const SPointLightSource& lamp : m_lighting.pointLights) {
        vector3df toLamp = lamp.position - from;
        const float distance = toLamp.getLength();
        // Skipping zero distance also protects the division that makes the direction a unit
        // vector.
        if (distance <= 0.0f || distance >= lamp.radius) {
            continue;
        }
        toLamp *= 1.0f / distance;
        const float facing = normal.dotProduct(toLamp);
        // The ray reaches only as far as the lamp, so boxes behind it cast no shadow. At half the
        // radius the fade is 0.5, which squared leaves a quarter of the light.
        if (facing > 0.0f && Trace(from, toLamp, distance) >= distance) {
            const float fade = 1.0f - distance / lamp.radius;
            add(lamp.color, facing * fade * fade);
        }
    }
    vector3df a;
    vector3df b;
    Basis(normal, a, b);
    float sky = 0.0f;
    float open = 0.0f;
    for (const vector3df& sample : m_hemisphere) {
        const vector3df direction = a * sample.X + b * sample.Y + normal * sample.Z;
        const float reach = Trace(from, direction, kSkyReach);
        sky += reach >= kSkyReach ? 1.0f : 0.0f;
        // With an occlusion reach of 2, a hit at 0.5 adds 0.25 and one at 2 or beyond adds 1. No
        // cosine is applied here because the directions are already weighted by it.
        open += std::min(reach / m_lighting.occlusionReach, 1.0f);
    }
    add(m_lighting.skyColor, sky / kHemisphereDirections);
    add(m_lighting.ambientColor, open / kHemisphereDirections);
    return light;
}

// The added 1 skips the border. For a block at x 0 with 2 columns on a side of 16, s runs from
// 1/16 to 3/16.
std::array<float, 2> LightmapBaker::Coordinates(const SLightmapRect& rect, uint32_t side, float s, float t) {
    const float size = static_cast<float>(side);
    return {(static_cast<float>(rect.x + 1) + s * static_cast<float>(rect.columns)) / size,
            (static_cast<float>(rect.y + 1) + t * static_cast<float>(rect.rows)) / size};
}

SLightmapAtlas LightmapBaker::Bake(const std::vector<SLevelFace>& faces, float texelsPerUnit, uint32_t side) const {
    SLightmapAtlas atlas;
    for (const SLevelFace& face : faces) {
        SLightmapRect rect;
        // Rounding up means texels are never coarser than asked, except for float rounding: 1.3
        // units at 4 texels each gives 6 columns.
        rect.columns = std::max(2u, static_cast<uint32_t>(std::ceil(face.width * texelsPerUnit)));
        rect.rows = std::max(2u, static_cast<uint32_t>(std::ceil(face.height * texelsPerUnit)));
        atlas.rects.push_back(rect);
    }
    // Shelves, tallest blocks first, across an atlas wide enough for the widest block.
    std::vector<size_t> order(faces.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Only indices are sorted, so the rects stay in face order. The stable sort keeps equal
    // heights in that order too, which makes the layout repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t l, size_t r) { return atlas.rects[l].rows > atlas.rects[r].rows; });
    // Each run overwrites every position, so the layout kept is that of the last size tried. The
    // result is the height the shelves use, borders included.
    const auto pack = [&](uint32_t width) {
        uint32_t x = 0;
        uint32_t y = 0;
        uint32_t shelf = 0;
        for (const size_t i : order) {
            SLightmapRect& rect = atlas.rects[i];
            if (x + rect.columns + 2 > width) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            rect.x = x;
            rect.y = y;
            x += rect.columns + 2;
            shelf = std::max(shelf, rect.rows + 2);
        }
        return y + shelf;
    };
    uint32_t size = std::max(NextPowerOfTwo(side), 16u);
    // A larger side both lengthens the shelves and raises the height limit.
    while (pack(size) > size) {
        size *= 2;
    }
    atlas.image = RgbaImage(size, size);
    std::fill(atlas.image.pixels.begin(), atlas.image.pixels.end(), uint8_t{0});
    for (size_t f = 0; f < faces.size(); ++f) {
        const SLevelFace& face = faces[f];
        const SLightmapRect& rect = atlas.rects[f];
        for (uint32_t row = 0; row < rect.rows; ++row) {
            for (uint32_t column = 0; column < rect.columns; ++column) {
                std::array<float, 3> light{};
                for (int i = 0; i < kTexelSamples; ++i) {
                    for (int j = 0; j < kTexelSamples; ++j) {
                        // With two columns, the samples of column 0 lie at s 0.125 and 0.375,
                        // inside the texel and never on the face's edge.
                        const float s = (static_cast<float>(column) + (static_cast<float>(i) + 0.5f) / kTexelSamples) /
                                        static_cast<float>(rect.columns);
                        const float t = (static_cast<float>(row) + (static_cast<float>(j) + 0.5f) / kTexelSamples) /
                                        static_cast<float>(rect.rows);
                        const std::array<float, 3> sample = LightAt(face.At(s, t), face.normal);
                        for (int c = 0; c < 3; ++c) {
                            light[c] += sample[c] / (kTexelSamples * kTexelSamples);
                        }
                    }
                }
                // Row 0 lies at the face's origin, so image rows advance along its v axis.
                uint8_t* texel = atlas.image.At(rect.x + column + 1, rect.y + row + 1);
                texel[0] = TexelByte(light[0]);
                texel[1] = TexelByte(light[1]);
                texel[2] = TexelByte(light[2]);
                texel[3] = 255;
            }
        }
        // The border repeats the nearest texel of the block.
        for (uint32_t row = 0; row < rect.rows + 2; ++row) {
            for (uint32_t column = 0; column < rect.columns + 2; ++column) {
                // Column 0 maps to 1 and the last border column to the block's last, so corners
                // take the corner texel. This must follow the baking of the whole block, whose
                // texels it copies.
                const uint32_t innerColumn = std::clamp(column, 1u, rect.columns);
                const uint32_t innerRow = std::clamp(row, 1u, rect.rows);
                if (innerColumn != column || innerRow != row) {
                    const uint8_t* inner = atlas.image.At(rect.x + innerColumn, rect.y + innerRow);
                    std::copy(inner, inner + 4, atlas.image.At(rect.x + column, rect.y + row));
                }
            }
        }
    }
    return atlas;
}

} // namespace tools
