/*
 * Checks the TGA, PNG and JPEG writers by writing small images to files held in memory. Where the
 * layout is fixed, as with TGA headers and footers, the bytes themselves are compared; elsewhere
 * the output goes back through the matching loader and both images are compared as RGBA words,
 * with a tolerance for JPEG. Failures are provoked with formats a writer refuses or with a file
 * that cuts writes short. The fixture builds new writers and a new log sink for each test, so
 * messages do not carry over.
 */
#include "vantor/video/CImageLoaderJPG.h"
#include "vantor/video/CImageLoaderPNG.h"
#include "vantor/video/CImageLoaderTGA.h"
#include "vantor/video/CImageWriterJPG.h"
#include "vantor/video/CImageWriterPNG.h"
#include "vantor/video/CImageWriterTGA.h"

#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/StringWriteFile.h"
#include "vantor/video/SPixelFormatDesc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::imageFile;
using vantor::testing::loggedTexts;
using vantor::testing::rgbaPixels;

// A write file that takes at most `perCall` bytes of each write.
class ShortWriteFile : public tools::StringWriteFile {
public:
    explicit ShortWriteFile(int32_t perCall) : m_perCall(perCall) {}
    int32_t write(const void* buffer, int32_t count) override {
        // The limit holds for each call, not for the file as a whole, so a small write after a
        // shortened one still goes through complete.
        return StringWriteFile::write(buffer, std::min(count, m_perCall));
    }

private:
    int32_t m_perCall;
};

// Copies the shorter of the two sizes, so neither buffer is overrun. Text passed as a plain
// literal ends at its first zero byte, so pixel bytes given that way must not contain one.
Ptr<CImage> imageFromText(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, const std::string& bytes) {
    Ptr<CImage> image(new CImage(format, {width, height}));
    std::memcpy(image->getData(), bytes.data(), std::min<std::size_t>(bytes.size(), image->getDataSize()));
    return image;
}

