/*
 * Feeds BMP files held in memory to the BMP loader and checks the pixels, pixel format and log
 * text that come out. The bytes are either spelled out in the test or produced by a BmpFileWriter
 * whose fields the test sets before calling write(). load() hands them to the loader, and
 * rgbaPixels() turns the image into packed colours, top row first, for comparison. A refused file
 * is expected to give a null image.
 */
#include "vantor/video/CImageLoaderBMP.h"

#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/BmpFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::imageFile;
using vantor::testing::kBlue;
using vantor::testing::kGreen;
using vantor::testing::kRed;
using vantor::testing::kWhite;
using vantor::testing::loggedTexts;
using vantor::testing::rgbaPixels;

// Alpha sits in the top byte, so this is opaque black; a fully transparent black would be 0 and
// fail the comparisons.
constexpr uint32_t kBlack = 0xFF000000;

class CImageLoaderBMPTest : public ::testing::Test {
protected:
    // The Ptr from imageFile() is a temporary that lives until the end of this full expression, so
    // the raw pointer stays valid for the whole of loadImage().
    Ptr<CImage> load(const std::string& bytes) { return loader->loadImage(imageFile(bytes, "test.bmp").get()); }

    Ptr<CImageLoaderBMP> loader{new CImageLoaderBMP};
    // Messages pile up over a test, so one that expects an exact list after several loads has to
    // clear them in between.
    vantor::testing::ScopedCapturingLogSink sink;
};

// The header agrees with the bytes: total 0x46 = 70, pixels at 0x36 = 54 (14 + 40 header bytes),
// 0x10 = 16 bytes of pixels. The length is passed to std::string because a literal with zero bytes
// would otherwise end at the first one.
TEST_F(CImageLoaderBMPTest, ReadsA24BitFileByteForByte) {
    // 2 x 2, rows of 6 bytes padded to 8, bottom row first: blue, green / red, white.
    const std::string file(
        "BM\x46\0\0\0\0\0\0\0\x36\0\0\0"
        "\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0\x13\x0B\0\0\x13\x0B\0\0\0\0\0\0\0\0\0\0"
        "\xFF\0\0\0\xFF\0\0\0"
        "\0\0\xFF\xFF\xFF\xFF\0\0",
        70);
    Ptr<CImage> image = load(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixelFormat(), EPF_R8G8B8);
    // Red and white come first here although their row is last in the file, which shows the flip.
    // Pixels are stored blue first, so the bytes FF 00 00 are blue.
    EXPECT_EQ(rgbaPixels(*image), (std::vector<uint32_t>{kRed, kWhite, kBlue, kGreen}));
}

// The 22 data bytes start at 0x42 = 66, after 54 header bytes and three palette entries of 4. 03
// 01 is a run of three, 00 00 ends a row, 00 03 02 01 02 00 is a literal with a pad byte to an
// even length, 06 01 is the overlong run, 00 02 01 00 moves by (1, 0) and 00 01 ends the bitmap.
TEST_F(CImageLoaderBMPTest, ExpandsRunLength8WithLiteralsMovesAndRunsPastTheRow) {
    // 4 x 3, palette black, red, blue. Bottom row: 3 red, end of line. Middle: literal 2 1 2 (padded),
    // a run of 6 red of which one fits, end of line. Top: move right 1, 2 blue, end of bitmap.
    const std::string file(
        "BM\x58\0\0\0\0\0\0\0\x42\0\0\0"
        "\x28\0\0\0\x04\0\0\0\x03\0\0\0\x01\0\x08\0\x01\0\0\0\x16\0\0\0\0\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0"
        "\0\0\0\0\0\0\xFF\0\xFF\0\0\0"
        "\x03\x01\0\0"
        "\0\x03\x02\x01\x02\0\x06\x01\0\0"
        "\0\x02\x01\0\x02\x02\0\x01",
        88);
    Ptr<CImage> image = load(file);
    ASSERT_NE(image, nullptr);
    // Full and zero channels survive the cut to five bits (31 expands to 255), so exact colours
    // can be compared.
    EXPECT_EQ(image->getPixelFormat(), EPF_R5G5B5A1);
    // Pixels that no code writes are black: the one the move skips and those left when a row or
    // the bitmap ends early. The five surplus pixels of the long run must not spill into the next
    // row, whose first pixel stays black.
    EXPECT_EQ(rgbaPixels(*image), (std::vector<uint32_t>{kBlack, kBlue, kBlue, kBlack, //
                                                         kBlue, kRed, kBlue, kRed,     //
                                                         kRed, kRed, kRed, kBlack}));
}

