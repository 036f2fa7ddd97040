/*
 * These tests cover the in-memory image: pixel access, filling, construction from a caller's
 * memory, level chains, converting copies, and copying with clipping or scaling. Small images with
 * hand-made bytes let the expected values be worked out by hand. Level counts leave out level zero
 * throughout, so an image without a chain has a count of 0. Several tests check what must stay
 * unchanged as well as what is written, since copies and fills work directly on raw pixel memory.
 */
#include "vantor/video/CImage.h"

#include "tests/vantor/video/ImageTestFiles.h"
#include "vantor/video/SPixelFormatDesc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::rgbaPixels;

Ptr<CImage> imageFromBytes(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, const std::vector<uint8_t>& bytes) {
    Ptr<CImage> image(new CImage(format, {width, height}));
    if (!bytes.empty()) {
        // The copy stops at the shorter of the two sizes, so a list that is too long cannot
        // overrun the image. An empty list leaves the pixels as the constructor made them, for
        // tests that overwrite them or do not look at them.
        std::memcpy(image->getData(), bytes.data(), std::min<std::size_t>(bytes.size(), image->getDataSize()));
    }
    return image;
}

struct SImagePixelCase {
    E_PIXEL_FORMAT format;
    // Bytes in memory order; 16-bit pixels have their low byte first.
    std::vector<uint8_t> bytes;
    SColor expected;
};

TEST(CImage, GetPixelReadsEachFormatAsRedGreenBlueAlpha) {
    // Narrow channels are widened by repeating their top bits: 0x801F has red 16, which becomes
    // 128 + 4 = 0x84, and blue 31, which becomes 255. Formats without alpha read as 255, and the
    // single alpha bit gives 0 or 255. The last two formats are not read at all and give zero,
    // alpha included.
    const SImagePixelCase cases[] = {
        {EPF_A8, {0x7F}, SColor(0, 0, 0, 0x7F)},
        {EPF_R5G6B5, {0xE0, 0x07}, SColor(0, 255, 0, 255)},
        {EPF_R5G6B5, {0x1F, 0x80}, SColor(0x84, 0, 255, 255)},
        {EPF_A1R5G5B5, {0xFF, 0x7F}, SColor(255, 255, 255, 0)},
        {EPF_A1R5G5B5, {0x00, 0xFC}, SColor(255, 0, 0, 255)},
        {EPF_R8G8B8, {1, 2, 3}, SColor(1, 2, 3, 255)},
        {EPF_A8R8G8B8, {4, 1, 2, 3}, SColor(1, 2, 3, 4)},
        {EPF_B8G8R8A8, {3, 2, 1, 4}, SColor(1, 2, 3, 4)},
        {EPF_R8G8B8A8, {1, 2, 3, 4}, SColor(1, 2, 3, 4)},
        {EPF_L8, {9}, SColor(0)},
        {EPF_R5G5B5A1, {0xFF, 0xFF}, SColor(0)},
    };
    for (const SImagePixelCase& c : cases) {
        Ptr<CImage> image = imageFromBytes(c.format, 1, 1, c.bytes);
        EXPECT_EQ(image->getPixel(0, 0), c.expected) << getPixelFormatName(c.format);
    }
}

TEST(CImage, GetPixelOutsideTheImageIsZeroAndRowsFollowThePitch) {
    Ptr<CImage> image = imageFromBytes(EPF_R8G8B8, 2, 2, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4});
    EXPECT_EQ(image->getPixel(1, 1), SColor(4, 4, 4, 255));
    // A row takes 2 x 3 = 6 bytes, so this pixel starts at byte 6.
    EXPECT_EQ(image->getPixel(0, 1), SColor(3, 3, 3, 255));
    // Without a check of the column, this would read the first pixel of the next row.
    EXPECT_EQ(image->getPixel(2, 0), SColor(0));
    EXPECT_EQ(image->getPixel(0, 2), SColor(0));
}

