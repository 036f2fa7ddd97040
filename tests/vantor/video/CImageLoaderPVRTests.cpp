/*
 * These tests drive the PVR loader through its two paths: loading a file as an image, and reading
 * a texture header and then filling a texture from the data. Files are built in memory, either as
 * literal bytes or by a writer whose header fields a test changes one at a time, so a refusal can
 * be tied to that one field. A captured log is compared as a whole list, so an extra message fails
 * a test just as a missing one does. On the texture path the header call comes first, because its
 * description both creates the texture and is passed on to the data call.
 */
#include "vantor/video/CImageLoaderPVR.h"

#include "tests/support/MemoryTexture.h"
#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/PvrFileWriter.h"
#include "vantor/video/SPixelFormatDesc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::imageFile;
using vantor::testing::loggedTexts;
using vantor::testing::MemoryTexture;

// Flags and pixel type share one header field, so a type such as 25 is combined with these by
// bitwise or.
constexpr uint32_t kMipmaps = CImageLoaderPVR::EF_MIPMAPS;
constexpr uint32_t kTwiddled = CImageLoaderPVR::EF_TWIDDLED;
constexpr uint32_t kCube = CImageLoaderPVR::EF_CUBE_MAP;
constexpr uint32_t kAlpha = CImageLoaderPVR::EF_ALPHA;
constexpr uint32_t kL8 = 22;
constexpr uint32_t kPvrtc4 = 25;

// Bytes 0, 1, 2, ... of the size.
std::string counting(std::size_t size, uint8_t start = 0) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The value wraps to 0 after 255, so a buffer longer than 256 bytes repeats.
        bytes[i] = static_cast<char>(start + i);
    }
    return bytes;
}

// A square L8 file of the side with its full chain, levels filled with their level number.
tools::PvrFileWriter l8PvrChain(uint32_t side, uint32_t surfaces = 1) {
    // The side should be a power of two. For side 4 the levels are 16, 4 and 1 bytes, filled with
    // 0, 1 and 2, which makes 21 bytes; the last pass leaves the mip-map count at 2, because the
    // count leaves out level zero.
    tools::PvrFileWriter pvr(side, side, kL8 | kMipmaps, "");
    for (uint32_t level = 0; (side >> level) > 0; ++level) {
        pvr.mipMapCount = level;
        pvr.data += std::string(std::size_t{side >> level} * (side >> level), static_cast<char>(level));
    }
    if (surfaces == 6) {
        pvr.flags |= kCube;
        pvr.surfaceCount = 6;
        // The faces lie one after the other, each with its own whole chain, so side 4 gives 6 x 21
        // = 126 bytes. The right side is built in full before it is assigned, so it repeats the
        // single chain six times.
        pvr.data = pvr.data + pvr.data + pvr.data + pvr.data + pvr.data + pvr.data;
    }
    return pvr;
}

class CImageLoaderPVRTest : public ::testing::Test {
protected:
    // The name given here is the one the expected log texts contain. In the helpers below, the
    // temporary pointer keeps the file alive until the loader call has returned.
    Ptr<io::IReadFile> file(const std::string& bytes) { return imageFile(bytes, "test.pvr"); }
    Ptr<CImage> load(const std::string& bytes) { return loader->loadImage(file(bytes).get()); }
    bool header(const std::string& bytes, STextureDesc& desc) {
        return loader->loadTextureHeader(file(bytes).get(), desc);
    }

    Ptr<CImageLoaderPVR> loader{new CImageLoaderPVR};
    vantor::testing::ScopedCapturingLogSink sink;
};

TEST_F(CImageLoaderPVRTest, ReadsAnUncompressedFileByteForByte) {
    // 2 x 2 R8G8B8A8 (pixel type 0x12): header size, height, width, mip-map count, flags, data size, bits
    // per pixel, four masks, "PVR!", one surface; then 16 bytes of pixels.
    const std::string file = std::string("\x34\0\0\0\x02\0\0\0\x02\0\0\0\0\0\0\0\x12\0\0\0\x10\0\0\0\x20\0\0\0"
                                         "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0PVR!\x01\0\0\0",
                                         52) +
                             counting(16, 1);
    // The file is named "x", so recognition has to rest on the content.
    EXPECT_TRUE(loader->isALoadableFileFormat(imageFile(file, "x").get()));
    Ptr<CImage> image = load(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixelFormat(), EPF_R8G8B8A8);
    EXPECT_EQ(image->getDimension(), (core::dimension2d<uint32_t>(2, 2)));
    // Pixels are counted from 1 and take four bytes, so the second pixel of the first row holds 5
    // to 8.
    EXPECT_EQ(image->getPixel(1, 0), SColor(5, 6, 7, 8));
    EXPECT_FALSE(image->hasMipmaps());
}

