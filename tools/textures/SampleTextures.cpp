/*
 * Paints the sample textures procedurally, pixel by pixel, from hashed lattice noise and simple
 * geometry. Hash feeds Lattice, TileableNoise blends four lattice values, and Fractal sums octaves
 * of that; the painters turn the result into brightness and pass colours to SetColor. Sky faces
 * instead map each pixel to a direction and colour it with SkyColor. Nothing is random between
 * runs: fixed seeds give the same pictures each time.
 */
#include "tools/textures/SampleTextures.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

constexpr uint32_t kSide = 128;

// Mixes the coordinates and seed in wrapping 32-bit arithmetic; the shifts carry high bits down
// into the low 16 that Lattice uses.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return h;
}

// A fixed value in 0..1 for a lattice point. Taking the coordinates modulo the period makes the
// point after the last equal the first, which is what lets the noise tile.
float Lattice(uint32_t x, uint32_t y, uint32_t period, uint32_t seed) {
    return static_cast<float>(Hash(x % period, y % period, seed) & 0xFFFFu) / 65535.0f;
}

// Eases 0..1 with zero slope at both ends, so cell borders do not show as creases.
float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Four octaves of tileable noise over the texture: `cells` lattice cells across at the first octave.
float Fractal(uint32_t x, uint32_t y, uint32_t cells, uint32_t seed) {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (uint32_t octave = 0; octave < 4; ++octave) {
        // With 8 cells the periods are 8, 16, 32 and 64, so cells shrink from 16 pixels to 2. Each
        // period spans exactly kSide pixels, which keeps every octave tileable.
        const uint32_t period = cells << octave;
        const float scale = static_cast<float>(period) / static_cast<float>(kSide);
        sum +=
            weight * TileableNoise(static_cast<float>(x) * scale, static_cast<float>(y) * scale, period, seed + octave);
        total += weight;
        weight *= 0.5f;
    }
    // The weights add up to 0.9375, so dividing brings the sum back to the full 0..1 range.
    return sum / total;
}

// A zero vector is returned unchanged instead of dividing by zero.
std::array<float, 3> Normalised(const std::array<float, 3>& v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return length > 0.0f ? std::array<float, 3>{v[0] / length, v[1] / length, v[2] / length} : v;
}

float Mix(float a, float b, float t) {
    return a + (b - a) * t;
}

// Axis, right and down of each sky face.
constexpr std::array<std::array<float, 3>, 3> kSkyFaces[kSkyFaceCount] = {
    {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}},
    {{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},  {{{0, -1, 0}, {-1, 0, 0}, {0, 0, -1}}},
    {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},   {{{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}},
};

} // namespace

float TileableNoise(float x, float y, uint32_t period, uint32_t seed) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    // The remainder of a negative coordinate is negative, so the period is added before the second
    // modulo: -1 with period 8 gives 7.
    const auto x0 = static_cast<uint32_t>(static_cast<int64_t>(fx) % period + period) % period;
    const auto y0 = static_cast<uint32_t>(static_cast<int64_t>(fy) % period + period) % period;
    const float tx = Smooth(x - fx);
    const float ty = Smooth(y - fy);
    const float top = Mix(Lattice(x0, y0, period, seed), Lattice(x0 + 1, y0, period, seed), tx);
    const float bottom = Mix(Lattice(x0, y0 + 1, period, seed), Lattice(x0 + 1, y0 + 1, period, seed), tx);
    return Mix(top, bottom, ty);
}

RgbaImage FloorTileTexture() {
    constexpr uint32_t kTile = 64;
    constexpr uint32_t kGrout = 3;
    RgbaImage image(kSide, kSide);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            const float grain = Fractal(x, y, 8, 11);
            // Grout lies only along the left and top of each tile; the neighbouring tile or the
            // next repeat of the texture closes the other two sides.
            if (x % kTile < kGrout || y % kTile < kGrout) {
                const float grout = 0.16f + 0.06f * grain;
                image.SetColor(x, y, grout, grout * 0.95f, grout * 0.9f);
                continue;
            }
            // Each tile a shade of its own, a little lighter towards its middle.
            const float shade = 0.88f + 0.12f * Lattice(x / kTile, y / kTile, 1024, 12);
            const float cx = (static_cast<float>(x % kTile) - kTile / 2.0f) / kTile;
            const float cy = (static_cast<float>(y % kTile) - kTile / 2.0f) / kTile;
            // Falls from 1 at the tile's centre to about 0.875 in its corners.
            const float dome = 1.0f - 0.25f * (cx * cx + cy * cy);
            const float value = shade * dome * (0.82f + 0.3f * grain);
            image.SetColor(x, y, 0.86f * value, 0.52f * value, 0.36f * value);
        }
    }
    return image;
}

