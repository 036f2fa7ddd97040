/*
 * Builds the 128-byte DDS header in memory from an STextureFileLayout and writes it, followed by
 * the layout's levels. Images and textures share one path: each is described as a layout, and
 * writeDdsFile fills the header with either a FourCC code or a bit count and channel masks. The
 * finished header is then decoded by CImageLoaderDDS, and nothing goes to the file unless the
 * loader names the same format.
 */
#include "vantor/video/CImageWriterDDS.h"

#include "vantor/ILogSink.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CImageLoaderDDS.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/STextureFileLayout.h"

#include <cstring>

namespace vantor::video {

namespace {

// The 4-byte magic plus the 124-byte header. Offsets in writeDdsFile count from the magic, so the
// header's own first field is at 4.
constexpr int32_t kDdsFileHeaderSize = 128;

// Header flags.
constexpr uint32_t kFlagsRequired = 0x1007; // caps, height, width, pixel format
// Marks the field at offset 20 as a row pitch, while kFlagLinearSize marks it as a byte size;
// exactly one of the two is set.
constexpr uint32_t kFlagPitch = 0x8;
constexpr uint32_t kFlagMipMapCount = 0x20000;
constexpr uint32_t kFlagLinearSize = 0x80000;
constexpr uint32_t kFlagDepth = 0x800000;
// Pixel-format flags.
constexpr uint32_t kPixelAlpha = 0x3; // alpha pixels and alpha
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelRGB = 0x40;
constexpr uint32_t kPixelLuminance = 0x20000;
// Caps.
constexpr uint32_t kCapsTexture = 0x1000;
constexpr uint32_t kCapsComplex = 0x8;
constexpr uint32_t kCapsMipMap = 0x400000;
// The cube map bit 0x200 together with the six face bits 0x400 to 0x8000.
constexpr uint32_t kCaps2AllCubeFaces = 0xFE00;
constexpr uint32_t kCaps2Volume = 0x200000;

// The FourCC code of a format; null for formats described by their masks.
const char* fourCCOf(E_PIXEL_FORMAT format) {
    switch (format) {
    case EPF_COMPRESSED_RGBA_S3TC_DXT1:
        return "DXT1";
    case EPF_COMPRESSED_RGBA_S3TC_DXT3:
        return "DXT3";
    case EPF_COMPRESSED_RGBA_S3TC_DXT5:
        return "DXT5";
    case EPF_COMPRESSED_RGBA_PVRTC_2BPP:
        return "PTC2";
    case EPF_COMPRESSED_RGBA_PVRTC_4BPP:
        return "PTC4";
    case EPF_COMPRESSED_RGB8_ETC:
        return "ETC0";
    // The trailing space is part of the code: four bytes are copied into the header.
    case EPF_COMPRESSED_ATC_RGB:
        return "ATC ";
    case EPF_COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA:
        return "ATCA";
    case EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA:
        return "ATCI";
    case EPF_COMPRESSED_3DC_X:
        return "ATI1";
    case EPF_COMPRESSED_3DC_XY:
        return "ATI2";
    // A compressed format with no code here also gets null and takes the mask branch; the decode
    // check in writeDdsFile then settles whether it is written.
    default:
        return nullptr;
    }
}

bool writeDdsFile(io::IWriteFile* file, const STextureFileLayout& layout) {
    if (file == nullptr || !layout.hasData()) {
        return false;
    }
    const SPixelFormatDesc& pixel = PixelFormatDescs[layout.format];
    const bool compressed = (pixel.flags & EPFF_COMPRESSED) != 0;
    const char* fourCC = fourCCOf(layout.format);
    const bool volume = layout.depth >= 2;

    uint8_t header[kDdsFileHeaderSize] = {};
    std::memcpy(header, "DDS ", 4);
    io::writeLittleEndian32(header + 4, 124);
    // Compressed formats store their level 0 size, which only the linear-size flag describes.
    io::writeLittleEndian32(header + 8, kFlagsRequired | (volume ? kFlagDepth : 0) |
                                            (layout.hasMipmaps ? kFlagMipMapCount : 0) |
                                            (fourCC != nullptr || compressed ? kFlagLinearSize : kFlagPitch));
    io::writeLittleEndian32(header + 12, layout.height);
    io::writeLittleEndian32(header + 16, layout.width);
    // The size covers all slices of level 0. A 64x64 DXT1 surface of depth 1 has 16 x 16 blocks of
    // 8 bytes, so 2048 is stored; an uncompressed format stores the bytes of one row instead.
    io::writeLittleEndian32(header + 20, compressed ? layout.getLevelSize(0) * layout.depth
                                                    : getPixelFormatPitch(layout.format, layout.width));
    io::writeLittleEndian32(header + 24, volume ? layout.depth : 1);
    // The count includes level 0, so a full chain from 256x256 is stored as 9; without mipmaps the
    // field stays 0.
    io::writeLittleEndian32(header + 28, layout.hasMipmaps ? layout.getLevelCount() : 0);
    // Size of the pixel-format block, which runs from offset 76 up to the caps at 108.
    io::writeLittleEndian32(header + 76, 32);
    if (fourCC != nullptr) {
        io::writeLittleEndian32(header + 80, kPixelFourCC);
        // The bit count and masks stay zero here, as the code alone names the format.
        std::memcpy(header + 84, fourCC, 4);
    } else {
        const bool hasColour = pixel.channelCount >= 3;
        const bool luminance = (pixel.flags & EPFF_LUMINANCE) != 0;
        const bool hasAlpha = (pixel.flags & EPFF_ALPHA) != 0;
        // The flags combine: luminance with alpha sets 0x20003, and a format with alpha alone sets
        // just 0x3.
        io::writeLittleEndian32(header + 80, (luminance ? kPixelLuminance : 0) | (hasColour ? kPixelRGB : 0) |
                                                 (hasAlpha ? kPixelAlpha : 0));
        io::writeLittleEndian32(header + 88, pixel.bitsPerPixel);
        // A luminance format is read by its red mask, which holds the luminance mask.
        if (hasColour || luminance) {
            io::writeLittleEndian32(header + 92, pixel.mask[0]);
            io::writeLittleEndian32(header + 96, pixel.mask[1]);
            io::writeLittleEndian32(header + 100, pixel.mask[2]);
        }
        if (hasAlpha) {
            io::writeLittleEndian32(header + 104, pixel.mask[3]);
        }
    }
    const bool cube = layout.kind == STextureFileLayout::EK_CUBE_MAP;
    io::writeLittleEndian32(header + 108,
                            kCapsTexture | (cube ? kCapsComplex : 0) | (layout.hasMipmaps ? kCapsMipMap : 0));
    io::writeLittleEndian32(header + 112, cube                                           ? kCaps2AllCubeFaces
                                          : layout.kind == STextureFileLayout::EK_VOLUME ? kCaps2Volume
                                                                                         : 0);

    // A format that the loader would take for another (masks that name an earlier format, or none) is not
    // written: the file would read back as different pixels.
    CImageLoaderDDS::SHeader written;
    // The decoder takes the bytes after the magic. Decoding comes before the first write, so a
    // refused format leaves the file untouched.
    CImageLoaderDDS::decodeHeader(header + 4, written);
    if (CImageLoaderDDS::getTextureFormat(written) != layout.format) {
        os::Printer::logf(ELL_ERROR, "Pixel format %s not supported by DDS", getPixelFormatName(layout.format));
        return false;
    }
    // A short write is reported: the file on disk is incomplete.
    return file->write(header, kDdsFileHeaderSize) == kDdsFileHeaderSize && layout.writeLevels(file, true);
}

} // namespace

// The match is case-sensitive and may sit anywhere in the name: "a.dds.tmp" passes, "a.Dds" does
// not.
bool CImageWriterDDS::isWriteableFileExtension(const char* fileName) const {
    return fileName != nullptr &&
           (std::strstr(fileName, ".dds") != nullptr || std::strstr(fileName, ".DDS") != nullptr);
}

bool CImageWriterDDS::writeImage(io::IWriteFile* file, CImage* image, uint32_t) const {
    return image != nullptr && writeDdsFile(file, STextureFileLayout::describe(image));
}

// The null test must come first, since the texture is described before writeDdsFile can check
// anything.
bool CImageWriterDDS::writeTexture(io::IWriteFile* file, ITexture* texture) const {
    return texture != nullptr && writeDdsFile(file, STextureFileLayout::describe(texture));
}

} // namespace vantor::video
