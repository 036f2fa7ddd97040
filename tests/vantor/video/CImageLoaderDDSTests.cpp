/*
 * Drives the DDS loader along its two paths. loadImage() turns a file straight into a CImage. For
 * textures, loadTextureHeader() first fills an STextureDesc, a MemoryTexture is made from it, and
 * loadTextureData() then copies the levels in, so the calls must come in that order. The files
 * come from small builders whose fields the tests alter before write(), and refusals are checked
 * by the returned value and often by the exact log text.
 */
#include "vantor/video/CImageLoaderDDS.h"

#include "tests/support/MemoryTexture.h"
#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/DdsFileWriter.h"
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

constexpr uint32_t kFourCC = CImageLoaderDDS::EPF_FLAG_FOURCC;
constexpr uint32_t kRGB = CImageLoaderDDS::EPF_FLAG_RGB;
constexpr uint32_t kLuminance = CImageLoaderDDS::EPF_FLAG_LUMINANCE;
constexpr uint32_t kAlphaPixels = CImageLoaderDDS::EPF_FLAG_ALPHA_PIXELS;

// Builds a square block-compressed file filled with 'x'. Codes other than DXT1 are sized as DXT5,
// with blocks of 16 bytes instead of 8. The data is sized once, here, so a test that later changes
// fourCC or the dimensions must also replace the data if it needs more.
tools::DdsFileWriter dxt(const char* code, uint32_t side, uint32_t levels) {
    const E_PIXEL_FORMAT format =
        std::string(code) == "DXT1" ? EPF_COMPRESSED_RGBA_S3TC_DXT1 : EPF_COMPRESSED_RGBA_S3TC_DXT5;
    tools::DdsFileWriter dds(
        side, side, std::string(getPixelFormatMipChainSize(format, side, side, std::max(levels, 1u), false), 'x'));
    // Stored as given, 0 included, while the data above always covers at least one level.
    dds.mipMapCount = levels;
    dds.pixelFormatFlags = kFourCC;
    dds.fourCC = code;
    return dds;
}

// A square L8 file of the side with its full chain, each level filled with its level number.
tools::DdsFileWriter l8DdsChain(uint32_t side) {
    tools::DdsFileWriter dds(side, side, "");
    dds.pixelFormatFlags = kLuminance;
    dds.redMask = 0xFF;
    // Halves the side until it reaches 0. A side of 4 gives levels of 4, 2 and 1, a count of 3 and
    // 16 + 4 + 1 = 21 bytes.
    for (uint32_t level = 0; (side >> level) > 0; ++level) {
        dds.mipMapCount = level + 1;
        dds.data += std::string(std::size_t{side >> level} * (side >> level), static_cast<char>(level));
    }
    return dds;
}

// A 2 x 2 file of uncompressed pixels described by channel masks.
tools::DdsFileWriter masked(uint32_t flags, uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    // 16 bytes are four pixels of 32 bits. Narrower formats leave some of them unused, which the
    // header check accepts.
    tools::DdsFileWriter dds(2, 2, std::string(16, '\0'));
    dds.pixelFormatFlags = flags;
    dds.redMask = red;
    dds.greenMask = green;
    dds.blueMask = blue;
    dds.alphaMask = alpha;
    return dds;
}

class CImageLoaderDDSTest : public ::testing::Test {
protected:
    // The name matters: the loader puts it into its texture messages, and the tests compare them
    // as "loading test.dds: ...".
    Ptr<io::IReadFile> file(const std::string& bytes) { return imageFile(bytes, "test.dds"); }
    Ptr<CImage> load(const std::string& bytes) { return loader->loadImage(file(bytes).get()); }
    bool header(const std::string& bytes, STextureDesc& desc) {
        return loader->loadTextureHeader(file(bytes).get(), desc);
    }

    Ptr<CImageLoaderDDS> loader{new CImageLoaderDDS};
    vantor::testing::ScopedCapturingLogSink sink;
};

