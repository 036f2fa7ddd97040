#pragma once

#include "vantor/video/E_PIXEL_FORMAT.h"

#include <cstdint>

namespace vantor::video {

// Properties of a pixel format (bits of SPixelFormatDesc::flags).
enum E_PIXEL_FORMAT_FLAG : uint32_t {
    EPFF_ALPHA = 0x01,
    EPFF_FLOAT = 0x02,
    EPFF_LUMINANCE = 0x04, // one luminance value stands for red, green and blue
    EPFF_COMPRESSED = 0x08,
    EPFF_DEPTH = 0x10,
    EPFF_STENCIL = 0x20,
    EPFF_PACKED = 0x40, // channels are bit fields of one 16- or 32-bit word
};

// The data type a pixel is stored in.
enum E_PIXEL_COMPONENT_TYPE : uint8_t {
    EPCT_UNSIGNED_BYTE = 0,
    EPCT_UNSIGNED_SHORT = 1,
    EPCT_UNSIGNED_INT = 2,
    EPCT_HALF_FLOAT = 3,
    EPCT_FLOAT = 4,
    EPCT_NONE = 255,
};

// How one pixel format lays out its pixels. Channels are listed red, green, blue, alpha.
struct SPixelFormatDesc {
    uint32_t flags;
    // Each channel's bits in the pixel read as one little-endian word of the pixel's size.
    uint32_t mask[4];
    uint8_t componentType;
    // Bytes per pixel; for compressed formats bytes per block.
    uint8_t bytesPerBlock;
    // Bits per pixel; for compressed formats the average over a block.
    uint8_t bitsPerPixel;
    uint8_t channelCount;
    uint8_t channelBits[4];
    uint8_t channelShift[4];
    // Index of the component holding the channel, in units of the component type; 255 when the channel
    // is not a whole component.
    uint8_t channelByte[4];
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    // Smallest byte size of one image level or slice; 0 where no minimum applies.
    uint8_t minLevelBytes;
};

// One record per format value; EPF_UNKNOWN has no channels, no size and no block.
extern const SPixelFormatDesc PixelFormatDescs[EPF_UNKNOWN + 1];

// The record of a format; any value outside the table gives EPF_UNKNOWN's.
inline const SPixelFormatDesc& getPixelFormatDesc(E_PIXEL_FORMAT format) {
    return PixelFormatDescs[format < EPF_UNKNOWN ? format : EPF_UNKNOWN];
}

// Size queries. Sizes are bytes; "compressed" means the values 17 to 36. Arithmetic is done in 64 bits and
// a size that does not fit in 32 bits is refused with 0, never wrapped.

// Bytes of one row; for compressed formats one row of blocks. Sub-byte formats round down.
uint32_t getPixelFormatPitch(E_PIXEL_FORMAT format, uint32_t width);
// Bytes of 2D level `level`: the width halves with the level unless uniformPitch keeps level 0's rows, the
// height always halves (never below 1); compressed sizes round up to whole blocks; raised to minLevelBytes.
uint32_t getPixelFormatMipLevelSize(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, uint32_t level,
                                    bool uniformPitch);
// Bytes of `count` slices of width x height (each raised to minLevelBytes).
uint32_t getPixelFormatImageSize(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, uint32_t count);
// Bytes of level `level` of a volume: the 2D level size times the level's depth.
uint32_t getPixelFormatMipLevelSize3D(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, uint32_t depth,
                                      uint32_t level, bool uniformPitch);
// Bytes of levels 0 to levelCount - 1; 0 for no level.
uint32_t getPixelFormatMipChainSize3D(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, uint32_t depth,
                                      uint32_t levelCount, bool uniformPitch);
uint32_t getPixelFormatMipChainSize(E_PIXEL_FORMAT format, uint32_t width, uint32_t height, uint32_t levelCount,
                                    bool uniformPitch);

// The lowest format whose four channel masks equal the arguments; EPF_UNKNOWN when none does. Four zero
// masks find the first compressed format.
E_PIXEL_FORMAT getPixelFormatFromMasks(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);
// Fills map[destination component of a channel] = source component of that channel for R, for G and B unless
// the destination is luminance, and for A when both formats have alpha; other entries keep what the caller
// set. The map needs at least four entries. Returns map.
uint8_t* getPixelFormatByteSwizzle(E_PIXEL_FORMAT source, E_PIXEL_FORMAT destination, uint8_t* map);

// The printed names of the formats 0 to 48.
const char* const* getPixelFormatNames();
// The printed name of a format; "unknown" for EPF_UNKNOWN and any value outside the table.
const char* getPixelFormatName(uint32_t format);

} // namespace vantor::video
