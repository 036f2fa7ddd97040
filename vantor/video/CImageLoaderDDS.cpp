/*
 * Reads DDS files along two separate paths. loadImage builds a CImage that keeps its S3TC blocks
 * compressed, with all its levels in one memory block. For textures, loadTextureHeader first
 * checks the file and describes it, then loadTextureData reads the header again, works out where
 * the wanted level begins and passes the rest on to the texture. Both paths start with readHeader,
 * and both compare the size computed from format and dimensions with what the file holds before
 * pixel data is read.
 */
#include "vantor/video/CImageLoaderDDS.h"

#include "vantor/ILogSink.h"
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

// The header without the four magic bytes before it, which is also the value its own size field
// must hold.
constexpr int32_t kDdsHeaderSize = 124;

// Compares exactly four bytes, since the field has no terminator. Shorter codes must be padded, as
// in "ATC ".
bool hasFourCC(const CImageLoaderDDS::SHeader& header, const char* code) {
    return std::memcmp(header.fourCC, code, 4) == 0;
}

// Seeks past the magic and reads the header; the count read must be the header's own size (124) and
// the pixel-format block 32 bytes.
bool readHeader(io::IReadFile* file, CImageLoaderDDS::SHeader& header) {
    // Zeroed because the header is decoded before the byte count is judged, so a short read yields
    // zero fields instead of undefined ones.
    uint8_t raw[kDdsHeaderSize] = {};
    if (file == nullptr || !file->seek(4)) {
        return false;
    }
    const int32_t count = file->read(raw, kDdsHeaderSize);
    CImageLoaderDDS::decodeHeader(raw, header);
    return count == kDdsHeaderSize && header.headerSize == static_cast<uint32_t>(count) && header.pixelFormatSize == 32;
}

bool hasLoadableSize(uint32_t width, uint32_t height, uint32_t depth) {
    return width != 0 && height != 0 && depth != 0 && width <= IImageLoader::kMaxImageSide &&
           height <= IImageLoader::kMaxImageSide && depth <= IImageLoader::kMaxImageSide;
}

// The depth field counts only when its flag is set; otherwise the image is one slice deep. A set
// flag with depth 0 passes 0 on, and hasLoadableSize refuses it.
uint32_t depthOf(const CImageLoaderDDS::SHeader& header) {
    return (header.flags & CImageLoaderDDS::EF_DEPTH) != 0 ? header.depth : 1;
}

// Clamped while still signed: a file ending 10 bytes before the pixel data gives 0, not
// 4294967286.
uint32_t fileDataSize(io::IReadFile* file) {
    return static_cast<uint32_t>(std::max(file->getSize() - CImageLoaderDDS::kDataOffset, 0));
}

// The compressed format of a FourCC code on the texture path; EPF_UNKNOWN for any other code.
E_PIXEL_FORMAT textureFormatOfFourCC(const CImageLoaderDDS::SHeader& header) {
    // DXT2 and DXT4 store the same blocks as DXT3 and DXT5 and differ only in having premultiplied
    // alpha, so each pair shares a format and that distinction is dropped.
    static const struct {
        const char* code;
        E_PIXEL_FORMAT format;
    } codes[] = {
        {"DXT1", EPF_COMPRESSED_RGBA_S3TC_DXT1},
        {"DXT2", EPF_COMPRESSED_RGBA_S3TC_DXT3},
        {"DXT3", EPF_COMPRESSED_RGBA_S3TC_DXT3},
        {"DXT4", EPF_COMPRESSED_RGBA_S3TC_DXT5},
        {"DXT5", EPF_COMPRESSED_RGBA_S3TC_DXT5},
        {"ETC0", EPF_COMPRESSED_RGB8_ETC},
        {"ATC ", EPF_COMPRESSED_ATC_RGB},
        {"ATCA", EPF_COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA},
        {"ATCI", EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA},
        {"ATI1", EPF_COMPRESSED_3DC_X},
        {"ATI2", EPF_COMPRESSED_3DC_XY},
        {"PTC2", EPF_COMPRESSED_RGBA_PVRTC_2BPP},
        {"PTC4", EPF_COMPRESSED_RGBA_PVRTC_4BPP},
    };
    for (const auto& entry : codes) {
        if (hasFourCC(header, entry.code)) {
            return entry.format;
        }
    }
    return EPF_UNKNOWN;
}

