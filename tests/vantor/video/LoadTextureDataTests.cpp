#include "vantor/video/loadTextureData.h"

#include "tests/support/MemoryTexture.h"
#include "tests/vantor/video/ImageTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::imageFile;
using vantor::testing::loggedTexts;
using vantor::testing::MemoryTexture;

// Packed rows, nothing skipped, stored top-down unless told.
class CPackedData : public IImageDataInfo {
public:
    explicit CPackedData(uint32_t size, bool bottomUp = false) : m_size(size), m_bottomUp(bottomUp) {}
    uint32_t getDataSize() const override { return m_size; }
    uint32_t getSourcePitch(uint32_t) const override { return 0; }
    uint32_t getSkipSize() const override { return 0; }
    bool isComplete() const override { return true; }
    bool isBottomUp() const override { return m_bottomUp; }

private:
    uint32_t m_size;
    bool m_bottomUp;
};

STextureDesc describe(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, bool mipmaps) {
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
    EXPECT_EQ(getFullMipChainLength(256, 64, 1), 9u);
    EXPECT_EQ(getFullMipChainLength(2, 2, 32), 6u);
}

TEST(LoadTextureData, ReadsEveryLevelAndConvertsToTheTexturesFormat) {
    // 2 x 2 L8 with its 1 x 1 level, into an R8G8B8A8 texture.
    const STextureDesc header = describe(EPF_L8, 2, 2, true);
    Ptr<MemoryTexture> texture(new MemoryTexture(describe(EPF_R8G8B8A8, 2, 2, true)));
    ASSERT_TRUE(loadTextureData(imageFile("\x10\x20\x30\x40\x50", "t").get(), CPackedData(5), header, texture.get()));
    EXPECT_EQ(texture->level(0, 0), (std::vector<uint8_t>{0x10, 0x10, 0x10, 0xFF, 0x20, 0x20, 0x20, 0xFF, 0x30, 0x30,
                                                          0x30, 0xFF, 0x40, 0x40, 0x40, 0xFF}));
    EXPECT_EQ(texture->level(0, 1), (std::vector<uint8_t>{0x50, 0x50, 0x50, 0xFF}));
}

TEST(LoadTextureData, DataThatOverrunsItsDescribedSizeOrTheFileIsAReadError) {
    vantor::testing::ScopedCapturingLogSink sink;
    const STextureDesc header = describe(EPF_L8, 2, 2, false);
    Ptr<MemoryTexture> texture(new MemoryTexture(header));
    EXPECT_FALSE(loadTextureData(imageFile("\x10\x20\x30\x40", "t").get(), CPackedData(3), header, texture.get()));
    EXPECT_FALSE(loadTextureData(imageFile("\x10\x20\x30", "t").get(), CPackedData(4), header, texture.get()));
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"loading t: read error", "loading t: read error"}));
    EXPECT_EQ(texture->locks, texture->unlocks);
}

TEST(LoadTextureData, ALevelThatCannotBeLockedFails) {
    vantor::testing::ScopedCapturingLogSink sink;
    const STextureDesc header = describe(EPF_L8, 2, 2, false);
    Ptr<MemoryTexture> texture(new MemoryTexture(header));
    texture->refuseLocks = true;
    EXPECT_FALSE(loadTextureData(imageFile("\x10\x20\x30\x40", "t").get(), CPackedData(4), header, texture.get()));
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"loading t: map failed"}));
}

TEST(LoadTextureData, ATextureOfAnotherSizeIsRefused) {
    const STextureDesc header = describe(EPF_L8, 2, 2, false);
    Ptr<MemoryTexture> texture(new MemoryTexture(describe(EPF_L8, 4, 4, false)));
    EXPECT_FALSE(loadTextureData(imageFile("\x10\x20\x30\x40", "t").get(), CPackedData(4), header, texture.get()));
    EXPECT_EQ(texture->locks, 0);
}

} // namespace