TEST_F(CImageLoaderPVRTest, ImagesKeepTheMipChainInOneBlock) {
    // 8 x 8 PVRTC 4 bpp with alpha: four levels of at least 32 bytes.
    tools::PvrFileWriter pvr(8, 8, kPvrtc4 | kMipmaps | kAlpha, counting(128));
    // Three levels below level zero. Each of the four takes the 32-byte minimum, so level 3 starts
    // at 3 x 32 = 96.
    pvr.mipMapCount = 3;
    Ptr<CImage> image = load(pvr.write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixelFormat(), EPF_COMPRESSED_RGBA_PVRTC_4BPP);
    ASSERT_EQ(image->getLevelCount(), 3u);
    EXPECT_EQ(static_cast<const uint8_t*>(image->getLevelData(3)) - static_cast<const uint8_t*>(image->getData()), 96);
}

TEST_F(CImageLoaderPVRTest, AMipMappedFileMustHoldTheWholeChain) {
    // A side of 256 has nine levels down to 1 x 1, while the header's count is 8 because level
    // zero is not counted. The data stays complete throughout the test, so the refusals below come
    // from the count alone.
    const uint32_t chain = getPixelFormatMipChainSize(EPF_COMPRESSED_RGB_PVRTC_4BPP, 256, 256, 9, false);
    tools::PvrFileWriter pvr(256, 256, kPvrtc4 | kMipmaps, std::string(chain, '\0'));
    pvr.mipMapCount = 8;
    STextureDesc desc;
    EXPECT_TRUE(header(pvr.write(), desc));
    EXPECT_TRUE(desc.hasMipmaps);
    pvr.mipMapCount = 7;
    EXPECT_FALSE(header(pvr.write(), desc));
    // Both paths refuse the short chain, which is why the same message is expected twice.
    EXPECT_EQ(load(pvr.write()), nullptr);
    EXPECT_EQ(loggedTexts(*sink),
              (std::vector<std::string>{"loading test.pvr: incomplete mipmap chain not supported",
                                        "loading test.pvr: incomplete mipmap chain not supported"}));
    // Without this, the check for silence below would still see the two messages from above.
    sink->messages.clear();
    // The mip-map flag without a count is refused without a message.
    pvr.mipMapCount = 0;
    EXPECT_FALSE(header(pvr.write(), desc));
    EXPECT_TRUE(sink->messages.empty());
}

TEST_F(CImageLoaderPVRTest, CubeMapsNeedSixSurfacesAndSixSurfacesOfData) {
    tools::PvrFileWriter cube = l8PvrChain(4, 6);
    STextureDesc desc;
    ASSERT_TRUE(header(cube.write(), desc));
    EXPECT_EQ(desc.type, ETT_CUBE_MAP);
    EXPECT_EQ(desc.format, EPF_L8);

    // Each variant starts from a copy of the good cube, so the changes do not add up.
    tools::PvrFileWriter fiveSurfaces = cube;
    fiveSurfaces.surfaceCount = 5;
    EXPECT_FALSE(header(fiveSurfaces.write(), desc));
    EXPECT_TRUE(sink->messages.empty());

    tools::PvrFileWriter shortData = cube;
    shortData.data.resize(shortData.data.size() - 1);
    // The size field holds the bytes of one surface: 16 + 4 + 1 = 21. Six surfaces need 126 bytes,
    // and the data has just been cut to 125.
    shortData.dataSize = 21;
    EXPECT_FALSE(header(shortData.write(), desc));
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"loading test.pvr: file size mismatches header info"}));
}

