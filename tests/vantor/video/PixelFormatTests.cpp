#include "vantor/video/SPixelFormatDesc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace vantor::video;

// Every row agrees with itself: a mask is its width of ones at its shift, whole-byte channels sit in the byte
// their shift names, and a pixel's bits fill its bytes (a block's bits its block). The exceptions are the rows
// whose masks the table gives on purpose (stencil, EPF_LF) and the floating-point rows without masks.
TEST(PixelFormatTable, EveryRowIsConsistent) {
    for (uint32_t value = 0; value < EPF_UNKNOWN; ++value) {
        SCOPED_TRACE(getPixelFormatName(value));
        const SPixelFormatDesc& desc = PixelFormatDescs[value];
        const bool compressed = value >= EPF_COMPRESSED_RGB_S3TC_DXT1 && value <= EPF_COMPRESSED_3DC_XY;
        EXPECT_EQ((desc.flags & EPFF_COMPRESSED) != 0, compressed);
        if (compressed) {
            EXPECT_EQ(desc.bitsPerPixel * desc.blockWidth * desc.blockHeight, desc.bytesPerBlock * 8u);
            continue;
        }
        EXPECT_EQ(desc.blockWidth * desc.blockHeight * desc.blockDepth, 1);
        const bool stencilOnly = value >= EPF_STENCIL1 && value <= EPF_STENCIL8;
        if (!stencilOnly) {
            EXPECT_EQ(desc.bitsPerPixel, desc.bytesPerBlock * 8u);
        }
        if (stencilOnly || value == EPF_LF || (desc.flags & EPFF_FLOAT) != 0) {
            continue;
        }
        for (int channel = 0; channel < 4; ++channel) {
            const uint64_t ones = (uint64_t{1} << desc.channelBits[channel]) - 1;
            EXPECT_EQ(desc.mask[channel], ones << desc.channelShift[channel]) << "channel " << channel;
            if (desc.channelByte[channel] != 255 && desc.componentType == EPCT_UNSIGNED_BYTE) {
                EXPECT_EQ(desc.channelByte[channel] * 8, desc.channelShift[channel]) << "channel " << channel;
            }
        }
    }
    const SPixelFormatDesc& unknown = PixelFormatDescs[EPF_UNKNOWN];
    EXPECT_EQ(unknown.bytesPerBlock + unknown.blockWidth + unknown.blockHeight + unknown.blockDepth, 0);
}

TEST(PixelFormatTable, NamesFollowTheirOwnRules) {
    EXPECT_STREQ(getPixelFormatName(EPF_UNKNOWN), "unknown");
    EXPECT_STREQ(getPixelFormatName(EPF_UNKNOWN | 0x10000), "unknown");
    EXPECT_STREQ(getPixelFormatName(EPF_R5G6B5 | 0x10000), "R5G6B5");
    EXPECT_STREQ(getPixelFormatNames()[EPF_COMPRESSED_RGB8_ETC], "COMPRESSED_RGB8_ETC");
    EXPECT_STREQ(getPixelFormatNames()[EPF_COMPRESSED_RGB8_A0_ETC], "COMPRESSED_RGB8_ETC");
    EXPECT_STREQ(getPixelFormatNames()[EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA],
                 "OMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA");
    EXPECT_STREQ(getPixelFormatNames()[EPF_LF], "EPF_LF");
    EXPECT_STREQ(getPixelFormatNames()[EPF_STENCIL8], "STENCIL8");
}

struct SPitchCase {
    E_PIXEL_FORMAT format;
    uint32_t width;
    uint32_t pitch;
};

TEST(PixelFormatSizes, PitchOfOneRow) {
    const SPitchCase cases[] = {
        {EPF_R8G8B8, 5, 15},
        {EPF_STENCIL1, 9, 1},
        {EPF_STENCIL4, 3, 1},
        {EPF_COMPRESSED_RGB_PVRTC_2BPP, 9, 16},
        {EPF_COMPRESSED_RGB_S3TC_DXT1, 5, 16},
        {EPF_COMPRESSED_RGBA_S3TC_DXT5, 4, 16},
        {EPF_RGBA32F, 3, 48},
        {EPF_UNKNOWN, 10, 0},
        // 16 x (2^32 - 1) bytes do not fit: refused, not wrapped.
        {EPF_RGBA32F, 0xFFFFFFFF, 0},
    };
    for (const SPitchCase& c : cases) {
        EXPECT_EQ(getPixelFormatPitch(c.format, c.width), c.pitch) << getPixelFormatName(c.format) << " " << c.width;
    }
}

struct SLevelCase {
    E_PIXEL_FORMAT format;
    uint32_t width, height, depth, level;
    bool uniformPitch;
    uint32_t size;
};

