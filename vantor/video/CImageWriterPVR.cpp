/*
 * Writes a 52-byte PVR header and then the levels of an STextureFileLayout. Images and textures
 * are both described as a layout and passed to writePvrFile. The pixel type code from
 * getPixelTypeCode decides whether a format can be written at all, and it shares one header field
 * with the mipmap, cube map and volume flags. The header is assembled in memory and the levels
 * follow only if it was written in full.
 */
#include "vantor/video/CImageWriterPVR.h"

#include "vantor/ILogSink.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/os/Printer.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/STextureFileLayout.h"

#include <cstring>

namespace vantor::video {

namespace {

// Thirteen 4-byte fields, at offsets 0 to 48.
constexpr int32_t kPvrHeaderSize = 52;
// These three bits share a field with the pixel type code, so no code in getPixelTypeCode may use
// them.
constexpr uint32_t kFlagMipMaps = 0x100;
constexpr uint32_t kFlagCubeMap = 0x1000;
constexpr uint32_t kFlagVolume = 0x4000;

bool writePvrFile(io::IWriteFile* file, const STextureFileLayout& layout) {
    if (file == nullptr) {
        return false;
    }
    const uint32_t typeCode = CImageWriterPVR::getPixelTypeCode(layout.format);
    // Tested before the table lookup below: a format outside the switch, EPF_UNKNOWN included, has
    // code 0 and never becomes an index.
    if (typeCode == 0) {
        os::Printer::logf(ELL_ERROR, "Pixel format %0x04u not supported by PVR", static_cast<uint32_t>(layout.format));
        return false;
    }
    if (!layout.hasData()) {
        return false;
    }
    const SPixelFormatDesc& pixel = PixelFormatDescs[layout.format];
    // The loader reads a cube map by its flag and a volume as its slices of every level, with the depth as the
    // surface count; a surface's data size covers what one surface holds.
    const bool cube = layout.kind == STextureFileLayout::EK_CUBE_MAP;
    const bool volume = layout.kind == STextureFileLayout::EK_VOLUME;
    // Sums one surface over its levels. A 4x4 R8G8B8A8 cube map with three levels gives 64 + 16 +
    // 4 = 84, not six times that; a volume counts the slices of each level.
    uint32_t dataSize = 0;
    for (uint32_t level = 0; level < layout.getLevelCount(); ++level) {
        dataSize += volume ? layout.getVolumeLevelSize(level) : layout.getLevelSize(level);
    }
    // Level 0 is not counted, unlike in the DDS header: three levels are stored as 2, and a single
    // level as 0 with no mipmap flag.
    const uint32_t extraLevels = layout.getLevelCount() - 1;
    // An R8G8B8A8 cube map with mipmaps gives 0x8012 | 0x100 | 0x1000 = 0x9112.
    const uint32_t flags =
        typeCode | (extraLevels != 0 ? kFlagMipMaps : 0) | (cube ? kFlagCubeMap : 0) | (volume ? kFlagVolume : 0);

    uint8_t header[kPvrHeaderSize] = {};
    io::writeLittleEndian32(header, kPvrHeaderSize);
    io::writeLittleEndian32(header + 4, layout.height);
    io::writeLittleEndian32(header + 8, layout.width);
    io::writeLittleEndian32(header + 12, extraLevels);
    io::writeLittleEndian32(header + 16, flags);
    io::writeLittleEndian32(header + 20, dataSize);
    io::writeLittleEndian32(header + 24, pixel.bitsPerPixel);
    // The masks go to offsets 28, 32, 36 and 40, with alpha last.
    for (int32_t channel = 0; channel < 4; ++channel) {
        io::writeLittleEndian32(header + 28 + 4 * channel, pixel.mask[channel]);
    }
    // The magic sits near the end of this header, not at its start as in DDS.
    std::memcpy(header + 44, "PVR!", 4);
    io::writeLittleEndian32(header + 48, volume ? layout.depth : layout.getSurfaceCount());
    return file->write(header, kPvrHeaderSize) == kPvrHeaderSize && layout.writeLevels(file, volume);
}

} // namespace

// Where the loader's image path knows a pixel type for the format, that type is written (the texture path
// reads it too), so that images load back as images.
uint32_t CImageWriterPVR::getPixelTypeCode(E_PIXEL_FORMAT format) {
    // Where a compressed format has an RGB and an RGBA form, the codes differ only in bit 0x8000,
    // as with 0x20 and 0x8020 for DXT1. A code added here must be nonzero, since 0 means
    // unsupported, and must keep clear of the flag bits 0x100, 0x1000 and 0x4000.
    switch (format) {
    case EPF_L8:
        return 0x16;
    case EPF_L16:
        return 0x3B;
    case EPF_A8:
        return 0x8039;
    case EPF_L8A8:
        return 0x8017;
    case EPF_R5G6B5:
        return 0x13;
    case EPF_A4R4G4B4:
        return 0x8000;
    case EPF_R4G4B4A4:
        return 0x8010;
    case EPF_A1R5G5B5:
        return 0x8001;
    case EPF_R5G5B5A1:
        return 0x8011;
    case EPF_R8G8B8:
        return 0x15;
    case EPF_B8G8R8A8:
        return 0x8005;
    case EPF_R8G8B8A8:
        return 0x8012;
    case EPF_A2B10G10R10:
        return 0x802A;
    case EPF_COMPRESSED_RGB_S3TC_DXT1:
        return 0x20;
    case EPF_COMPRESSED_RGBA_S3TC_DXT1:
        return 0x8020;
    case EPF_COMPRESSED_RGBA_S3TC_DXT3:
        return 0x8021;
    case EPF_COMPRESSED_RGBA_S3TC_DXT5:
        return 0x8023;
    case EPF_COMPRESSED_RGB_PVRTC_2BPP:
        return 0x218;
    case EPF_COMPRESSED_RGBA_PVRTC_2BPP:
        return 0x8218;
    case EPF_COMPRESSED_RGB_PVRTC_4BPP:
        return 0x219;
    case EPF_COMPRESSED_RGBA_PVRTC_4BPP:
        return 0x8219;
    case EPF_COMPRESSED_RGB8_ETC:
        return 0x36;
    case EPF_COMPRESSED_RGB8_A0_ETC:
        return 0x60;
    case EPF_COMPRESSED_RGB8_A4_ETC:
        return 0x8060;
    case EPF_RGBA16F:
        return 0x8056;
    case EPF_RGB32F:
        return 0x8053;
    case EPF_RGBA32F:
        return 0x8050;
    default:
        return 0;
    }
}

// Accepts the text anywhere in the name, in all lower or all upper case: "a.pvr.gz" passes,
// "a.Pvr" does not.
bool CImageWriterPVR::isWriteableFileExtension(const char* fileName) const {
    return fileName != nullptr &&
           (std::strstr(fileName, ".pvr") != nullptr || std::strstr(fileName, ".PVR") != nullptr);
}

// The unnamed parameter is ignored. Null images stop here, a null file in writePvrFile.
bool CImageWriterPVR::writeImage(io::IWriteFile* file, CImage* image, uint32_t) const {
    return image != nullptr && writePvrFile(file, STextureFileLayout::describe(image));
}

// Takes the same route as writeImage; a layout that holds no data is refused in writePvrFile
// before anything is written.
bool CImageWriterPVR::writeTexture(io::IWriteFile* file, ITexture* texture) const {
    return texture != nullptr && writePvrFile(file, STextureFileLayout::describe(texture));
}

} // namespace vantor::video