TEST_F(CImageLoaderPVRTest, MapsPixelTypesOnEachPath) {
    // The image path knows fewer types than the texture path: where the image column is unknown, a
    // file can still load as a texture. The alpha flag picks between the RGB and RGBA variants of
    // the PVRTC types.
    const struct {
        uint32_t type;
        bool alpha;
        E_PIXEL_FORMAT image;
        E_PIXEL_FORMAT texture;
    } cases[] = {
        {0x19, true, EPF_COMPRESSED_RGBA_PVRTC_4BPP, EPF_COMPRESSED_RGBA_PVRTC_4BPP},
        {0x19, false, EPF_COMPRESSED_RGB_PVRTC_4BPP, EPF_COMPRESSED_RGB_PVRTC_4BPP},
        {0x0D, false, EPF_UNKNOWN, EPF_COMPRESSED_RGB_PVRTC_4BPP},
        {0x0D, true, EPF_UNKNOWN, EPF_COMPRESSED_RGBA_PVRTC_4BPP},
        {0x60, true, EPF_COMPRESSED_RGB8_A4_ETC, EPF_COMPRESSED_RGB8_A4_ETC},
        {0x12, false, EPF_R8G8B8A8, EPF_R8G8B8A8},
        {0x05, false, EPF_UNKNOWN, EPF_B8G8R8A8},
        {0x20, true, EPF_UNKNOWN, EPF_COMPRESSED_RGBA_S3TC_DXT1},
        {0x3B, false, EPF_UNKNOWN, EPF_L16},
    };
    for (const auto& c : cases) {
        // A failing case prints its type in decimal, so 0x19 shows up as 25.
        EXPECT_EQ(CImageLoaderPVR::getImageFormat(c.type, c.alpha), c.image) << c.type;
        EXPECT_EQ(CImageLoaderPVR::getTextureFormat(c.type, c.alpha), c.texture) << c.type;
    }
}

TEST_F(CImageLoaderPVRTest, UnknownTypesAreLoggedOnEachPath) {
    tools::PvrFileWriter pvr(4, 4, 0x0D, counting(32));
    EXPECT_EQ(load(pvr.write()), nullptr);
    // Type 0x0D is unknown to the image path but valid for textures, so the header call needs
    // another type to be refused.
    pvr.flags = 0x3F;
    STextureDesc desc;
    EXPECT_FALSE(header(pvr.write(), desc));
    // The texture message prints its format text as the engine always has: "%0x" and then "02u".
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"PVR loader | unsupported format",
                                                            "loading test.pvr: pixel format 3f02u not supported"}));
}

TEST_F(CImageLoaderPVRTest, OnlyCompressedTexturesMayBeTwiddled) {
    tools::PvrFileWriter pvrtc(8, 8, kPvrtc4 | kTwiddled, counting(32));
    STextureDesc desc;
    ASSERT_TRUE(header(pvrtc.write(), desc));
    // Loading goes ahead for compressed data, and the twiddling is passed on to the caller through
    // the layout value. The single message expected below also shows that this accepted file logs
    // nothing.
    EXPECT_EQ(desc.layout, 3u);
    tools::PvrFileWriter rgba(2, 2, 0x12 | kTwiddled, counting(16));
    EXPECT_FALSE(header(rgba.write(), desc));
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"loading test.pvr: twiddled format not supported"}));
}

TEST_F(CImageLoaderPVRTest, ASmallerTextureSkipsTheTopLevelsOfEachFace) {
    // 8 x 8 into 2 x 2: levels 8 and 4 (64 + 16 bytes) are skipped before each of the six faces.
    const std::string file = l8PvrChain(8, 6).write();
    STextureDesc desc;
    ASSERT_TRUE(header(file, desc));
    desc.width = 2;
    desc.height = 2;
    Ptr<MemoryTexture> texture(new MemoryTexture(desc));
    // The texture's count includes level zero, so 2 x 2 gives two levels, whereas an image's level
    // count leaves it out.
    ASSERT_EQ(texture->getLevelCount(), 2u);
    // The local string hides the fixture's method of the same name, so the call needs the explicit
    // this.
    ASSERT_TRUE(loader->loadTextureData(this->file(file).get(), texture.get(), desc));
    for (uint32_t face = 0; face < 6; ++face) {
        // Each level is filled with its number in the file, so the values show which one was read:
        // the texture's level 0 is the file's level 2, and its level 1 is the file's level 3.
        EXPECT_EQ(texture->level(face, 0), std::vector<uint8_t>(4, 2)) << face;
        EXPECT_EQ(texture->level(face, 1), std::vector<uint8_t>(1, 3)) << face;
    }
    // Six faces with two levels each, one lock for each level of a face.
    EXPECT_EQ(texture->locks, 12);

    // The chain has sides 8, 4, 2 and 1, and a requested size must match one of them exactly.
    desc.width = 3;
    desc.height = 3;
    EXPECT_FALSE(loader->loadTextureData(this->file(file).get(), texture.get(), desc)) << "no level is 3 x 3";
}

