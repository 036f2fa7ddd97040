/*
 * Decodes a Windows bitmap from a file into a newly created CImage. Control runs from the fixed
 * headers to the palette or channel masks, then to the pixel data, which the run-length modes
 * first expand into plain rows, and ends in one conversion into the image's own storage. The size
 * and offset checks come before the buffers are allocated, and the later 32-bit sums and
 * subtractions depend on them. A failure at any step gives a null image.
 */
#include "vantor/video/CImageLoaderBMP.h"

#include "vantor/ILogSink.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/memory/CProcessBufferBlock.h"
#include "vantor/os/Printer.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/convertPixels.h"

#include <algorithm>
#include <cstring>

namespace vantor::video {

namespace {

// The 14-byte file header plus the 40-byte info header. Pixel data may not start before this
// offset, and the masks, or the palette of a common header, start exactly here.
constexpr int32_t kBmpHeaderSize = 54;
// Where the palette starts when the info header is the common 40-byte one.
constexpr uint32_t kBmpFileHeaderSize = 14;

// The values as stored in the header. loadImage refuses 4 and above before it looks at the depth.
enum E_BMP_COMPRESSION : uint32_t {
    EBC_NONE = 0,
    EBC_RLE8 = 1,
    EBC_RLE4 = 2,
    EBC_BITFIELDS = 3,
};

struct SBMPHeader {
    uint32_t dataOffset;
    uint32_t infoSize;
    int32_t width;
    int32_t height;
    uint16_t bitsPerPixel;
    uint32_t compression;
    uint32_t dataSize;
};

// Reads field by field because the file packs its fields: width sits at offset 18, which a plain
// struct would not match. Width and height are signed, so the bytes FE FF FF FF become -2. The
// caller must supply at least 38 bytes.
SBMPHeader parseHeader(const uint8_t* bytes) {
    SBMPHeader header;
    header.dataOffset = io::readLittleEndian32(bytes + 10);
    header.infoSize = io::readLittleEndian32(bytes + 14);
    header.width = static_cast<int32_t>(io::readLittleEndian32(bytes + 18));
    header.height = static_cast<int32_t>(io::readLittleEndian32(bytes + 22));
    header.bitsPerPixel = io::readLittleEndian16(bytes + 28);
    header.compression = io::readLittleEndian32(bytes + 30);
    header.dataSize = io::readLittleEndian32(bytes + 34);
    return header;
}

// Ties each compression to its depths, so later code may take run-length data to be 4 or 8 bits
// deep and bit fields to be 16 or 32.
bool hasValidDepth(const SBMPHeader& header) {
    switch (header.bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 24:
        return header.compression == EBC_NONE || (header.compression == EBC_RLE8 && header.bitsPerPixel == 8) ||
               (header.compression == EBC_RLE4 && header.bitsPerPixel == 4);
    case 16:
    case 32:
        return header.compression == EBC_NONE || header.compression == EBC_BITFIELDS;
    default:
        return false;
    }
}

// Expands RLE8 or RLE4 data into rows of indices at the pitch, bottom row first as stored. Pixels that
// fall outside the image are dropped; expansion stops at the end of the input or the end-of-bitmap code.
void expandRunLength(const uint8_t* input, uint32_t inputSize, bool fourBit, uint8_t* rows, uint32_t pitch,
                     uint32_t width, uint32_t height) {
    // Both are 64-bit so that long runs and repeated moves cannot wrap round and land inside the
    // image again.
    uint64_t x = 0;
    uint64_t y = 0;
    // Advances x even when the pixel is dropped, so a run crossing the right edge keeps its count.
    // Four-bit pixels share a byte with the even x in the high half: index 0xA at x = 5 goes to
    // the low half of row[2]. The OR needs rows that were cleared beforehand.
    const auto put = [&](uint32_t index) {
        if (x < width && y < height) {
            uint8_t* row = rows + y * pitch;
            if (fourBit) {
                row[x / 2] |= static_cast<uint8_t>((x & 1) != 0 ? index & 0x0F : (index & 0x0F) << 4);
            } else {
                row[x] = static_cast<uint8_t>(index);
            }
        }
        ++x;
    };
    uint32_t at = 0;
    // Each code is a pair of bytes, so a single byte left at the end is ignored.
    while (at + 1 < inputSize && y < height) {
        const uint32_t count = input[at];
        const uint32_t value = input[at + 1];
        at += 2;
        if (count > 0) {
            for (uint32_t i = 0; i < count; ++i) {
                // A four-bit run alternates the two halves of its value: count 5 with value 0x3C
                // gives 3, C, 3, C, 3.
                put(fourBit ? ((i & 1) != 0 ? value & 0x0F : value >> 4) : value);
            }
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return;
        case 2: // move right and down
            if (at + 2 > inputSize) {
                return;
            }
            // The pixels passed over are not written and keep index 0 from the cleared rows.
            x += input[at];
            y += input[at + 1];
            at += 2;
            break;
        default: { // literal values, padded to an even number of bytes
            const uint32_t bytes = fourBit ? (value + 1) / 2 : value;
            // The loop condition guaranteed two bytes before at moved by 2, so at is no greater
            // than inputSize and the subtraction cannot wrap.
            const uint32_t available = std::min(bytes, inputSize - at);
            for (uint32_t i = 0; i < value && (fourBit ? i / 2 : i) < available; ++i) {
                const uint32_t byte = input[at + (fourBit ? i / 2 : i)];
                put(fourBit ? ((i & 1) != 0 ? byte & 0x0F : byte >> 4) : byte);
            }
            // Steps over the full stated length and its padding even if the input was cut short;
            // at then passes the end and the loop stops. Five four-bit literals take 3 bytes and
            // one of padding, so at moves by 4.
            at += bytes + (bytes & 1);
            break;
        }
        }
    }
}

// The format named by bit-field masks for a depth, with the alpha mask made of the bits no colour uses;
// EPF_UNKNOWN when no format of that depth has those masks.
E_PIXEL_FORMAT formatFromMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, uint32_t bitsPerPixel) {
    const E_PIXEL_FORMAT format = getPixelFormatFromMasks(red, green, blue, alpha);
    // The lookup sees only masks, so a match of another depth is refused here. The test for
    // EPF_UNKNOWN must stay first, because the format is then used as a table index.
    if (format == EPF_UNKNOWN || PixelFormatDescs[format].bitsPerPixel != bitsPerPixel ||
        (PixelFormatDescs[format].flags & EPFF_COMPRESSED) != 0) {
        return EPF_UNKNOWN;
    }
    return format;
}

// Sets the bits of the mask in every pixel of the rows (16- or 32-bit pixels).
void forceBits(uint8_t* rows, uint32_t pitch, uint32_t width, uint32_t height, uint32_t bytesPerPixel, uint32_t mask) {
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* pixel = rows + static_cast<std::size_t>(y) * pitch;
        for (uint32_t x = 0; x < width; ++x, pixel += bytesPerPixel) {
            for (uint32_t byte = 0; byte < bytesPerPixel; ++byte) {
                // Takes the mask lowest byte first, as the file stores its pixels: 0x8000 on a
                // 16-bit pixel leaves the first byte alone and sets the top bit of the second.
                // Working on bytes also puts no alignment demand on the rows.
                pixel[byte] |= static_cast<uint8_t>(mask >> (8 * byte));
            }
        }
    }
}

} // namespace