TEST_F(CImageLoaderDDSTest, ReadsADxt1FileByteForByte) {
    // "DDS ", header size 124, flags (caps, height, width, pixel format, linear size), height 4, width 4,
    // linear size 8, depth 0, one level, 11 reserved words, pixel format (size 32, FourCC flag, "DXT1", bit
    // count and masks 0), caps 0x1000, caps 2 to 4 and a reserved word 0; then one 8-byte block.
    const std::string file =
        std::string("DDS \x7C\0\0\0\x07\x10\x08\0\x04\0\0\0\x04\0\0\0\x08\0\0\0\0\0\0\0\x01\0\0\0", 32) +
        std::string(44, '\0') + std::string("\x20\0\0\0\x04\0\0\0DXT1", 12) + std::string(20, '\0') +
        std::string("\0\x10\0\0", 4) + std::string(16, '\0') + "\x01\x02\x03\x04\x05\x06\x07\x08";
    // 4 magic bytes, 124 header bytes and one block of 8.
    ASSERT_EQ(file.size(), 136u);
    EXPECT_TRUE(loader->isALoadableFileFormat(imageFile(file, "x").get()));
    Ptr<CImage> image = load(file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixelFormat(), EPF_COMPRESSED_RGBA_S3TC_DXT1);
    EXPECT_EQ(image->getDimension(), (core::dimension2d<uint32_t>(4, 4)));
    ASSERT_EQ(image->getDataSize(), 8u);
    // The block comes back byte for byte: the image keeps the compressed data and does not unpack
    // it to pixels.
    EXPECT_EQ(std::string(static_cast<const char*>(image->getData()), 8), "\x01\x02\x03\x04\x05\x06\x07\x08");
    EXPECT_FALSE(image->hasMipmaps());
    ASSERT_EQ(sink->messages.size(), 1u);
    EXPECT_EQ(sink->messages[0].text, "DDS : EPF_DXT1 format");
    EXPECT_EQ(sink->messages[0].level, ELL_INFORMATION);
}

TEST_F(CImageLoaderDDSTest, ImagesHoldTheWholeChain) {
    Ptr<CImage> image = load(dxt("DXT5", 16, 5).write());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixelFormat(), EPF_COMPRESSED_RGBA_S3TC_DXT5);
    // The file has five levels (16, 8, 4, 2 and 1) while the image reports 4, so this value is not
    // the header's level count.
    EXPECT_EQ(image->getLevelCount(), 4u);
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"DDS : EPF_DXT5 format"}));
}

TEST_F(CImageLoaderDDSTest, TheImagePathRefusesWhatItCannotDecode) {
    tools::DdsFileWriter volume = dxt("DXT1", 4, 1);
    volume.flags |= CImageLoaderDDS::EF_DEPTH;
    volume.depth = 2;
    tools::DdsFileWriter masks = l8DdsChain(4);
    // A file without the caps flag can be refused with no message, as noCaps shows below. Setting
    // it here makes sure that the format check is reached and logs its text.
    masks.flags |= CImageLoaderDDS::EF_CAPS;
    EXPECT_EQ(load(volume.write()), nullptr);
    EXPECT_EQ(load(masks.write()), nullptr);
    EXPECT_EQ(loggedTexts(*sink),
              (std::vector<std::string>{"UNSUPORTED DDS FORMAT TEXTURE", "UNKNOWN DDS FORMAT TEXTURE"}));

    sink->messages.clear();
    tools::DdsFileWriter etc = dxt("DXT1", 4, 1);
    // The image path gives null for this code without a message, though loadTextureHeader()
    // accepts it as EPF_COMPRESSED_RGB8_ETC.
    etc.fourCC = "ETC0";
    tools::DdsFileWriter noCaps = dxt("DXT1", 4, 1);
    // Keeps just the pixel format bit, so the caps, height and width bits are gone.
    noCaps.flags = 0x1000;
    EXPECT_EQ(load(etc.write()), nullptr);
    EXPECT_EQ(load(noCaps.write()), nullptr);
    EXPECT_TRUE(sink->messages.empty());

    // Counts and sizes the file cannot hold are refused before anything is allocated.
    tools::DdsFileWriter endless = dxt("DXT1", 4, 1);
    endless.mipMapCount = 0xFFFFFFFF;
    tools::DdsFileWriter cut = dxt("DXT1", 64, 7);
    // One byte short is enough: the last level no longer fits.
    cut.data.resize(cut.data.size() - 1);
    tools::DdsFileWriter huge = dxt("DXT1", 4, 1);
    // A side of 2^20 means 2^18 blocks each way, or 2^39 bytes at 8 per block, claimed by a file
    // that holds 8.
    huge.width = huge.height = 1u << 20;
    tools::DdsFileWriter oddHeader = dxt("DXT1", 4, 1);
    // The header size field has to be 124.
    oddHeader.headerSize = 128;
    for (const auto* damaged : {&endless, &cut, &huge, &oddHeader}) {
        EXPECT_EQ(load(damaged->write()), nullptr);
    }
}

