/*
 * Turns PVRTC blocks into RGBA pixels by treating each block as one sample of two low-resolution
 * colour images plus per-pixel mixing weights. The layout functions first settle which blocks the
 * level holds and where each one lies, and the decoder copies them into a row-order grid. For each
 * block it then takes the right, lower and diagonal neighbours, wrapping at the edges, unpacks
 * their weights, upscales colours A and B between the four and mixes them. Since colours belong to
 * block centres, each pass writes an area shifted by half a block. Levels smaller than the
 * decoder's grid go through a temporary image and are cropped.
 */
#include "vantor/video/decompressPVRTC.h"

#include "vantor/video/copyPixelRect.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vantor::video {

namespace {

// Channels are plain ints because the same type carries 5-bit colours with 4-bit alpha, scaled
// sums and negative steps during interpolation, and the final 8-bit values.
struct SColour {
    int red;
    int green;
    int blue;
    int alpha;
};

// One 64-bit block: 32 bits of modulation data, then the colour word (bit 0 the modulation mode, bits 1 to 15
// colour A, bits 16 to 31 colour B; each colour opaque RGB 5:5:5 or translucent ARGB 3:4:4:4 by its top bit).
struct SWord {
    uint32_t modulation;
    uint32_t colour;
};

// Colour A, with 5-bit colour channels and 4-bit alpha.
SColour colourA(uint32_t data) {
    // Blue has only four bits here, since bit 0 holds the modulation mode. The mask leaves them
    // one place up and the top bit fills the gap: 0x10 becomes 0x11.
    if ((data & 0x8000) != 0) {
        const int blue = static_cast<int>(data & 0x1E);
        return {static_cast<int>((data & 0x7C00) >> 10), static_cast<int>((data & 0x3E0) >> 5), blue | (blue >> 4),
                0xF};
    }
    // Short channels are widened by repeating their top bits: red 8 becomes 17, and the three blue
    // bits 101 become 10110, or 22. Alpha is only shifted, so its largest value is 14 of 15 and a
    // translucent colour never reaches full opacity.
    return {static_cast<int>(((data & 0xF00) >> 7) | ((data & 0xF00) >> 11)),
            static_cast<int>(((data & 0xF0) >> 3) | ((data & 0xF0) >> 7)),
            static_cast<int>(((data & 0xE) << 1) | ((data & 0xE) >> 2)), static_cast<int>((data & 0x7000) >> 11)};
}

// Mirrors colourA in the upper half word, but blue keeps its full 5 or 4 bits because no mode bit
// is taken from it.
SColour colourB(uint32_t data) {
    if ((data & 0x80000000u) != 0) {
        return {static_cast<int>((data & 0x7C000000) >> 26), static_cast<int>((data & 0x3E00000) >> 21),
                static_cast<int>((data & 0x1F0000) >> 16), 0xF};
    }
    return {static_cast<int>(((data & 0xF000000) >> 23) | ((data & 0xF000000) >> 27)),
            static_cast<int>(((data & 0xF00000) >> 19) | ((data & 0xF00000) >> 23)),
            static_cast<int>(((data & 0xF0000) >> 15) | ((data & 0xF0000) >> 19)),
            static_cast<int>((data & 0x70000000) >> 27)};
}

// The block's modulation values and modes over a 2 x 2 neighbourhood of blocks, indexed [x][y].
struct SModulation {
    // Sized for the larger 2-bpp case, two blocks of 8 x 4 each way. At 2 bpp the values are
    // indices 0 to 3 into a weight table; at 4 bpp they are already eighths.
    int values[16][8];
    int modes[16][8];
};

// Writes one block's quadrant of the neighbourhood, starting at the given offset. Both offsets are
// even, so the checkerboard test on x and y gives the same answer in block and neighbourhood
// coordinates.
void unpackModulation(const SWord& word, int offsetX, int offsetY, SModulation& modulation, bool twoBits) {
    int mode = static_cast<int>(word.colour & 1);
    uint32_t bits = word.modulation;
    if (twoBits) {
        if (mode != 0) {
            // Interpolated 2-bpp data: every other pixel stores a 2-bit value (the first a 1-bit one whose
            // low bit chooses between horizontal-only and vertical-only interpolation).
            if ((bits & 1) != 0) {
                // Bits 20 and 21 belong to the stored pixel at column 4, row 2. Bit 20 is spent on
                // the direction, so bit 21 is copied over it and the pixel becomes 0 or 3: bits 10
                // give mode 2 and value 3.
                mode = (bits & (1u << 20)) != 0 ? 3 : 2;
                bits = (bits & (1u << 21)) != 0 ? bits | (1u << 20) : bits & ~(1u << 20);
            }
            // The first pixel gets the same treatment. This must follow the test of bit 0 above,
            // because it overwrites that flag.
            bits = (bits & 2) != 0 ? bits | 1 : bits & ~1u;
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 8; ++x) {
                    modulation.modes[x + offsetX][y + offsetY] = mode;
                    // Sixteen pixels of two bits use up the 32 bits. The other entries keep what
                    // an earlier block left there, which is harmless because modulationAt computes
                    // those pixels from their neighbours.
                    if (((x ^ y) & 1) == 0) {
                        modulation.values[x + offsetX][y + offsetY] = static_cast<int>(bits & 3);
                        bits >>= 2;
                    }
                }
            }
        } else {
            // One bit per pixel: 0 is colour A, 1 colour B.
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 8; ++x) {
                    modulation.modes[x + offsetX][y + offsetY] = 0;
                    // 0 and 3 are the ends of the weight table in modulationAt, so one-bit and
                    // two-bit blocks share one lookup.
                    modulation.values[x + offsetX][y + offsetY] = (bits & 1) != 0 ? 3 : 0;
                    bits >>= 1;
                }
            }
        }
        return;
    }
    // 4 bpp: two bits per pixel, as eighths of colour B; in punch-through mode the value 2 (stored as 14)
    // averages the colours and clears alpha.
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            int value = static_cast<int>(bits & 3);
            if (mode != 0) {
                // 14 is the weight 4 plus a marker of 10, which the decoder takes off again when
                // it sees a weight above 10.
                value = value == 1 ? 4 : value == 2 ? 14 : value == 3 ? 8 : 0;
            } else {
                // Maps 0, 1, 2, 3 to the weights 0, 3, 5, 8: value 2 gives 6, then 5, and value 3
                // gives 9, then 8.
                value *= 3;
                if (value > 3) {
                    value -= 1;
                }
            }
            modulation.values[x + offsetX][y + offsetY] = value;
            modulation.modes[x + offsetX][y + offsetY] = 0;
            bits >>= 2;
        }
    }
}