// 03 12 alternates the nibbles of its second byte, giving 1 2 1. 00 03 21 20 is the literal: three
// nibbles fill two bytes, the last nibble is padding, and no further pad byte follows because two
// is already even.
TEST_F(CImageLoaderBMPTest, ExpandsRunLength4WithAlternatingNibbles) {
    // 6 x 1, palette black, green, red: a run of 3 over nibbles 1 2, a literal of 3 nibbles 2 1 2.
    const std::string file(
        "BM\x4A\0\0\0\0\0\0\0\x42\0\0\0"
        "\x28\0\0\0\x06\0\0\0\x01\0\0\0\x01\0\x04\0\x02\0\0\0\x08\0\0\0\0\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0"
        "\0\0\0\0\0\xFF\0\0\0\0\xFF\0"
        "\x03\x12\0\x03\x21\x20\0\x01",
        74);
    Ptr<CImage> image = load(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(rgbaPixels(*image), (std::vector<uint32_t>{kGreen, kRed, kGreen, kRed, kGreen, kRed}));
}

TEST_F(CImageLoaderBMPTest, RefusesCompressionFourAndAbove) {
    tools::BmpFileWriter bmp(1, 1, 24, {0});
    bmp.compression = 4;
    EXPECT_EQ(load(bmp.write()), nullptr);
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"Compression mode not supported."}));
}

