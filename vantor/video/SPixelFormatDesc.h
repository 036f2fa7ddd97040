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

// The printed names of the formats 0 to 48.
const char* const* getPixelFormatNames();
// The printed name of a format; "unknown" for EPF_UNKNOWN and any value outside the table.
const char* getPixelFormatName(uint32_t format);

} // namespace vantor::video