// Returns the share of colour B in eighths. The decoder asks only for the middle of the
// neighbourhood, so the neighbours read here stay inside the arrays.
int modulationAt(const SModulation& modulation, int x, int y, bool twoBits) {
    if (!twoBits) {
        return modulation.values[x][y];
    }
    // Indices become eighths before any averaging, because the table's steps are uneven.
    static constexpr int kEighths[4] = {0, 3, 5, 8};
    const auto value = [&](int u, int v) { return kEighths[modulation.values[u][v]]; };
    const int mode = modulation.modes[x][y];
    // Pixels whose x and y have equal parity are stored in every mode. The four direct neighbours
    // of any other pixel have equal parity, so the averages below read only stored values.
    if (mode == 0 || ((x ^ y) & 1) == 0) {
        return value(x, y);
    }
    if (mode == 1) {
        // Adding 2 rounds to the nearest eighth: weights 8, 8, 3 and 0 sum to 19, and 21 / 4 gives
        // 5.
        return (value(x, y - 1) + value(x, y + 1) + value(x - 1, y) + value(x + 1, y) + 2) / 4;
    }
    if (mode == 2) {
        return (value(x - 1, y) + value(x + 1, y) + 1) / 2;
    }
    return (value(x, y - 1) + value(x, y + 1) + 1) / 2;
}

