/*
 * Reads legacy PVR files as images or as textures. Each entry point that loads something goes
 * through readHeader, which rewinds the file, validates the header and leaves the position at the
 * first byte of pixel data. Textures load in two steps: loadTextureHeader describes the file in an
 * STextureDesc, then loadTextureData reads the header again and passes the pixels on, possibly
 * starting at a smaller mip level. No state is kept between the steps, so both derive format,
 * depth and level count from the header through the same helpers.
 */
#include "vantor/video/CImageLoaderPVR.h"

#include "vantor/ILogSink.h"
#include "vantor/core/floorLog2.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/os/Printer.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/loadTextureData.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace vantor::video {

namespace {

constexpr uint32_t kTag = 0x21525650; // "PVR!"

// Needs all 52 bytes in raw. The result tells only whether tag and header size match; the other
// fields are filled in unchecked.
bool parseHeader(const uint8_t* raw, CImageLoaderPVR::SHeader& header) {
    // The order here is the order of the words in the file, with height before width. 13 words of
    // 4 bytes make up the 52-byte header.
    uint32_t* fields[] = {&header.headerSize,  &header.height,   &header.width,        &header.mipMapCount,
                          &header.flags,       &header.dataSize, &header.bitsPerPixel, &header.redMask,
                          &header.greenMask,   &header.blueMask, &header.alphaMask,    &header.tag,
                          &header.surfaceCount};
    for (uint32_t* field : fields) {
        *field = io::readLittleEndian32(raw);
        raw += 4;
    }
    return header.tag == kTag && header.headerSize == static_cast<uint32_t>(CImageLoaderPVR::kHeaderSize);
}

bool isVolume(const CImageLoaderPVR::SHeader& header) {
    return (header.flags & CImageLoaderPVR::EF_VOLUME) != 0;
}

// The surface count is the depth only for volumes. For a cube map it is the number of faces, so
// the depth stays 1.
uint32_t depthOf(const CImageLoaderPVR::SHeader& header) {
    return isVolume(header) ? header.surfaceCount : 1;
}

// The levels after level 0 the file holds: the mip-map count counts only with the mip-map flag.
uint32_t extraLevelsOf(const CImageLoaderPVR::SHeader& header) {
    return (header.flags & CImageLoaderPVR::EF_MIPMAPS) != 0 ? header.mipMapCount : 0;
}

// Seeks to 0 and reads and checks the header: tag, size, a complete mip chain when the file has
// mip-maps, six surfaces for a cube map, and a size the loader can hold.
bool readHeader(io::IReadFile* file, CImageLoaderPVR::SHeader& header) {
    uint8_t raw[CImageLoaderPVR::kHeaderSize];
    if (file == nullptr || !file->seek(0) ||
        file->read(raw, CImageLoaderPVR::kHeaderSize) != CImageLoaderPVR::kHeaderSize || !parseHeader(raw, header)) {
        return false;
    }
    const bool mipmaps = (header.flags & CImageLoaderPVR::EF_MIPMAPS) != 0;
    // A file that claims mip-maps must count at least one level beyond level 0, since the count
    // leaves level 0 out.
    if ((mipmaps && header.mipMapCount == 0) ||
        ((header.flags & CImageLoaderPVR::EF_CUBE_MAP) != 0 && header.surfaceCount != 6)) {
        return false;
    }
    if (header.width == 0 || header.height == 0 || header.width > IImageLoader::kMaxImageSide ||
        header.height > IImageLoader::kMaxImageSide || depthOf(header) == 0 ||
        depthOf(header) > IImageLoader::kMaxImageSide) {
        return false;
    }
    if (mipmaps) {
        // The largest side decides how many halvings lead down to 1. A 256 x 64 texture needs
        // floorLog2(256) = 8 further levels, 9 with level 0; any other count is refused.
        const uint32_t expected =
            std::max({core::floorLog2(header.width), core::floorLog2(header.height), core::floorLog2(depthOf(header))});
        if (header.mipMapCount != expected) {
            os::Printer::logf(ELL_ERROR, "loading %s: incomplete mipmap chain not supported", file->getFileName());
            return false;
        }
    }
    return true;
}

// Relies on the order of E_PIXEL_FORMAT: the variant with alpha must directly follow each format
// passed in here. Moving or inserting enum values between such a pair would silently select a
// wrong format.
E_PIXEL_FORMAT withAlpha(E_PIXEL_FORMAT format, bool alpha) {
    return static_cast<E_PIXEL_FORMAT>(format + (alpha ? 1 : 0));
}

} // namespace