// The uncompressed format whose channel masks equal the file's: colour masks with the RGB or luminance
// flag (luminance uses its mask for all three), the alpha mask with either alpha flag.
E_PIXEL_FORMAT textureFormatOfMasks(const CImageLoaderDDS::SHeader& header, uint32_t* masks) {
    const uint32_t flags = header.pixelFormatFlags;
    // The masks are an output too, since loadTextureHeader prints them when no format matches.
    // Channels without a flag stay 0: luminance with mask 0xFF and no alpha looks up 0xFF, 0xFF,
    // 0xFF, 0.
    masks[0] = masks[1] = masks[2] = masks[3] = 0;
    if ((flags & CImageLoaderDDS::EPF_FLAG_RGB) != 0) {
        masks[0] = header.redMask;
        masks[1] = header.greenMask;
        masks[2] = header.blueMask;
    } else if ((flags & CImageLoaderDDS::EPF_FLAG_LUMINANCE) != 0) {
        masks[0] = masks[1] = masks[2] = header.redMask;
    }
    // Without either flag the file's alpha mask is ignored, even when it is not zero.
    if ((flags & (CImageLoaderDDS::EPF_FLAG_ALPHA_PIXELS | CImageLoaderDDS::EPF_FLAG_ALPHA)) != 0) {
        masks[3] = header.alphaMask;
    }
    // No masks at all name no format (the lookup would answer the first compressed one).
    if ((masks[0] | masks[1] | masks[2] | masks[3]) == 0) {
        return EPF_UNKNOWN;
    }
    return getPixelFormatFromMasks(masks[0], masks[1], masks[2], masks[3]);
}

} // namespace

void CImageLoaderDDS::decodeHeader(const uint8_t* bytes, SHeader& header) {
    // Offsets are counted from the start of the file, magic included, while bytes starts after it;
    // word(12) therefore reads buffer bytes 8 to 11. The furthest read, word(112), needs a buffer
    // of at least 112 bytes.
    const auto word = [bytes](int32_t offset) { return io::readLittleEndian32(bytes + offset - 4); };
    header.headerSize = word(4);
    header.flags = word(8);
    header.height = word(12);
    header.width = word(16);
    header.pitchOrLinearSize = word(20);
    header.depth = word(24);
    header.mipMapCount = word(28);
    header.pixelFormatSize = word(76);
    header.pixelFormatFlags = word(80);
    std::memcpy(header.fourCC, bytes + 84 - 4, 4);
    header.bitCount = word(88);
    header.redMask = word(92);
    header.greenMask = word(96);
    header.blueMask = word(100);
    header.alphaMask = word(104);
    header.caps = word(108);
    header.caps2 = word(112);
}

// The FourCC flag takes precedence: when it is set the masks are not consulted, even if the code
// is unknown.
E_PIXEL_FORMAT CImageLoaderDDS::getTextureFormat(const SHeader& header) {
    if ((header.pixelFormatFlags & EPF_FLAG_FOURCC) != 0) {
        return textureFormatOfFourCC(header);
    }
    uint32_t masks[4];
    return textureFormatOfMasks(header, masks);
}

bool CImageLoaderDDS::isALoadableFileExtension(const char* fileName) const {
    return fileName != nullptr && std::strstr(fileName, ".dds") != nullptr;
}

// Reads from the current position and leaves the file four bytes further on, so the file must
// stand at its start.
bool CImageLoaderDDS::isALoadableFileFormat(io::IReadFile* file) const {
    uint8_t magic[4];
    return file != nullptr && file->read(magic, 4) == 4 && std::memcmp(magic, "DDS ", 4) == 0;
}