RgbaImage ConcreteWallTexture() {
    RgbaImage image(kSide, kSide);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            const float coarse = Fractal(x, y, 4, 21);
            // Half a cell per pixel with period 64 spans 128 pixels, exactly the texture's side,
            // so this layer tiles too. Changing one number needs the other changed.
            const float fine = TileableNoise(static_cast<float>(x) * 0.5f, static_cast<float>(y) * 0.5f, 64, 22);
            float value = 0.5f + 0.22f * coarse + 0.1f * fine;
            // A darker line one pixel high on every 32nd row, four in all.
            if (y % 32 == 0) {
                value *= 0.8f;
            }
            image.SetColor(x, y, value * 1.0f, value * 0.99f, value * 0.95f);
        }
    }
    return image;
}

RgbaImage HumanoidTexture() {
    constexpr uint32_t kHumanoidSide = 64;
    RgbaImage image(kHumanoidSide, kHumanoidSide);
    for (uint32_t y = 0; y < kHumanoidSide; ++y) {
        for (uint32_t x = 0; x < kHumanoidSide; ++x) {
            const float grain = TileableNoise(static_cast<float>(x) * 0.5f, static_cast<float>(y) * 0.5f, 32, 41);
            // The left half is red with a darker row every 8 pixels, the right half a plain
            // lighter tone.
            if (x < kHumanoidSide / 2) {
                const float seam = y % 8 == 0 ? 0.7f : 1.0f;
                image.SetColor(x, y, (0.72f + 0.08f * grain) * seam, 0.1f * seam, 0.12f * seam);
            } else {
                image.SetColor(x, y, 0.86f + 0.05f * grain, 0.66f + 0.05f * grain, 0.52f + 0.04f * grain);
            }
        }
    }
    return image;
}

RgbaImage ArmsTexture() {
    // Sides of powers of two, so that the mip chain halves evenly; the thirds split at pixels 21 and 43.
    constexpr uint32_t kWidth = 64;
    constexpr uint32_t kHeight = 16;
    constexpr float kThirds[3][3] = {{0.3f, 0.31f, 0.34f}, {0.33f, 0.38f, 0.2f}, {0.86f, 0.66f, 0.52f}};
    RgbaImage image(kWidth, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float* color = kThirds[x < 21 ? 0 : (x < 43 ? 1 : 2)];
            // Whole-number coordinates land on lattice points, so each pixel gets its own
            // unblended value; the pattern repeats every 16 pixels.
            const float grain = 0.94f + 0.06f * TileableNoise(static_cast<float>(x), static_cast<float>(y), 16, 43);
            image.SetColor(x, y, color[0] * grain, color[1] * grain, color[2] * grain);
        }
    }
    return image;
}

RgbaImage MuzzleFlashTexture() {
    constexpr uint32_t kFlashSide = 32;
    RgbaImage image(kFlashSide, kFlashSide);
    for (uint32_t y = 0; y < kFlashSide; ++y) {
        for (uint32_t x = 0; x < kFlashSide; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) / kFlashSide - 0.5f;
            const float dy = (static_cast<float>(y) + 0.5f) / kFlashSide - 0.5f;
            // Distance from the centre, scaled to reach 1 at the middle of each side and held
            // there out to the corners. The colour runs from pale yellow to orange along it.
            const float rim = std::min(1.0f, 2.0f * std::sqrt(dx * dx + dy * dy));
            image.SetColor(x, y, 1.0f, 0.97f - 0.4f * rim, 0.75f - 0.65f * rim);
        }
    }
    return image;
}

RgbaImage MetalCrateTexture() {
    constexpr float kFrame = 10.0f;
    constexpr float kBrace = 6.0f;
    RgbaImage image(kSide, kSide);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float edge = std::min({px, py, kSide - px, kSide - py});
            // The noise changes slowly along x and jumps on every row, which gives horizontal
            // streaks. Both scales cover whole multiples of the period 32 over the side, so they
            // tile.
            const float scratch = TileableNoise(px * 0.25f, py * 2.0f, 32, 31);
            float value = 0.34f + 0.08f * Fractal(x, y, 8, 32) + 0.04f * scratch;
            // The frame, lighter, with a dark line where it meets the panel.
            if (edge < kFrame) {
                // Pixel centres lie at halves, so only the ring at distance 9.5 is dark; 8.5 and
                // less belong to the lighter frame. Testing the frame first also keeps the
                // diagonal braces from crossing it.
                value = edge > kFrame - 1.5f ? 0.18f : 0.55f + 0.05f * scratch;
            } else if (std::fabs(px - py) < kBrace || std::fabs(px + py - kSide) < kBrace) {
                value = 0.5f + 0.05f * scratch;
            }
            // Rivets in the frame's corners and midpoints.
            for (const float rx : {kFrame / 2.0f, kSide / 2.0f, kSide - kFrame / 2.0f}) {
                for (const float ry : {kFrame / 2.0f, kSide / 2.0f, kSide - kFrame / 2.0f}) {
                    const float d = std::hypot(px - rx, py - ry);
                    // Skips the centre of the 3 by 3 grid, leaving eight rivets. They come last so
                    // that they cover the frame, and darken from their middle outwards.
                    if ((rx != kSide / 2.0f || ry != kSide / 2.0f) && d < 2.5f) {
                        value = 0.75f - 0.12f * d;
                    }
                }
            }
            image.SetColor(x, y, 0.78f * value, 0.9f * value, 1.05f * value);
        }
    }
    return image;
}

