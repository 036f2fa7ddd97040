#include "vantor/video/decompressPVRTC.h"

#include "tools/vantor/PvrtcBlockWriter.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/convertPixels.h"
#include "vantor/video/copyPixelRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantor::video;
using tools::pvrtcBlock;

// Opaque colour words: colour A (R5 G5 B4) in the low half, colour B (R5 G5 B5) in the high half.
constexpr uint32_t kOpaqueA = 0x8000;
constexpr uint32_t kOpaqueB = 0x80000000u;
constexpr uint32_t kWhiteB = kOpaqueB | 0x7FFFu << 16;

std::vector<uint8_t> decode(const std::string& blocks, bool twoBits, uint32_t width, uint32_t height) {
    std::vector<uint8_t> pixels(std::size_t{width} * height * 4);
    decompressPVRTC(blocks.data(), twoBits, width, height, pixels.data());
    return pixels;
}

// Blocks laid out by block position; stored in twiddled order.
std::string blocksAt(uint32_t blocksX, uint32_t blocksY, const std::vector<std::string>& rowMajor) {
    std::string data(rowMajor.size() * 8, '\0');
    for (uint32_t y = 0; y < blocksY; ++y) {
        for (uint32_t x = 0; x < blocksX; ++x) {
            data.replace(getTwiddledIndex(blocksX, blocksY, x, y) * 8, 8, rowMajor[y * blocksX + x]);
        }
    }
    return data;
}

TEST(PVRTCDecode, ColoursBlendBilinearlyBetweenBlockCentres) {
    // 8 x 8 at 4 bpp: block (0, 0) is red, the other three black, every pixel colour A. Around block (0, 0)'s
    // centre (2, 2) red falls off as 31 x (4 - dx) x (4 - dy), expanded from 5 bits by x / 64 + x / 2.
    const std::string red = pvrtcBlock(0, kOpaqueA | 31u << 10);
    const std::string black = pvrtcBlock(0, kOpaqueA);
    const std::vector<uint8_t> pixels = decode(blocksAt(2, 2, {red, black, black, black}), false, 8, 8);
    const struct {
        uint32_t x, y;
        uint8_t red;
    } cases[] = {{2, 2, 255}, {3, 2, 191}, {2, 3, 191}, {3, 3, 143}, {4, 4, 63},
                 {1, 1, 143}, {0, 0, 63},  {6, 6, 0},   {6, 2, 0},   {5, 2, 63}};
    for (const auto& c : cases) {
        const uint8_t* pixel = &pixels[(c.y * 8 + c.x) * 4];
        EXPECT_EQ(pixel[0], c.red) << c.x << ", " << c.y;
        EXPECT_EQ(pixel[1], 0);
        EXPECT_EQ(pixel[3], 255);
    }
}

TEST(PVRTCDecode, PunchThroughModulationAveragesAndClearsAlpha) {
    // 4 bpp in mode 1: the values 0 to 3 weigh colour B by 0, 4 / 8 (punch-through), 4 / 8 and 8 / 8.
    const struct {
        uint32_t modulation;
        uint8_t grey, alpha;
    } cases[] = {{0x00000000, 0, 255}, {0x55555555, 127, 255}, {0xAAAAAAAA, 127, 0}, {0xFFFFFFFF, 255, 255}};
    for (const auto& c : cases) {
        const std::string block = pvrtcBlock(c.modulation, 1 | kOpaqueA | kWhiteB);
        const std::vector<uint8_t> pixels = decode(block + block + block + block, false, 8, 8);
        for (uint32_t i = 0; i < 64; ++i) {
            ASSERT_EQ(pixels[i * 4], c.grey) << std::hex << c.modulation << " pixel " << std::dec << i;
            ASSERT_EQ(pixels[i * 4 + 3], c.alpha);
        }
    }
}