Ptr<CImage> CImageLoaderDDS::loadImage(io::IReadFile* file) const {
    SHeader header;
    // Both flags must be set, hence the comparison with the pair and not with zero.
    if (!readHeader(file, header) || (header.flags & (EF_CAPS | EF_PIXEL_FORMAT)) != (EF_CAPS | EF_PIXEL_FORMAT)) {
        return nullptr;
    }
    // This path handles flat images only. A depth flag with a depth of 0 is let through.
    if (header.depth != 0 && (header.flags & EF_DEPTH) != 0) {
        os::Printer::log("UNSUPORTED DDS FORMAT TEXTURE", ELL_ERROR);
        return nullptr;
    }
    if ((header.pixelFormatFlags & EPF_FLAG_FOURCC) == 0) {
        os::Printer::log("UNKNOWN DDS FORMAT TEXTURE", ELL_ERROR);
        return nullptr;
    }
    E_PIXEL_FORMAT format = EPF_UNKNOWN;
    // Accepts only the five DXT codes, fewer than the texture path does; other codes give null
    // without a message.
    if (hasFourCC(header, "DXT1")) {
        format = EPF_COMPRESSED_RGBA_S3TC_DXT1;
        os::Printer::log("DDS : EPF_DXT1 format", ELL_INFORMATION);
    } else if (hasFourCC(header, "DXT2") || hasFourCC(header, "DXT3")) {
        format = EPF_COMPRESSED_RGBA_S3TC_DXT3;
        os::Printer::log("DDS : EPF_DXT3 format", ELL_INFORMATION);
    } else if (hasFourCC(header, "DXT4") || hasFourCC(header, "DXT5")) {
        format = EPF_COMPRESSED_RGBA_S3TC_DXT5;
        os::Printer::log("DDS : EPF_DXT5 format", ELL_INFORMATION);
    } else {
        return nullptr;
    }
    // The chain must be one the size allows and lie in the file before its memory is taken.
    const uint32_t levels = std::max(header.mipMapCount, 1u);
    // Shorter chains are accepted here, while loadTextureHeader insists on complete ones. A 256 x
    // 256 image may have up to 9 levels, and a stored count of 0 has already become 1.
    if (!hasLoadableSize(header.width, header.height, 1) ||
        levels > getFullMipChainLength(header.width, header.height, 1)) {
        return nullptr;
    }
    // Small levels still take whole blocks: an 8 x 8 DXT1 image with 4 levels needs 32 + 8 + 8 + 8
    // = 56 bytes.
    const uint32_t size = getPixelFormatMipChainSize(format, header.width, header.height, levels, false);
    if (size == 0 || size > fileDataSize(file) ||
        !fitsDecodedSizeLimit(file->getFileName(), header.width, header.height, size)) {
        return nullptr;
    }
    CImage::PixelBuffer data(CImage::allocatePixels(size));
    // No seek is needed, because readHeader stopped right after the header, where the pixels
    // begin.
    if (data == nullptr || file->read(data.get(), static_cast<int32_t>(size)) != static_cast<int32_t>(size)) {
        return nullptr;
    }
    // The image takes over the buffer and frees it through the same allocator it came from. It is
    // told levels - 1 because it counts only the levels after level 0.
    return Ptr<CImage>(new CImage(format, {header.width, header.height}, data.release(), size, levels - 1, true, true));
}

// Fills desc step by step, so after a false return it may be partly written and must not be used.
bool CImageLoaderDDS::loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const {
    SHeader header;
    if (!readHeader(file, header)) {
        return false;
    }
    const bool cube = (header.caps2 & EC2_CUBE_MAP) != 0;
    if (cube) {
        // All six face bits have to be present; testing for any one of them would let incomplete
        // cubes through.
        if ((header.caps2 & EC2_CUBE_MAP_FACES) != EC2_CUBE_MAP_FACES) {
            os::Printer::logf(ELL_ERROR, "loading %s: partial cube map not supported", file->getFileName());
            return false;
        }
        desc.type = ETT_CUBE_MAP;
    } else {
        desc.type = (header.caps2 & EC2_VOLUME) != 0 ? ETT_3D : ETT_2D;
    }
    desc.layout = 0;
    desc.width = header.width;
    desc.height = header.height;
    desc.depth = depthOf(header);
    desc.hasMipmaps = header.mipMapCount > 1;
    if (!hasLoadableSize(desc.width, desc.height, desc.depth)) {
        return false;
    }
    // Counts of 0 and 1 both mean a single level. Anything above must match the full chain, so a
    // 64 x 64 texture needs 7 levels and a count of 5 is refused.
    if (header.mipMapCount > 1) {
        const uint32_t expected = getFullMipChainLength(desc.width, desc.height, desc.depth);
        if (header.mipMapCount != expected) {
            os::Printer::logf(ELL_ERROR, "loading %s: only complete mipmap chains are supported; expected %u, got %u",
                              file->getFileName(), expected, header.mipMapCount);
            return false;
        }
    }
    if ((header.pixelFormatFlags & EPF_FLAG_FOURCC) != 0) {
        desc.format = textureFormatOfFourCC(header);
        if (desc.format == EPF_UNKNOWN) {
            os::Printer::logf(ELL_ERROR, "loading %s: unknown FourCC -- %c%c%c%c", file->getFileName(),
                              header.fourCC[0], header.fourCC[1], header.fourCC[2], header.fourCC[3]);
            return false;
        }
    } else {
        uint32_t masks[4];
        desc.format = textureFormatOfMasks(header, masks);
        if (desc.format == EPF_UNKNOWN) {
            os::Printer::logf(ELL_ERROR, "loading %s: unknown pixel format (0x%08x, 0x%08x, 0x%08x, 0x%08x)",
                              file->getFileName(), masks[0], masks[1], masks[2], masks[3]);
            return false;
        }
    }
    // Every face's chain must lie in the file.
    const uint64_t faceSize = getPixelFormatMipChainSize3D(desc.format, desc.width, desc.height, desc.depth,
                                                           std::max(header.mipMapCount, 1u), false);
    // Each cube face carries its own chain, hence the factor of 6. The product is 64-bit so that
    // it cannot wrap and slip under the file size.
    return faceSize != 0 && faceSize * (cube ? 6 : 1) <= fileDataSize(file) &&
           fitsDecodedSizeLimit(file->getFileName(), desc.width, desc.height, faceSize * (cube ? 6 : 1));
}