// Bilinear upscale of the four blocks' colours (p top left, q top right, r bottom left, s bottom right) over
// one block area, expanded to 8 bits.
void interpolate(const SColour& p, const SColour& q, const SColour& r, const SColour& s, SColour* out, bool twoBits) {
    const int width = twoBits ? 8 : 4;
    const int height = 4;
    // Starting at width times the colour lets each column add the plain difference without a
    // division. At column x the top edge holds p * (width - x) + q * x.
    SColour top = {p.red * width, p.green * width, p.blue * width, p.alpha * width};
    SColour bottom = {r.red * width, r.green * width, r.blue * width, r.alpha * width};
    const SColour topStep = {q.red - p.red, q.green - p.green, q.blue - p.blue, q.alpha - p.alpha};
    const SColour bottomStep = {s.red - r.red, s.green - r.green, s.blue - r.blue, s.alpha - r.alpha};
    for (int x = 0; x < width; ++x) {
        // The same scheme runs downwards in four steps, so the sums end up scaled by 4 * width: 16
        // at 4 bpp and 32 at 2 bpp.
        SColour value = {4 * top.red, 4 * top.green, 4 * top.blue, 4 * top.alpha};
        const SColour down = {bottom.red - top.red, bottom.green - top.green, bottom.blue - top.blue,
                              bottom.alpha - top.alpha};
        for (int y = 0; y < height; ++y) {
            SColour& pixel = out[y * width + x];
            if (twoBits) {
                // Removes the scale and widens to 8 bits in one go, keeping the fraction. A full
                // 5-bit channel is 31 * 32 = 992, giving 7 + 248 = 255; full alpha is 15 * 32 =
                // 480, giving 15 + 240 = 255.
                pixel = {(value.red >> 7) + (value.red >> 2), (value.green >> 7) + (value.green >> 2),
                         (value.blue >> 7) + (value.blue >> 2), (value.alpha >> 5) + (value.alpha >> 1)};
            } else {
                // With scale 16 the shifts are one smaller: 496 gives 7 + 248 = 255, and alpha 240
                // gives 15 + 240 = 255.
                pixel = {(value.red >> 6) + (value.red >> 1), (value.green >> 6) + (value.green >> 1),
                         (value.blue >> 6) + (value.blue >> 1), (value.alpha >> 4) + value.alpha};
            }
            value.red += down.red;
            value.green += down.green;
            value.blue += down.blue;
            value.alpha += down.alpha;
        }
        // Both edges move right only after the column is written, so column 0 is p's side unmixed
        // and q's own column is left to the next block.
        top.red += topStep.red;
        top.green += topStep.green;
        top.blue += topStep.blue;
        top.alpha += topStep.alpha;
        bottom.red += bottomStep.red;
        bottom.green += bottomStep.green;
        bottom.blue += bottomStep.blue;
        bottom.alpha += bottomStep.alpha;
    }
}

} // namespace

SPVRTCLevelLayout getPVRTCLevelLayout(bool twoBitsPerPixel, uint32_t width, uint32_t height) {
    const uint32_t blockWidth = twoBitsPerPixel ? 8 : 4;
    // Partial blocks count as whole ones, and a zero size still gives one block.
    const uint32_t blocksX = std::max((width + blockWidth - 1) / blockWidth, 1u);
    const uint32_t blocksY = std::max((height + 3) / 4, 1u);
    SPVRTCLevelLayout layout;
    // The minimum level size of 32 bytes is four blocks.
    layout.blockCount = static_cast<uint32_t>(std::max<uint64_t>(uint64_t{blocksX} * blocksY, 4));
    layout.decodedBlocksX = std::max(blocksX, 2u);
    layout.decodedBlocksY = std::max(blocksY, 2u);
    // Padding applies when the decoder's grid fits in the blocks held. At 4 bpp, 4 x 4 pixels make
    // one block, four are held and the 2 x 2 grid fits; 16 x 4 makes 4 x 1 blocks, and 4 x 2 does
    // not fit. Grids with two or more blocks on both sides come out the same either way.
    const bool padded = uint64_t{layout.decodedBlocksX} * layout.decodedBlocksY <= layout.blockCount;
    layout.storedBlocksX = padded ? layout.decodedBlocksX : blocksX;
    layout.storedBlocksY = padded ? layout.decodedBlocksY : blocksY;
    return layout;
}

