/*
 * Checks how loadTextureData carries raw bytes from a file into the faces and levels of a texture
 * held in memory; the first test covers the mip level helpers alone. Each load gets a CPackedData
 * for the data's size, skip, row order and byte order, and an STextureDesc for the format and size
 * of the levels to read. The texture has a description of its own, and where the two differ the
 * loader must convert, skip or refuse. Results are read back by face and level, and log messages
 * and lock counts show how failures end.
 */
#include "vantor/video/loadTextureData.h"

#include "tests/support/MemoryTexture.h"
#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/PvrtcBlockWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::imageFile;
using vantor::testing::loggedTexts;
using vantor::testing::MemoryTexture;

// Packed rows; nothing skipped, top-down and in the machine's byte order unless told.
class CPackedData : public IImageDataInfo {
public:
    explicit CPackedData(uint32_t size, bool bottomUp = false, uint32_t skip = 0, bool native = true)
        : m_size(size), m_skip(skip), m_bottomUp(bottomUp), m_native(native) {}
    uint32_t getDataSize() const override { return m_size; }
    // A pitch of 0 leaves the row length to follow from format and width, as the test data has no
    // padding between rows.
    uint32_t getSourcePitch(uint32_t) const override { return 0; }
    uint32_t getSkipSize() const override { return m_skip; }
    bool isNativeByteOrder() const override { return m_native; }
    bool isBottomUp() const override { return m_bottomUp; }

private:
    uint32_t m_size;
    uint32_t m_skip;
    bool m_bottomUp;
    bool m_native;
};

// Bytes counting up from the first value.
std::string countingBytes(std::size_t count, uint8_t first = 0) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        // Values wrap after 255, so in a file longer than 256 bytes a value alone does not
        // identify its offset. The faces compared below still begin with different values.
        bytes[i] = static_cast<char>(first + i);
    }
    return bytes;
}

// The range must lie inside the text; nothing here checks it.
std::vector<uint8_t> bytesOf(const std::string& text, std::size_t offset, std::size_t count) {
    return {text.begin() + static_cast<std::ptrdiff_t>(offset),
            text.begin() + static_cast<std::ptrdiff_t>(offset + count)};
}

// Leaves the remaining members at their defaults; the cube map tests set the type afterwards.
STextureDesc textureDesc(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, bool mipmaps) {
    STextureDesc desc;
    desc.format = format;
    desc.width = width;
    desc.height = height;
    desc.hasMipmaps = mipmaps;
    return desc;
}

TEST(FindMipLevelForSize, CountsTheHalvingsThatReachTheTexture) {
    const struct {
        uint32_t width, height, textureWidth, textureHeight;
        // The expected level, or -1 for no match. 512 x 128 becomes 128 x 32 after two halvings,
        // so 2; 256 goes to 128 and then 64, so it never meets 100.
        int32_t level;
    } cases[] = {
        {256, 256, 64, 64, 2}, {256, 256, 512, 512, -1}, {256, 256, 256, 256, 0}, {4, 4, 1, 1, -1},
        {1, 1, 1, 1, 0},       {64, 1, 64, 1, 0},        {512, 128, 128, 32, 2},  {256, 256, 100, 100, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(findMipLevelForSize(c.width, c.height, {c.textureWidth, c.textureHeight}), c.level)
            << c.width << " x " << c.height << " to " << c.textureWidth << " x " << c.textureHeight;
    }
    EXPECT_EQ(getFullMipChainLength(1, 1, 1), 1u);
    // The longest side decides: 256 needs eight halvings to reach 1, which with level 0 makes nine
    // levels. In the next line the third dimension, 32, is the longest and gives six.
    EXPECT_EQ(getFullMipChainLength(256, 64, 1), 9u);
    EXPECT_EQ(getFullMipChainLength(2, 2, 32), 6u);
}

TEST(LoadTextureData, ReadsEveryLevelAndConvertsToTheTexturesFormat) {
    // 2 x 2 L8 with its 1 x 1 level, into an R8G8B8A8 texture.
    const STextureDesc header = textureDesc(EPF_L8, 2, 2, true);
    Ptr<MemoryTexture> texture(new MemoryTexture(textureDesc(EPF_R8G8B8A8, 2, 2, true)));
    // Five bytes in all: four for the 2 x 2 level and one for the 1 x 1 level straight after it.
    ASSERT_TRUE(loadTextureData(imageFile("\x10\x20\x30\x40\x50", "t").get(), CPackedData(5), header, texture.get()));
    EXPECT_EQ(texture->level(0, 0), (std::vector<uint8_t>{0x10, 0x10, 0x10, 0xFF, 0x20, 0x20, 0x20, 0xFF, 0x30, 0x30,
                                                          0x30, 0xFF, 0x40, 0x40, 0x40, 0xFF}));
    EXPECT_EQ(texture->level(0, 1), (std::vector<uint8_t>{0x50, 0x50, 0x50, 0xFF}));
}

TEST(LoadTextureData, DataThatOverrunsItsDescribedSizeOrTheFileIsAReadError) {
    vantor::testing::ScopedCapturingLogSink sink;
    const STextureDesc header = textureDesc(EPF_L8, 2, 2, false);
    Ptr<MemoryTexture> texture(new MemoryTexture(header));
    // The file holds all four bytes the level needs, but the description admits three, so the
    // described size alone has to stop the read.
    EXPECT_FALSE(loadTextureData(imageFile("\x10\x20\x30\x40", "t").get(), CPackedData(3), header, texture.get()));
    // Now the description is right and the file is one byte short.
    EXPECT_FALSE(loadTextureData(imageFile("\x10\x20\x30", "t").get(), CPackedData(4), header, texture.get()));
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"loading t: read error", "loading t: read error"}));
    // A failed read must still unlock the level it was filling.
    EXPECT_EQ(texture->locks, texture->unlocks);
}

