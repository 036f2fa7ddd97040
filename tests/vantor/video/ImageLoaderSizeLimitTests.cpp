/*
 * Checks that the image loaders compare the memory a decode needs with their size limit and refuse
 * larger images with a log line that names the numbers. The tests build small files in memory with
 * the writers, set the limit to exactly the needed bytes and then to one less, and compare the
 * outcome and the message. Full image loads, texture headers and progressive JPEG files are
 * covered separately, because they count different amounts for the same picture size.
 */
#include "vantor/video/CImageLoaderBMP.h"
#include "vantor/video/CImageLoaderDDS.h"
#include "vantor/video/CImageLoaderJPG.h"
#include "vantor/video/CImageLoaderPNG.h"
#include "vantor/video/CImageLoaderPVR.h"
#include "vantor/video/CImageLoaderTGA.h"

#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/BmpFileWriter.h"
#include "tools/vantor/DdsFileWriter.h"
#include "tools/vantor/JpegFileWriter.h"
#include "tools/vantor/PngFileWriter.h"
#include "tools/vantor/PvrFileWriter.h"
#include "tools/vantor/TgaFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::imageFile;
using vantor::testing::loggedTexts;

// The sides differ, so a message with width and height exchanged would not match. Both are
// multiples of 4, which gives the DXT5 file 16 x 12 whole blocks.
constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;

// Both kinds of file get the same samples, so only the coding differs between them. Each pixel
// adds three: a ramp that wraps every 256 pixels, the row number (i / 64, at most 47) and a
// constant.
tools::JpegFileWriter smoothJpeg(bool progressive) {
    tools::JpegFileWriter jpeg(kWidth, kHeight, 3, {});
    jpeg.progressive = progressive;
    for (uint32_t i = 0; i < kWidth * kHeight; ++i) {
        jpeg.samples.insert(jpeg.samples.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i / 64), 128});
    }
    return jpeg;
}

// Has to match the loaders' text character for character, since the tests compare whole lines.
std::string limitMessage(const char* name, uint32_t width, uint32_t height, uint64_t bytes, uint64_t limit) {
    return "loading " + std::string(name) + ": a " + std::to_string(width) + " x " + std::to_string(height) +
           " image needs " + std::to_string(bytes) + " bytes, more than the " + std::to_string(limit) + " allowed";
}

TEST(ImageLoaderSizeLimit, EveryLoaderRefusesAnImageLargerThanItsLimitBeforeDecoding) {
    // One 64 x 48 file per loader and the bytes its decode takes: the pixels (and for BMP and TGA what they are
    // converted through). At that limit the file loads; one byte below, it is refused with a line that says so.
    const std::vector<uint32_t> pixels(kWidth * kHeight, 0xFF336699);
    tools::PngFileWriter png(kWidth, kHeight, 2, 8, std::vector<uint16_t>(kWidth * kHeight * 3, 90));
    // The limit counts the compressed blocks as they are stored: 16 x 12 blocks of 16 bytes are
    // 3072 bytes, not the 12288 of unpacked 32-bit pixels.
    tools::DdsFileWriter dds(kWidth, kHeight, std::string(16 * 12 * 16, '\x5A'));
    dds.pixelFormatFlags = 0x4;
    dds.fourCC = "DXT5";
    // The expected bytes depend on the loader: 9216 for JPEG and PNG at three bytes a pixel, 12288
    // for BMP although its file has 24 bits a pixel, and 24576 for TGA, which counts its 32-bit
    // pixels twice.
    const struct {
        const char* name;
        Ptr<IImageLoader> loader;
        std::string file;
        uint64_t bytes;
    } cases[] = {
        {"a.jpg", Ptr<IImageLoader>(new CImageLoaderJPG), smoothJpeg(false).write(), kWidth * kHeight * 3},
        {"a.png", Ptr<IImageLoader>(new CImageLoaderPNG), png.write(), kWidth * kHeight * 3},
        {"a.bmp", Ptr<IImageLoader>(new CImageLoaderBMP),
         tools::BmpFileWriter(kWidth, kHeight, 24, std::vector<uint32_t>(kWidth * kHeight, 0x336699)).write(),
         kWidth * kHeight * 4},
        {"a.tga", Ptr<IImageLoader>(new CImageLoaderTGA), tools::TgaFileWriter(kWidth, kHeight, 32, pixels).write(),
         2 * kWidth * kHeight * 4},
        {"a.pvr", Ptr<IImageLoader>(new CImageLoaderPVR),
         tools::PvrFileWriter(kWidth, kHeight, 18, std::string(kWidth * kHeight * 4, '\x11')).write(),
         kWidth * kHeight * 4},
        {"a.dds", Ptr<IImageLoader>(new CImageLoaderDDS), dds.write(), 16 * 12 * 16},
    };
    for (const auto& c : cases) {
        vantor::testing::ScopedCapturingLogSink sink;
        c.loader->setDecodedSizeLimit(c.bytes);
        EXPECT_NE(c.loader->loadImage(imageFile(c.file, c.name).get()), nullptr) << c.name;
        // Drops whatever the successful load may have logged, so that the check below sees only
        // the refused one.
        sink->messages.clear();
        // The same loader object is used again, so the limit has to be read at each load.
        c.loader->setDecodedSizeLimit(c.bytes - 1);
        EXPECT_EQ(c.loader->loadImage(imageFile(c.file, c.name).get()), nullptr) << c.name;
        ASSERT_FALSE(sink->messages.empty()) << c.name;
        // Only the last line is compared; a loader may log other lines before it.
        EXPECT_EQ(loggedTexts(*sink).back(), limitMessage(c.name, kWidth, kHeight, c.bytes, c.bytes - 1));
    }
}