// A width x height image of the format whose bytes count up.
Ptr<CImage> countingImage(E_PIXEL_FORMAT format, uint32_t width, uint32_t height) {
    Ptr<CImage> image(new CImage(format, {width, height}));
    auto* bytes = static_cast<uint8_t*>(image->getData());
    for (uint32_t i = 0; i < image->getDataSize(); ++i) {
        // 37 is odd, so 256 consecutive bytes are all different: 11, 48, 85 and so on, wrapping at
        // 256. Swapped channels or rows therefore show in a comparison.
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    return image;
}

std::string written(const IImageWriter& writer, CImage* image, uint32_t parameter = 0) {
    Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_TRUE(writer.writeImage(file.get(), image, parameter));
    return file->getBytes();
}

// The length is given because the text starts with zero bytes and would otherwise be taken as
// empty. The 26 bytes are two 4-byte offsets, both 0, the 16-letter signature, a full stop and a
// closing zero.
const std::string kTgaFooter("\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0", 26);

class ImageWriterTest : public ::testing::Test {
protected:
    Ptr<CImageWriterTGA> tga{new CImageWriterTGA};
    Ptr<CImageWriterPNG> png{new CImageWriterPNG};
    Ptr<CImageWriterJPG> jpg{new CImageWriterJPG};
    vantor::testing::ScopedCapturingLogSink sink;
};

TEST_F(ImageWriterTest, TgaFilesAreTopDownWithTheVersionTwoFooter) {
    // 2 x 1 R8G8B8: a 24-bit file (descriptor 0x20) of blue, green, red pixels.
    Ptr<CImage> rgb = imageFromText(EPF_R8G8B8, 2, 1, "\x01\x02\x03\x04\x05\x06");
    // In the 18-byte header, byte 2 is the type (uncompressed colour), bytes 12 to 15 hold width 2
    // and height 1 in little-endian order, and 0x18 is 24 bits per pixel.
    EXPECT_EQ(written(*tga, rgb.get()), std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x02\0\x01\0\x18\x20", 18) +
                                            "\x03\x02\x01\x06\x05\x04" + kTgaFooter);

    // L8 is neither 24 nor 16 bits: a 32-bit B8G8R8A8 file with descriptor 0x28.
    Ptr<CImage> grey = imageFromText(EPF_L8, 1, 1, "\x7F");
    const std::string greyFile = written(*tga, grey.get());
    EXPECT_EQ(greyFile.substr(16, 2), "\x20\x28");
    // The single grey value is repeated in blue, green and red, and alpha is filled in as opaque.
    EXPECT_EQ(greyFile.substr(18, 4), "\x7F\x7F\x7F\xFF");

    Ptr<CImage> packed = imageFromText(EPF_R5G6B5, 1, 1, "\xFF\xFF");
    const std::string packedFile = written(*tga, packed.get());
    // R5G6B5 is written at 16 bits; descriptor 0x21 means top-down with one alpha bit. White reads
    // the same in either layout, so all bits stay set.
    EXPECT_EQ(packedFile.substr(16, 4), "\x10\x21\xFF\xFF");
}

TEST_F(ImageWriterTest, TgaFilesLoadBack) {
    Ptr<CImage> image = countingImage(EPF_R8G8B8A8, 5, 3);
    Ptr<CImageLoaderTGA> loader(new CImageLoaderTGA);
    Ptr<CImage> loaded = loader->loadImage(imageFile(written(*tga, image.get()), "back.tga").get());
    ASSERT_NE(loaded, nullptr);
    // Compared as RGBA words rather than raw bytes, so the loader is free to choose a different
    // pixel format.
    EXPECT_EQ(rgbaPixels(*loaded), rgbaPixels(*image));
}

TEST_F(ImageWriterTest, ATgaWriteThatFallsShortFailsAndStillEndsWithTheFooter) {
    Ptr<CImage> image = countingImage(EPF_R8G8B8A8, 32, 2);
    // 40 bytes are enough for the 18-byte header and the 26-byte footer but not for a row of 32 x
    // 4 = 128 bytes.
    Ptr<ShortWriteFile> file(new ShortWriteFile(40));
    EXPECT_FALSE(tga->writeImage(file.get(), image.get()));
    // One cut row and no second one: the writer stops at the first short row, then still adds the
    // footer.
    EXPECT_EQ(file->getBytes().size(), 18u + 40u + 26u);
    EXPECT_EQ(file->getBytes().substr(18 + 40), kTgaFooter);

    Ptr<CImage> dxt(new CImage(EPF_COMPRESSED_RGBA_S3TC_DXT1, {4, 4}));
    EXPECT_FALSE(tga->writeImage(file.get(), dxt.get()));
}

TEST_F(ImageWriterTest, PngFilesCarryEachFormatsChannelsInPngOrder) {
    Ptr<CImageLoaderPNG> loader(new CImageLoaderPNG);
    for (E_PIXEL_FORMAT format : {EPF_L8, EPF_A8L8, EPF_L8A8, EPF_R5G6B5, EPF_A4R4G4B4, EPF_A1R5G5B5, EPF_R8G8B8,
                                  EPF_B8G8R8, EPF_A8R8G8B8, EPF_B8G8R8A8, EPF_R8G8B8A8, EPF_A8B8G8R8, EPF_A8}) {
        Ptr<CImage> image = countingImage(format, 3, 2);
        Ptr<CImage> loaded = loader->loadImage(imageFile(written(*png, image.get()), "back.png").get());
        ASSERT_NE(loaded, nullptr) << getPixelFormatName(format);
        EXPECT_EQ(rgbaPixels(*loaded), rgbaPixels(*image)) << getPixelFormatName(format);
    }
    // 16-bit grey is stored big-endian: its high byte survives the loader's cut to 8 bits.
    Ptr<CImage> deep = imageFromText(EPF_L16, 2, 1, "\x34\x12\xEE\xFF");
    Ptr<CImage> loaded = loader->loadImage(imageFile(written(*png, deep.get()), "back.png").get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(vantor::testing::imageBytes(*loaded), "\x12\x12\x12\xFF\xFF\xFF");
    EXPECT_TRUE(sink->messages.empty());
}

TEST_F(ImageWriterTest, PngRefusesFormatsWithoutFixedChannelsAndReportsWriteErrors) {
    Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    Ptr<CImage> dxt(new CImage(EPF_COMPRESSED_RGBA_S3TC_DXT1, {4, 4}));
    EXPECT_FALSE(png->writeImage(file.get(), dxt.get()));
    Ptr<CImage> floats(new CImage(EPF_RGBA16F, {1, 1}));
    EXPECT_FALSE(png->writeImage(file.get(), floats.get()));
    EXPECT_EQ(loggedTexts(*sink),
              (std::vector<std::string>{"PGNWriter: can only handle fixed bit width RGB/L+A formats",
                                        "PGNWriter: can only handle fixed bit width RGB/L+A formats"}));
    EXPECT_FALSE(png->writeImage(nullptr, dxt.get()));

    // Drops the refusals checked above, and whatever the null file may have logged, so the next
    // comparison sees only the write error.
    sink->messages.clear();
    // A limit of 0 makes the very first write fall short.
    Ptr<ShortWriteFile> full(new ShortWriteFile(0));
    EXPECT_FALSE(png->writeImage(full.get(), countingImage(EPF_R8G8B8, 4, 4).get()));
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"PNG FATAL ERROR | Write Error"}));
}