std::vector<uint32_t> getPVRTCStoredBlockIndices(const SPVRTCLevelLayout& layout) {
    const uint32_t width = layout.storedBlocksX;
    const uint32_t height = layout.storedBlocksY;
    std::vector<uint32_t> indices(static_cast<std::size_t>(width) * height);
    // With power-of-two sides the twiddled order has no gaps, so its index is the position itself.
    if (std::has_single_bit(width) && std::has_single_bit(height)) {
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                indices[static_cast<std::size_t>(y) * width + x] = getTwiddledIndex(width, height, x, y);
            }
        }
        return indices;
    }
    // Blocks take the places of the power-of-two grid's twiddled order that lie inside the grid, in that order.
    const uint32_t paddedWidth = std::bit_ceil(width);
    const uint32_t paddedHeight = std::bit_ceil(height);
    constexpr uint32_t kOutside = UINT32_MAX;
    // The inverse map: for each twiddled place, the row-order number of its block, or the marker
    // if the place lies outside the grid.
    std::vector<uint32_t> blockAt(static_cast<std::size_t>(paddedWidth) * paddedHeight, kOutside);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            blockAt[getTwiddledIndex(paddedWidth, paddedHeight, x, y)] = y * width + x;
        }
    }
    uint32_t next = 0;
    // Closes the gaps by counting only occupied places. In a 3 x 3 grid padded to 4 x 4, block (1,
    // 2) has place 6, but place 5 is outside, so it is stored at position 5.
    for (const uint32_t block : blockAt) {
        if (block != kOutside) {
            indices[block] = next++;
        }
    }
    return indices;
}

