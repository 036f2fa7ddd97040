/*
 * Decodes PNG files from memory and compares the raw bytes of the image, its pixel format and the
 * log text with fixed expectations. Small files are spelled out as byte strings, and one with an
 * extreme width comes from a PngFileWriter. The remaining tests cover files that are cut off or
 * are no PNG, where a null image and a particular message are expected, and the checks on names
 * and content.
 */
#include "vantor/video/CImageLoaderPNG.h"

#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/PngFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::imageBytes;
using vantor::testing::imageFile;
using vantor::testing::loggedTexts;

// Files whose image data is one stored (uncompressed) deflate block, so the filtered rows stand in the
// file as they are: signature, IHDR, (PLTE, tRNS,) IDAT, IEND, each chunk with its CRC.

// 2 x 2 RGBA 8-bit: red, half-transparent green / transparent blue, white.
const std::string
    kRgba2x2("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x02"
             "\x08\x06\x00\x00\x00\x72\xb6\x0d\x24\x00\x00\x00\x1d\x49\x44\x41\x54\x78\x01\x01\x12\x00\xed\xff"
             "\x00\xff\x00\x00\xff\x00\xff\x00\x80\x00\x00\x00\xff\x00\xff\xff\xff\xff\x3f\xd7\x08\x79\x12\x2a"
             "\xd9\x88\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
             86);

// 3 x 1 palette image of 2 bits: palette (10, 20, 30), (40, 50, 60), (70, 80, 90), transparency 255, 0,
// 128; indices 0, 1, 2.
const std::string
    kPalette2Bit("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x01"
                 "\x02\x03\x00\x00\x00\x66\x8e\xfc\x27\x00\x00\x00\x09\x50\x4c\x54\x45\x0a\x14\x1e\x28\x32\x3c\x46"
                 "\x50\x5a\x16\xac\x84\x74\x00\x00\x00\x03\x74\x52\x4e\x53\xff\x00\x80\xa9\x56\x73\x13\x00\x00\x00"
                 "\x0d\x49\x44\x41\x54\x78\x01\x01\x02\x00\xfd\xff\x00\x18\x00\x1a\x00\x19\x2f\xcc\xbb\x0f\x00\x00"
                 "\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                 106);

// 2 x 1 grey of 16 bits: 0x1234, 0xFFEE.
const std::string
    kGrey16("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01"
            "\x10\x00\x00\x00\x00\x81\xd9\xfc\x15\x00\x00\x00\x10\x49\x44\x41\x54\x78\x01\x01\x05\x00\xfa\xff"
            "\x00\x12\x34\xff\xee\x03\xd5\x02\x34\x8e\x53\xcc\x22\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
            "\x82",
            73);

class CImageLoaderPNGTest : public ::testing::Test {
protected:
    // The file name given here turns up in the messages for files that are no PNG, so changing it
    // breaks those comparisons.
    Ptr<CImage> load(const std::string& bytes) { return loader->loadImage(imageFile(bytes, "test.png").get()); }

    Ptr<CImageLoaderPNG> loader{new CImageLoaderPNG};
    vantor::testing::ScopedCapturingLogSink sink;
};

TEST_F(CImageLoaderPNGTest, DecodesFixedFiles) {
    const struct {
        const char* name;
        // A reference is enough because the strings it binds to are constants at namespace scope
        // and outlive the test.
        const std::string& file;
        E_PIXEL_FORMAT format;
        // Worked out by hand. The palette row is the byte 0x18, binary 00 01 10 00: indices 0, 1,
        // 2 and two padding bits. The transparency entries 255, 0 and 128 become alpha, hence an
        // RGBA format. Grey of 16 bits keeps its high byte, 0x1234 giving 0x12, repeated for three
        // channels. Transparent blue keeps its colour under alpha 0.
        std::string pixels;
    } cases[] = {
        {"RGBA", kRgba2x2, EPF_R8G8B8A8, std::string("\xff\0\0\xff\0\xff\0\x80\0\0\xff\0\xff\xff\xff\xff", 16)},
        {"2-bit palette with transparency", kPalette2Bit, EPF_R8G8B8A8,
         std::string("\x0a\x14\x1e\xff\x28\x32\x3c\x00\x46\x50\x5a\x80", 12)},
        {"16-bit grey", kGrey16, EPF_R8G8B8, std::string("\x12\x12\x12\xff\xff\xff", 6)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(loader->isALoadableFileFormat(imageFile(c.file, "x").get())) << c.name;
        Ptr<CImage> image = load(c.file);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->getPixelFormat(), c.format) << c.name;
        EXPECT_EQ(imageBytes(*image), c.pixels) << c.name;
    }
    EXPECT_TRUE(sink->messages.empty());
}

TEST_F(CImageLoaderPNGTest, ATruncatedFileIsAReadError) {
    // The image data runs from byte 41 to byte 70 (8 for the signature, 25 for IHDR, 8 for the
    // chunk's length and type), so a cut at 60 falls inside it, after a complete header.
    EXPECT_EQ(load(kRgba2x2.substr(0, 60)), nullptr);
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"PNG FATAL ERROR | Read Error"}));
}

TEST_F(CImageLoaderPNGTest, RefusesFilesThatAreNoPng) {
    // Four bytes are fewer than the 8 of the signature, so reading already fails. The next file is
    // long enough to read but does not match, which gives the other message.
    EXPECT_EQ(load("\x89PNG"), nullptr);
    EXPECT_EQ(load("GIF89a, not a png"), nullptr);
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"LOAD PNG: can't read file\n | test.png",
                                                            "LOAD PNG: not really a png\n | test.png"}));
    EXPECT_FALSE(loader->isALoadableFileFormat(imageFile("GIF89a, not a png", "x").get()));
}

TEST_F(CImageLoaderPNGTest, RefusesImagesLargerThanTheEngineDecodes) {
    // With a height of 1 the file stays small, so it is the width that gets it refused.
    tools::PngFileWriter wide(20000, 1, 0, 8, std::vector<uint16_t>(20000));
    EXPECT_EQ(load(wide.write()), nullptr);
    ASSERT_FALSE(sink->messages.empty());
    // Only the first message is fixed; more may follow it.
    EXPECT_EQ(sink->messages[0].text, "PNG FATAL ERROR");
}

TEST_F(CImageLoaderPNGTest, TakesNamesEndingInItsExtension) {
    EXPECT_TRUE(loader->isALoadableFileExtension("a.png"));
    // A dot in the directory does not matter, since only the end of the name counts; that is also
    // why "a.png.bak" fails. "png" fails for lack of the dot.
    EXPECT_TRUE(loader->isALoadableFileExtension("dir.x/A.PNG"));
    EXPECT_FALSE(loader->isALoadableFileExtension("a.png.bak"));
    EXPECT_FALSE(loader->isALoadableFileExtension("a.Png"));
    EXPECT_FALSE(loader->isALoadableFileExtension("png"));
    EXPECT_FALSE(loader->canLoadTexture());
}

} // namespace