TEST(LoadTextureData, ALevelThatCannotBeLockedFails) {
    vantor::testing::ScopedCapturingLogSink sink;
    const STextureDesc header = textureDesc(EPF_L8, 2, 2, false);
    Ptr<MemoryTexture> texture(new MemoryTexture(header));
    texture->refuseLocks = true;
    EXPECT_FALSE(loadTextureData(imageFile("\x10\x20\x30\x40", "t").get(), CPackedData(4), header, texture.get()));
    // A refused lock has its own message, so it can be told apart from a read error.
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"loading t: map failed"}));
}

TEST(LoadTextureData, ATextureOfAnotherSizeIsRefused) {
    const STextureDesc header = textureDesc(EPF_L8, 2, 2, false);
    Ptr<MemoryTexture> texture(new MemoryTexture(textureDesc(EPF_L8, 4, 4, false)));
    EXPECT_FALSE(loadTextureData(imageFile("\x10\x20\x30\x40", "t").get(), CPackedData(4), header, texture.get()));
    // The size check comes before any level is locked, so the texture is left untouched.
    EXPECT_EQ(texture->locks, 0);
}

TEST(LoadTextureData, LevelsLargerThanTheTextureAreSkippedBeforeEveryFace) {
    // An 8 x 8 L8 cube map with mipmaps read into a 2 x 2 one: each face starts with the 8 x 8 and 4 x 4
    // levels (80 bytes) to skip, then the 2 x 2 and 1 x 1 levels to read.
    const std::string file = countingBytes(6 * 85);
    // Describes the levels that remain after the skip, so it already has the texture's size, not
    // the 8 x 8 of the file.
    STextureDesc header = textureDesc(EPF_L8, 2, 2, true);
    header.type = ETT_CUBE_MAP;
    Ptr<MemoryTexture> texture(new MemoryTexture(header));
    // The data size counts only what is read, 4 + 1 bytes for each of six faces; the 80 skipped
    // bytes per face are given separately.
    ASSERT_TRUE(loadTextureData(imageFile(file, "cube").get(), CPackedData(6 * 5, false, 80), header, texture.get()));
    for (uint32_t face = 0; face < 6; ++face) {
        // Face 1 starts reading at 85 + 80 = 165. A skip applied only once, before the first face,
        // would put it at 85.
        EXPECT_EQ(texture->level(face, 0), bytesOf(file, face * 85 + 80, 4)) << face;
        EXPECT_EQ(texture->level(face, 1), bytesOf(file, face * 85 + 84, 1)) << face;
    }
}

TEST(LoadTextureData, MipmapsForASingleLevelTextureAreSkippedWithAWarning) {
    vantor::testing::ScopedCapturingLogSink sink;
    // A 4 x 4 cube map file with its 2 x 2 and 1 x 1 levels into a single-level texture: each face's level 0
    // is read, the rest passed over.
    const std::string file = countingBytes(6 * 21);
    STextureDesc header = textureDesc(EPF_L8, 4, 4, true);
    header.type = ETT_CUBE_MAP;
    // The same description without mipmaps, so the mip chain is the one thing in which file and
    // texture disagree.
    STextureDesc single = header;
    single.hasMipmaps = false;
    Ptr<MemoryTexture> texture(new MemoryTexture(single));
    ASSERT_TRUE(loadTextureData(imageFile(file, "big").get(), CPackedData(6 * 21), header, texture.get()));
    for (uint32_t face = 0; face < 6; ++face) {
        // Face 1 must come from offset 21. If the smaller levels were not passed over, it would
        // start at 16, inside face 0's chain.
        EXPECT_EQ(texture->level(face, 0), bytesOf(file, face * 21, 16)) << face;
    }
    // One warning for the whole load, although levels are passed over in all six faces.
    EXPECT_EQ(loggedTexts(*sink),
              (std::vector<std::string>{"loading big: superfluous texture data (texture file has mipmaps but texture "
                                        "requests none)"}));
}