void decompressPVRTC(const void* source, bool twoBitsPerPixel, uint32_t width, uint32_t height, void* output) {
    // Must come before the layout, which reports at least four blocks even for an empty size.
    if (width == 0 || height == 0) {
        return;
    }
    const uint32_t blockWidth = twoBitsPerPixel ? 8 : 4;
    const uint32_t blockHeight = 4;
    const SPVRTCLevelLayout layout = getPVRTCLevelLayout(twoBitsPerPixel, width, height);
    const uint32_t blocksX = layout.decodedBlocksX;
    const uint32_t blocksY = layout.decodedBlocksY;
    const uint32_t fullWidth = blocksX * blockWidth;
    const uint32_t fullHeight = blocksY * blockHeight;
    // The decoder's grid in row order, taken from the level's own blocks: a side the level stores with one
    // block repeats.
    const auto* bytes = static_cast<const uint8_t*>(source);
    const std::vector<uint32_t> stored = getPVRTCStoredBlockIndices(layout);
    std::vector<SWord> words(static_cast<std::size_t>(blocksX) * blocksY, SWord{0, 0});
    for (uint32_t y = 0; y < blocksY; ++y) {
        for (uint32_t x = 0; x < blocksX; ++x) {
            const uint32_t index = stored[static_cast<std::size_t>(y % layout.storedBlocksY) * layout.storedBlocksX +
                                          x % layout.storedBlocksX];
            // Keeps reads within the bytes the level holds; a block beyond them would stay the
            // zero word.
            if (index < layout.blockCount) {
                SWord& word = words[static_cast<std::size_t>(y) * blocksX + x];
                // memcpy allows source data of any alignment. It keeps the machine's byte order,
                // so the bit positions used above correspond to little-endian data.
                std::memcpy(&word.modulation, bytes + std::size_t{index} * 8, 4);
                std::memcpy(&word.colour, bytes + std::size_t{index} * 8 + 4, 4);
            }
        }
    }
    const auto wordAt = [&](uint32_t x, uint32_t y) { return words[static_cast<std::size_t>(y) * blocksX + x]; };
    // A level that fills the decoder's grid is decoded straight into the output.
    const bool direct = fullWidth == width && fullHeight == height;
    std::vector<uint8_t> decoded(direct ? 0 : static_cast<std::size_t>(fullWidth) * fullHeight * 4);
    uint8_t* target = direct ? static_cast<uint8_t*>(output) : decoded.data();
    SModulation modulation{};
    SColour upscaledA[32];
    SColour upscaledB[32];
    for (uint32_t blockY = 0; blockY < blocksY; ++blockY) {
        for (uint32_t blockX = 0; blockX < blocksX; ++blockX) {
            // Wrapping makes the last column blend with the first and the last row with the top
            // one.
            const uint32_t nextX = (blockX + 1) % blocksX;
            const uint32_t nextY = (blockY + 1) % blocksY;
            const SWord p = wordAt(blockX, blockY);
            const SWord q = wordAt(nextX, blockY);
            const SWord r = wordAt(blockX, nextY);
            const SWord s = wordAt(nextX, nextY);
            const int w = static_cast<int>(blockWidth);
            const int h = static_cast<int>(blockHeight);
            // The struct is reused between blocks, so all four quadrants have to be unpacked
            // before modulationAt reads across their borders.
            unpackModulation(p, 0, 0, modulation, twoBitsPerPixel);
            unpackModulation(q, w, 0, modulation, twoBitsPerPixel);
            unpackModulation(r, 0, h, modulation, twoBitsPerPixel);
            unpackModulation(s, w, h, modulation, twoBitsPerPixel);
            interpolate(colourA(p.colour), colourA(q.colour), colourA(r.colour), colourA(s.colour), upscaledA,
                        twoBitsPerPixel);
            interpolate(colourB(p.colour), colourB(q.colour), colourB(r.colour), colourB(s.colour), upscaledB,
                        twoBitsPerPixel);
            // The area decoded lies between the four blocks' centres.
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    int weight = modulationAt(modulation, x + w / 2, y + h / 2, twoBitsPerPixel);
                    // Only the marked value 14 exceeds 10; 2-bpp weights end at 8.
                    const bool punchThrough = weight > 10;
                    if (punchThrough) {
                        weight -= 10;
                    }
                    const SColour& a = upscaledA[y * w + x];
                    const SColour& b = upscaledB[y * w + x];
                    // The half-block shift carries the last block's area over the edge: in an
                    // 8-pixel row at 4 bpp, block 1 with x = 3 gives 4 + 3 + 2 = 9, which wraps to
                    // column 1. Each pixel is thus written exactly once.
                    const uint32_t pixelX = (blockX * blockWidth + static_cast<uint32_t>(x + w / 2)) % fullWidth;
                    const uint32_t pixelY = (blockY * blockHeight + static_cast<uint32_t>(y + h / 2)) % fullHeight;
                    uint8_t* pixel = target + (static_cast<std::size_t>(pixelY) * fullWidth + pixelX) * 4;
                    // The two weights add up to 8, so the mix of two 8-bit values stays within
                    // 255.
                    pixel[0] = static_cast<uint8_t>((a.red * (8 - weight) + b.red * weight) / 8);
                    pixel[1] = static_cast<uint8_t>((a.green * (8 - weight) + b.green * weight) / 8);
                    pixel[2] = static_cast<uint8_t>((a.blue * (8 - weight) + b.blue * weight) / 8);
                    pixel[3] = punchThrough ? 0 : static_cast<uint8_t>((a.alpha * (8 - weight) + b.alpha * weight) / 8);
                }
            }
        }
    }
    if (direct) {
        return;
    }
    auto* out = static_cast<uint8_t*>(output);
    // Keeps the top left part of the decoded grid and packs its rows to the level's own width.
    for (uint32_t y = 0; y < height; ++y) {
        std::memcpy(out + static_cast<std::size_t>(y) * width * 4,
                    decoded.data() + static_cast<std::size_t>(y) * fullWidth * 4, static_cast<std::size_t>(width) * 4);
    }
}

} // namespace vantor::video