// Takes a subset of the types getTextureFormat takes, with the same result for each of them. The
// alpha flag matters only for the formats that go through withAlpha; the others have a fixed
// channel layout.
E_PIXEL_FORMAT CImageLoaderPVR::getImageFormat(uint32_t pixelType, bool alpha) {
    switch (pixelType) {
    case 1:
        return EPF_A1R5G5B5;
    case 16:
        return EPF_R4G4B4A4;
    case 17:
        return EPF_R5G5B5A1;
    case 18:
        return EPF_R8G8B8A8;
    case 19:
        return EPF_R5G6B5;
    case 21:
        return EPF_R8G8B8;
    case 22:
        return EPF_L8;
    case 23:
        return EPF_L8A8;
    case 24:
        return withAlpha(EPF_COMPRESSED_RGB_PVRTC_2BPP, alpha);
    case 25:
        return withAlpha(EPF_COMPRESSED_RGB_PVRTC_4BPP, alpha);
    case 28:
        return withAlpha(EPF_COMPRESSED_RGB_PVRTCII_2BPP, alpha);
    case 29:
        return withAlpha(EPF_COMPRESSED_RGB_PVRTCII_4BPP, alpha);
    case 54:
        return EPF_COMPRESSED_RGB8_ETC;
    case 96:
        return withAlpha(EPF_COMPRESSED_RGB8_A0_ETC, alpha);
    default:
        return EPF_UNKNOWN;
    }
}

// Several types lead to one format, such as 2 and 19 to EPF_R5G6B5, so a format does not tell
// which type the file used.
E_PIXEL_FORMAT CImageLoaderPVR::getTextureFormat(uint32_t pixelType, bool alpha) {
    switch (pixelType) {
    case 0:
        return EPF_A4R4G4B4;
    case 1:
        return EPF_A1R5G5B5;
    case 2:
    case 19:
        return EPF_R5G6B5;
    case 4:
    case 21:
        return EPF_R8G8B8;
    case 5:
    case 26:
        return EPF_B8G8R8A8;
    case 7:
    case 22:
        return EPF_L8;
    case 8:
    case 23:
        return EPF_L8A8;
    case 12:
    case 24:
        return withAlpha(EPF_COMPRESSED_RGB_PVRTC_2BPP, alpha);
    case 13:
    case 25:
        return withAlpha(EPF_COMPRESSED_RGB_PVRTC_4BPP, alpha);
    case 16:
        return EPF_R4G4B4A4;
    case 17:
        return EPF_R5G5B5A1;
    case 18:
        return EPF_R8G8B8A8;
    case 28:
        return withAlpha(EPF_COMPRESSED_RGB_PVRTCII_2BPP, alpha);
    case 29:
        return withAlpha(EPF_COMPRESSED_RGB_PVRTCII_4BPP, alpha);
    case 32:
        return withAlpha(EPF_COMPRESSED_RGB_S3TC_DXT1, alpha);
    case 33:
    case 34:
        return EPF_COMPRESSED_RGBA_S3TC_DXT3;
    case 35:
    case 36:
        return EPF_COMPRESSED_RGBA_S3TC_DXT5;
    case 42:
        return EPF_A2B10G10R10;
    case 54:
        return EPF_COMPRESSED_RGB8_ETC;
    case 57:
        return EPF_A8;
    case 59:
        return EPF_L16;
    case 80:
        return EPF_RGBA32F;
    case 83:
        return EPF_RGB32F;
    case 86:
        return EPF_RGBA16F;
    case 96:
        return withAlpha(EPF_COMPRESSED_RGB8_A0_ETC, alpha);
    default:
        return EPF_UNKNOWN;
    }
}