TEST_F(CImageLoaderPVRTest, ATextureWithoutMipMapsTakesLevelZeroOfEachFace) {
    const std::string file = l8PvrChain(4, 6).write();
    STextureDesc desc;
    ASSERT_TRUE(header(file, desc));
    // The file keeps its chain, so the levels after level zero have to be passed over to reach the
    // next face. The message about them comes once, not once per face.
    desc.hasMipmaps = false;
    Ptr<MemoryTexture> texture(new MemoryTexture(desc));
    ASSERT_TRUE(loader->loadTextureData(this->file(file).get(), texture.get(), desc));
    for (uint32_t face = 0; face < 6; ++face) {
        EXPECT_EQ(texture->level(face, 0), std::vector<uint8_t>(16, 0)) << face;
    }
    EXPECT_EQ(loggedTexts(*sink),
              (std::vector<std::string>{"loading test.pvr: superfluous texture data (texture file has mipmaps but "
                                        "texture requests none)"}));
}

TEST_F(CImageLoaderPVRTest, DamagedFilesFailWithTheirMessages) {
    // 4 x 4 pixels of four bytes need exactly 64 bytes. A stated size of 1000 exceeds what the
    // file holds, and 63 is one byte less than the pixels need.
    tools::PvrFileWriter pvr(4, 4, 0x12, counting(64));
    tools::PvrFileWriter tooLarge = pvr;
    tooLarge.dataSize = 1000;
    EXPECT_EQ(load(tooLarge.write()), nullptr);
    tools::PvrFileWriter tooSmall = pvr;
    tooSmall.dataSize = 63;
    EXPECT_EQ(load(tooSmall.write()), nullptr);
    EXPECT_EQ(loggedTexts(*sink),
              (std::vector<std::string>{"corrupt PVR file | test.pvr", "corrupt PVR file | test.pvr"}));

    sink->messages.clear();
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one list.
    for (auto change :
         {+[](tools::PvrFileWriter& p) { p.width = 0; }, +[](tools::PvrFileWriter& p) { p.height = 1u << 20; },
          +[](tools::PvrFileWriter& p) { p.data.clear(); }}) {
        tools::PvrFileWriter damaged = pvr;
        change(damaged);
        STextureDesc desc;
        EXPECT_FALSE(header(damaged.write(), desc));
    }

    // Texture data that ends early.
    const std::string file = pvr.write();
    STextureDesc desc;
    // The description comes from the whole file, so the data call is the one that meets the
    // missing last byte.
    ASSERT_TRUE(header(file, desc));
    Ptr<MemoryTexture> texture(new MemoryTexture(desc));
    sink->messages.clear();
    EXPECT_FALSE(loader->loadTextureData(this->file(file.substr(0, file.size() - 1)).get(), texture.get(), desc));
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"loading test.pvr: read error"}));
}

TEST_F(CImageLoaderPVRTest, RecognisesItsNamesAndContent) {
    EXPECT_TRUE(loader->isALoadableFileExtension("a.pvr"));
    EXPECT_FALSE(loader->isALoadableFileExtension("a.PVR"));
    // 52 zero bytes have the length of a header but lack its "PVR!" mark; the next check cuts a
    // valid header one byte short.
    EXPECT_FALSE(loader->isALoadableFileFormat(imageFile(std::string(52, '\0'), "x").get()));
    EXPECT_FALSE(loader->isALoadableFileFormat(imageFile(tools::PvrFileWriter{}.write().substr(0, 51), "x").get()));
    EXPECT_TRUE(loader->canLoadTexture());
}

} // namespace