TEST_F(CImageLoaderDDSTest, TexturesTakeOnlyWholeCubesAndWholeChains) {
    STextureDesc desc;
    tools::DdsFileWriter cube = dxt("DXT1", 4, 1);
    // Six faces of one 8-byte block each, stored one after another.
    cube.data = cube.data + cube.data + cube.data + cube.data + cube.data + cube.data;
    cube.caps2 = CImageLoaderDDS::EC2_CUBE_MAP | CImageLoaderDDS::EC2_CUBE_MAP_FACES;
    ASSERT_TRUE(header(cube.write(), desc));
    EXPECT_EQ(desc.type, ETT_CUBE_MAP);
    // Clears one of the six face bits. The data still holds six faces, so the refusal comes from
    // the flags.
    cube.caps2 &= ~0x8000u;
    EXPECT_FALSE(header(cube.write(), desc));

    // A side of 64 needs seven levels (64, 32, 16, 8, 4, 2, 1), so six are an incomplete chain.
    EXPECT_FALSE(header(dxt("DXT1", 64, 6).write(), desc));
    EXPECT_EQ(
        loggedTexts(*sink),
        (std::vector<std::string>{"loading test.dds: partial cube map not supported",
                                  "loading test.dds: only complete mipmap chains are supported; expected 7, got 6"}));
    // Counts of 0 and 1 both mean a single level and are exempt from the whole-chain rule.
    for (uint32_t levels : {0u, 1u}) {
        ASSERT_TRUE(header(dxt("DXT1", 64, levels).write(), desc)) << levels;
        EXPECT_FALSE(desc.hasMipmaps);
    }
    ASSERT_TRUE(header(dxt("DXT1", 64, 7).write(), desc));
    EXPECT_TRUE(desc.hasMipmaps);
    EXPECT_EQ(desc.format, EPF_COMPRESSED_RGBA_S3TC_DXT1);

    // A chain that does not lie in the file is refused before a texture is made for it.
    tools::DdsFileWriter cut = dxt("DXT1", 64, 7);
    // The header still promises seven levels, but the last byte of the smallest is missing.
    cut.data.resize(cut.data.size() - 1);
    EXPECT_FALSE(header(cut.write(), desc));
}