RgbaImage PaintedPanelTexture(const std::array<float, 3>& paint) {
    constexpr uint32_t kPanel = 64;
    constexpr float kSeam = 3.0f;
    RgbaImage image(kPanel, kPanel);
    for (uint32_t y = 0; y < kPanel; ++y) {
        for (uint32_t x = 0; x < kPanel; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float edge = std::min({px, py, kPanel - px, kPanel - py});
            // The coordinates are doubled so that this 64-pixel panel spans the full 128-pixel
            // range of the noise and still tiles.
            float value = 0.92f + 0.08f * Fractal(x * 2, y * 2, 8, 41);
            if (edge < kSeam) {
                // A dark border 3 pixels wide; the lighter band of 8 rows across the middle stops
                // at it.
                value = 0.55f;
            } else if (std::fabs(py - kPanel / 2.0f) < 4.0f) {
                value *= 1.08f;
            }
            image.SetColor(x, y, std::min(paint[0] * value, 1.0f), std::min(paint[1] * value, 1.0f),
                           std::min(paint[2] * value, 1.0f));
        }
    }
    return image;
}

// Maps s and t in 0..1 to a point on a cube around the viewer: face 0 gives 1, 0, 0 at its centre
// and 1, 1, 1 at s = t = 0. The result is not of unit length, and face must be a valid index into
// kSkyFaces.
std::array<float, 3> SkyFaceDirection(int face, float s, float t) {
    const auto& [axis, right, down] = kSkyFaces[face];
    std::array<float, 3> direction{};
    for (int c = 0; c < 3; ++c) {
        direction[c] = axis[c] + (2.0f * s - 1.0f) * right[c] + (2.0f * t - 1.0f) * down[c];
    }
    return direction;
}

std::array<float, 3> SkyColor(const std::array<float, 3>& direction) {
    const std::array<float, 3> d = Normalised(direction);
    std::array<float, 3> color{};
    for (int c = 0; c < 3; ++c) {
        if (d[2] >= 0.0f) {
            // The exponent below 1 makes the colour leave the horizon tone quickly: a height of
            // 0.25 is already about 0.44 of the way to the zenith.
            color[c] = Mix(kSkyHorizonColor[c], kSkyZenithColor[c], std::pow(d[2], 0.6f));
        } else {
            // Below the horizon the colour darkens to 70 percent, reached at a height of -1/3 and
            // constant from there down.
            color[c] = Mix(kSkyHorizonColor[c], kSkyHorizonColor[c] * 0.7f, std::min(-d[2] * 3.0f, 1.0f));
        }
    }
    const std::array<float, 3> sun = Normalised(kSkySunDirection);
    // Cut off at 0 because the even power below would otherwise put a second glow opposite the
    // sun.
    const float facing = std::max(d[0] * sun[0] + d[1] * sun[1] + d[2] * sun[2], 0.0f);
    // A wide soft glow plus a disc of about 2 degrees radius, where the added 1 drives all
    // channels to white.
    const float glow = 0.35f * std::pow(facing, 24.0f) + (facing > 0.9994f ? 1.0f : 0.0f);
    for (float& channel : color) {
        channel = std::min(channel + glow, 1.0f);
    }
    return color;
}

RgbaImage SkyFaceTexture(int face) {
    RgbaImage image(kSide, kSide);
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            // Samples at pixel centres, so s and t never reach 0 or 1 and neighbouring faces do
            // not repeat the same edge directions.
            const float s = (static_cast<float>(x) + 0.5f) / kSide;
            const float t = (static_cast<float>(y) + 0.5f) / kSide;
            const std::array<float, 3> color = SkyColor(SkyFaceDirection(face, s, t));
            image.SetColor(x, y, color[0], color[1], color[2]);
        }
    }
    return image;
}

} // namespace tools