TEST(CImage, FillPacksTheColourAndFillsEveryWholeWord) {
    // Each channel loses its low bits when packed into 16 bits: 0xFF gives 31, 0x80 gives 32 in
    // six bits or 16 in five, 0x08 gives 1, and an alpha of 0x90 sets the single alpha bit.
    const SColor color(0xFF, 0x80, 0x08, 0x90);
    const struct {
        E_PIXEL_FORMAT format;
        std::vector<uint8_t> pixel;
    } cases[] = {
        {EPF_R5G6B5, {0x01, 0xFC}},   // red 31, green 32, blue 1
        {EPF_A1R5G5B5, {0x01, 0xFE}}, // alpha 1, red 31, green 16, blue 1
        {EPF_A8R8G8B8, {0x90, 0xFF, 0x80, 0x08}},
        {EPF_B8G8R8A8, {0x08, 0x80, 0xFF, 0x90}},
        {EPF_R8G8B8A8, {0xFF, 0x80, 0x08, 0x90}},
    };
    for (const auto& c : cases) {
        // 3 x 3 pixels of 16 bits leave 2 bytes after the last whole word untouched.
        Ptr<CImage> image(new CImage(c.format, {3, 3}));
        // The pattern makes bytes that the fill does not reach recognisable.
        std::memset(image->getData(), 0xAA, image->getDataSize());
        image->fill(color);
        const auto* bytes = static_cast<const uint8_t*>(image->getData());
        // Filling goes by four-byte words: 18 bytes at 16 bits a pixel round down to 16, so the
        // last pixel keeps its old value. At 32 bits all 36 bytes are filled.
        const uint32_t filled = image->getDataSize() / 4 * 4;
        for (uint32_t i = 0; i < filled; ++i) {
            ASSERT_EQ(bytes[i], c.pixel[i % c.pixel.size()]) << getPixelFormatName(c.format) << " byte " << i;
        }
        for (uint32_t i = filled; i < image->getDataSize(); ++i) {
            EXPECT_EQ(bytes[i], 0xAA) << getPixelFormatName(c.format);
        }
    }
    Ptr<CImage> rgb = imageFromBytes(EPF_R8G8B8, 1, 1, {1, 2, 3});
    rgb->fill(color);
    EXPECT_EQ(rgb->getPixel(0, 0), SColor(1, 2, 3, 255)) << "formats without a packing rule stay";
}

TEST(CImage, CallerPixelsAreUsedInPlaceOrCopied) {
    // The array is declared before the images, so it outlives the one that works directly in it.
    uint8_t pixels[4] = {1, 2, 3, 4};
    Ptr<CImage> inPlace(new CImage(EPF_R8G8B8A8, {1, 1}, pixels, true, false));
    EXPECT_EQ(inPlace->getData(), pixels);
    Ptr<CImage> copy(new CImage(EPF_R8G8B8A8, {1, 1}, pixels, false, false));
    EXPECT_NE(copy->getData(), pixels);
    // Changing the caller's array afterwards tells the two apart: the in-place image sees the 9,
    // the copy keeps its 1.
    pixels[0] = 9;
    EXPECT_EQ(copy->getPixel(0, 0), SColor(1, 2, 3, 4));
    EXPECT_EQ(inPlace->getPixel(0, 0), SColor(9, 2, 3, 4));
    EXPECT_FALSE(copy->hasMipmaps());
    EXPECT_EQ(copy->getLevelCount(), 0u);
}

TEST(CImage, ALevelChainInOneBlockPointsItsLevelsIntoTheBlock) {
    // 8 x 4 RGBA: levels of 128, 32, 8 and 4 bytes.
    uint8_t* block = CImage::allocatePixels(172);
    Ptr<CImage> image(new CImage(EPF_R8G8B8A8, {8, 4}, block, 172, 3, true, true));
    EXPECT_TRUE(image->hasMipmaps());
    ASSERT_EQ(image->getLevelCount(), 3u);
    EXPECT_EQ(image->getLevelData(1), block + 128);
    EXPECT_EQ(image->getLevelData(2), block + 160);
    EXPECT_EQ(image->getLevelData(3), block + 168);
    EXPECT_EQ(image->getLevelData(4), nullptr);
    EXPECT_EQ(image->getLevelDimension(2), (core::dimension2d<uint32_t>(2, 1)));

    // A count that runs past the block counts only the levels inside it.
    Ptr<CImage> short_(new CImage(EPF_R8G8B8A8, {8, 4}, nullptr, 165, 3, false, true));
    EXPECT_EQ(short_->getLevelCount(), 1u);
    Ptr<CImage> none(new CImage(EPF_R8G8B8A8, {8, 4}, nullptr, 128, 3, false, true));
    EXPECT_EQ(none->getLevelCount(), 0u);
    EXPECT_FALSE(none->hasMipmaps());
}