// DXT2 and DXT4 differ from DXT3 and DXT5 only in having premultiplied alpha, so they share the
// block layouts and map to those formats.
TEST_F(CImageLoaderDDSTest, FourCCCodesNameTheCompressedFormats) {
    const struct {
        const char* code;
        E_PIXEL_FORMAT format;
    } cases[] = {
        {"DXT2", EPF_COMPRESSED_RGBA_S3TC_DXT3},
        {"DXT4", EPF_COMPRESSED_RGBA_S3TC_DXT5},
        {"ETC0", EPF_COMPRESSED_RGB8_ETC},
        {"ATC ", EPF_COMPRESSED_ATC_RGB},
        {"ATCA", EPF_COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA},
        {"ATCI", EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA},
        {"ATI1", EPF_COMPRESSED_3DC_X},
        {"ATI2", EPF_COMPRESSED_3DC_XY},
        {"PTC2", EPF_COMPRESSED_RGBA_PVRTC_2BPP},
        {"PTC4", EPF_COMPRESSED_RGBA_PVRTC_4BPP},
    };
    for (const auto& c : cases) {
        tools::DdsFileWriter dds = dxt("DXT1", 8, 1);
        dds.fourCC = c.code;
        // dxt() made 32 bytes for an 8 x 8 DXT1 level, but a format with 16-byte blocks needs 64.
        // 4096 is ample for the formats listed, and surplus data is not refused.
        dds.data = std::string(4096, '\0');
        STextureDesc desc;
        ASSERT_TRUE(header(dds.write(), desc)) << c.code;
        EXPECT_EQ(desc.format, c.format) << c.code;
    }
    tools::DdsFileWriter unknown = dxt("DXT1", 8, 1);
    // The code holds an unprintable byte, and the message is expected to repeat it unchanged. The
    // escape ends before Z, which is no hex digit.
    unknown.fourCC = "AB\x01Z";
    STextureDesc desc;
    EXPECT_FALSE(header(unknown.write(), desc));
    // A failed call still writes to the description: the format is reset to EPF_UNKNOWN.
    EXPECT_EQ(desc.format, EPF_UNKNOWN);
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"loading test.dds: unknown FourCC -- AB\x01Z"}));
}

TEST_F(CImageLoaderDDSTest, ChannelMasksNameTheUncompressedFormats) {
    const struct {
        uint32_t flags;
        // In the order red, green, blue, alpha; luminance uses the red slot. The second case has
        // an alpha mask but no kAlphaPixels flag and must still come out as EPF_R8G8B8, so the
        // mask counts only together with its flag.
        uint32_t masks[4];
        E_PIXEL_FORMAT format;
    } cases[] = {
        {kRGB | kAlphaPixels, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, EPF_B8G8R8A8},
        {kRGB, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, EPF_R8G8B8},
        {kRGB, {0xF800, 0x07E0, 0x001F, 0}, EPF_R5G6B5},
        {kLuminance, {0xFF, 0, 0, 0}, EPF_L8},
        {kLuminance | kAlphaPixels, {0xFF, 0, 0, 0xFF00}, EPF_L8A8},
        {CImageLoaderDDS::EPF_FLAG_ALPHA, {0, 0, 0, 0xFF}, EPF_A8},
    };
    for (const auto& c : cases) {
        tools::DdsFileWriter dds = masked(c.flags, c.masks[0], c.masks[1], c.masks[2], c.masks[3]);
        STextureDesc desc;
        ASSERT_TRUE(header(dds.write(), desc)) << getPixelFormatName(c.format);
        EXPECT_EQ(desc.format, c.format);
    }
    // Masks that match no known layout; the message lists all four as eight hex digits.
    tools::DdsFileWriter odd = masked(kRGB, 0xF0, 0x0F, 0x300, 0);
    tools::DdsFileWriter none = masked(0, 0, 0, 0, 0);
    STextureDesc desc;
    EXPECT_FALSE(header(odd.write(), desc));
    EXPECT_FALSE(header(none.write(), desc));
    EXPECT_EQ(loggedTexts(*sink),
              (std::vector<std::string>{
                  "loading test.dds: unknown pixel format (0x000000f0, 0x0000000f, 0x00000300, 0x00000000)",
                  "loading test.dds: unknown pixel format (0x00000000, 0x00000000, 0x00000000, 0x00000000)"}));
}

