/*
 * Turns the channel widths, shifts and masks of two pixel formats into the numbers a per-pixel
 * conversion applies. The plain shifts come first; the replication record reuses them and adds
 * what fills the low bits when a colour channel widens, plus a lookup table for alpha of 1, 2 or 4
 * bits. The functions keep no state and write only to the record passed in.
 */
#include "vantor/video/SPixelConversionShifts.h"

#include "vantor/video/SPixelFormatDesc.h"

namespace vantor::video {

namespace {

constexpr uint16_t kExpand1[2] = {0x0000, 0xFFFF};
constexpr uint16_t kExpand2[4] = {0x0000, 0x5555, 0xAAAA, 0xFFFF};
constexpr uint16_t kExpand4[16] = {0x0000, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777,
                                   0x8888, 0x9999, 0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD, 0xEEEE, 0xFFFF};

// A shift of 32 or more moves every bit out.
uint32_t shiftLeft(uint32_t value, uint32_t amount) {
    return amount < 32 ? value << amount : 0;
}

} // namespace

const uint16_t* getPixelExpansionTable(uint32_t bits) {
    switch (bits) {
    case 1:
        return kExpand1;
    case 2:
        return kExpand2;
    case 4:
        return kExpand4;
    default:
        return nullptr;
    }
}

void initPixelConversionShifts(SPixelConversionShifts& shifts, E_PIXEL_FORMAT source, E_PIXEL_FORMAT destination) {
    const SPixelFormatDesc& from = getPixelFormatDesc(source);
    const SPixelFormatDesc& to = getPixelFormatDesc(destination);
    for (int channel = 0; channel < 4; ++channel) {
        const uint32_t s = from.channelBits[channel];
        const uint32_t d = to.channelBits[channel];
        const uint32_t sourceShift = from.channelShift[channel];
        const uint32_t destinationShift = to.channelShift[channel];
        shifts.mask[channel] = to.mask[channel];
        if (d < s) {
            // Going from 8 bits to 5 drops the low 3: red of R8G8B8A8 to R5G6B5 shifts right by 3
            // and left by 11, so 0xFF becomes 0xF800.
            shifts.rightShift[channel] = static_cast<uint8_t>(sourceShift + (s - d));
            shifts.leftShift[channel] = static_cast<uint8_t>(destinationShift);
        } else if (d <= 2 * s) {
            // Red of R5G6B5 to R8G8B8A8 gets shifts 11 and 3, so 0xF800 becomes 0xF8, its low
            // three bits still empty.
            shifts.rightShift[channel] = static_cast<uint8_t>(sourceShift);
            shifts.leftShift[channel] = static_cast<uint8_t>(destinationShift + (d - s));
        } else {
            shifts.rightShift[channel] = static_cast<uint8_t>(sourceShift);
            shifts.leftShift[channel] = static_cast<uint8_t>(destinationShift);
        }
    }
    const bool sourceAlpha = (from.flags & EPFF_ALPHA) != 0;
    const bool destinationAlpha = (to.flags & EPFF_ALPHA) != 0;
    shifts.alphaFill = destinationAlpha && !sourceAlpha ? to.mask[3] : 0;
}

void initPixelConversionReplication(SPixelConversionReplication& replication, E_PIXEL_FORMAT source,
                                    E_PIXEL_FORMAT destination) {
    // Must run first, because the replication shifts below are built on rightShift.
    initPixelConversionShifts(replication, source, destination);
    const SPixelFormatDesc& from = getPixelFormatDesc(source);
    const SPixelFormatDesc& to = getPixelFormatDesc(destination);
    for (int channel = 0; channel < 3; ++channel) {
        const uint32_t s = from.channelBits[channel];
        const uint32_t d = to.channelBits[channel];
        const uint32_t sourceMask = from.mask[channel];
        // 2s - d as an unsigned byte: a negative amount becomes a large shift and so selects nothing.
        const uint8_t amount = static_cast<uint8_t>(2 * s - d);
        replication.sourceMask[channel] = sourceMask;
        // Keeps the top d - s source bits. Red from 5 to 8 bits has amount 2: 0xF800 & 0x3E000 is
        // 0xE000, which shifted right by 13 gives 7 and completes 0xF8 to 0xFF. When d is not
        // above s, the amount is at least s and the mask is empty.
        replication.replicationMask[channel] = sourceMask & shiftLeft(sourceMask, amount);
        replication.replicationRightShift[channel] = static_cast<uint8_t>(amount + replication.rightShift[channel]);
        replication.replicationLeftShift[channel] = to.channelShift[channel];
    }
    replication.alphaTableShift = static_cast<uint8_t>(16 - to.channelBits[3]);
    replication.alphaTable = getPixelExpansionTable(from.channelBits[3]);
    replication.sourceAlphaMask = from.mask[3];
}

} // namespace vantor::video