TEST(CImage, AConvertingCopyConvertsLevelZeroAndFillsAFullChain) {
    uint8_t* block = CImage::allocatePixels(16 + 4 + 4);
    std::memset(block, 0, 24);
    // Four different values, so a channel put in the wrong place shows in the converted pixel.
    block[0] = 10;
    block[1] = 20;
    block[2] = 30;
    block[3] = 40;
    Ptr<CImage> source(new CImage(EPF_R8G8B8A8, {2, 2}, block, 24, 1, true, true));
    Ptr<CImage> copy(new CImage(EPF_B8G8R8A8, source.get()));
    EXPECT_EQ(copy->getPixelFormat(), EPF_B8G8R8A8);
    EXPECT_EQ(copy->getPixel(0, 0), SColor(10, 20, 30, 40));
    ASSERT_TRUE(copy->hasMipmaps());
    ASSERT_EQ(copy->getLevelCount(), 1u);
    // Only level zero carries converted pixels. The lower levels get a fill value that depends on
    // the level, 0 here and 15 for level 2 below, so a caller who needs real mip-maps must write
    // them.
    const auto* level = static_cast<const uint8_t*>(copy->getLevelData(1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(level), 4), std::string(4, '\0'));

    // A 4 x 2 source: levels 2 x 1 and 1 x 1, filled with 0 and 15.
    Ptr<CImage> wide(new CImage(EPF_R8G8B8A8, {4, 2}, nullptr, 32 + 8 + 4, 2, false, true));
    Ptr<CImage> wideCopy(new CImage(EPF_R8G8B8, wide.get()));
    ASSERT_EQ(wideCopy->getLevelCount(), 2u);
    EXPECT_EQ(static_cast<const uint8_t*>(wideCopy->getLevelData(2))[0], 15);
    EXPECT_EQ(wideCopy->getLevelDimension(2), (core::dimension2d<uint32_t>(1, 1)));
}

TEST(CImage, AConversionThatFailsLeavesAnEmptyImage) {
    vantor::testing::ScopedCapturingLogSink sink;
    Ptr<CImage> source = imageFromBytes(EPF_R8G8B8A8, 4, 4, {});
    // The copy cannot compress, and a constructor has no result to return, so the failure shows in
    // the image itself: unknown format, no size and no data. Callers have to check for that before
    // they use the copy.
    Ptr<CImage> copy(new CImage(EPF_COMPRESSED_RGBA_S3TC_DXT1, source.get()));
    EXPECT_EQ(copy->getPixelFormat(), EPF_UNKNOWN);
    EXPECT_EQ(copy->getDimension(), (core::dimension2d<uint32_t>(0, 0)));
    EXPECT_EQ(copy->getDataSize(), 0u);
    EXPECT_EQ(copy->getData(), nullptr);
    // The pixel query must give zero here without touching the null data.
    EXPECT_EQ(copy->getPixel(0, 0), SColor(0));
}

