/*
 * These tests check the TGA loader on both of its paths, whole images and texture data, using
 * literal bytes for the basic layout and a file writer for the variations. The points that matter
 * are the row order, the stored blue, green, red order, run-length packets and the footer. Images
 * come out with 24-bit pixels reordered to red, green, blue, while textures are described in the
 * file's own order and converted only if the texture has another format. Refusals are checked by
 * their result and, where one is expected, by the exact log text.
 */
#include "vantor/video/CImageLoaderTGA.h"

#include "tests/support/MemoryTexture.h"
#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/TgaFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::imageBytes;
using vantor::testing::imageFile;
using vantor::testing::loggedTexts;
using vantor::testing::MemoryTexture;
using vantor::testing::rgbaPixels;

class CImageLoaderTGATest : public ::testing::Test {
protected:
    Ptr<CImage> load(const std::string& bytes) { return loader->loadImage(imageFile(bytes, "test.tga").get()); }

    // A failed header marks the test as failed but still returns the description, so tests that
    // expect a refusal call the loader directly.
    STextureDesc header(const std::string& bytes) {
        STextureDesc desc;
        EXPECT_TRUE(loader->loadTextureHeader(imageFile(bytes, "test.tga").get(), desc));
        return desc;
    }

    Ptr<CImageLoaderTGA> loader{new CImageLoaderTGA};
    vantor::testing::ScopedCapturingLogSink sink;
};