TEST(PVRTCDecode, TwoBitInterpolatedModeAveragesTheFourNeighbours) {
    // 16 x 8 at 2 bpp, every block alike: black A, white B, mode 1. The modulation word 0x55555554 keeps
    // mode 1 (bit 0 clear) and stores 0 for local pixel (0, 0), 1 (weight 3) for the other stored pixels
    // of the checkerboard. A pixel between them takes the rounded average of its four neighbours: 2 next
    // to local (0, 0) (neighbours wrap into the next blocks), 3 elsewhere.
    const std::string block = pvrtcBlock(0x55555554, 1 | kOpaqueA | kWhiteB);
    const std::vector<uint8_t> pixels = decode(block + block + block + block, true, 16, 8);
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const uint32_t localX = x % 8;
            const uint32_t localY = y % 4;
            uint32_t weight = 3;
            if (localX == 0 && localY == 0) {
                weight = 0;
            } else if ((localX == 1 || localX == 7) && localY == 0) {
                weight = 2;
            } else if (localX == 0 && (localY == 1 || localY == 3)) {
                weight = 2;
            }
            EXPECT_EQ(pixels[(y * 16 + x) * 4], 255 * weight / 8) << x << ", " << y;
        }
    }
}

// A smooth image that repeats across its edges, as PVRTC's wrapping interpolation assumes.
std::vector<uint8_t> wavyImage(uint32_t size) {
    std::vector<uint8_t> rgba(std::size_t{size} * size * 4);
    const double step = 2.0 * M_PI / size;
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            uint8_t* pixel = &rgba[(std::size_t{y} * size + x) * 4];
            pixel[0] = static_cast<uint8_t>(std::lround(128 + 100 * std::cos(step * x)));
            pixel[1] = static_cast<uint8_t>(std::lround(128 + 100 * std::sin(step * y)));
            pixel[2] = static_cast<uint8_t>(std::lround(128 + 60 * std::cos(step * (x + 2 * y))));
            pixel[3] = 255;
        }
    }
    return rgba;
}

TEST(PVRTCDecode, AnEncodedImageDecodesCloseToItsSource) {
    const uint32_t size = 64;
    const std::vector<uint8_t> source = wavyImage(size);
    for (const bool twoBits : {false, true}) {
        const std::string blocks = tools::writePvrtcBlocks(source.data(), size, size, twoBits);
        std::vector<uint8_t> decoded(source.size());
        ASSERT_TRUE(convertPixels(twoBits ? EPF_COMPRESSED_RGB_PVRTC_2BPP : EPF_COMPRESSED_RGB_PVRTC_4BPP,
                                  blocks.data(), 0, EPF_R8G8B8A8, decoded.data(), 0, size, size, false));
        double total = 0;
        int worst = 0;
        for (std::size_t i = 0; i < source.size(); ++i) {
            const int error = std::abs(int{source[i]} - int{decoded[i]});
            total += error;
            worst = std::max(worst, error);
        }
        const double mean = total / static_cast<double>(source.size());
        // A decode one pixel off gives a mean error above 4, a transposed one above 60.
        EXPECT_LT(mean, 3.0) << (twoBits ? "2 bpp" : "4 bpp");
        EXPECT_LT(worst, 16) << (twoBits ? "2 bpp" : "4 bpp");
    }
}

// Decodes from a heap block of exactly the level's size, so that a read past it is an overflow the sanitizers see.
std::vector<uint8_t> decodeExact(const std::string& blocks, bool twoBits, uint32_t width, uint32_t height) {
    const std::unique_ptr<uint8_t[]> exact(new uint8_t[blocks.size()]);
    std::memcpy(exact.get(), blocks.data(), blocks.size());
    std::vector<uint8_t> pixels(std::size_t{width} * height * 4);
    decompressPVRTC(exact.get(), twoBits, width, height, pixels.data());
    return pixels;
}