TEST_F(CImageLoaderBMPTest, OneBitImagesAreBlackAndWhiteWhateverThePalette) {
    // Set bits must give white and clear bits black, although the palette written below holds red
    // and green.
    tools::BmpFileWriter bmp(3, 1, 1, {1, 0, 1});
    bmp.palette = {0xFF0000, 0x00FF00};
    Ptr<CImage> image = load(bmp.write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(rgbaPixels(*image), (std::vector<uint32_t>{kWhite, kBlack, kWhite}));
}

TEST_F(CImageLoaderBMPTest, PaletteRowsAreReadAtTheirPaddedPitch) {
    // 10 pixels of 8 bits: rows of 12 bytes.
    tools::BmpFileWriter bmp(10, 3, 8, {});
    bmp.palette = {0x000000, 0xFF0000, 0x0000FF};
    // A row of 10 leaves a remainder of 1 when divided by 3, so the three rows start with indices
    // 0, 1 and 2. Reading rows 10 bytes apart instead of 12 would shift the colours and be
    // noticed.
    for (uint32_t i = 0; i < 30; ++i) {
        bmp.pixels.push_back(i % 3);
    }
    Ptr<CImage> image = load(bmp.write());
    ASSERT_NE(image, nullptr);
    const std::vector<uint32_t> pixels = rgbaPixels(*image);
    for (uint32_t i = 0; i < 30; ++i) {
        EXPECT_EQ(pixels[i], (std::vector<uint32_t>{kBlack, kRed, kBlue})[i % 3]) << "pixel " << i;
    }
}

TEST_F(CImageLoaderBMPTest, IndicesPastThePaletteAreOpaqueBlack) {
    tools::BmpFileWriter bmp(2, 1, 8, {0, 200});
    // One entry only: index 0 finds white, while 200 lies beyond the table and must not be looked
    // up.
    bmp.palette = {0xFFFFFF};
    Ptr<CImage> image = load(bmp.write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(rgbaPixels(*image), (std::vector<uint32_t>{kWhite, kBlack}));
}

TEST_F(CImageLoaderBMPTest, TheLargerInfoHeadersKeepTheirPaletteAfterThem) {
    // The palette starts at 14 + 108 = 122 or 14 + 124 = 138, so the loader has to use the size
    // stored in the header. With a fixed 40 it would take header fields for colours.
    for (uint32_t infoSize : {108u, 124u}) {
        tools::BmpFileWriter bmp(2, 1, 8, {1, 0});
        bmp.palette = {0x00FF00, 0x0000FF};
        bmp.infoHeaderSize = infoSize;
        Ptr<CImage> image = load(bmp.write());
        ASSERT_NE(image, nullptr) << infoSize;
        EXPECT_EQ(rgbaPixels(*image), (std::vector<uint32_t>{kBlue, kGreen})) << infoSize;
    }
}

TEST_F(CImageLoaderBMPTest, TopDownFilesAreNotFlipped) {
    tools::BmpFileWriter bmp(1, 2, 24, {0xFF0000, 0x0000FF});
    // A negative height marks such files in the BMP format. Two rows of different colours make a
    // wrong flip visible.
    bmp.topDown = true;
    Ptr<CImage> image = load(bmp.write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(rgbaPixels(*image), (std::vector<uint32_t>{kRed, kBlue}));
}

TEST_F(CImageLoaderBMPTest, SixteenBitPixelsGetTheirAlphaBitsForcedOn) {
    // Plain 16-bit pixels are X1R5G5B5; bit fields 555 leave the top bit to alpha, also forced.
    tools::BmpFileWriter plain(1, 1, 16, {0x7C00});
    Ptr<CImage> image = load(plain.write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixelFormat(), EPF_R5G5B5A1);
    // 0x7C00 has all five red bits set and the top bit clear, so opaque red can only come from
    // forcing alpha on.
    EXPECT_EQ(rgbaPixels(*image), (std::vector<uint32_t>{kRed}));

    tools::BmpFileWriter fields(1, 1, 16, {0x03E0});
    fields.compression = 3;
    fields.masks = {0x7C00, 0x03E0, 0x001F};
    image = load(fields.write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(rgbaPixels(*image), (std::vector<uint32_t>{kGreen}));

    // With 565 masks all 16 bits belong to colours, so there is no alpha bit to force and the
    // format stays EPF_R5G6B5. 0x07E0 is green at its maximum of 63, which reads back as 255.
    tools::BmpFileWriter r5g6b5(1, 1, 16, {0x07E0});
    r5g6b5.compression = 3;
    r5g6b5.masks = {0xF800, 0x07E0, 0x001F};
    image = load(r5g6b5.write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixelFormat(), EPF_R5G6B5);
    EXPECT_EQ(image->getPixel(0, 0), SColor(0, 255, 0, 255));
}

TEST_F(CImageLoaderBMPTest, ThirtyTwoBitAlphaIsForcedOnlyWhenAnAlphaMaskDiffers) {
    const std::vector<uint32_t> colourMasks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    // 0x40112233 splits into alpha 0x40, red 0x11, green 0x22 and blue 0x33. The three colour
    // masks cover 0x00FFFFFF and leave 0xFF000000 free; with no fourth mask the stored alpha is
    // kept.
    tools::BmpFileWriter stored(1, 1, 32, {0x40112233});
    stored.compression = 3;
    stored.masks = colourMasks;
    Ptr<CImage> image = load(stored.write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixelFormat(), EPF_B8G8R8A8);
    EXPECT_EQ(image->getPixel(0, 0), SColor(0x11, 0x22, 0x33, 0x40));

    // A fourth mask of 0 (no alpha in the file) differs from the free bits: alpha becomes opaque.
    tools::BmpFileWriter opaque = stored;
    opaque.masks.push_back(0);
    image = load(opaque.write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixel(0, 0), SColor(0x11, 0x22, 0x33, 0xFF));

    tools::BmpFileWriter alpha = stored;
    // This mask equals the free bits, so the stored 0x40 is kept again.
    alpha.masks.push_back(0xFF000000);
    image = load(alpha.write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixel(0, 0), SColor(0x11, 0x22, 0x33, 0x40));
}

TEST_F(CImageLoaderBMPTest, MasksThatNameNoFormatOfTheDepthAreRefused) {
    const struct {
        uint16_t bits;
        std::vector<uint32_t> masks;
    } cases[] = {
        {32, {0xF800, 0x07E0, 0x001F}}, // a 16-bit layout in 32-bit pixels
        {16, {0x000F, 0x00F0, 0x0F00}},
        {32, {0x0000FF00, 0x0000FF00, 0x000000FF}},
    };
    for (const auto& c : cases) {
        // Without this the second case would also see the first one's message and the exact
        // comparison would fail.
        sink->messages.clear();
        tools::BmpFileWriter bmp(1, 1, c.bits, {0});
        bmp.compression = 3;
        bmp.masks = c.masks;
        EXPECT_EQ(load(bmp.write()), nullptr);
        EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"BMP format not supported"}));
    }
}

TEST_F(CImageLoaderBMPTest, DamagedFilesGiveNoImage) {
    // The base of the variants: four rows of 12 bytes, 48 in all, after 54 header bytes. Each
    // variant changes its own copy.
    const tools::BmpFileWriter good(4, 4, 24, std::vector<uint32_t>(16));
    std::vector<std::pair<const char*, std::string>> cases;
    const auto variant = [&](const char* name, auto change) {
        tools::BmpFileWriter bmp = good;
        change(bmp);
        cases.emplace_back(name, bmp.write());
    };
    variant("data offset past the end", [](auto& b) { b.dataOffset = 5000; });
    // 20 falls within the 14 + 40 header bytes, where no pixels can start.
    variant("data offset inside the header", [](auto& b) { b.dataOffset = 20; });
    // 30 bytes hold two and a half of the four rows.
    variant("rows cut short", [](auto& b) { b.data = std::string(30, '\0'); });
    variant("zero width", [](auto& b) { b.width = 0; });
    variant("too wide", [](auto& b) {
        b.width = 100000;
        b.data = std::string(64, '\0');
    });
    variant("depth 7", [](auto& b) {
        b.bitsPerPixel = 7;
        b.data = std::string(64, '\0');
    });
    variant("run-length with 24 bits", [](auto& b) { b.compression = 1; });
    variant("bit fields without masks", [](auto& b) {
        b.bitsPerPixel = 32;
        b.compression = 3;
    });
    // 40 bytes end inside the info header, which runs to byte 54.
    cases.emplace_back("header cut short", good.write().substr(0, 40));
    cases.emplace_back("no magic", "XY" + good.write().substr(2));
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(load(bytes), nullptr) << name;
    }
}

TEST_F(CImageLoaderBMPTest, RecognisesItsNamesAndContent) {
    EXPECT_TRUE(loader->isALoadableFileExtension("a.bmp"));
    EXPECT_TRUE(loader->isALoadableFileExtension("A.BMP"));
    // Extensions match in all lower or all upper case, not mixed.
    EXPECT_FALSE(loader->isALoadableFileExtension("a.Bmp"));
    EXPECT_FALSE(loader->isALoadableFileExtension("a.png"));
    EXPECT_TRUE(loader->isALoadableFileFormat(imageFile("BM....", "x").get()));
    EXPECT_FALSE(loader->isALoadableFileFormat(imageFile("MB....", "x").get()));
    // The content check needs both magic bytes; what follows them is not examined, as the dots
    // above show.
    EXPECT_FALSE(loader->isALoadableFileFormat(imageFile("B", "x").get()));
    EXPECT_FALSE(loader->canLoadTexture());
    EXPECT_TRUE(loader->canLoadImage());
}

} // namespace
