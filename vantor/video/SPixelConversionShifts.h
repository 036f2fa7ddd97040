#pragma once

#include "vantor/video/E_PIXEL_FORMAT.h"

#include <cstdint>

namespace vantor::video {

// How each channel (R, G, B, A) moves from a source pixel value p to the destination pixel: the channel's
// field is ((p >> rightShift) << leftShift) & mask. A narrower destination keeps the top source bits; a
// destination up to twice as wide gets the source bits at its top (the replication record fills the rest).
struct SPixelConversionShifts {
    uint32_t mask[4];
    uint8_t rightShift[4];
    uint8_t leftShift[4];
    // The destination's alpha mask when the destination has alpha and the source has none, else 0.
    uint32_t alphaFill;
};

// The shifts, plus what widening needs: for R, G and B the source mask and the top (d - s) source bits that
// repeat into the low destination bits, and the expansion table of a narrow source alpha.
struct SPixelConversionReplication : SPixelConversionShifts {
    uint32_t sourceMask[3];
    uint32_t replicationMask[3];
    uint8_t replicationRightShift[3];
    uint8_t replicationLeftShift[3];
    uint8_t alphaTableShift;
    // {0, 0xFFFF} for 1 bit, v * 0x5555 for 2 bits, v * 0x1111 for 4 bits; null for other widths.
    const uint16_t* alphaTable;
    uint32_t sourceAlphaMask;
};

// The expansion tables of 1-, 2- and 4-bit values to 16 bits (the value's bits repeated); null for others.
const uint16_t* getPixelExpansionTable(uint32_t bits);

void initPixelConversionShifts(SPixelConversionShifts& shifts, E_PIXEL_FORMAT source, E_PIXEL_FORMAT destination);
void initPixelConversionReplication(SPixelConversionReplication& replication, E_PIXEL_FORMAT source,
                                    E_PIXEL_FORMAT destination);

} // namespace vantor::video