TEST_F(CImageLoaderDDSTest, ASmallerTextureSkipsTheTopLevels) {
    // 512 x 512 L8 into 128 x 128: the skip is 512 x 512 + 256 x 256 bytes.
    const std::string file = l8DdsChain(512).write();
    STextureDesc desc;
    ASSERT_TRUE(header(file, desc));
    // The texture is made from the reduced description, so its level 0 corresponds to level 2 of
    // the file (512, 256, 128).
    desc.width = 128;
    desc.height = 128;
    Ptr<MemoryTexture> texture(new MemoryTexture(desc));
    // The local string hides the fixture's file() method, hence this->.
    ASSERT_TRUE(loader->loadTextureData(this->file(file).get(), texture.get(), desc));
    for (uint32_t level = 0; level < texture->getLevelCount(); ++level) {
        // File levels are filled with their own number, so texture level 0 must hold 2, level 1
        // must hold 3 and so on. A wrong skip would show as another value.
        EXPECT_EQ(texture->level(0, level), std::vector<uint8_t>(texture->level(0, level).size(), level + 2)) << level;
    }
}

TEST_F(CImageLoaderDDSTest, RowsAtTheFilesPitchArePackedIntoTheTexture) {
    // 3 x 2 B8G8R8 with rows of 9 bytes stored at a pitch of 12.
    tools::DdsFileWriter dds = masked(kRGB, 0xFF0000, 0xFF00, 0xFF, 0);
    dds.width = 3;
    // This flag makes the next field count as the distance between rows; EF_LINEAR_SIZE makes the
    // same field the size of level 0.
    dds.flags |= CImageLoaderDDS::EF_PITCH;
    dds.pitchOrLinearSize = 12;
    // Dots mark the three padding bytes of each row; none may reach the texture.
    dds.data = std::string("ABCDEFGHI...JKLMNOPQR...", 24);
    const std::string file = dds.write();
    STextureDesc desc;
    ASSERT_TRUE(header(file, desc));
    Ptr<MemoryTexture> texture(new MemoryTexture(desc));
    ASSERT_TRUE(loader->loadTextureData(this->file(file).get(), texture.get(), desc));
    EXPECT_EQ(std::string(texture->level(0, 0).begin(), texture->level(0, 0).end()), "ABCDEFGHIJKLMNOPQR");

    // A pitch shorter than a row is refused.
    dds.pitchOrLinearSize = 8;
    // 8 is less than the 9 bytes of a row, so rows would overlap. The texture and description from
    // the first load are reused.
    EXPECT_FALSE(loader->loadTextureData(this->file(dds.write()).get(), texture.get(), desc));
}

TEST_F(CImageLoaderDDSTest, ALinearSizeMustMatchTheTexturesLevelZero) {
    tools::DdsFileWriter dds = dxt("DXT1", 8, 1);
    dds.flags |= CImageLoaderDDS::EF_LINEAR_SIZE;
    // 8 x 8 in DXT1 is four blocks of 8 bytes, so 32 is the matching size.
    dds.pitchOrLinearSize = 32;
    STextureDesc desc;
    ASSERT_TRUE(header(dds.write(), desc));
    Ptr<MemoryTexture> texture(new MemoryTexture(desc));
    ASSERT_TRUE(loader->loadTextureData(file(dds.write()).get(), texture.get(), desc));
    EXPECT_EQ(texture->level(0, 0), std::vector<uint8_t>(32, 'x'));
    // Only the header field changes; the file still carries all 32 bytes, so the mismatch alone
    // causes the failure.
    dds.pitchOrLinearSize = 16;
    EXPECT_FALSE(loader->loadTextureData(file(dds.write()).get(), texture.get(), desc));
    EXPECT_EQ(loggedTexts(*sink), (std::vector<std::string>{"loading test.dds: level 0 size mismatch"}));
}

TEST_F(CImageLoaderDDSTest, RecognisesItsNamesAndContent) {
    EXPECT_TRUE(loader->isALoadableFileExtension("a.dds"));
    // Unlike the BMP loader, this one does not take the upper-case extension.
    EXPECT_FALSE(loader->isALoadableFileExtension("a.DDS"));
    // The magic has four bytes, the last a space, so three are too few and "DDSX" is wrong.
    EXPECT_FALSE(loader->isALoadableFileFormat(imageFile("DDS", "x").get()));
    EXPECT_FALSE(loader->isALoadableFileFormat(imageFile("DDSX", "x").get()));
    EXPECT_TRUE(loader->canLoadTexture());
}

} // namespace
