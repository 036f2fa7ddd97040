/*
 * Holds one layout record and one printed name per pixel format and answers size, mask and swizzle
 * queries from them. Mip sizes go through levelSize3D, which shrinks the dimensions, to sliceSize,
 * which turns them into bytes; image sizes enter at sliceSize with the dimensions as given, and a
 * row's pitch is worked out on its own. Both tables are indexed by format value, so a new format
 * needs its record and its name at the same position. The tables are constant, and the swizzle
 * query writes only to the caller's map.
 */
#include "vantor/video/SPixelFormatDesc.h"

namespace vantor::video {

namespace {

// Rows of the record table OR these together: A | P is a packed format with alpha.
constexpr uint32_t A = EPFF_ALPHA;
constexpr uint32_t F = EPFF_FLOAT;
constexpr uint32_t L = EPFF_LUMINANCE;
constexpr uint32_t C = EPFF_COMPRESSED;
constexpr uint32_t D = EPFF_DEPTH;
constexpr uint32_t S = EPFF_STENCIL;
constexpr uint32_t P = EPFF_PACKED;
constexpr uint8_t N = 255; // channel not a whole component

// Builds the record of a block-compressed format. Blocks are 4 rows high and one slice deep; only
// the width varies. The arguments must agree: bytes equals blockW * 4 * bits / 8, so an 8-wide
// block at 2 bits per pixel takes 8 bytes. The zero masks leave a bit-field conversion no channel
// to move.
constexpr SPixelFormatDesc compressed(uint32_t flags, uint8_t bytes, uint8_t bits, uint8_t channels, uint8_t blockW,
                                      uint8_t minBytes) {
    return {flags | C,    {0, 0, 0, 0}, EPCT_UNSIGNED_BYTE, bytes,  bits, channels,
            {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N},       blockW, 4,    1,
            minBytes};
}

// The position is the format value, so the order must follow the enum. An entry left out at the
// end would compile and become a null pointer.
const char* const kPixelFormatNames[EPF_UNKNOWN] = {
    "L8",
    "L16",
    "A8",
    "A8L8",
    "L8A8",
    "R5G6B5",
    "A4R4G4B4",
    "R4G4B4A4",
    "A1R5G5B5",
    "R5G5B5A1",
    "R8G8B8",
    "B8G8R8",
    "A8R8G8B8",
    "B8G8R8A8",
    "R8G8B8A8",
    "A8B8G8R8",
    "A2B10G10R10",
    "COMPRESSED_RGB_S3TC_DXT1",
    "COMPRESSED_RGBA_S3TC_DXT1",
    "COMPRESSED_RGBA_S3TC_DXT3",
    "COMPRESSED_RGBA_S3TC_DXT5",
    "COMPRESSED_RGB_PVRTC_2BPP",
    "COMPRESSED_RGBA_PVRTC_2BPP",
    "COMPRESSED_RGB_PVRTC_4BPP",
    "COMPRESSED_RGBA_PVRTC_4BPP",
    "COMPRESSED_RGB_PVRTCII_2BPP",
    "COMPRESSED_RGBA_PVRTCII_2BPP",
    "COMPRESSED_RGB_PVRTCII_4BPP",
    "COMPRESSED_RGBA_PVRTCII_4BPP",
    "COMPRESSED_RGB8_ETC",
    "COMPRESSED_RGB8_ETC",
    "COMPRESSED_RGB8_A4_ETC",
    "COMPRESSED_ATC_RGB",
    "COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA",
    "OMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA",
    "COMPRESSED_3DC_X",
    "COMPRESSED_3DC_XY",
    "RGB16F",
    "RGBA16F",
    "RGB32F",
    "RGBA32F",
    "EPF_LF",
    "DEPTH16",
    "DEPTH24",
    "DEPTH32",
    "DEPTH24_STENCIL8",
    "STENCIL1",
    "STENCIL4",
    "STENCIL8",
};

} // namespace

// clang-format off
const SPixelFormatDesc PixelFormatDescs[EPF_UNKNOWN + 1] = {
    /* L8 */ {L, {0xFF, 0xFF, 0xFF, 0}, EPCT_UNSIGNED_BYTE, 1, 8, 1, {8, 8, 8, 0}, {0, 0, 0, 0}, {0, 0, 0, N}, 1, 1, 1, 0},
    /* L16 */ {L, {0xFFFF, 0xFFFF, 0xFFFF, 0}, EPCT_UNSIGNED_SHORT, 2, 16, 1, {16, 16, 16, 0}, {0, 0, 0, 0}, {0, 0, 0, N}, 1, 1, 1, 0},
    /* A8 */ {A, {0, 0, 0, 0xFF}, EPCT_UNSIGNED_BYTE, 1, 8, 1, {0, 0, 0, 8}, {0, 0, 0, 0}, {N, N, N, 0}, 1, 1, 1, 0},
    /* A8L8 */ {A | L, {0xFF00, 0xFF00, 0xFF00, 0xFF}, EPCT_UNSIGNED_BYTE, 2, 16, 2, {8, 8, 8, 8}, {8, 8, 8, 0}, {1, 1, 1, 0}, 1, 1, 1, 0},
    /* L8A8 */ {A | L, {0xFF, 0xFF, 0xFF, 0xFF00}, EPCT_UNSIGNED_BYTE, 2, 16, 2, {8, 8, 8, 8}, {0, 0, 0, 8}, {0, 0, 0, 1}, 1, 1, 1, 0},
    /* R5G6B5 */ {P, {0xF800, 0x7E0, 0x1F, 0}, EPCT_UNSIGNED_SHORT, 2, 16, 3, {5, 6, 5, 0}, {11, 5, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* A4R4G4B4 */ {A | P, {0xF00, 0xF0, 0xF, 0xF000}, EPCT_UNSIGNED_SHORT, 2, 16, 4, {4, 4, 4, 4}, {8, 4, 0, 12}, {N, N, N, N}, 1, 1, 1, 0},
    /* R4G4B4A4 */ {A | P, {0xF000, 0xF00, 0xF0, 0xF}, EPCT_UNSIGNED_SHORT, 2, 16, 4, {4, 4, 4, 4}, {12, 8, 4, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* A1R5G5B5 */ {A | P, {0x7C00, 0x3E0, 0x1F, 0x8000}, EPCT_UNSIGNED_SHORT, 2, 16, 4, {5, 5, 5, 1}, {10, 5, 0, 15}, {N, N, N, N}, 1, 1, 1, 0},
    /* R5G5B5A1 */ {A | P, {0xF800, 0x7C0, 0x3E, 0x1}, EPCT_UNSIGNED_SHORT, 2, 16, 4, {5, 5, 5, 1}, {11, 6, 1, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* R8G8B8 */ {0, {0xFF, 0xFF00, 0xFF0000, 0}, EPCT_UNSIGNED_BYTE, 3, 24, 3, {8, 8, 8, 0}, {0, 8, 16, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    /* B8G8R8 */ {0, {0xFF0000, 0xFF00, 0xFF, 0}, EPCT_UNSIGNED_BYTE, 3, 24, 3, {8, 8, 8, 0}, {16, 8, 0, 0}, {2, 1, 0, N}, 1, 1, 1, 0},
    /* A8R8G8B8 */ {A, {0xFF00, 0xFF0000, 0xFF000000, 0xFF}, EPCT_UNSIGNED_BYTE, 4, 32, 4, {8, 8, 8, 8}, {8, 16, 24, 0}, {1, 2, 3, 0}, 1, 1, 1, 0},
    /* B8G8R8A8 */ {A, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, EPCT_UNSIGNED_BYTE, 4, 32, 4, {8, 8, 8, 8}, {16, 8, 0, 24}, {2, 1, 0, 3}, 1, 1, 1, 0},
    /* R8G8B8A8 */ {A, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, EPCT_UNSIGNED_BYTE, 4, 32, 4, {8, 8, 8, 8}, {0, 8, 16, 24}, {0, 1, 2, 3}, 1, 1, 1, 0},
    /* A8B8G8R8 */ {A, {0xFF000000, 0xFF0000, 0xFF00, 0xFF}, EPCT_UNSIGNED_BYTE, 4, 32, 4, {8, 8, 8, 8}, {24, 16, 8, 0}, {3, 2, 1, 0}, 1, 1, 1, 0},
    /* A2B10G10R10 */ {A | P, {0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000}, EPCT_UNSIGNED_INT, 4, 32, 4, {10, 10, 10, 2}, {0, 10, 20, 30}, {N, N, N, N}, 1, 1, 1, 0},
    /* RGB_S3TC_DXT1 */ compressed(0, 8, 4, 3, 4, 0),
    /* RGBA_S3TC_DXT1 */ compressed(A, 8, 4, 4, 4, 0),
    /* RGBA_S3TC_DXT3 */ compressed(A, 16, 8, 4, 4, 0),
    /* RGBA_S3TC_DXT5 */ compressed(A, 16, 8, 4, 4, 0),
    /* RGB_PVRTC_2BPP */ compressed(0, 8, 2, 3, 8, 32),
    /* RGBA_PVRTC_2BPP */ compressed(A, 8, 2, 4, 8, 32),
    /* RGB_PVRTC_4BPP */ compressed(0, 8, 4, 3, 4, 32),
    /* RGBA_PVRTC_4BPP */ compressed(A, 8, 4, 4, 4, 32),
    /* RGB_PVRTCII_2BPP */ compressed(0, 8, 2, 3, 8, 32),
    /* RGBA_PVRTCII_2BPP */ compressed(A, 8, 2, 4, 8, 32),
    /* RGB_PVRTCII_4BPP */ compressed(0, 8, 4, 3, 4, 32),
    /* RGBA_PVRTCII_4BPP */ compressed(A, 8, 4, 4, 4, 32),
    /* RGB8_ETC */ compressed(0, 8, 4, 3, 4, 8),
    /* RGB8_A0_ETC */ compressed(0, 8, 4, 3, 4, 8),
    /* RGB8_A4_ETC */ compressed(A, 16, 8, 4, 4, 16),
    /* ATC_RGB */ compressed(0, 8, 4, 3, 4, 8),
    /* ATC_RGBA_EXPLICIT_ALPHA */ compressed(A, 16, 8, 4, 4, 16),
    /* ATC_RGBA_INTERPOLATED_ALPHA */ compressed(A, 16, 8, 4, 4, 16),
    /* 3DC_X */ compressed(0, 8, 4, 1, 4, 8),
    /* 3DC_XY */ compressed(0, 16, 8, 2, 4, 16),
    /* RGB16F */ {F, {0, 0, 0, 0}, EPCT_HALF_FLOAT, 6, 48, 3, {16, 16, 16, 0}, {0, 0, 0, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    /* RGBA16F */ {A | F, {0, 0, 0, 0}, EPCT_HALF_FLOAT, 8, 64, 4, {16, 16, 16, 16}, {0, 0, 0, 0}, {0, 1, 2, 3}, 1, 1, 1, 0},
    /* RGB32F */ {F, {0, 0, 0, 0}, EPCT_FLOAT, 12, 96, 3, {32, 32, 32, 0}, {0, 0, 0, 0}, {0, 1, 2, N}, 1, 1, 1, 0},
    /* RGBA32F */ {F, {0, 0, 0, 0}, EPCT_FLOAT, 16, 128, 4, {32, 32, 32, 32}, {0, 0, 0, 0}, {0, 1, 2, 3}, 1, 1, 1, 0},
    /* LF */ {F | L, {0xFFFF, 0xFFFF, 0xFFFF, 0}, EPCT_FLOAT, 4, 32, 1, {32, 32, 32, 0}, {0, 0, 0, 0}, {0, 0, 0, N}, 1, 1, 1, 0},
    /* DEPTH16 */ {D, {0xFFFF, 0, 0, 0}, EPCT_UNSIGNED_SHORT, 2, 16, 1, {16, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    /* DEPTH24 */ {D | P, {0xFFFFFF00, 0, 0, 0}, EPCT_UNSIGNED_INT, 4, 32, 1, {24, 0, 0, 0}, {8, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    /* DEPTH32 */ {D, {0xFFFFFFFF, 0, 0, 0}, EPCT_UNSIGNED_INT, 4, 32, 1, {32, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    /* DEPTH24_STENCIL8 */ {D | S | P, {0xFFFFFF00, 0xFF, 0, 0}, EPCT_UNSIGNED_INT, 4, 32, 2, {24, 8, 0, 0}, {8, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* STENCIL1 */ {S | P, {0xFFFFFFFE, 0, 0, 0}, EPCT_NONE, 1, 1, 1, {1, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* STENCIL4 */ {S | P, {0xFFFFFFF8, 0, 0, 0}, EPCT_NONE, 1, 4, 1, {4, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 1, 1, 1, 0},
    /* STENCIL8 */ {S, {0xFFFFFFF0, 0, 0, 0}, EPCT_UNSIGNED_BYTE, 1, 8, 1, {8, 0, 0, 0}, {0, 0, 0, 0}, {0, N, N, N}, 1, 1, 1, 0},
    /* UNKNOWN */ {0, {0, 0, 0, 0}, EPCT_UNSIGNED_BYTE, 0, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {N, N, N, N}, 0, 0, 0, 0},
};
// clang-format on

namespace {

// A range test on the value, not on EPFF_COMPRESSED, so the compressed formats must stay
// contiguous in the enum.
bool isCompressedValue(E_PIXEL_FORMAT format) {
    return format >= EPF_COMPRESSED_RGB_S3TC_DXT1 && format <= EPF_COMPRESSED_3DC_XY;
}

// A level dimension: shifting by 32 or more leaves nothing, and a level is never below 1.
uint64_t levelDimension(uint32_t size, uint32_t level) {
    // C++ leaves a 32-bit shift by 32 or more undefined, hence the test. Odd sizes round down: 5
    // gives 2, then 1, and stays 1. A size of 0 also becomes 1.
    const uint32_t shifted = level < 32 ? size >> level : 0;
    return shifted > 0 ? shifted : 1;
}

uint64_t ceilDivide(uint64_t value, uint64_t divisor) {
    // The divisor must not be 0. EPF_UNKNOWN has zero block dimensions, so callers divide only
    // after isCompressedValue has ruled it out.
    return (value + divisor - 1) / divisor;
}

// Bytes of one width x height slice, raised to the format's minimum.
uint64_t sliceSize(E_PIXEL_FORMAT format, uint64_t width, uint64_t height) {
    const SPixelFormatDesc& desc = getPixelFormatDesc(format);
    uint64_t size = 0;
    if (isCompressedValue(format)) {
        // Partly covered blocks count whole: 5 x 5 pixels of DXT1 take 2 * 8 * 2 = 32 bytes.
        size = ceilDivide(width, desc.blockWidth) * desc.bytesPerBlock * ceilDivide(height, desc.blockHeight);
    } else {
        // Each row is rounded down to whole bytes before the height multiplies it: STENCIL1 at 12
        // x 2 gives 1 * 2 = 2 bytes, not 24 / 8 = 3.
        size = ((desc.bitsPerPixel * width) >> 3) * height;
    }
    // A 4 x 4 level of a 4-bit PVRTC format is one block of 8 bytes but counts as 32.
    return size < desc.minLevelBytes ? desc.minLevelBytes : size;
}

uint64_t levelSize3D(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, uint32_t depth, uint32_t level,
                     bool uniformPitch) {
    // With uniformPitch an 8 x 8 L8 image needs 8 * 4 = 32 bytes at level 1; without it, 4 * 4 =
    // 16.
    const uint64_t levelWidth = uniformPitch ? width : levelDimension(width, level);
    // The minimum applies to each slice before the depth multiplies it, so a 4 x 4 x 2 level of
    // 4-bit PVRTC takes 64 bytes.
    return sliceSize(format, levelWidth, levelDimension(height, level)) * levelDimension(depth, level);
}

uint32_t checked(uint64_t size) {
    // A result of 0 is ambiguous for callers: it also comes from EPF_UNKNOWN, which has 0 bits per
    // pixel.
    return size <= UINT32_MAX ? static_cast<uint32_t>(size) : 0;
}

} // namespace

uint32_t getPixelFormatPitch(E_PIXEL_FORMAT format, uint32_t width) {
    const SPixelFormatDesc& desc = getPixelFormatDesc(format);
    if (isCompressedValue(format)) {
        // minLevelBytes plays no part in a pitch: 4-bit PVRTC at width 4 gives 8 here, although
        // the slice counts as 32.
        return checked(ceilDivide(width, desc.blockWidth) * desc.bytesPerBlock);
    }
    // Without the widening the product would be 32-bit: RGBA32F at width 0x2000000 would wrap to
    // 0, although the row's 0x20000000 bytes fit.
    return checked((uint64_t{desc.bitsPerPixel} * width) >> 3);
}

uint32_t getPixelFormatMipLevelSize(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, uint32_t level,
                                    bool uniformPitch) {
    return checked(levelSize3D(format, width, height, 1, level, uniformPitch));
}

uint32_t getPixelFormatImageSize(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, uint32_t count) {
    // The dimensions are not raised to 1 as they are for mip levels: L8 at 0 x 0 gives 0 here but
    // 1 as level 0 of a mip query.
    return checked(sliceSize(format, width, height) * count);
}

uint32_t getPixelFormatMipLevelSize3D(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, uint32_t depth,
                                      uint32_t level, bool uniformPitch) {
    return checked(levelSize3D(format, width, height, depth, level, uniformPitch));
}

uint32_t getPixelFormatMipChainSize3D(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, uint32_t depth,
                                      uint32_t levelCount, bool uniformPitch) {
    uint64_t total = 0;
    for (uint32_t level = 0; level < levelCount; ++level) {
        // The level count is not clamped. R8G8B8A8 at 4 x 4 with 3 levels gives 64 + 16 + 4 = 84,
        // and each level past 1 x 1 adds another 4 bytes.
        total += levelSize3D(format, width, height, depth, level, uniformPitch);
        // Testing after every level stops a chain that is already too large, and makes the final
        // cast lossless.
        if (total > UINT32_MAX) {
            return 0;
        }
    }
    return static_cast<uint32_t>(total);
}

uint32_t getPixelFormatMipChainSize(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, uint32_t levelCount,
                                    bool uniformPitch) {
    return getPixelFormatMipChainSize3D(format, width, height, 1, levelCount, uniformPitch);
}

E_PIXEL_FORMAT getPixelFormatFromMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    for (uint32_t format = 0; format <= EPF_UNKNOWN; ++format) {
        const uint32_t* mask = PixelFormatDescs[format].mask;
        // Formats can share masks, and the lower value wins: L16 and LF both have 0xFFFF three
        // times and 0, so L16 is returned.
        if (mask[0] == red && mask[1] == green && mask[2] == blue && mask[3] == alpha) {
            return static_cast<E_PIXEL_FORMAT>(format);
        }
    }
    return EPF_UNKNOWN;
}

uint8_t* getPixelFormatByteSwizzle(E_PIXEL_FORMAT source, E_PIXEL_FORMAT destination, uint8_t* map) {
    const SPixelFormatDesc& from = getPixelFormatDesc(source);
    const SPixelFormatDesc& to = getPixelFormatDesc(destination);
    // A channel that is no whole component of the destination (packed formats) has no map entry to fill.
    const auto fill = [&](int channel) {
        if (to.channelByte[channel] != 255) {
            map[to.channelByte[channel]] = from.channelByte[channel];
        }
    };
    // From R8G8B8A8 to A8R8G8B8 the map becomes {3, 0, 1, 2}: destination byte 0, alpha, comes
    // from source byte 3.
    fill(0);
    // Red, green and blue of a luminance destination share one component, so filling green and
    // blue would overwrite red's entry. B8G8R8 to L8 thus sets map[0] to 2, the red byte.
    if ((to.flags & EPFF_LUMINANCE) == 0) {
        fill(1);
        fill(2);
    }
    // A source without alpha has 255 as its alpha component; the test keeps that out of the map.
    if ((from.flags & EPFF_ALPHA) != 0 && (to.flags & EPFF_ALPHA) != 0) {
        fill(3);
    }
    return map;
}

// The array has EPF_UNKNOWN entries and no null at the end, so callers must bound the index
// themselves.
const char* const* getPixelFormatNames() {
    return kPixelFormatNames;
}

const char* getPixelFormatName(uint32_t format) {
    // Only the low 16 bits select the name, so 0x1000E prints as format 14, "R8G8B8A8".
    const uint32_t value = format & 0xFFFF;
    return value < EPF_UNKNOWN ? kPixelFormatNames[value] : "unknown";
}

} // namespace vantor::video