TEST(PVRTCDecode, LevelsOfEverySizeDecodeFromExactlyTheirOwnBytes) {
    // Square, non-square, one block along a side, below the minimum size and sides that are not powers of two:
    // the level's bytes are what the level-size rule gives, and a solid level decodes solid.
    const struct {
        bool twoBits;
        uint32_t width, height;
    } cases[] = {{false, 16, 4}, {false, 4, 16}, {false, 12, 12}, {false, 64, 16}, {false, 8, 4},
                 {false, 4, 4},  {false, 1, 1},  {false, 20, 8},  {true, 32, 4},   {true, 8, 32},
                 {true, 16, 8},  {true, 8, 4},   {true, 12, 12},  {true, 2, 2}};
    const uint8_t colour[4] = {200, 96, 40, 255};
    for (const auto& c : cases) {
        const E_PIXEL_FORMAT format = c.twoBits ? EPF_COMPRESSED_RGB_PVRTC_2BPP : EPF_COMPRESSED_RGB_PVRTC_4BPP;
        std::vector<uint8_t> source(std::size_t{c.width} * c.height * 4);
        for (std::size_t i = 0; i < source.size(); ++i) {
            source[i] = colour[i % 4];
        }
        const std::string blocks = tools::writePvrtcBlocks(source.data(), c.width, c.height, c.twoBits);
        ASSERT_EQ(blocks.size(), getPixelFormatImageSize(format, c.width, c.height, 1)) << c.width << " x " << c.height;
        const std::vector<uint8_t> pixels = decodeExact(blocks, c.twoBits, c.width, c.height);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            ASSERT_NEAR(pixels[i], colour[i % 4], 8) << c.width << " x " << c.height << " byte " << i;
            ASSERT_EQ(pixels[i], pixels[i % 4]) << c.width << " x " << c.height << " byte " << i;
        }
    }
}

TEST(PVRTCDecode, ALevelOfOneBlockAlongASideRepeatsAcrossIt) {
    // A 16 x 4 level at 4 bpp holds one row of four blocks; it decodes as the top of the 16 x 8 level whose two
    // rows are that row, as PVRTC's wrapping interpolation does. Likewise 4 x 16, and 32 x 4 at 2 bpp.
    const std::string row[4] = {pvrtcBlock(0, kOpaqueA | 31u << 10), pvrtcBlock(0xFFFFFFFF, kOpaqueA | kWhiteB),
                                pvrtcBlock(0, kOpaqueA | 31u << 5),
                                pvrtcBlock(0x55555555, kOpaqueA | 15u << 1 | kWhiteB)};
    const struct {
        bool twoBits;
        uint32_t blocksX, blocksY; // the level's own grid (one block along a side)
    } cases[] = {{false, 4, 1}, {false, 1, 4}, {true, 4, 1}};
    for (const auto& c : cases) {
        const uint32_t blockWidth = c.twoBits ? 8 : 4;
        const uint32_t width = c.blocksX * blockWidth;
        const uint32_t height = c.blocksY * 4;
        const std::string level = row[0] + row[1] + row[2] + row[3];
        // The doubled level: two block rows (or columns) of the same blocks.
        const uint32_t doubledX = c.blocksX == 1 ? 2 : c.blocksX;
        const uint32_t doubledY = c.blocksY == 1 ? 2 : c.blocksY;
        std::vector<std::string> rowMajor;
        for (uint32_t y = 0; y < doubledY; ++y) {
            for (uint32_t x = 0; x < doubledX; ++x) {
                rowMajor.push_back(row[c.blocksY == 1 ? x : y]);
            }
        }
        const uint32_t doubledWidth = doubledX * blockWidth;
        const std::vector<uint8_t> doubled =
            decode(blocksAt(doubledX, doubledY, rowMajor), c.twoBits, doubledWidth, doubledY * 4);
        const std::vector<uint8_t> pixels = decodeExact(level, c.twoBits, width, height);
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) {
                for (uint32_t channel = 0; channel < 4; ++channel) {
                    ASSERT_EQ(pixels[(y * width + x) * 4 + channel], doubled[(y * doubledWidth + x) * 4 + channel])
                        << width << " x " << height << " at " << x << ", " << y;
                }
            }
        }
    }
}

} // namespace