TEST(ImageLoaderSizeLimit, TextureLoadersRefuseATextureLargerThanTheirLimit) {
    // The texture a header describes is made before its data is read: its size counts.
    tools::PvrFileWriter cube(16, 16, 18 | 0x1000, std::string(6 * 16 * 16 * 4, '\x22'));
    cube.surfaceCount = 6;
    tools::DdsFileWriter dds(kWidth, kHeight, std::string(kWidth * kHeight * 4, '\x33'));
    dds.pixelFormatFlags = 0x41;
    dds.redMask = 0xFF;
    dds.greenMask = 0xFF00;
    dds.blueMask = 0xFF0000;
    dds.alphaMask = 0xFF000000;
    // The TGA texture counts 12288 bytes here, half of what loadImage() needs for a file of the
    // same size and depth, because only the texture itself is counted.
    const struct {
        const char* name;
        Ptr<IImageLoader> loader;
        std::string file;
        uint32_t width, height;
        uint64_t bytes;
    } cases[] = {
        {"c.pvr", Ptr<IImageLoader>(new CImageLoaderPVR), cube.write(), 16, 16, 6 * 16 * 16 * 4},
        {"t.dds", Ptr<IImageLoader>(new CImageLoaderDDS), dds.write(), kWidth, kHeight, kWidth * kHeight * 4},
        {"t.tga", Ptr<IImageLoader>(new CImageLoaderTGA),
         tools::TgaFileWriter(kWidth, kHeight, 32, std::vector<uint32_t>(kWidth * kHeight, 7)).write(), kWidth, kHeight,
         kWidth * kHeight * 4},
    };
    for (const auto& c : cases) {
        vantor::testing::ScopedCapturingLogSink sink;
        STextureDesc desc;
        c.loader->setDecodedSizeLimit(c.bytes);
        EXPECT_TRUE(c.loader->loadTextureHeader(imageFile(c.file, c.name).get(), desc)) << c.name;
        c.loader->setDecodedSizeLimit(c.bytes - 1);
        EXPECT_FALSE(c.loader->loadTextureHeader(imageFile(c.file, c.name).get(), desc)) << c.name;
        // The whole log is compared, so the accepted header must have written nothing and the
        // refused one exactly one line.
        EXPECT_EQ(loggedTexts(*sink),
                  std::vector<std::string>{limitMessage(c.name, c.width, c.height, c.bytes, c.bytes - 1)});
    }
}

TEST(ImageLoaderSizeLimit, AProgressiveJpegCountsTheCoefficientsItKeeps) {
    // A progressive file keeps the coefficients of the whole image until its last scan: at the limit that
    // holds only the pixels, the baseline file loads and the progressive one is refused.
    Ptr<CImageLoaderJPG> loader(new CImageLoaderJPG);
    // 64 x 48 x 3 = 9216 bytes, exactly the pixels, with no room for the coefficients.
    loader->setDecodedSizeLimit(kWidth * kHeight * 3);
    vantor::testing::ScopedCapturingLogSink sink;
    EXPECT_NE(loader->loadImage(imageFile(smoothJpeg(false).write(), "b.jpg").get()), nullptr);
    EXPECT_EQ(loader->loadImage(imageFile(smoothJpeg(true).write(), "p.jpg").get()), nullptr);
    ASSERT_EQ(sink->messages.size(), 1u);

    // A few hundred bytes naming a 16000 x 16000 progressive image: refused from its header by the default
    // limit, with nothing decoded.
    std::string bomb = smoothJpeg(true).write();
    // FF C2 is the JPEG marker of a progressive frame. After its two bytes come a two-byte length
    // and one byte of precision, so height and width start at offset 5 with two bytes each.
    const std::size_t frame = bomb.find("\xFF\xC2");
    ASSERT_NE(frame, std::string::npos);
    // 3E 80 is 16000 with the high byte first. None of the four bytes is zero, so the literal is
    // taken at its full length.
    bomb.replace(frame + 5, 4, "\x3E\x80\x3E\x80");
    sink->messages.clear();
    // No limit is set on this loader, so its default applies.
    Ptr<CImageLoaderJPG> defaults(new CImageLoaderJPG);
    EXPECT_EQ(defaults->loadImage(imageFile(bomb, "bomb.jpg").get()), nullptr);
    const uint64_t pixelBytes = uint64_t{16000} * 16000 * 3;
    ASSERT_EQ(sink->messages.size(), 1u);
    // rfind() with position 0 can match only at the start, so this is a test for the prefix.
    EXPECT_EQ(loggedTexts(*sink)[0].rfind("loading bomb.jpg: a 16000 x 16000 image needs ", 0), 0u);
    // std::stoull stops at the first character that is no digit, which leaves the byte count. It
    // must exceed the 768000000 bytes of the pixels, since the coefficients are added; the exact
    // sum is left open.
    EXPECT_GT(std::stoull(loggedTexts(*sink)[0].substr(std::strlen("loading bomb.jpg: a 16000 x 16000 image needs "))),
              pixelBytes);
}

} // namespace
