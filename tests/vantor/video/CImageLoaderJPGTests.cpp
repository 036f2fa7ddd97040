#include "vantor/video/CImageLoaderJPG.h"

#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/JpegFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::imageBytes;
using vantor::testing::imageFile;

// An 8 x 8 greyscale baseline JPEG worked out by hand: all quantisers 1, a DC Huffman table whose only
// code "0" stands for magnitude category 7, an AC table whose only code "0" is end-of-block. The scan is
// one block: DC code, the 7 bits of 80 (1010000), end of block, padded with ones: 0x50 0x7F. A block of
// DC 80 alone decodes to 80 / 8 + 128 = 138 in every pixel.
std::string handMadeJpeg() {
    std::string file("\xFF\xD8"
                     "\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                     "\xFF\xDB\x00\x43\x00",
                     25);
    file += std::string(64, '\x01');
    file += std::string("\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00", 13);
    file += std::string("\xFF\xC4\x00\x14\x00\x01", 6) + std::string(15, '\0') + "\x07";
    file += std::string("\xFF\xC4\x00\x14\x10\x01", 6) + std::string(15, '\0') + std::string(1, '\0');
    file += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    file += "\x50\x7F\xFF\xD9";
    return file;
}

// A smooth 64 x 48 colour image.
tools::JpegFileWriter gradient() {
    tools::JpegFileWriter jpeg(64, 48, 3, {});
    for (uint32_t y = 0; y < 48; ++y) {
        for (uint32_t x = 0; x < 64; ++x) {
            jpeg.samples.push_back(static_cast<uint8_t>(x * 4));
            jpeg.samples.push_back(static_cast<uint8_t>(y * 5));
            jpeg.samples.push_back(static_cast<uint8_t>(128));
        }
    }
    return jpeg;
}

class CImageLoaderJPGTest : public ::testing::Test {
protected:
    Ptr<CImage> load(const std::string& bytes) { return loader->loadImage(imageFile(bytes, "test.jpg").get()); }

    Ptr<CImageLoaderJPG> loader{new CImageLoaderJPG};
    vantor::testing::ScopedCapturingLogSink sink;
};

TEST_F(CImageLoaderJPGTest, DecodesAHandMadeFile) {
    const std::string file = handMadeJpeg();
    ASSERT_EQ(file.size(), 160u);
    EXPECT_TRUE(loader->isALoadableFileFormat(imageFile(file, "x").get()));
    Ptr<CImage> image = load(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixelFormat(), EPF_R8G8B8);
    EXPECT_EQ(image->getDimension(), (core::dimension2d<uint32_t>(8, 8)));
    EXPECT_EQ(imageBytes(*image), std::string(8 * 8 * 3, '\x8A'));
    EXPECT_TRUE(sink->messages.empty());
}

TEST_F(CImageLoaderJPGTest, AFileThatEndsEarlyDecodesAsFarAsItGoes) {
    const std::string whole = gradient().write();
    Ptr<CImage> full = load(whole);
    ASSERT_NE(full, nullptr);
    // Cut inside the scan: after the start-of-scan marker.
    const std::size_t scan = whole.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    const std::size_t data = whole.size() - scan;
    for (std::size_t cut : {whole.size() - 2, scan + data * 3 / 4, scan + data / 2}) {
        Ptr<CImage> image = load(whole.substr(0, cut));
        ASSERT_NE(image, nullptr) << cut;
        EXPECT_EQ(image->getDimension(), full->getDimension());
        EXPECT_EQ(imageBytes(*image).substr(0, 64 * 3), imageBytes(*full).substr(0, 64 * 3))
            << "the first row, cut at " << cut;
    }
}

TEST_F(CImageLoaderJPGTest, DamagedFilesGiveNoImage) {
    std::string header = handMadeJpeg();
    EXPECT_EQ(load(header.substr(0, 30)), nullptr) << "no frame before the data ends";
    ASSERT_FALSE(sink->messages.empty());
    EXPECT_EQ(sink->messages.back().text, "JPEG FATAL ERROR");

    sink->messages.clear();
    EXPECT_EQ(load("not a jpeg at all"), nullptr);
    EXPECT_EQ(sink->messages.size(), 1u);

    // A frame wider than 21845 pixels (rows of more than 65535 bytes) is refused before the library allocates
    // for it; as tall a frame decodes (its one block of data ends early, which the library reports).
    std::string wide = handMadeJpeg();
    wide[20 + 69 + 7] = '\x55';
    wide[20 + 69 + 8] = '\x56'; // width 0x5556 = 21846
    sink->messages.clear();
    EXPECT_EQ(load(wide), nullptr);
    EXPECT_EQ(vantor::testing::loggedTexts(*sink), (std::vector<std::string>{"JPEG FATAL ERROR | image too large"}));
    std::string tall = handMadeJpeg();
    tall[20 + 69 + 5] = '\x55';
    tall[20 + 69 + 6] = '\x55'; // height 0x5555 = 21845
    const Ptr<CImage> image = load(tall);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDimension(), (core::dimension2d<uint32_t>(8, 21845)));
    EXPECT_EQ(load(""), nullptr);
}

TEST_F(CImageLoaderJPGTest, RecognisesJfifContentAndJpgNames) {
    std::string exif = handMadeJpeg();
    exif.replace(6, 4, "Exif");
    EXPECT_FALSE(loader->isALoadableFileFormat(imageFile(exif, "x").get()));
    EXPECT_NE(load(exif), nullptr) << "loaded by its name all the same";
    EXPECT_TRUE(loader->isALoadableFileExtension("a.jpg"));
    EXPECT_TRUE(loader->isALoadableFileExtension("A.JPG"));
    EXPECT_FALSE(loader->isALoadableFileExtension("a.jpeg"));
    EXPECT_FALSE(loader->isALoadableFileFormat(imageFile("\xFF\xD8\xFF\xE0", "x").get()));
    EXPECT_FALSE(loader->canLoadTexture());
}

} // namespace