TEST(LoadTextureData, RowsAreFlippedAndElementsSwappedWhileReading) {
    // Bottom-up rows are flipped even when the formats are equal.
    const STextureDesc grey = textureDesc(EPF_L8, 2, 2, false);
    Ptr<MemoryTexture> flipped(new MemoryTexture(grey));
    ASSERT_TRUE(loadTextureData(imageFile("\x01\x02\x03\x04", "t").get(), CPackedData(4, true), grey, flipped.get()));
    // The file's rows are {1, 2} and {3, 4}. The last one becomes the top row, while the order
    // within a row stays.
    EXPECT_EQ(flipped->level(0, 0), (std::vector<uint8_t>{3, 4, 1, 2}));

    // Data in the other byte order has each 16-bit element swapped, read straight or converted; byte formats
    // and block-compressed data are left alone.
    const STextureDesc wide = textureDesc(EPF_L16, 2, 1, false);
    Ptr<MemoryTexture> swapped(new MemoryTexture(wide));
    ASSERT_TRUE(loadTextureData(imageFile("\x12\x34\x56\x78", "t").get(), CPackedData(4, false, 0, false), wide,
                                swapped.get()));
    EXPECT_EQ(swapped->level(0, 0), (std::vector<uint8_t>{0x34, 0x12, 0x78, 0x56}));
    const STextureDesc packed = textureDesc(EPF_R5G6B5, 1, 1, false);
    Ptr<MemoryTexture> converted(new MemoryTexture(textureDesc(EPF_R8G8B8A8, 1, 1, false)));
    // The length is given because the second byte is zero. Swapped, F8 00 reads as the word
    // 0xF800, which is pure red in R5G6B5; unswapped it would be 0x00F8, a mix of green and blue.
    // The swap therefore has to come before the conversion.
    ASSERT_TRUE(loadTextureData(imageFile(std::string("\xF8\x00", 2), "t").get(), CPackedData(2, false, 0, false),
                                packed, converted.get()));
    EXPECT_EQ(converted->level(0, 0), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
    const STextureDesc bytes = textureDesc(EPF_R8G8B8A8, 1, 1, false);
    Ptr<MemoryTexture> untouched(new MemoryTexture(bytes));
    ASSERT_TRUE(loadTextureData(imageFile("\x01\x02\x03\x04", "t").get(), CPackedData(4, false, 0, false), bytes,
                                untouched.get()));
    EXPECT_EQ(untouched->level(0, 0), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(LoadTextureData, EveryLevelOfAPVRTCChainDecodesFromItsOwnBytes) {
    // A 64 x 16 PVRTC 4 bpp chain read into an R8G8B8A8 texture (what a GL without PVRTC asks for), each level
    // a solid colour of its own. The small levels (16 x 4 and below) hold fewer bytes than the larger ones
    // before them: a level decoded from more than its own bytes shows its predecessor's colour.
    const uint32_t levels = getFullMipChainLength(64, 16, 1);
    std::string file;
    std::vector<std::vector<uint8_t>> colours;
    for (uint32_t level = 0; level < levels; ++level) {
        const uint32_t width = std::max(64u >> level, 1u);
        // The short side runs out first: 16 >> 5 is 0, so levels 5 and 6 are held at a height of
        // 1.
        const uint32_t height = std::max(16u >> level, 1u);
        // With seven levels the values stay within a byte: level 6 has red 240 and green 15.
        const std::vector<uint8_t> colour = {static_cast<uint8_t>(40 * level), static_cast<uint8_t>(255 - 40 * level),
                                             static_cast<uint8_t>(level % 2 != 0 ? 255 : 0), 255};
        std::vector<uint8_t> rgba;
        for (uint32_t i = 0; i < width * height; ++i) {
            rgba.insert(rgba.end(), colour.begin(), colour.end());
        }
        file += tools::writePvrtcBlocks(rgba.data(), width, height, false);
        colours.push_back(colour);
    }
    // Confirms that the writer laid the chain out at the size the pixel format calls for.
    // Otherwise a wrong offset in the test data would look like a fault in the loader.
    ASSERT_EQ(file.size(), getPixelFormatMipChainSize(EPF_COMPRESSED_RGB_PVRTC_4BPP, 64, 16, levels, false));
    const STextureDesc header = textureDesc(EPF_COMPRESSED_RGB_PVRTC_4BPP, 64, 16, true);
    Ptr<MemoryTexture> texture(new MemoryTexture(textureDesc(EPF_R8G8B8A8, 64, 16, true)));
    ASSERT_TRUE(loadTextureData(imageFile(file, "chain.pvr").get(), CPackedData(static_cast<uint32_t>(file.size())),
                                header, texture.get()));
    for (uint32_t level = 0; level < levels; ++level) {
        const std::vector<uint8_t>& pixels = texture->level(0, level);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // The tolerance allows for PVRTC's loss of precision. Neighbouring levels differ by 40
            // in red and green, so a colour taken from the level before still fails. The index i %
            // 4 picks the channel within a pixel.
            ASSERT_NEAR(pixels[i], colours[level][i % 4], 8) << "level " << level << " byte " << i;
        }
    }
}

} // namespace