// desc may ask for a smaller size than the file's level 0, in which case the larger levels are
// skipped. The header is read again because nothing is kept from loadTextureHeader.
bool CImageLoaderDDS::loadTextureData(io::IReadFile* file, ITexture* texture, const STextureDesc& desc) const {
    SHeader header;
    if (!readHeader(file, header) || texture == nullptr || desc.format >= EPF_UNKNOWN) {
        return false;
    }
    uint64_t skip = 0;
    int32_t skippedLevels = 0;
    // With no level count there is no chain to search, so the sizes must agree exactly.
    if (header.mipMapCount == 0) {
        if (desc.width != header.width || desc.height != header.height) {
            return false;
        }
    } else {
        // Finds the level with the wanted size; negative means there is none. Loading a 256 x 256
        // DXT1 file at 64 x 64 skips two levels, 32768 + 8192 = 40960 bytes.
        skippedLevels = findMipLevelForSize(header.width, header.height, {desc.width, desc.height});
        if (skippedLevels < 0) {
            return false;
        }
        // The skipped levels are the chain above the texture's size, each rounded to whole blocks.
        skip = getPixelFormatMipChainSize3D(desc.format, header.width, header.height, depthOf(header),
                                            static_cast<uint32_t>(skippedLevels), false);
        // A size of 0 for levels that do exist means it could not be computed; going on would read
        // level 0 as if it were the smaller level.
        if (skippedLevels > 0 && skip == 0) {
            return false;
        }
    }
    const STextureDesc target = texture->getTextureDesc();
    // The header's linear size describes level 0, so it can be compared only when nothing is
    // skipped and the texture has the same format.
    if (skip == 0 && (header.flags & EF_LINEAR_SIZE) != 0 && desc.format == target.format &&
        header.pitchOrLinearSize != getPixelFormatMipLevelSize3D(target.format, target.width, target.height,
                                                                 target.type == ETT_3D ? target.depth : 1, 0,
                                                                 target.layout == 1)) {
        os::Printer::logf(ELL_ERROR, "loading %s: level 0 size mismatch", file->getFileName());
        return false;
    }
    // Signed and 64-bit so that a skip past the end of the file shows up as a negative size.
    const int64_t dataSize = int64_t{file->getSize()} - static_cast<int64_t>(skip) - kDataOffset;
    if (dataSize < 0) {
        return false;
    }
    STextureDesc fileDesc = desc;
    // Depth halves with each skipped level but stays at least 1: depth 16 with two levels skipped
    // gives 4. This copy describes the data in the file, so its mip flag comes from the header
    // too.
    fileDesc.depth = std::max(depthOf(header) >> skippedLevels, 1u);
    fileDesc.hasMipmaps = header.mipMapCount > 1;
    const CDataInfo info(&header, static_cast<uint32_t>(dataSize), static_cast<uint32_t>(skip));
    return video::loadTextureData(file, info, fileDesc, texture);
}

} // namespace vantor::video