TEST_F(ImageWriterTest, JpegFilesDecodeCloseToTheImage) {
    Ptr<CImage> image(new CImage(EPF_B8G8R8A8, {16, 16}));
    auto* bytes = static_cast<uint8_t*>(image->getData());
    for (uint32_t i = 0; i < 256; ++i) {
        // Blue rises by 8 per column and red by 8 per row, to 120 at most, with green constant.
        // Gradients this gentle lose little in JPEG, and a swap of red and blue would still exceed
        // the tolerance.
        bytes[i * 4] = static_cast<uint8_t>(i % 16 * 8);
        bytes[i * 4 + 1] = 100;
        bytes[i * 4 + 2] = static_cast<uint8_t>(i / 16 * 8);
        bytes[i * 4 + 3] = 255;
    }
    Ptr<CImageLoaderJPG> loader(new CImageLoaderJPG);
    Ptr<CImage> loaded = loader->loadImage(imageFile(written(*jpg, image.get(), 95), "back.jpg").get());
    ASSERT_NE(loaded, nullptr);
    const std::vector<uint32_t> expected = rgbaPixels(*image);
    const std::vector<uint32_t> actual = rgbaPixels(*loaded);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Only the three colour channels are compared, since JPEG stores no alpha.
        for (int channel = 0; channel < 3; ++channel) {
            const int a = static_cast<int>((actual[i] >> (8 * channel)) & 0xFF);
            const int e = static_cast<int>((expected[i] >> (8 * channel)) & 0xFF);
            ASSERT_NEAR(a, e, 12) << "pixel " << i << " channel " << channel;
        }
    }
}

TEST_F(ImageWriterTest, JpegQualityZeroMeansSeventyFive) {
    Ptr<CImage> image = countingImage(EPF_R8G8B8, 24, 8);
    EXPECT_EQ(written(*jpg, image.get(), 0), written(*jpg, image.get(), 75));
    // Shows that the parameter really changes the output; without this, a writer that ignored it
    // would pass the line above.
    EXPECT_NE(written(*jpg, image.get(), 0), written(*jpg, image.get(), 30));
}

TEST_F(ImageWriterTest, JpegRefusesCompressedImagesAndEndsFailedWrites) {
    Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    Ptr<CImage> dxt(new CImage(EPF_COMPRESSED_RGBA_S3TC_DXT1, {4, 4}));
    EXPECT_FALSE(jpg->writeImage(file.get(), dxt.get()));
    // The refusal has to come before anything is written, leaving the file empty.
    EXPECT_TRUE(file->getBytes().empty());
    Ptr<ShortWriteFile> full(new ShortWriteFile(100));
    EXPECT_FALSE(jpg->writeImage(full.get(), countingImage(EPF_R8G8B8, 64, 64).get()));
}

TEST_F(ImageWriterTest, EachWriterTakesItsNames) {
    const struct {
        // Borrowed from the fixture's members, which outlive the table.
        const IImageWriter* writer;
        const char* name;
        bool taken;
    } cases[] = {
        {jpg.get(), "a.jpg", true},     {jpg.get(), "a.jpeg", true},     {jpg.get(), "a.JPG", true},
        {jpg.get(), "a.JPEG", true},    {jpg.get(), "a.jpg.bak", false}, {jpg.get(), "a.Jpg", false},
        {png.get(), "a.png", true},     {png.get(), "a.PNG", true},      {png.get(), "a.png.bak", true},
        {png.get(), "a.Png", false},    {tga.get(), "a.tga", true},      {tga.get(), "a.TGA", true},
        {tga.get(), "a.tga.bak", true}, {tga.get(), "a.bmp", false},
    };
    for (const auto& c : cases) {
        // The JPEG writer wants its extension at the end of the name, while PNG and TGA accept it
        // further in, as in a.png.bak. Mixed case such as a.Png is refused.
        EXPECT_EQ(c.writer->isWriteableFileExtension(c.name), c.taken) << c.name;
    }
    EXPECT_FALSE(tga->writeTexture(nullptr, nullptr));
}

} // namespace