// Matches ".pvr" anywhere in the name and in lower case only, so "a.pvr.bak" passes too.
bool CImageLoaderPVR::isALoadableFileExtension(const char* fileName) const {
    return fileName != nullptr && std::strstr(fileName, ".pvr") != nullptr;
}

// Unlike readHeader this does not seek, so the file must stand at its start; 52 bytes are
// consumed.
bool CImageLoaderPVR::isALoadableFileFormat(io::IReadFile* file) const {
    uint8_t raw[kHeaderSize];
    SHeader header;
    return file != nullptr && file->read(raw, kHeaderSize) == kHeaderSize && parseHeader(raw, header);
}

Ptr<CImage> CImageLoaderPVR::loadImage(io::IReadFile* file) const {
    SHeader header;
    if (!readHeader(file, header)) {
        return nullptr;
    }
    const E_PIXEL_FORMAT format = getImageFormat(header.flags & EF_PIXEL_TYPE, (header.flags & EF_ALPHA) != 0);
    // The data must lie in the file and hold level 0 before anything is allocated for it.
    const uint32_t levelSize =
        format != EPF_UNKNOWN ? getPixelFormatMipLevelSize(format, header.width, header.height, 0, false) : 0;
    // readHeader has read 52 bytes, so the file is at least that long and the subtraction cannot
    // go negative. The bound also keeps dataSize within int32_t for the read below. A data size
    // that does not fit is reported as corrupt even when the format is unknown, because this test
    // comes first.
    if (header.dataSize == 0 || header.dataSize > static_cast<uint32_t>(file->getSize() - kHeaderSize) ||
        (format != EPF_UNKNOWN && (levelSize == 0 || levelSize > header.dataSize))) {
        os::Printer::logHint("corrupt PVR file", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    if (format == EPF_UNKNOWN) {
        os::Printer::logHint("PVR loader", "unsupported format", ELL_ERROR);
        return nullptr;
    }
    if (!fitsDecodedSizeLimit(file->getFileName(), header.width, header.height, header.dataSize)) {
        return nullptr;
    }
    // dataSize covers one surface, so for a cube map only the first face is read.
    CImage::PixelBuffer data(CImage::allocatePixels(header.dataSize));
    if (data == nullptr ||
        file->read(data.get(), static_cast<int32_t>(header.dataSize)) != static_cast<int32_t>(header.dataSize)) {
        os::Printer::logHint("corrupt PVR file", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    // release() gives up the buffer's ownership, so the pixel block is passed on to the image
    // without a copy.
    Ptr<CImage> image(new CImage(format, {header.width, header.height}, data.release(), header.dataSize,
                                 extraLevelsOf(header), true, true));
    return image;
}

// Fills desc as it goes and checks in between, so after a false result desc may be partly written
// and must not be used.
bool CImageLoaderPVR::loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const {
    SHeader header;
    if (!readHeader(file, header)) {
        return false;
    }
    const bool cube = (header.flags & EF_CUBE_MAP) != 0;
    desc.type = cube ? ETT_CUBE_MAP : isVolume(header) ? ETT_3D : ETT_2D;
    desc.layout = (header.flags & EF_TWIDDLED) != 0 ? 3 : 0;
    desc.width = header.width;
    desc.height = header.height;
    desc.depth = depthOf(header);
    desc.hasMipmaps = (header.flags & EF_MIPMAPS) != 0;

    // The file must end exactly where its data ends. A cube map with 8192 bytes per face has to be
    // 6 * 8192 + 52 = 49204 bytes long. The 64-bit product keeps a huge dataSize from wrapping
    // round to a matching size.
    const uint64_t expectedSize = uint64_t{header.dataSize} * (cube ? 6 : 1) + kHeaderSize;
    if (static_cast<uint64_t>(file->getSize()) != expectedSize) {
        os::Printer::logf(ELL_ERROR, "loading %s: file size mismatches header info", file->getFileName());
        return false;
    }
    const uint32_t pixelType = header.flags & EF_PIXEL_TYPE;
    desc.format = getTextureFormat(pixelType, (header.flags & EF_ALPHA) != 0);
    if (desc.format == EPF_UNKNOWN) {
        // The message's format text is kept as the engine has always printed it.
        os::Printer::logf(ELL_ERROR, "loading %s: pixel format %0x02u not supported", file->getFileName(), pixelType);
        return false;
    }
    // Layout 3 is accepted for compressed formats only; uncompressed pixels with the twiddled flag
    // are refused.
    if (desc.layout == 3 && (PixelFormatDescs[desc.format].flags & EPFF_COMPRESSED) == 0) {
        os::Printer::logf(ELL_ERROR, "loading %s: twiddled format not supported", file->getFileName());
        return false;
    }
    // Each surface's data must hold its whole chain.
    const uint32_t chainSize =
        getPixelFormatMipChainSize3D(desc.format, header.width, header.height,
                                     isVolume(header) ? header.surfaceCount : 1, extraLevelsOf(header) + 1, false);
    // A chain size of 0 counts as a failure. A dataSize larger than the chain is accepted.
    if (chainSize == 0 || chainSize > header.dataSize) {
        os::Printer::logf(ELL_ERROR, "loading %s: file size mismatches header info", file->getFileName());
        return false;
    }
    // The limit is applied to the whole texture, so a cube map counts six chains.
    return fitsDecodedSizeLimit(file->getFileName(), header.width, header.height, uint64_t{chainSize} * (cube ? 6 : 1));
}

// desc gives the size the texture wants, which may be that of a smaller mip level in the file. The
// levels above it are then skipped.
bool CImageLoaderPVR::loadTextureData(io::IReadFile* file, ITexture* texture, const STextureDesc& desc) const {
    SHeader header;
    if (!readHeader(file, header)) {
        return false;
    }
    const E_PIXEL_FORMAT format = getTextureFormat(header.flags & EF_PIXEL_TYPE, (header.flags & EF_ALPHA) != 0);
    if (format == EPF_UNKNOWN) {
        return false;
    }
    uint64_t skip = 0;
    int32_t skippedLevels = 0;
    if (extraLevelsOf(header) == 0) {
        // With a single level there is nothing smaller to fall back on, so the sizes must match
        // exactly.
        if (desc.width != header.width || desc.height != header.height) {
            return false;
        }
    } else {
        // The level found is also the number of levels to skip. For a 256 x 256 file and a 64 x 64
        // texture it is 2, so levels 0 and 1 are skipped; in EPF_R8G8B8A8 these are 262144 + 65536
        // = 327680 bytes.
        skippedLevels = findMipLevelForSize(header.width, header.height, {desc.width, desc.height});
        if (skippedLevels < 0) {
            return false;
        }
        // The skipped levels are the chain above the texture's size, each rounded to whole blocks.
        skip = getPixelFormatMipChainSize3D(format, header.width, header.height, depthOf(header),
                                            static_cast<uint32_t>(skippedLevels), false);
        // Skipped levels cannot take 0 bytes, so a 0 here means that the size could not be
        // computed.
        if (skippedLevels > 0 && skip == 0) {
            return false;
        }
    }
    // Computed in signed 64 bits so that a skip beyond the end of the file shows up as a negative
    // size instead of wrapping. What remains counts everything up to the end of the file.
    const int64_t dataSize = int64_t{file->getSize()} - static_cast<int64_t>(skip) - kHeaderSize;
    if (dataSize < 0) {
        return false;
    }
    // Describes the data as the file stores it, while width and height stay those of the requested
    // level. The depth halves with each skipped level but stays at least 1: a depth of 32 becomes
    // 8 after two levels, and a depth of 2 gives 1 after three.
    STextureDesc fileDesc = desc;
    fileDesc.format = format;
    fileDesc.depth = std::max(depthOf(header) >> skippedLevels, 1u);
    fileDesc.hasMipmaps = extraLevelsOf(header) != 0;
    const CDataInfo info(static_cast<uint32_t>(dataSize), static_cast<uint32_t>(skip));
    return video::loadTextureData(file, info, fileDesc, texture);
}

} // namespace vantor::video