// Eight zero bytes, the 17 characters of the signature with its full stop, and a closing zero make
// 26. The length is given because the string would otherwise end at its first zero.
const std::string kFooter("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26);

TEST_F(CImageLoaderTGATest, ReadsA24BitFileByteForByte) {
    // 2 x 2, bottom row first (descriptor 0): blue, green / red, white, each stored blue, green, red.
    const std::string file = std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x02\0\x18\0", 18) +
                             std::string("\xFF\0\0\0\xFF\0\0\0\xFF\xFF\xFF\xFF", 12) + kFooter;
    Ptr<CImage> image = load(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixelFormat(), EPF_R8G8B8);
    // Two changes show here: the second stored row, red and white, comes first, and each pixel has
    // its first and third bytes swapped.
    EXPECT_EQ(imageBytes(*image), std::string("\xFF\0\0\xFF\xFF\xFF\0\0\xFF\0\xFF\0", 12));
    EXPECT_TRUE(loader->isALoadableFileFormat(imageFile(file, "x").get()));
}

TEST_F(CImageLoaderTGATest, ARunPacketRepeatsItsPixel) {
    // Type 10, 6 x 1, top-down: packet 0x85 and one pixel make six.
    const std::string file = std::string("\0\0\x0A\0\0\0\0\0\0\0\0\0\x06\0\x01\0\x18\x20", 18) + "\x85\x10\x20\x30";
    Ptr<CImage> image = load(file);
    ASSERT_NE(image, nullptr);
    std::string expected;
    for (int i = 0; i < 6; ++i) {
        expected += "\x30\x20\x10";
    }
    EXPECT_EQ(imageBytes(*image), expected);
}

TEST_F(CImageLoaderTGATest, RunLengthDataIsCutAtTheImagesEndAndMustFillIt) {
    // A raw packet of three pixels and a run of three fill 2 x 2, the last pixel dropped.
    tools::TgaFileWriter tga(2, 2, 32, {});
    tga.imageType = 10;
    // 0x02 announces three raw pixels, and 0x82 a run of three. Four pixels fill the image, so
    // only the first pixel of the run is used.
    std::string packets("\x02\x01\0\0\xFF\x02\0\0\xFF\x03\0\0\xFF\x82\x04\0\0\xFF", 18);
    const std::string file = tga.write().substr(0, 18) + packets + kFooter;
    Ptr<CImage> image = load(file);
    ASSERT_NE(image, nullptr);
    // These words hold alpha in the top byte and red in the lowest, so the stored blue of 1
    // appears as 0xFF010000.
    EXPECT_EQ(rgbaPixels(*image), (std::vector<uint32_t>{0xFF010000, 0xFF020000, 0xFF030000, 0xFF040000}));

    // Packets that end before the image is full give no image.
    EXPECT_EQ(load(tga.write().substr(0, 18) + packets.substr(0, 13)), nullptr);
}

TEST_F(CImageLoaderTGATest, EncodedAndPlainFilesOfEachDepthAgree) {
    for (uint8_t depth : {8, 16, 24, 32}) {
        tools::TgaFileWriter plain(5, 3, depth, {});
        // Plain 8-bit files use the greyscale type 3, deeper ones the colour type 2. The encoded
        // copy uses type 10 at every depth, 8 bits included.
        plain.imageType = depth == 8 ? 3 : 2;
        for (uint32_t i = 0; i < 15; ++i) {
            // The first six pixels are equal, one more than a row of five, which gives the encoder
            // a run; the others differ, from 0x66666666 to 0xEEEEEEEE.
            plain.pixels.push_back(i < 6 ? 0x8040C0FF : i * 0x01010101u * 17);
        }
        tools::TgaFileWriter encoded = plain;
        encoded.imageType = 10;
        Ptr<CImage> a = load(plain.write());
        Ptr<CImage> b = load(encoded.write());
        // The conversion to int makes the depth print as a number rather than as a character.
        ASSERT_NE(a, nullptr) << int{depth};
        ASSERT_NE(b, nullptr) << int{depth};
        EXPECT_EQ(a->getPixelFormat(),
                  (std::vector<E_PIXEL_FORMAT>{EPF_L8, EPF_A1R5G5B5, EPF_R8G8B8, EPF_B8G8R8A8}[depth / 8 - 1]));
        EXPECT_EQ(imageBytes(*a), imageBytes(*b)) << int{depth};
    }
}

TEST_F(CImageLoaderTGATest, RowsAreFlippedUnlessStoredTopDown) {
    tools::TgaFileWriter tga(1, 2, 24, {0x0000FF, 0xFF0000});
    // Only bit 0x20 differs between the two descriptors, and it alone decides the row order. The
    // blue pixel is stored first, so it ends up in the lower row here and in the upper row below.
    tga.descriptor = 0x08;
    Ptr<CImage> bottomUp = load(tga.write());
    ASSERT_NE(bottomUp, nullptr);
    EXPECT_EQ(rgbaPixels(*bottomUp), (std::vector<uint32_t>{0xFF0000FF, 0xFFFF0000}));
    tga.descriptor = 0x28;
    Ptr<CImage> topDown = load(tga.write());
    ASSERT_NE(topDown, nullptr);
    EXPECT_EQ(rgbaPixels(*topDown), (std::vector<uint32_t>{0xFFFF0000, 0xFF0000FF}));
}

TEST_F(CImageLoaderTGATest, SkipsTheImageIdAndColourMap) {
    tools::TgaFileWriter tga(1, 1, 32, {0x11223344});
    // The id takes 11 bytes and the colour map 4 x 3 = 12, so the pixel starts 23 bytes after the
    // 18-byte header. The map is skipped, not used: the pixel keeps its own colour.
    tga.imageId = "an image id";
    tga.colorMapType = 1;
    tga.colorMapLength = 4;
    tga.colorMapEntrySize = 24;
    Ptr<CImage> image = load(tga.write());
    ASSERT_NE(image, nullptr);
    // The writer takes alpha in the top byte, so 0x11223344 reads back as red 0x22, green 0x33,
    // blue 0x44 and alpha 0x11.
    EXPECT_EQ(image->getPixel(0, 0), SColor(0x22, 0x33, 0x44, 0x11));
}

TEST_F(CImageLoaderTGATest, AFileWithoutFooterLoadsButIsNotRecognisedByContent) {
    tools::TgaFileWriter tga(1, 1, 32, {0xFFFFFFFF});
    tga.footer = false;
    EXPECT_NE(load(tga.write()), nullptr);
    EXPECT_FALSE(loader->isALoadableFileFormat(imageFile(tga.write(), "x").get()));
    // Five bytes are fewer than a footer, and the check must answer no rather than fail.
    EXPECT_FALSE(loader->isALoadableFileFormat(imageFile("short", "x").get()));
}

TEST_F(CImageLoaderTGATest, RefusesOtherTypesAndDepthsWithTheirMessages) {
    tools::TgaFileWriter mapped(1, 1, 8, {0});
    mapped.imageType = 1;
    EXPECT_EQ(load(mapped.write()), nullptr);
    // The depth is refused on both paths with the same text, which is why that message is expected
    // twice after the one about the type.
    tools::TgaFileWriter deep(1, 1, 15, {0});
    EXPECT_EQ(load(deep.write()), nullptr);
    STextureDesc desc;
    EXPECT_FALSE(loader->loadTextureHeader(imageFile(deep.write(), "test.tga").get(), desc));
    EXPECT_EQ(loggedTexts(*sink),
              (std::vector<std::string>{"Unsupported TGA file type | test.tga", "Unsupported TGA format | test.tga",
                                        "Unsupported TGA format | test.tga"}));
}

TEST_F(CImageLoaderTGATest, DamagedFilesGiveNoImage) {
    tools::TgaFileWriter tga(4, 4, 32, std::vector<uint32_t>(16));
    const std::string good = tga.write();
    // 40 of the 64 pixel bytes remain.
    EXPECT_EQ(load(good.substr(0, 18 + 40)), nullptr) << "pixels cut short";
    EXPECT_EQ(load(good.substr(0, 10)), nullptr) << "header cut short";
    std::string zero = good;
    // Width is in bytes 12 and 13 and height in 14 and 15, low byte first.
    zero[12] = zero[13] = 0;
    EXPECT_EQ(load(zero), nullptr) << "zero width";
    std::string huge = good;
    huge[12] = huge[13] = '\xFF';
    huge[14] = huge[15] = '\xFF';
    // Run-length type: the length of the encoded data does not follow from the dimensions. At four
    // bytes a pixel the image would need 17,179,344,900 bytes, more than 32 bits can hold.
    huge[2] = 10;
    EXPECT_EQ(load(huge), nullptr) << "65535 x 65535 run-length";
}

TEST_F(CImageLoaderTGATest, DescribesTexturesInTheFilesOwnChannelOrder) {
    const struct {
        uint8_t depth;
        E_PIXEL_FORMAT format;
    } cases[] = {{8, EPF_L8}, {16, EPF_A1R5G5B5}, {24, EPF_B8G8R8}, {32, EPF_B8G8R8A8}};
    for (const auto& c : cases) {
        tools::TgaFileWriter tga(3, 2, c.depth, std::vector<uint32_t>(6));
        const STextureDesc desc = header(tga.write());
        EXPECT_EQ(desc.format, c.format);
        EXPECT_EQ(desc.width, 3u);
        EXPECT_EQ(desc.height, 2u);
        EXPECT_EQ(desc.type, ETT_2D);
        EXPECT_FALSE(desc.hasMipmaps);
    }
    EXPECT_TRUE(loader->canLoadTexture());
}

TEST_F(CImageLoaderTGATest, ReadsTextureDataFlippedOrDecodedIntoTheTexture) {
    // Bottom-up rows are flipped even when the texture has the file's format.
    for (uint8_t type : {2, 10}) {
        // The four bytes of a pixel are equal, so only the row order can change the result. The
        // two equal pixels of the first stored row give the encoded variant a run.
        tools::TgaFileWriter tga(2, 2, 32, {0x01010101, 0x01010101, 0x02020202, 0x03030303});
        tga.imageType = type;
        tga.descriptor = 0x08;
        const std::string file = tga.write();
        const STextureDesc desc = header(file);
        Ptr<MemoryTexture> texture(new MemoryTexture(desc));
        ASSERT_TRUE(loader->loadTextureData(imageFile(file, "test.tga").get(), texture.get(), desc)) << int{type};
        const std::vector<uint8_t> expected = {2, 2, 2, 2, 3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(texture->level(0, 0), expected) << int{type};
        // The texture is new for each type, so one lock and one unlock show that the whole level
        // is written in a single pass.
        EXPECT_EQ(texture->locks, 1);
        EXPECT_EQ(texture->unlocks, 1);
    }
}

TEST_F(CImageLoaderTGATest, ConvertsTextureDataToTheTexturesFormat) {
    tools::TgaFileWriter tga(1, 1, 24, {0x112233});
    tga.descriptor = 0x20;
    const std::string file = tga.write();
    STextureDesc desc = header(file);
    STextureDesc textureDesc = desc;
    textureDesc.format = EPF_R8G8B8A8;
    Ptr<MemoryTexture> texture(new MemoryTexture(textureDesc));
    // The description still names the file's format, while the texture has its own. The loader
    // must go by the texture, swap red and blue and fill in an alpha of 255.
    ASSERT_TRUE(loader->loadTextureData(imageFile(file, "test.tga").get(), texture.get(), desc));
    EXPECT_EQ(texture->level(0, 0), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xFF}));
}

TEST_F(CImageLoaderTGATest, RefusesASmallerTexture) {
    tools::TgaFileWriter tga(4, 4, 32, std::vector<uint32_t>(16));
    const std::string file = tga.write();
    STextureDesc desc = header(file);
    // A TGA file holds a single size, so there is no smaller level to read for a 2 x 2 texture.
    desc.width = 2;
    desc.height = 2;
    Ptr<MemoryTexture> texture(new MemoryTexture(desc));
    EXPECT_FALSE(loader->loadTextureData(imageFile(file, "test.tga").get(), texture.get(), desc));
    EXPECT_EQ(loggedTexts(*sink),
              (std::vector<std::string>{"TGA Format does not support loading of low res mipmap | test.tga"}));
}

TEST_F(CImageLoaderTGATest, RecognisesItsNames) {
    EXPECT_TRUE(loader->isALoadableFileExtension("a.tga"));
    EXPECT_TRUE(loader->isALoadableFileExtension("A.TGA"));
    // The ending counts even when more text follows it, and it matches in all lower or all upper
    // case but not mixed.
    EXPECT_TRUE(loader->isALoadableFileExtension("a.tga.bak"));
    EXPECT_FALSE(loader->isALoadableFileExtension("a.Tga"));
}

} // namespace