TEST(CImage, CopyToConvertsARectangleClippedToTheTarget) {
    std::vector<uint8_t> bytes(4 * 4 * 4);
    for (uint32_t i = 0; i < 16; ++i) {
        bytes[i * 4] = static_cast<uint8_t>(i + 1); // red = pixel number
        bytes[i * 4 + 3] = 255;
    }
    Ptr<CImage> source = imageFromBytes(EPF_R8G8B8A8, 4, 4, bytes);
    Ptr<CImage> target = imageFromBytes(EPF_B8G8R8A8, 4, 4, std::vector<uint8_t>(64, 0));

    // Three columns from (2, 1): the third falls off the right edge.
    source->copyTo(target.get(), {2, 1}, core::rect<int32_t>(0, 0, 3, 2));
    EXPECT_EQ(target->getPixel(2, 1), SColor(1, 0, 0, 255));
    EXPECT_EQ(target->getPixel(3, 1), SColor(2, 0, 0, 255));
    EXPECT_EQ(target->getPixel(2, 2), SColor(5, 0, 0, 255));
    EXPECT_EQ(target->getPixel(3, 2), SColor(6, 0, 0, 255));
    EXPECT_EQ(target->getPixel(1, 1), SColor(0));
    // One row below the copied rectangle, which must stay untouched.
    EXPECT_EQ(target->getPixel(2, 3), SColor(0));

    // A clip rectangle shortens the copy; a position right of it copies nothing.
    Ptr<CImage> clipped = imageFromBytes(EPF_R8G8B8A8, 4, 4, std::vector<uint8_t>(64, 0));
    const core::rect<int32_t> clip(0, 0, 1, 1);
    source->copyTo(clipped.get(), {0, 0}, core::rect<int32_t>(0, 0, 4, 4), &clip);
    // The 1 x 1 clip lets a single pixel through; index 1 is its right neighbour and index 4 the
    // pixel below it.
    EXPECT_EQ(rgbaPixels(*clipped)[0], 0xFF000001u);
    EXPECT_EQ(rgbaPixels(*clipped)[1], 0u);
    EXPECT_EQ(rgbaPixels(*clipped)[4], 0u);
    // The clip ends at column 1, so a copy starting at column 2 has no width left and must write
    // nothing.
    source->copyTo(clipped.get(), {2, 0}, core::rect<int32_t>(0, 0, 4, 4), &clip);
    EXPECT_EQ(rgbaPixels(*clipped)[2], 0u);
}

TEST(CImage, CopyToWritesIntoATargetLevelAndNoFurther) {
    Ptr<CImage> source = imageFromBytes(EPF_R8G8B8A8, 1, 1, {7, 8, 9, 10});
    // Levels of 4 x 4, 2 x 2 and 1 x 1 pixels take 64, 16 and 4 bytes.
    Ptr<CImage> chain(new CImage(EPF_R8G8B8A8, {4, 4}, nullptr, 64 + 16 + 4, 2, false, true));
    source->copyTo(chain.get(), {1, 1}, core::rect<int32_t>(0, 0, 1, 1), nullptr, 1);
    const auto* level = static_cast<const uint8_t*>(chain->getLevelData(1));
    // The offset uses the width of the level itself: row 1 of two pixels plus column 1 is pixel 3,
    // at byte 12.
    EXPECT_EQ(level[(1 * 2 + 1) * 4], 7);
    // Level 3 does not exist: nothing is written anywhere.
    const std::string before(static_cast<const char*>(chain->getData()), chain->getDataSize());
    source->copyTo(chain.get(), {0, 0}, core::rect<int32_t>(0, 0, 1, 1), nullptr, 3);
    EXPECT_EQ(std::string(static_cast<const char*>(chain->getData()), chain->getDataSize()), before);
}

TEST(CImage, CopyToScalingAveragesBoxesOfTexels) {
    // 4 x 2 to 2 x 1: each destination pixel is the mean of a 2 x 2 box.
    Ptr<CImage> source = imageFromBytes(EPF_R8G8B8A8, 4, 2, {0,  0, 0, 255, 100, 4, 0, 255, 200, 0, 0, 0, 40, 0, 0, 0,
                                                             20, 8, 0, 255, 80,  0, 0, 255, 0,   0, 0, 0, 0,  0, 0, 0});
    uint32_t out[2] = {};
    source->copyToScaling(out, 2, 1, EPF_R8G8B8A8);
    // The first box sums to 200 red and 12 green, which gives 50 and 3; the second sums to 240
    // red, which gives 60. The totals divide evenly by four, so no rounding enters. The comparison
    // also relies on the colour word having the byte order of R8G8B8A8.
    EXPECT_EQ(out[0], SColor(50, 3, 0, 255).color);
    EXPECT_EQ(out[1], SColor(60, 0, 0, 0).color);

    // The bias is added before dividing: (510 + 2) / 4.
    Ptr<CImage> rgb = imageFromBytes(EPF_R8G8B8, 2, 2, {255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0});
    uint8_t plain[3] = {};
    rgb->copyToScaling(plain, 1, 1, EPF_R8G8B8, 0, 0);
    // 510 / 4 is 127.5, and without a bias the fraction is dropped.
    EXPECT_EQ(plain[0], 127);
    uint8_t biased[3] = {};
    rgb->copyToScaling(biased, 1, 1, EPF_R8G8B8, 0, 2);
    EXPECT_EQ(biased[0], 128);
}