bool CImageLoaderBMP::isALoadableFileExtension(const char* fileName) const {
    return fileName != nullptr &&
           (std::strstr(fileName, ".bmp") != nullptr || std::strstr(fileName, ".BMP") != nullptr);
}

// Tests for the letters BM at the current position and does not rewind, so the file must stand at
// its start. loadImage seeks there itself.
bool CImageLoaderBMP::isALoadableFileFormat(io::IReadFile* file) const {
    uint8_t magic[2];
    return file != nullptr && file->read(magic, 2) == 2 && magic[0] == 0x42 && magic[1] == 0x4D;
}

Ptr<CImage> CImageLoaderBMP::loadImage(io::IReadFile* file) const {
    uint8_t raw[kBmpHeaderSize];
    if (file == nullptr || !file->seek(0) || file->read(raw, kBmpHeaderSize) != kBmpHeaderSize || raw[0] != 0x42 ||
        raw[1] != 0x4D) {
        return nullptr;
    }
    const SBMPHeader header = parseHeader(raw);
    if (header.compression >= 4) {
        os::Printer::log("Compression mode not supported.", ELL_ERROR);
        return nullptr;
    }
    // A negative height marks rows stored top-down.
    const bool bottomUp = header.height > 0;
    // Zero and negative widths both become 0, which the size check below refuses.
    const uint32_t width = header.width > 0 ? static_cast<uint32_t>(header.width) : 0;
    // Negating as unsigned is defined even for the lowest 32-bit value, which has no positive
    // signed counterpart; a stored -2 gives 2.
    const uint32_t height =
        header.height > 0 ? static_cast<uint32_t>(header.height) : 0u - static_cast<uint32_t>(header.height);
    const uint32_t fileSize = static_cast<uint32_t>(std::max(file->getSize(), 0));
    // The two bounds on dataOffset keep the later subtractions, of the header size from it and of
    // it from the file size, from wrapping.
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide || !hasValidDepth(header) ||
        header.dataOffset < static_cast<uint32_t>(kBmpHeaderSize) || header.dataOffset > fileSize) {
        return nullptr;
    }

    const uint32_t bits = header.bitsPerPixel;
    // Rows are rounded up to whole bytes, then to a multiple of four: 5 pixels of 24 bits take 15
    // bytes at a pitch of 16, and 10 pixels of 1 bit take 2 bytes at a pitch of 4.
    const uint32_t rowBytes = (width * bits + 7) / 8;
    const uint32_t pitch = (rowBytes + 3) & ~3u;
    const bool runLength = header.compression == EBC_RLE8 || header.compression == EBC_RLE4;
    const bool bitFields = header.compression == EBC_BITFIELDS;
    // The image (at most 4 bytes a pixel) and, for run-length data, the rows it expands to.
    const uint64_t decodedBytes = uint64_t{width} * height * 4 + (runLength ? uint64_t{pitch} * height : 0);
    if (!fitsDecodedSizeLimit(file->getFileName(), width, height, decodedBytes)) {
        return nullptr;
    }

    // Between the headers and the pixel data: the palette, or the bit-field masks. A larger info header
    // (108 or 124 bytes) holds the masks itself and puts the palette after it.
    uint8_t masks[16] = {};
    uint32_t maskBytes = 0;
    uint8_t paletteBytes[256 * 4];
    uint32_t paletteEntries = 0;
    if (bitFields) {
        // The room before the pixel data decides how many masks there are: an offset of 66 leaves
        // 12 bytes for three, 70 or more leaves 16 for four. No seek is needed, as the header read
        // stopped at byte 54.
        maskBytes = std::min<uint32_t>(header.dataOffset - kBmpHeaderSize, sizeof masks);
        if (maskBytes < 12 || file->read(masks, static_cast<int32_t>(maskBytes)) != static_cast<int32_t>(maskBytes)) {
            return nullptr;
        }
    } else if (bits <= 8) {
        uint32_t start = kBmpHeaderSize;
        // An info size of 108 moves the palette to byte 122, provided the pixel data does not
        // start before that.
        if (header.infoSize > 40 && kBmpFileHeaderSize + header.infoSize <= header.dataOffset) {
            start = kBmpFileHeaderSize + header.infoSize;
        }
        const uint32_t bytes = header.dataOffset - start;
        // The entry count comes from the space up to the pixel data, not from a header field: 1024
        // bytes give 256 entries. The cap keeps the read inside paletteBytes.
        paletteEntries = std::min<uint32_t>(bytes > 3 ? bytes / 4 : 0, 256);
        const auto paletteSize = static_cast<int32_t>(paletteEntries * 4);
        if (paletteEntries > 0 &&
            (!file->seek(static_cast<int32_t>(start)) || file->read(paletteBytes, paletteSize) != paletteSize)) {
            return nullptr;
        }
    }

    // The pixel data: a declared size of 0 runs to the end of the file; plain rows must all be there.
    const uint32_t available = fileSize - header.dataOffset;
    // The last row may lack its padding: two rows of 15 bytes at pitch 16 need 31 bytes, not 32.
    const uint32_t needed = pitch * (height - 1) + rowBytes;
    uint32_t dataSize = header.dataSize != 0 ? std::min(header.dataSize, available) : available;
    if (!runLength) {
        if (available < needed) {
            return nullptr;
        }
        dataSize = needed;
    }
    // Rounding up restores the last row's padding in memory, 31 to 32 here, so the buffer of a
    // plain image spans pitch times height.
    core::CProcessBufferBlock data((dataSize + 3) & ~3u);
    if (data.get() == nullptr || !file->seek(static_cast<int32_t>(header.dataOffset)) ||
        file->read(data.get(), static_cast<int32_t>(dataSize)) != static_cast<int32_t>(dataSize)) {
        return nullptr;
    }
    uint8_t* rows = data.get();
    core::CProcessBufferBlock expanded(runLength ? std::size_t{pitch} * height : 0);
    if (runLength) {
        if (expanded.get() == nullptr) {
            return nullptr;
        }
        // Needed because four-bit pixels are ORed in and because skipped pixels must read as index
        // 0.
        std::memset(expanded.get(), 0, std::size_t{pitch} * height);
        expandRunLength(data.get(), dataSize, header.compression == EBC_RLE4, expanded.get(), pitch, width, height);
        rows = expanded.get();
    }

    E_PIXEL_FORMAT sourceFormat = EPF_UNKNOWN;
    E_PIXEL_FORMAT imageFormat = EPF_UNKNOWN;
    uint32_t forcedBits = 0;
    switch (bits) {
    case 16:
    case 32: {
        if (!bitFields) {
            // Plain 16-bit pixels get their top bit set so that they load opaque, while plain
            // 32-bit pixels keep their fourth byte as alpha.
            sourceFormat = bits == 16 ? EPF_A1R5G5B5 : EPF_B8G8R8A8;
            imageFormat = bits == 16 ? EPF_R5G5B5A1 : EPF_B8G8R8A8;
            forcedBits = bits == 16 ? 0x8000 : 0;
            break;
        }
        const uint32_t red = io::readLittleEndian32(masks);
        const uint32_t green = io::readLittleEndian32(masks + 4);
        const uint32_t blue = io::readLittleEndian32(masks + 8);
        // Masks 0x7C00, 0x03E0 and 0x001F leave 0x8000 as alpha; 0xF800, 0x07E0 and 0x001F use all
        // 16 bits and leave none.
        const uint32_t alpha = ~(red | green | blue) & (bits == 16 ? 0xFFFFu : 0xFFFFFFFFu);
        sourceFormat = formatFromMasks(red, green, blue, alpha, bits);
        if (sourceFormat == EPF_UNKNOWN) {
            os::Printer::log("BMP format not supported", ELL_ERROR);
            return nullptr;
        }
        imageFormat = sourceFormat == EPF_A1R5G5B5   ? EPF_R5G5B5A1
                      : sourceFormat == EPF_A4R4G4B4 ? EPF_R4G4B4A4
                                                     : sourceFormat;
        const bool fourthMask = maskBytes >= 16;
        const uint32_t storedAlpha = fourthMask ? io::readLittleEndian32(masks + 12) : 0;
        // Without a fourth mask, spare bits are set to opaque at 16 bits but kept as alpha at 32.
        // A fourth mask that differs from the spare bits makes both depths opaque.
        if (bits == 16 ? alpha != 0 && (!fourthMask || storedAlpha != alpha)
                       : alpha != 0 && fourthMask && storedAlpha != alpha) {
            forcedBits = alpha;
        }
        break;
    }
    case 24:
        sourceFormat = EPF_B8G8R8;
        imageFormat = EPF_R8G8B8;
        break;
    default:
        imageFormat = EPF_R5G5B5A1;
        break;
    }

    Ptr<CImage> image(new CImage(imageFormat, {width, height}));
    // A refused allocation leaves an image without pixels, not a null pointer, so the pixels are
    // what is tested.
    if (image->getData() == nullptr) {
        return nullptr;
    }
    const auto imagePitch = static_cast<int32_t>(image->getPitch());
    bool converted = false;
    if (bits <= 8) {
        // Every index has an entry: those past the file's palette are opaque black.
        uint8_t entries[256 * 4];
        for (uint32_t i = 0; i < 256; ++i) {
            const uint8_t* stored = i < paletteEntries ? paletteBytes + i * 4 : nullptr;
            entries[i * 4] = stored != nullptr ? stored[0] : 0;
            entries[i * 4 + 1] = stored != nullptr ? stored[1] : 0;
            entries[i * 4 + 2] = stored != nullptr ? stored[2] : 0;
            // The fourth byte stored with a palette entry is not used as alpha.
            entries[i * 4 + 3] = 255;
        }
        uint16_t palette[256];
        convertPixels(EPF_B8G8R8A8, entries, 0, EPF_R5G5B5A1, palette, 0, 256, 1, false);
        if (bits == 1) {
            // One-bit images use opaque black and white whatever palette the file holds. Alpha is
            // the lowest bit of this format, hence 0x0001 for black.
            palette[0] = 0x0001;
            palette[1] = 0xFFFF;
        }
        converted = unpackPalettizedPixels(rows, static_cast<int32_t>(pitch), bits, EPF_R5G5B5A1, palette,
                                           image->getData(), imagePitch, width, height, bottomUp);
    } else {
        // Must come before the conversion, since the mask is in the source layout: alpha is bit 15
        // in the file's 16-bit pixels but bit 0 in R5G5B5A1.
        if (forcedBits != 0) {
            forceBits(rows, pitch, width, height, bits / 8, forcedBits);
        }
        converted = convertPixels(sourceFormat, rows, static_cast<int32_t>(pitch), imageFormat, image->getData(),
                                  imagePitch, width, height, bottomUp);
    }
    return converted ? image : nullptr;
}

} // namespace vantor::video