TEST(PixelFormatSizes, LevelSizesShiftClampRoundAndRaise) {
    const SLevelCase cases[] = {
        // One PVRTC block of 8 bytes is raised to the 32-byte minimum; DXT5 needs none.
        {EPF_COMPRESSED_RGBA_PVRTC_4BPP, 8, 8, 1, 3, false, 32},
        {EPF_COMPRESSED_RGBA_S3TC_DXT5, 8, 8, 1, 3, false, 16},
        {EPF_COMPRESSED_RGB_PVRTC_2BPP, 16, 4, 1, 0, false, 32},
        {EPF_COMPRESSED_RGB8_ETC, 1, 1, 1, 0, false, 8},
        {EPF_COMPRESSED_RGB8_A4_ETC, 4, 4, 1, 2, false, 16},
        // Uniform pitch keeps level 0's row width while the rows halve.
        {EPF_R8G8B8A8, 64, 16, 1, 2, true, 1024},
        {EPF_R8G8B8A8, 64, 16, 1, 2, false, 256},
        {EPF_R8G8B8A8, 64, 16, 1, 5, false, 8},
        // A level of 32 or more shifts everything out and leaves 1 x 1.
        {EPF_R8G8B8A8, 256, 256, 1, 40, false, 4},
        {EPF_STENCIL1, 16, 2, 1, 0, false, 4},
        // The third level of a volume 8 deep has two slices.
        {EPF_R8G8B8A8, 8, 8, 8, 2, false, 32},
        {EPF_COMPRESSED_RGBA_PVRTC_4BPP, 4, 4, 4, 1, false, 64},
        // 16 bytes x 65536 x 65536 does not fit in 32 bits.
        {EPF_RGBA32F, 65536, 65536, 1, 0, false, 0},
        {EPF_R8G8B8A8, 4096, 4096, 512, 0, false, 0},
    };
    for (const SLevelCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << getPixelFormatName(c.format) << " " << c.width << "x" << c.height << "x"
                                          << c.depth << " level " << c.level);
        EXPECT_EQ(getPixelFormatMipLevelSize3D(c.format, c.width, c.height, c.depth, c.level, c.uniformPitch), c.size);
        if (c.depth == 1) {
            EXPECT_EQ(getPixelFormatMipLevelSize(c.format, c.width, c.height, c.level, c.uniformPitch), c.size);
        }
    }
}

TEST(PixelFormatSizes, ImageAndChainSizesAddSlicesAndLevels) {
    EXPECT_EQ(getPixelFormatImageSize(EPF_R8G8B8A8, 4, 4, 6), 384u);
    EXPECT_EQ(getPixelFormatImageSize(EPF_COMPRESSED_RGBA_PVRTC_4BPP, 4, 4, 2), 64u);
    EXPECT_EQ(getPixelFormatImageSize(EPF_R8G8B8A8, 65536, 65536, 2), 0u);

    EXPECT_EQ(getPixelFormatMipChainSize(EPF_R8G8B8A8, 4, 4, 0, false), 0u);
    EXPECT_EQ(getPixelFormatMipChainSize(EPF_R8G8B8A8, 4, 4, 3, false), 64u + 16u + 4u);
    EXPECT_EQ(getPixelFormatMipChainSize(EPF_R8G8B8A8, 4, 4, 3, true), 64u + 32u + 16u);
    EXPECT_EQ(getPixelFormatMipChainSize(EPF_COMPRESSED_RGB_S3TC_DXT1, 8, 8, 4, false), 32u + 8u + 8u + 8u);
    EXPECT_EQ(getPixelFormatMipChainSize(EPF_COMPRESSED_RGBA_PVRTC_4BPP, 16, 16, 5, false), 128u + 32u * 4);
    EXPECT_EQ(getPixelFormatMipChainSize3D(EPF_L8, 4, 4, 4, 3, false), 64u + 8u + 1u);
    // Each level fits, the sum does not.
    EXPECT_NE(getPixelFormatMipLevelSize(EPF_R8G8B8A8, 32768, 32767, 0, false), 0u);
    EXPECT_EQ(getPixelFormatMipChainSize(EPF_R8G8B8A8, 32768, 32767, 2, false), 0u);
}

TEST(PixelFormatLookups, MasksFindTheLowestMatchingRow) {
    EXPECT_EQ(getPixelFormatFromMasks(0xF800, 0x7E0, 0x1F, 0), EPF_R5G6B5);
    EXPECT_EQ(getPixelFormatFromMasks(0xFF0000, 0xFF00, 0xFF, 0xFF000000), EPF_B8G8R8A8);
    EXPECT_EQ(getPixelFormatFromMasks(0, 0, 0, 0), EPF_COMPRESSED_RGB_S3TC_DXT1);
    EXPECT_EQ(getPixelFormatFromMasks(0xFFFF, 0xFFFF, 0xFFFF, 0), EPF_L16);
    EXPECT_EQ(getPixelFormatFromMasks(0xFFFFFFF0, 0, 0, 0), EPF_STENCIL8);
    EXPECT_EQ(getPixelFormatFromMasks(0xFF, 0, 0, 0), EPF_UNKNOWN);
    EXPECT_EQ(getPixelFormatFromMasks(0x1, 0x2, 0x4, 0x8), EPF_UNKNOWN);
}

TEST(PixelFormatLookups, ByteSwizzleFillsOnlyTheEntriesItMaps) {
    uint8_t map[4];
    std::memset(map, 0xEE, sizeof map);
    EXPECT_EQ(getPixelFormatByteSwizzle(EPF_B8G8R8A8, EPF_R8G8B8A8, map), map);
    EXPECT_EQ(std::string(map, map + 4), std::string("\x02\x01\x00\x03", 4));

    std::memset(map, 0xEE, sizeof map);
    getPixelFormatByteSwizzle(EPF_B8G8R8A8, EPF_L8, map);
    EXPECT_EQ(std::string(map, map + 4), std::string("\x02\xEE\xEE\xEE", 4));

    // No alpha on the source side: the destination's alpha byte stays.
    std::memset(map, 0xEE, sizeof map);
    getPixelFormatByteSwizzle(EPF_R8G8B8, EPF_A8R8G8B8, map);
    EXPECT_EQ(std::string(map, map + 4), std::string("\xEE\x00\x01\x02", 4));

    // A packed destination has no whole-byte channel: nothing is written (no index 255).
    std::memset(map, 0xEE, sizeof map);
    getPixelFormatByteSwizzle(EPF_R8G8B8A8, EPF_R5G6B5, map);
    EXPECT_EQ(std::string(map, map + 4), std::string("\xEE\xEE\xEE\xEE", 4));
}

} // namespace