TEST(CImage, CopyToScalingWeighsPartlyCoveredTexels) {
    // 2 x 1 to 3 x 1: the middle pixel covers a third of each texel.
    Ptr<CImage> source = imageFromBytes(EPF_R8G8B8A8, 2, 1, {100, 0, 0, 255, 200, 0, 0, 255});
    uint32_t out[3] = {};
    source->copyToScaling(out, 3, 1, EPF_R8G8B8A8, 0, 0);
    // Each target pixel spans two thirds of a texel, so the outer two lie wholly inside one texel
    // and keep its value exactly. The middle one takes equal parts of 100 and 200; the tolerance
    // allows for rounding of the weights.
    EXPECT_EQ(SColor(out[0]).getRed(), 100u);
    EXPECT_NEAR(SColor(out[1]).getRed(), 150.0, 1.0);
    EXPECT_EQ(SColor(out[2]).getRed(), 200u);
}

TEST(CImage, CopyToScalingMapsChannelsBetweenFormats) {
    // B8G8R8A8 to R8G8B8A8 and to a packed format through a temporary.
    Ptr<CImage> source =
        imageFromBytes(EPF_B8G8R8A8, 2, 2, std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4});
    uint32_t rgba = 0;
    source->copyToScaling(&rgba, 1, 1, EPF_R8G8B8A8);
    // The four source pixels are equal, so averaging changes nothing and only the channel order
    // can make a difference.
    EXPECT_EQ(rgba, SColor(3, 2, 1, 4).color);

    Ptr<CImage> white = imageFromBytes(EPF_R8G8B8A8, 2, 2, std::vector<uint8_t>(16, 0xFF));
    uint16_t packed[2] = {};
    white->copyToScaling(packed, 2, 1, EPF_R5G6B5);
    EXPECT_EQ(packed[0], 0xFFFF);
    EXPECT_EQ(packed[1], 0xFFFF);

    // The same size without bias is a plain conversion, at the pitch asked for.
    Ptr<CImage> rgb = imageFromBytes(EPF_R8G8B8, 1, 2, {1, 2, 3, 4, 5, 6});
    uint8_t bgr[8] = {};
    // A row has three bytes of pixel but a pitch of four, so the second row starts at byte 4 and
    // the padding keeps the zeros it was initialised with.
    rgb->copyToScaling(bgr, 1, 2, EPF_B8G8R8, 4);
    EXPECT_EQ(std::vector<uint8_t>(bgr, bgr + 8), (std::vector<uint8_t>{3, 2, 1, 0, 6, 5, 4, 0}));
}

TEST(CImage, CopyToImageCopiesOrScalesByTheTargetsSize) {
    Ptr<CImage> source =
        imageFromBytes(EPF_R8G8B8A8, 2, 2, {10, 0, 0, 255, 30, 0, 0, 255, 50, 0, 0, 255, 70, 0, 0, 255});
    // Equal sizes convert pixel by pixel into the target's format, so the last pixel keeps its 70.
    Ptr<CImage> same = imageFromBytes(EPF_B8G8R8A8, 2, 2, {});
    source->copyToImage(same.get());
    EXPECT_EQ(same->getPixel(1, 1), SColor(70, 0, 0, 255));
    Ptr<CImage> smaller = imageFromBytes(EPF_R8G8B8A8, 1, 1, {});
    source->copyToImage(smaller.get());
    // A smaller target takes the mean of the box: (10 + 30 + 50 + 70) / 4 = 40.
    EXPECT_EQ(smaller->getPixel(0, 0), SColor(40, 0, 0, 255));
}

} // namespace
