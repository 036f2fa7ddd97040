/*
 * Checks the DDS and PVR writers from two sides. Some tests read single header words of the
 * written bytes at fixed offsets; others pass the bytes to the matching loader and compare format,
 * layout and every level with the source. Sources are generated images or memory textures with
 * known byte patterns, and the output goes to a file held in memory. Refused formats, textures
 * that cannot be locked and short writes must make the writer return false, and the refusals must
 * also leave the file empty.
 */
#include "vantor/video/CImageLoaderDDS.h"
#include "vantor/video/CImageLoaderPVR.h"
#include "vantor/video/CImageWriterDDS.h"
#include "vantor/video/CImageWriterPVR.h"

#include "tests/support/MemoryTexture.h"
#include "tests/vantor/video/ImageTestFiles.h"
#include "tools/vantor/StringWriteFile.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/video/SPixelFormatDesc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::imageFile;
using vantor::testing::loggedTexts;
using vantor::testing::MemoryTexture;

// The offset is in bytes and is not checked against the string's length, so callers usually assert
// the file size first.
uint32_t wordAt(const std::string& bytes, std::size_t offset) {
    return io::readLittleEndian32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

// Leaves the depth at its default; tests with volumes set it afterwards.
STextureDesc typedTextureDesc(E_TEXTURE_TYPE type, E_PIXEL_FORMAT format, uint32_t width, uint32_t height,
                              bool mipmaps) {
    STextureDesc desc;
    desc.type = type;
    desc.format = format;
    desc.width = width;
    desc.height = height;
    desc.hasMipmaps = mipmaps;
    return desc;
}

// A memory texture whose every face and level holds its own byte pattern.
Ptr<MemoryTexture> patternTexture(const STextureDesc& desc) {
    Ptr<MemoryTexture> texture(new MemoryTexture(desc));
    // Only cube maps have more than one face. The slices of a volume are part of the level's
    // bytes, so they need no loop of their own.
    const uint32_t faces = desc.type == ETT_CUBE_MAP ? 6 : 1;
    for (uint32_t face = 0; face < faces; ++face) {
        for (uint32_t level = 0; level < texture->getLevelCount(); ++level) {
            auto* bytes = static_cast<uint8_t*>(texture->lock(4, face, level));
            for (std::size_t i = 0; i < texture->level(face, level).size(); ++i) {
                // The sum wraps at 256. The first byte is 0 for face 0 level 0, 13 for its level 1
                // and 31 for face 1 level 0, so a level stored in the wrong place shows up in the
                // comparison.
                bytes[i] = static_cast<uint8_t>(i * 7 + face * 31 + level * 13);
            }
            texture->unlock();
        }
    }
    return texture;
}

// A 64 x 32 R8G8B8A8 image with its whole chain of 6 further levels in one block.
Ptr<CImage> chainImage() {
    // The 7 counts the base level too: 64 x 32, 32 x 16, 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1
    // make 2731 pixels, or 10924 bytes at 4 bytes each.
    const uint32_t size = getPixelFormatMipChainSize(EPF_R8G8B8A8, 64, 32, 7, false);
    auto* pixels = CImage::allocatePixels(size);
    for (uint32_t i = 0; i < size; ++i) {
        pixels[i] = static_cast<uint8_t>(i * 3);
    }
    // The image constructor counts only the levels below the base, hence 6 here for the 7 levels
    // measured above.
    return Ptr<CImage>(new CImage(EPF_R8G8B8A8, {64, 32}, pixels, size, 6, true, true));
}

// A failed write is recorded but does not stop the test; the caller then gets whatever bytes were
// written.
std::string writeImage(const IImageWriter& writer, CImage* image) {
    Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    EXPECT_TRUE(writer.writeImage(file.get(), image));
    return file->getBytes();
}

// The texture counterpart of writeImage, with the same handling of failure.
std::string writeTexture(const IImageWriter& writer, ITexture* texture) {
    Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    EXPECT_TRUE(writer.writeTexture(file.get(), texture));
    return file->getBytes();
}

// Reads a written file back the way the texture manager does: header, then the data into a new texture.
Ptr<MemoryTexture> readBack(const IImageLoader& loader, const std::string& bytes, const char* name) {
    Ptr<io::IReadFile> file = imageFile(bytes, name);
    STextureDesc desc;
    // The texture is created from the description that the header call fills in, so an error in
    // the written header shows up as a wrong type, format or level count. A refusal by either call
    // gives null, which callers must test before use.
    if (!loader.loadTextureHeader(file.get(), desc)) {
        return nullptr;
    }
    Ptr<MemoryTexture> texture(new MemoryTexture(desc));
    return loader.loadTextureData(file.get(), texture.get(), desc) ? texture : nullptr;
}

void expectSameLevels(const MemoryTexture& read, const MemoryTexture& written, uint32_t faces) {
    // The loops index both textures by the written one's level count, so they must not run when
    // the counts differ. The assertion leaves only this helper, and the calling test goes on.
    ASSERT_EQ(read.getLevelCount(), written.getLevelCount());
    for (uint32_t face = 0; face < faces; ++face) {
        for (uint32_t level = 0; level < written.getLevelCount(); ++level) {
            EXPECT_EQ(read.level(face, level), written.level(face, level)) << "face " << face << " level " << level;
        }
    }
}

// Each test gets new writers and an empty log sink, so a test can demand that nothing was logged
// or compare the exact messages.
class TextureFileWriterTest : public ::testing::Test {
protected:
    Ptr<CImageWriterDDS> dds{new CImageWriterDDS};
    Ptr<CImageWriterPVR> pvr{new CImageWriterPVR};
    vantor::testing::ScopedCapturingLogSink sink;
};

TEST_F(TextureFileWriterTest, DdsHeaderOfAnImageWithMipmaps) {
    Ptr<CImage> image = chainImage();
    const std::string file = writeImage(*dds, image.get());
    const uint32_t chain = getPixelFormatMipChainSize(EPF_R8G8B8A8, 64, 32, 7, false);
    // The data starts at 128: 4 bytes of signature and a 124-byte header. The size is asserted
    // first, since the reads below do not check their bounds.
    ASSERT_EQ(file.size(), 128 + chain);
    EXPECT_EQ(file.substr(0, 4), "DDS ");
    // Height at 12 comes before width at 16. The row pitch at 20 is 64 * 4 = 256, and the count at
    // 28 includes the base level, so it is 7. In the flags 0x2100F the bit 0x20000 says that this
    // count is valid and 0x8 that the field at 20 holds a pitch.
    const struct {
        std::size_t offset;
        uint32_t value;
    } fields[] = {
        {4, 124},          {8, 0x2100F},    {12, 32}, {16, 64}, {20, 256},  {24, 1},      {28, 7},
        {76, 32},          {80, 0x43},      {84, 0},  {88, 32}, {92, 0xFF}, {96, 0xFF00}, {100, 0xFF0000},
        {104, 0xFF000000}, {108, 0x401000}, {112, 0}, {32, 0},  {72, 0},    {116, 0},
    };
    for (const auto& field : fields) {
        EXPECT_EQ(wordAt(file, field.offset), field.value) << "offset " << field.offset;
    }
    // The levels follow largest first, 64 x 32 down to 1 x 1, as the image holds them.
    EXPECT_EQ(std::memcmp(file.data() + 128, image->getData(), chain), 0);
    EXPECT_TRUE(sink->messages.empty());
}

TEST_F(TextureFileWriterTest, DdsPixelFormatBlockByFormat) {
    // {format, header flags, pitch or linear size, pixel-format flags, FourCC, bits, red mask, alpha mask}
    const struct {
        // Uncompressed formats store the bytes of one row, so 16 pixels of R5G6B5 give 32, with
        // 0x8 set in the flags. Compressed formats store the size of the whole top level and set
        // 0x80000 instead: 256 bytes for DXT5 at one byte per pixel, half of that at four bits per
        // pixel.
        E_PIXEL_FORMAT format;
        uint32_t flags, pitch, pixelFlags;
        const char* fourCC;
        uint32_t bits, redMask, alphaMask;
    } cases[] = {
        {EPF_COMPRESSED_RGBA_S3TC_DXT5, 0x81007, 16 * 16, 0x4, "DXT5", 0, 0, 0},
        {EPF_COMPRESSED_RGBA_PVRTC_4BPP, 0x81007, 16 * 16 / 2, 0x4, "PTC4", 0, 0, 0},
        {EPF_COMPRESSED_RGB8_ETC, 0x81007, 16 * 16 / 2, 0x4, "ETC0", 0, 0, 0},
        {EPF_COMPRESSED_3DC_XY, 0x81007, 16 * 16, 0x4, "ATI2", 0, 0, 0},
        // Luminance formats carry their luminance mask as red mask, the one the loader reads.
        {EPF_L8, 0x100F, 16, 0x20000, "\0\0\0\0", 8, 0xFF, 0},
        {EPF_L8A8, 0x100F, 32, 0x20003, "\0\0\0\0", 16, 0xFF, 0xFF00},
        {EPF_R5G6B5, 0x100F, 32, 0x40, "\0\0\0\0", 16, 0xF800, 0},
    };
    for (const auto& c : cases) {
        Ptr<MemoryTexture> texture = patternTexture(typedTextureDesc(ETT_2D, c.format, 16, 16, false));
        const std::string file = writeTexture(*dds, texture.get());
        SCOPED_TRACE(getPixelFormatName(c.format));
        ASSERT_EQ(file.size(), 128 + texture->level(0, 0).size());
        EXPECT_EQ(wordAt(file, 8), c.flags);
        EXPECT_EQ(wordAt(file, 20), c.pitch);
        // A texture without mipmaps stores 0 levels here, not 1.
        EXPECT_EQ(wordAt(file, 28), 0u);
        EXPECT_EQ(wordAt(file, 80), c.pixelFlags);
        // The length is given because the entries without a code consist of zero bytes, and a
        // string built from the pointer alone would end at the first one.
        EXPECT_EQ(file.substr(84, 4), std::string(c.fourCC, 4));
        EXPECT_EQ(wordAt(file, 88), c.bits);
        EXPECT_EQ(wordAt(file, 92), c.redMask);
        EXPECT_EQ(wordAt(file, 104), c.alphaMask);
        // Only the plain texture bit is set, since there are neither mipmaps nor further faces.
        EXPECT_EQ(wordAt(file, 108), 0x1000u);
    }
}

TEST_F(TextureFileWriterTest, PvrHeaderOfAnImageWithMipmaps) {
    Ptr<CImage> image = chainImage();
    const std::string file = writeImage(*pvr, image.get());
    const uint32_t chain = getPixelFormatMipChainSize(EPF_R8G8B8A8, 64, 32, 7, false);
    ASSERT_EQ(file.size(), 52 + chain);
    // Thirteen words make up the 52 bytes. Height again precedes width, but the level count is 6
    // because PVR leaves out the base level. The flags 0x8112 join pixel type 0x12, 0x100 for
    // mipmaps and 0x8000 for alpha. The data size, bits per pixel, four channel masks, signature
    // and surface count follow.
    const uint32_t expected[] = {52, 32, 64, 6, 0x8112, chain, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 0x21525650, 1};
    for (std::size_t field = 0; field < std::size(expected); ++field) {
        EXPECT_EQ(wordAt(file, field * 4), expected[field]) << "field " << field;
    }
    // The same four bytes as word 0x21525650 above, read as text: the low byte is stored first, so
    // the word appears in reading order.
    EXPECT_EQ(file.substr(44, 4), "PVR!");
    EXPECT_EQ(std::memcmp(file.data() + 52, image->getData(), chain), 0);
}

TEST_F(TextureFileWriterTest, TexturesReadBackEqual) {
    // A DXT5 cube map with mipmaps through DDS: six runs of levels, cube caps.
    const STextureDesc cube = typedTextureDesc(ETT_CUBE_MAP, EPF_COMPRESSED_RGBA_S3TC_DXT5, 16, 16, true);
    Ptr<MemoryTexture> cubeTexture = patternTexture(cube);
    const std::string ddsFile = writeTexture(*dds, cubeTexture.get());
    EXPECT_EQ(wordAt(ddsFile, 108), 0x401008u);
    // 0x200 marks a cube map and the six bits from 0x400 to 0x8000 name its faces; together they
    // make 0xFE00.
    EXPECT_EQ(wordAt(ddsFile, 112), 0xFE00u);
    // Each face brings its own chain of five levels, 16, 8, 4, 2 and 1 wide.
    EXPECT_EQ(ddsFile.size(), 128 + 6 * getPixelFormatMipChainSize(cube.format, 16, 16, 5, false));
    Ptr<MemoryTexture> ddsRead = readBack(CImageLoaderDDS(), ddsFile, "cube.dds");
    // The result is dereferenced below, so a refused file has to end the test here.
    ASSERT_NE(ddsRead, nullptr);
    EXPECT_EQ(ddsRead->getTextureDesc().type, ETT_CUBE_MAP);
    expectSameLevels(*ddsRead, *cubeTexture, 6);

    // A volume keeps every slice of every level.
    STextureDesc volume = typedTextureDesc(ETT_3D, EPF_R8G8B8A8, 4, 4, true);
    // Must be set before the texture is created from this description. The levels then shrink in
    // all three directions, from 4 x 4 x 4 through 2 x 2 x 2 to 1 x 1 x 1.
    volume.depth = 4;
    Ptr<MemoryTexture> volumeTexture = patternTexture(volume);
    const std::string volumeFile = writeTexture(*dds, volumeTexture.get());
    EXPECT_EQ(wordAt(volumeFile, 24), 4u);
    EXPECT_EQ(wordAt(volumeFile, 112), 0x200000u);
    Ptr<MemoryTexture> volumeRead = readBack(CImageLoaderDDS(), volumeFile, "volume.dds");
    ASSERT_NE(volumeRead, nullptr);
    EXPECT_EQ(volumeRead->getTextureDesc().depth, 4u);
    // A volume has one face, so the slices are compared as part of each level's bytes.
    expectSameLevels(*volumeRead, *volumeTexture, 1);

    // Mask-described formats come back as the same format.
    for (E_PIXEL_FORMAT format : {EPF_R8G8B8A8, EPF_R5G6B5, EPF_A4R4G4B4}) {
        Ptr<MemoryTexture> texture = patternTexture(typedTextureDesc(ETT_2D, format, 8, 4, true));
        // Width and height differ, so a loader or writer that swapped them would produce another
        // layout.
        Ptr<MemoryTexture> read = readBack(CImageLoaderDDS(), writeTexture(*dds, texture.get()), "t.dds");
        ASSERT_NE(read, nullptr) << getPixelFormatName(format);
        EXPECT_EQ(read->getTextureDesc().format, format);
        expectSameLevels(*read, *texture, 1);
    }

    // Through PVR: a 2D PVRTC texture with mipmaps and an uncompressed one.
    for (E_PIXEL_FORMAT format : {EPF_COMPRESSED_RGBA_PVRTC_4BPP, EPF_R5G6B5, EPF_R8G8B8A8}) {
        Ptr<MemoryTexture> texture = patternTexture(typedTextureDesc(ETT_2D, format, 32, 32, true));
        Ptr<MemoryTexture> read = readBack(CImageLoaderPVR(), writeTexture(*pvr, texture.get()), "t.pvr");
        ASSERT_NE(read, nullptr) << getPixelFormatName(format);
        EXPECT_EQ(read->getTextureDesc().format, format);
        expectSameLevels(*read, *texture, 1);
    }
    // None of the writes and reads above may log anything, so this check has to stay behind all of
    // them.
    EXPECT_TRUE(sink->messages.empty());
}

TEST_F(TextureFileWriterTest, PvrCubeMapHasSixSurfaces) {
    Ptr<MemoryTexture> texture = patternTexture(typedTextureDesc(ETT_CUBE_MAP, EPF_R5G6B5, 8, 8, true));
    const std::string file = writeTexture(*pvr, texture.get());
    const uint32_t chain = getPixelFormatMipChainSize(EPF_R5G6B5, 8, 8, 4, false);
    ASSERT_EQ(file.size(), 52 + 6 * chain);
    // The data size covers one face only, and the surface count at 48 tells how many follow.
    // Levels of 8, 4, 2 and 1 pixels hold 85 pixels, so the word is 170 while the file has 52 + 6
    // * 170 = 1072 bytes.
    EXPECT_EQ(wordAt(file, 20), chain);
    EXPECT_EQ(wordAt(file, 48), 6u);
    EXPECT_EQ(wordAt(file, 16), 0x13u | 0x100u | 0x1000u); // R5G6B5 (type 19), mip-maps, cube map
    // The faces follow one another, each with its own levels.
    EXPECT_EQ(file.substr(52 + 5 * chain, texture->level(5, 0).size()),
              std::string(texture->level(5, 0).begin(), texture->level(5, 0).end()));
}

TEST_F(TextureFileWriterTest, PvrPixelTypesAreThoseBothLoaderPathsRead) {
    // {format, flags word}: the image path's types where it has one, the twiddled flag with PVRTC; a volume
    // carries its flag and its depth as surface count.
    const struct {
        // The low byte is the pixel type and the higher bits are added to it: RGBA PVRTC at 4 bits
        // per pixel is 0x19 with 0x200 for twiddled and 0x8000 for alpha, hence 0x8219. The RGB
        // variant at 2 bits has no alpha bit and gives 0x218.
        E_PIXEL_FORMAT format;
        uint32_t flags;
    } cases[] = {
        {EPF_L8, 0x16},     {EPF_L8A8, 0x8017},     {EPF_R5G6B5, 0x13},
        {EPF_R8G8B8, 0x15}, {EPF_R8G8B8A8, 0x8012}, {EPF_COMPRESSED_RGB_PVRTC_2BPP, 0x218},
        {EPF_L16, 0x3B},    {EPF_A4R4G4B4, 0x8000}, {EPF_COMPRESSED_RGBA_PVRTC_4BPP, 0x8219},
    };
    for (const auto& c : cases) {
        Ptr<MemoryTexture> texture = patternTexture(typedTextureDesc(ETT_2D, c.format, 8, 8, false));
        EXPECT_EQ(wordAt(writeTexture(*pvr, texture.get()), 16), c.flags) << getPixelFormatName(c.format);
    }
    STextureDesc volume = typedTextureDesc(ETT_3D, EPF_R8G8B8A8, 4, 4, false);
    volume.depth = 3;
    const std::string file = writeTexture(*pvr, patternTexture(volume).get());
    EXPECT_EQ(wordAt(file, 16), 0x8012u | 0x4000u);
    // Three slices of 4 x 4 pixels at 4 bytes make 192. Unlike the cube map's size word, which
    // covers one face, this one covers all slices.
    EXPECT_EQ(wordAt(file, 20), 3u * 4 * 4 * 4);
    EXPECT_EQ(wordAt(file, 48), 3u);
}

TEST_F(TextureFileWriterTest, RefusalsWriteNothing) {
    // Formats without a PVR pixel type: the printed index follows the system's own format text.
    for (E_PIXEL_FORMAT format : {EPF_A8R8G8B8, EPF_B8G8R8, EPF_COMPRESSED_3DC_X, EPF_RGB16F, EPF_LF}) {
        // The sink lives as long as the test, so messages from the previous format have to go
        // before the exact comparison below.
        sink->messages.clear();
        Ptr<MemoryTexture> texture = patternTexture(typedTextureDesc(ETT_2D, format, 4, 4, false));
        Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
        EXPECT_FALSE(pvr->writeTexture(file.get(), texture.get())) << getPixelFormatName(format);
        // The format has to be judged before the header is written, or part of a file would be
        // left behind.
        EXPECT_TRUE(file->getBytes().empty());
        char expected[64];
        std::snprintf(expected, sizeof expected, "Pixel format %xu not supported by PVR", format);
        std::string text = expected;
        // The position counted back from the end is that of the 'u', so "04" lands between the
        // hexadecimal digits and that letter. A format value of 0x1c, for example, gives "1c04u".
        text.insert(text.size() - std::strlen("u not supported by PVR"), "04");
        EXPECT_EQ(loggedTexts(*sink), std::vector<std::string>{text});
    }

    // DDS formats that neither a FourCC code nor distinct masks describe: RGB DXT1 (no code, empty masks), a
    // depth format, and EPF_LF (the masks of L16).
    for (E_PIXEL_FORMAT format : {EPF_COMPRESSED_RGB_S3TC_DXT1, EPF_DEPTH16, EPF_LF}) {
        sink->messages.clear();
        Ptr<MemoryTexture> texture = patternTexture(typedTextureDesc(ETT_2D, format, 4, 4, false));
        // A new file for each format, so that its emptiness says something about this write alone.
        Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
        EXPECT_FALSE(dds->writeTexture(file.get(), texture.get())) << getPixelFormatName(format);
        EXPECT_TRUE(file->getBytes().empty());
        EXPECT_EQ(loggedTexts(*sink), std::vector<std::string>{std::string("Pixel format ") +
                                                               getPixelFormatName(format) + " not supported by DDS"});
    }

    // A texture that keeps no client copy.
    Ptr<MemoryTexture> texture = patternTexture(typedTextureDesc(ETT_2D, EPF_R8G8B8A8, 4, 4, false));
    // Makes lock fail. The format itself is one both writers take, so only the unreadable pixels
    // can cause the refusal, and no header may have been written by then.
    texture->refuseLocks = true;
    // The casts give both list elements the same pointer type, which the braced list needs to
    // deduce its element type.
    for (const IImageWriter* writer :
         {static_cast<const IImageWriter*>(dds.get()), static_cast<const IImageWriter*>(pvr.get())}) {
        Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
        EXPECT_FALSE(writer->writeTexture(file.get(), texture.get()));
        EXPECT_TRUE(file->getBytes().empty());
    }
}

// A write file that stops taking bytes after a budget.
class FullWriteFile : public tools::StringWriteFile {
public:
    explicit FullWriteFile(int32_t budget) : m_budget(budget) {}
    int32_t write(const void* buffer, int32_t count) override {
        // Takes what still fits and returns that number, so the writer can notice the shortfall.
        // With a budget of 200, a 128-byte write succeeds in full, the next one gets at most 72
        // bytes, and later ones get 0.
        const int32_t taken = std::min(count, m_budget);
        m_budget -= taken;
        return StringWriteFile::write(buffer, taken);
    }

private:
    int32_t m_budget;
};

TEST_F(TextureFileWriterTest, AShortWriteIsAFailure) {
    Ptr<CImage> image = chainImage();
    for (const IImageWriter* writer :
         {static_cast<const IImageWriter*>(dds.get()), static_cast<const IImageWriter*>(pvr.get())}) {
        // A budget of 10 runs out inside either header, while 200 covers both headers and runs out
        // in the 10924 bytes of pixels. The writer therefore has to check the result of each kind
        // of write.
        for (int32_t budget : {10, 200}) {
            Ptr<FullWriteFile> file(new FullWriteFile(budget));
            EXPECT_FALSE(writer->writeImage(file.get(), image.get())) << budget;
        }
    }
}

TEST_F(TextureFileWriterTest, FileNamesAreMatchedAnywhere) {
    // The extension may stand anywhere in the name, so "shot.dds.png" counts as DDS. It must be
    // all lower or all upper case: "d.Dds" is refused by both writers.
    const struct {
        const char* name;
        bool dds, pvr;
    } cases[] = {
        {"shot.dds", true, false},  {"shot.dds.png", true, false}, {"SHOT.DDS", true, false}, {"a.pvr", false, true},
        {"b.PVR.tmp", false, true}, {"c.png", false, false},       {"d.Dds", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dds->isWriteableFileExtension(c.name), c.dds) << c.name;
        EXPECT_EQ(pvr->isWriteableFileExtension(c.name), c.pvr) << c.name;
    }
}

TEST_F(TextureFileWriterTest, ASingleLevelTextureHasNoMipmapCount) {
    Ptr<MemoryTexture> texture = patternTexture(typedTextureDesc(ETT_2D, EPF_R8G8B8A8, 8, 8, false));
    const std::string ddsFile = writeTexture(*dds, texture.get());
    EXPECT_EQ(wordAt(ddsFile, 28), 0u);
    // The flag bit and the count have to agree: with no levels stored in the count, the bit that
    // declares it valid must be clear.
    EXPECT_EQ(wordAt(ddsFile, 8) & 0x20000, 0u);
    EXPECT_EQ(ddsFile.size(), 128u + 8 * 8 * 4);
    const std::string pvrFile = writeTexture(*pvr, texture.get());
    EXPECT_EQ(wordAt(pvrFile, 12), 0u);
    // The same flags as for the R8G8B8A8 image with mipmaps, without the 0x100 bit.
    EXPECT_EQ(wordAt(pvrFile, 16), 0x8012u);
}

TEST_F(TextureFileWriterTest, EveryFormatAndLayoutAWriterTakesReadsBackTheSame) {
    // Each writer against its loader, read the way the texture manager reads it (header, then data): every
    // pixel format in every layout the writer accepts comes back with its format, layout and bytes. A format
    // the loader could not tell from another is refused with nothing written.
    const struct {
        // The writers are borrowed from the fixture, which outlives the test body, while each
        // loader is owned by its table entry.
        const char* name;
        const IImageWriter* writer;
        Ptr<IImageLoader> loader;
    } pairs[] = {{"t.dds", dds.get(), Ptr<IImageLoader>(new CImageLoaderDDS)},
                 {"t.pvr", pvr.get(), Ptr<IImageLoader>(new CImageLoaderPVR)}};
    const struct {
        E_TEXTURE_TYPE type;
        uint32_t width, height, depth;
        bool mipmaps;
    } layouts[] = {
        {ETT_2D, 16, 8, 1, true}, {ETT_2D, 8, 8, 1, false}, {ETT_CUBE_MAP, 8, 8, 1, true}, {ETT_3D, 4, 4, 4, true}};
    for (const auto& pair : pairs) {
        // Counts format and layout combinations, not formats, since one format can be taken in up
        // to four layouts.
        int accepted = 0;
        // Walks all values below EPF_UNKNOWN, so a format added in that range is tried without a
        // change here.
        for (uint32_t value = 0; value < EPF_UNKNOWN; ++value) {
            const auto format = static_cast<E_PIXEL_FORMAT>(value);
            for (const auto& layout : layouts) {
                STextureDesc desc = typedTextureDesc(layout.type, format, layout.width, layout.height, layout.mipmaps);
                // Has to precede patternTexture, which sizes its levels from the description.
                desc.depth = layout.depth;
                Ptr<MemoryTexture> texture = patternTexture(desc);
                Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
                // Names file type, format and layout in any failure of this round, including those
                // raised inside the helpers.
                SCOPED_TRACE(std::string(pair.name) + " " + getPixelFormatName(format) + " type " +
                             std::to_string(layout.type));
                // Refusing is a valid answer for any single combination, provided nothing was
                // written. The count after the loops keeps a writer from passing by refusing too
                // much.
                if (!pair.writer->writeTexture(file.get(), texture.get())) {
                    EXPECT_TRUE(file->getBytes().empty());
                    continue;
                }
                ++accepted;
                Ptr<MemoryTexture> read = readBack(*pair.loader, file->getBytes(), pair.name);
                if (read == nullptr) {
                    // Records the failure and moves on instead of asserting, so one broken format
                    // does not hide the results of the rest.
                    ADD_FAILURE() << "not read back";
                    continue;
                }
                EXPECT_EQ(read->getTextureDesc().format, format);
                EXPECT_EQ(read->getTextureDesc().type, layout.type);
                // Only volumes carry their depth through the file; for the other layouts the
                // loader must report 1.
                EXPECT_EQ(read->getTextureDesc().depth, layout.type == ETT_3D ? layout.depth : 1u);
                // Cube maps are compared on all six faces, the rest on their single one.
                expectSameLevels(*read, *texture, layout.type == ETT_CUBE_MAP ? 6 : 1);
            }
        }
        EXPECT_GT(accepted, 80) << pair.name;
    }
}

TEST_F(TextureFileWriterTest, WrittenImagesLoadBackAsImagesWhereTheLoaderDecodesTheFormat) {
    // The image path of each loader knows fewer pixel types than its texture path: what the writer stores for
    // these formats is what that path reads.
    const struct {
        const IImageWriter* writer;
        Ptr<IImageLoader> loader;
        // Formats that this loader can turn back into an image; a writer may take others that only
        // the texture path reads.
        std::vector<E_PIXEL_FORMAT> formats;
    } cases[] = {
        {pvr.get(),
         Ptr<IImageLoader>(new CImageLoaderPVR),
         {EPF_L8, EPF_L8A8, EPF_R5G6B5, EPF_R4G4B4A4, EPF_A1R5G5B5, EPF_R5G5B5A1, EPF_R8G8B8, EPF_R8G8B8A8,
          EPF_COMPRESSED_RGB_PVRTC_2BPP, EPF_COMPRESSED_RGBA_PVRTC_2BPP, EPF_COMPRESSED_RGB_PVRTC_4BPP,
          EPF_COMPRESSED_RGBA_PVRTC_4BPP, EPF_COMPRESSED_RGB8_ETC, EPF_COMPRESSED_RGB8_A0_ETC,
          EPF_COMPRESSED_RGB8_A4_ETC}},
        {dds.get(),
         Ptr<IImageLoader>(new CImageLoaderDDS),
         {EPF_COMPRESSED_RGBA_S3TC_DXT1, EPF_COMPRESSED_RGBA_S3TC_DXT3, EPF_COMPRESSED_RGBA_S3TC_DXT5}},
    };
    for (const auto& c : cases) {
        for (const E_PIXEL_FORMAT format : c.formats) {
            SCOPED_TRACE(getPixelFormatName(format));
            // Five levels: 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1. The image below is told 4
            // because it leaves out the base level.
            const uint32_t size = getPixelFormatMipChainSize(format, 16, 8, 5, false);
            auto* pixels = CImage::allocatePixels(size);
            for (uint32_t i = 0; i < size; ++i) {
                pixels[i] = static_cast<uint8_t>(i * 5 + 1);
            }
            Ptr<CImage> image(new CImage(format, {16, 8}, pixels, size, 4, true, true));
            // The temporary file object lives until the end of the whole expression, so the raw
            // pointer stays valid during the load. The name "i" has no extension, so the format
            // has to come from the bytes.
            Ptr<CImage> read = c.loader->loadImage(imageFile(writeImage(*c.writer, image.get()), "i").get());
            if (read == nullptr) {
                ADD_FAILURE() << "not loaded";
                continue;
            }
            EXPECT_EQ(read->getPixelFormat(), format);
            // Again the levels below the base, so 4 stands for the full chain of five.
            EXPECT_EQ(read->getLevelCount(), 4u);
            // Compares all levels at once, since both images keep their chain in one block with
            // the largest level first.
            EXPECT_EQ(std::memcmp(read->getData(), image->getData(), size), 0);
        }
    }
}

} // namespace
