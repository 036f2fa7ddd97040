/*
 * Converts images between pixel formats, optionally flipping them vertically. convertPixels takes
 * the first rule that fits: copying equal formats, decoding ETC1 or PVRTC, weighing colours into
 * luminance, moving whole components, and last the channel rule, which shifts, replicates or looks
 * up bit fields. A decoder whose output is not the wanted format fills a temporary image and calls
 * convertPixels again. Pixel sizes and modes are turned into template arguments once per call,
 * ahead of the row loops. Palette unpacking and byte swapping stand apart from these rules.
 */
#include "vantor/video/convertPixels.h"

#include "vantor/ILogSink.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/os/Printer.h"
#include "vantor/video/SPixelConversionShifts.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/decompressETC1.h"
#include "vantor/video/decompressPVRTC.h"

#include <array>
#include <cstring>
#include <memory>
#include <type_traits>

namespace vantor::video {

namespace {

// Relies on the compressed formats forming one unbroken run in the enumeration; a format inserted
// between these two counts as compressed.
bool isCompressed(E_PIXEL_FORMAT format) {
    return format >= EPF_COMPRESSED_RGB_S3TC_DXT1 && format <= EPF_COMPRESSED_3DC_XY;
}

// Relies on enumeration order in the same way, from EPF_RGB16F to EPF_LF.
bool isFloat(E_PIXEL_FORMAT format) {
    return format >= EPF_RGB16F && format <= EPF_LF;
}

bool isLuminance(E_PIXEL_FORMAT format) {
    return (getPixelFormatDesc(format).flags & EPFF_LUMINANCE) != 0;
}

bool hasAlpha(E_PIXEL_FORMAT format) {
    return (getPixelFormatDesc(format).flags & EPFF_ALPHA) != 0;
}

bool isPacked(E_PIXEL_FORMAT format) {
    return (getPixelFormatDesc(format).flags & EPFF_PACKED) != 0;
}

// Scratch rows come from the thread's process-buffer heap, whatever their size, and go back in reverse order.
class CScratchRow {
public:
    // Remembers the fallback setting before switching it on. The destructor first releases the
    // block and then restores the setting, so nested rows unwind to what the caller had.
    explicit CScratchRow(std::size_t size) : m_fallback(core::getProcessBufferFallback()) {
        core::setProcessBufferFallback(true);
        m_block = static_cast<uint8_t*>(core::allocProcessBuffer(size));
    }
    ~CScratchRow() {
        core::releaseProcessBuffer(m_block);
        core::setProcessBufferFallback(m_fallback);
    }
    // Not copyable, since two owners would release the same block twice.
    CScratchRow(const CScratchRow&) = delete;
    CScratchRow& operator=(const CScratchRow&) = delete;

    uint8_t* get() const { return m_block; }

private:
    bool m_fallback;
    uint8_t* m_block;
};

// A pixel value written as DestinationBytes little-endian bytes; a value of several bytes is stored whole.
template <int DestinationBytes, class Value> inline void storePixel(uint8_t* pixel, const Value& value) {
    // Three bytes of an integer are written one by one from the low end. Other sizes copy the
    // first bytes of the value, which are its low bytes on a little-endian machine; component
    // arrays from the swizzle and luminance rules also go that way, as they are not integers.
    if constexpr (DestinationBytes == 3 && std::is_integral_v<Value>) {
        pixel[0] = static_cast<uint8_t>(value);
        pixel[1] = static_cast<uint8_t>(value >> 8);
        pixel[2] = static_cast<uint8_t>(value >> 16);
    } else {
        std::memcpy(pixel, &value, DestinationBytes);
    }
}

// One row between separate buffers: the loop the compiler vectorises.
template <int SourceBytes, int DestinationBytes, class Convert>
inline void convertRow(const uint8_t* __restrict source, uint8_t* __restrict destination, uint32_t width,
                       const Convert& convert) {
    // The restrict qualifiers promise that the two rows do not overlap, so this loop must not be
    // used for a conversion in place.
    for (std::size_t x = 0; x < width; ++x) {
        storePixel<DestinationBytes>(destination + x * DestinationBytes, convert(source + x * SourceBytes));
    }
}

// The processing shared by the per-pixel converters: a pixel is read whole (convert) before its converted
// value is written, so a conversion in place is safe. With flip the destination rows run bottom up; in place
// with flip, rows are taken pairwise from the outside in and both pixels of a pair are converted before either
// is written.
template <int SourceBytes, int DestinationBytes, class Convert>
void processPixels(const uint8_t* source, intptr_t sourcePitch, uint8_t* destination, intptr_t destinationPitch,
                   uint32_t width, uint32_t height, bool flip, const Convert& convert) {
    // Equal start addresses alone count as in place. Buffers that overlap with different starts
    // would reach the restrict loop below, so callers must not pass them.
    const bool inPlace = static_cast<const void*>(source) == static_cast<const void*>(destination);
    if (inPlace && flip) {
        // Both rows advance by the destination pitch and the source pitch is not looked at, so the
        // two must be equal here; convertPixels checks that before it gets this far.
        uint8_t* top = destination;
        uint8_t* bottom = destination + static_cast<intptr_t>(height - 1) * destinationPitch;
        for (uint32_t pair = 0; pair < height / 2; ++pair) {
            for (std::size_t x = 0; x < width; ++x) {
                const auto upper = convert(top + x * SourceBytes);
                const auto lower = convert(bottom + x * SourceBytes);
                std::memcpy(top + x * DestinationBytes, &lower, DestinationBytes);
                std::memcpy(bottom + x * DestinationBytes, &upper, DestinationBytes);
            }
            top += destinationPitch;
            bottom -= destinationPitch;
        }
        // With an odd height the middle row has no partner. For 5 rows the pairs are 0 and 4, then
        // 1 and 3, after which top stands on row 2, which is converted where it lies.
        if (height % 2 != 0) {
            for (std::size_t x = 0; x < width; ++x) {
                const auto value = convert(top + x * SourceBytes);
                std::memcpy(top + x * DestinationBytes, &value, DestinationBytes);
            }
        }
        return;
    }
    if (inPlace) {
        for (uint32_t y = 0; y < height; ++y) {
            for (std::size_t x = 0; x < width; ++x) {
                const auto value = convert(destination + x * SourceBytes);
                std::memcpy(destination + x * DestinationBytes, &value, DestinationBytes);
            }
            destination += destinationPitch;
        }
        return;
    }
    // Flipping starts at the last destination row and walks backwards: with 4 rows and a pitch of
    // 64 the first source row goes to byte 192, the next to 128. The source is still read from the
    // top down.
    if (flip) {
        destination += static_cast<intptr_t>(height - 1) * destinationPitch;
        destinationPitch = -destinationPitch;
    }
    for (uint32_t y = 0; y < height; ++y) {
        convertRow<SourceBytes, DestinationBytes>(source, destination, width, convert);
        source += sourcePitch;
        destination += destinationPitch;
    }
}

// A pixel read as one little-endian word of 1 to 4 bytes.
template <int Bytes> uint32_t loadWord(const uint8_t* pixel) {
    // A 3-byte pixel is put together from single bytes, because a 4-byte read would run past the
    // end of the buffer at the last pixel.
    if constexpr (Bytes == 1) {
        return pixel[0];
    } else if constexpr (Bytes == 3) {
        return uint32_t{pixel[0]} | (uint32_t{pixel[1]} << 8) | (uint32_t{pixel[2]} << 16);
    } else {
        std::conditional_t<Bytes == 2, uint16_t, uint32_t> word;
        std::memcpy(&word, pixel, Bytes);
        return word;
    }
}

// ---- Generic converter (the channel rule) -----------------------------------------------------------------

// How a channel group moves: plain shifts (narrower or equal), replication of its top bits (up to twice as
// wide), or a table of expanded values (wider still).
enum E_COLOUR_MODE { ECM_PLAIN, ECM_REPLICATE, ECM_TABLE };

// The channel rule prepared once per call: shifts and masks, and, where channels widen by more than twice,
// tables of the finished destination field per source value. The shifts are small and copied into each loop,
// so that writes to the destination cannot make the compiler reload them.
struct SChannelShifts {
    // The field the channel occupies in the destination pixel; 0 makes the channel contribute
    // nothing.
    uint32_t mask[4];
    uint32_t rightShift[4];
    uint32_t leftShift[4];
    // The source bits that are repeated below the shifted value, still at their place in the
    // source pixel.
    uint32_t replicationMask[4];
    uint32_t replicationRightShift[4];
    uint32_t replicationLeftShift[4];
    uint32_t sourceMask[4];
    // Brings the masked source channel down to a table index of at most 8 bits.
    uint32_t tableShift[4];
    // Combined into each converted pixel, so it has to be 0 unless the destination's alpha is to
    // be forced.
    uint32_t alphaFill;
};

// What one call needs for the channel rule. An entry of a table is a finished field, already
// shifted to its place in the destination pixel, and tables are filled just for channels in
// ECM_TABLE mode; the rest stay 0.
struct SChannelProgram {
    SChannelShifts shifts;
    uint32_t table[4][256];
};

// The top `bits` bits of a `width`-bit value repeated over and over.
uint32_t repeatBits(uint32_t value, uint32_t width, uint32_t bits) {
    // A width of 0 would never reach the wanted bits and loop for ever, so it is answered here.
    if (width == 0 || bits == 0) {
        return 0;
    }
    // Whole copies are appended until there are enough bits, then the surplus is cut off the low
    // end. The 5-bit value 10110 (22) widened to 8 bits becomes 1011010110 and, shifted right by
    // 2, 10110101 (181). The 64-bit variable has room for that surplus.
    uint64_t repeated = value;
    uint32_t have = width;
    while (have < bits) {
        repeated = (repeated << width) | value;
        have += width;
    }
    return static_cast<uint32_t>(repeated >> (have - bits));
}

// Fills channel c's table: index = the top (at most 8) source bits of the channel.
void fillTable(SChannelProgram& program, int channel, const SPixelFormatDesc& from, const SPixelFormatDesc& to) {
    const uint32_t s = from.channelBits[channel];
    const uint32_t d = to.channelBits[channel];
    // A channel of more than 8 bits is indexed by its top 8, which keeps the index within the 256
    // entries; for 10 bits the table shift grows by 2.
    const uint32_t indexBits = s < 8 ? s : 8;
    program.shifts.sourceMask[channel] = from.mask[channel];
    program.shifts.tableShift[channel] = from.channelShift[channel] + (s - indexBits);
    for (uint32_t value = 0; value < (1u << indexBits); ++value) {
        // Repeating the bits maps the largest source value to the largest field value. A 3-bit 5
        // (101) widened to 8 bits gives 10110110 (182), and a 1-bit 1 gives 255.
        const uint32_t field = repeatBits(value, indexBits, d);
        program.table[channel][value] = (static_cast<uint64_t>(field) << to.channelShift[channel]) & to.mask[channel];
    }
}

void prepareProgram(SChannelProgram& program, E_PIXEL_FORMAT sourceFormat, E_PIXEL_FORMAT destinationFormat,
                    E_COLOUR_MODE colourMode, E_COLOUR_MODE alphaMode) {
    SPixelConversionReplication replication;
    initPixelConversionReplication(replication, sourceFormat, destinationFormat);
    const SPixelFormatDesc& from = getPixelFormatDesc(sourceFormat);
    const SPixelFormatDesc& to = getPixelFormatDesc(destinationFormat);
    // Zero means that a channel adds nothing. A channel skipped below keeps mask 0, or in table
    // mode a source mask of 0, which reads entry 0 of an empty table.
    std::memset(&program, 0, sizeof program);
    SChannelShifts& shifts = program.shifts;
    shifts.alphaFill = replication.alphaFill;
    for (int channel = 0; channel < 4; ++channel) {
        // A channel the source lacks contributes nothing (a missing alpha is filled instead); a channel the
        // destination lacks is not computed.
        if (from.channelBits[channel] == 0 || to.channelBits[channel] == 0) {
            continue;
        }
        shifts.mask[channel] = replication.mask[channel];
        shifts.rightShift[channel] = replication.rightShift[channel];
        shifts.leftShift[channel] = replication.leftShift[channel];
        // The replication values of the shared helper are taken for the three colours only; alpha
        // gets its own further down, and only when its mode asks for it.
        if (channel < 3 && replication.replicationMask[channel] != 0) {
            shifts.replicationMask[channel] = replication.replicationMask[channel];
            shifts.replicationRightShift[channel] = replication.replicationRightShift[channel];
            shifts.replicationLeftShift[channel] = replication.replicationLeftShift[channel];
        }
        const E_COLOUR_MODE mode = channel < 3 ? colourMode : alphaMode;
        if (channel == 3 && mode == ECM_REPLICATE) {
            // Alpha up to twice as wide: its top (d - s) bits repeat below, as for the colours.
            const uint32_t s = from.channelBits[3];
            const uint32_t d = to.channelBits[3];
            // Holds because ECM_REPLICATE is chosen for s < d <= 2s, so 2s - d is not negative.
            // For s = 5 and d = 8 it is 2: the mask keeps the top 3 of the 5 alpha bits, and the
            // right shift drops the 2 below them, leaving exactly the d - s = 3 bits that are
            // still to be filled.
            shifts.replicationMask[3] = from.mask[3] & (from.mask[3] << (2 * s - d));
            shifts.replicationRightShift[3] = (2 * s - d) + from.channelShift[3];
            shifts.replicationLeftShift[3] = to.channelShift[3];
        }
        if (mode == ECM_TABLE) {
            fillTable(program, channel, from, to);
        }
    }
}

// One channel's destination field, for one pixel word or a vector of them.
template <E_COLOUR_MODE Mode, class Word>
inline Word convertChannel(Word pixel, const SChannelShifts& shifts, const uint32_t (*table)[256], int channel) {
    // A table is indexed with one word at a time, so this branch cannot be compiled for a vector
    // of words; convertGenericRows keeps table modes away from its vector loop.
    if constexpr (Mode == ECM_TABLE) {
        return table[channel][(pixel & shifts.sourceMask[channel]) >> shifts.tableShift[channel]];
    } else {
        // The shifts also carry bits of the neighbouring channels along, so the mask comes last
        // and cuts the result down to this channel's field.
        Word field = ((pixel >> shifts.rightShift[channel]) << shifts.leftShift[channel]) & shifts.mask[channel];
        if constexpr (Mode == ECM_REPLICATE) {
            // Without the repeated bits a full channel would not stay full: a 4-bit alpha of 15
            // moved to 8 bits gives 0xF0, and the repetition adds 0x0F to make 255.
            field |= ((pixel & shifts.replicationMask[channel]) >> shifts.replicationRightShift[channel])
                     << shifts.replicationLeftShift[channel];
        }
        return field;
    }
}

template <E_COLOUR_MODE ColourMode, E_COLOUR_MODE AlphaMode, class Word>
inline Word convertChannels(Word pixel, const SChannelShifts& shifts, const uint32_t (*table)[256]) {
    // Each field lies within its own bits of the destination, so the four can be joined by a plain
    // or. Colour and alpha have separate modes because alpha may widen by a different factor, for
    // example from 1 bit to 8 beside colours going from 5 to 8.
    return (convertChannel<ColourMode>(pixel, shifts, table, 0) | convertChannel<ColourMode>(pixel, shifts, table, 1) |
            convertChannel<ColourMode>(pixel, shifts, table, 2) | convertChannel<AlphaMode>(pixel, shifts, table, 3)) |
           shifts.alphaFill;
}

// Four pixel words at once (plain and replicated channels only: tables need a gather).
using Words4 = uint32_t __attribute__((vector_size(16)));

template <int Bytes> inline Words4 loadWords4(const uint8_t* pixels) {
    // Reads exactly four pixels, 4 x Bytes, so a group that fits in the row does not touch memory
    // behind it.
    if constexpr (Bytes == 4) {
        Words4 words;
        std::memcpy(&words, pixels, 16);
        return words;
    } else if constexpr (Bytes == 3) {
        // Twelve bytes as three words, cut into four 3-byte pixels.
        uint32_t packed[3];
        std::memcpy(packed, pixels, 12);
        // With bytes b0 to b11, pixel 0 is b0 to b2, pixel 1 takes b3 from the first word and b4
        // and b5 from the second, pixel 2 takes b6 and b7 from the second and b8 from the third,
        // and pixel 3 is b9 to b11.
        return Words4{packed[0] & 0xFFFFFF, (packed[0] >> 24) | ((packed[1] & 0xFFFF) << 8),
                      (packed[1] >> 16) | ((packed[2] & 0xFF) << 16), packed[2] >> 8};
    } else if constexpr (Bytes == 2) {
        uint16_t words[4];
        std::memcpy(words, pixels, 8);
        return Words4{words[0], words[1], words[2], words[3]};
    } else {
        return Words4{pixels[0], pixels[1], pixels[2], pixels[3]};
    }
}

template <int Bytes> inline void storeWords4(uint8_t* pixels, Words4 words) {
    if constexpr (Bytes == 4) {
        std::memcpy(pixels, &words, 16);
    } else if constexpr (Bytes == 3) {
        // The reverse of the load: each word fills 3 bytes. It needs the top byte of each word to
        // be 0, or that byte would spill into the next pixel; the channel masks of a 3-byte
        // destination have to see to that.
        const uint32_t packed[3] = {words[0] | (words[1] << 24), (words[1] >> 8) | (words[2] << 16),
                                    (words[2] >> 16) | (words[3] << 8)};
        std::memcpy(pixels, packed, 12);
    } else if constexpr (Bytes == 2) {
        const uint16_t narrow[4] = {static_cast<uint16_t>(words[0]), static_cast<uint16_t>(words[1]),
                                    static_cast<uint16_t>(words[2]), static_cast<uint16_t>(words[3])};
        std::memcpy(pixels, narrow, 8);
    } else {
        for (int i = 0; i < 4; ++i) {
            pixels[i] = static_cast<uint8_t>(words[i]);
        }
    }
}

using GenericRows = void (*)(const uint8_t*, intptr_t, uint8_t*, intptr_t, uint32_t, uint32_t, bool,
                             const SChannelProgram&);

template <int SourceBytes, int DestinationBytes, E_COLOUR_MODE ColourMode, E_COLOUR_MODE AlphaMode>
void convertGenericRows(const uint8_t* source, intptr_t sourcePitch, uint8_t* destination, intptr_t destinationPitch,
                        uint32_t width, uint32_t height, bool flip, const SChannelProgram& program) {
    // A local copy, which the lambda copies again; the tables are reached through a pointer and
    // stay in the program, which therefore has to live until the loops are done.
    const SChannelShifts shifts = program.shifts;
    const uint32_t(*table)[256] = program.table;
    const auto convert = [shifts, table](const uint8_t* pixel) {
        return convertChannels<ColourMode, AlphaMode>(loadWord<SourceBytes>(pixel), shifts, table);
    };
    constexpr bool kVectors = ColourMode != ECM_TABLE && AlphaMode != ECM_TABLE;
    // Table modes have no vector form, and a conversion in place needs the pairwise row handling
    // of processPixels when it flips, so both leave here.
    if (!kVectors || source == destination) {
        processPixels<SourceBytes, DestinationBytes>(source, sourcePitch, destination, destinationPitch, width, height,
                                                     flip, convert);
        return;
    }
    if (flip) {
        destination += static_cast<intptr_t>(height - 1) * destinationPitch;
        destinationPitch = -destinationPitch;
    }
    for (uint32_t y = 0; y < height; ++y) {
        std::size_t x = 0;
        if constexpr (kVectors) {
            // Takes groups of four while a whole group is left: at a width of 10, two groups cover
            // pixels 0 to 7 and the loop below does 8 and 9 singly.
            for (; x + 4 <= width; x += 4) {
                const Words4 words = loadWords4<SourceBytes>(source + x * SourceBytes);
                storeWords4<DestinationBytes>(destination + x * DestinationBytes,
                                              convertChannels<ColourMode, AlphaMode>(words, shifts, table));
            }
        }
        // Runs the same channel rule as the vector loop on single words, so a pixel's result does
        // not depend on its position in the row.
        for (; x < width; ++x) {
            storePixel<DestinationBytes>(destination + x * DestinationBytes, convert(source + x * SourceBytes));
        }
        source += sourcePitch;
        destination += destinationPitch;
    }
}

template <int SourceBytes, int DestinationBytes, E_COLOUR_MODE ColourMode>
GenericRows pickAlpha(E_COLOUR_MODE alphaMode) {
    // The last of four nested choices that turn run-time values into template arguments, so that
    // the pixel loops do not test the modes.
    switch (alphaMode) {
    case ECM_PLAIN:
        return &convertGenericRows<SourceBytes, DestinationBytes, ColourMode, ECM_PLAIN>;
    case ECM_REPLICATE:
        return &convertGenericRows<SourceBytes, DestinationBytes, ColourMode, ECM_REPLICATE>;
    default:
        return &convertGenericRows<SourceBytes, DestinationBytes, ColourMode, ECM_TABLE>;
    }
}

template <int SourceBytes, int DestinationBytes>
GenericRows pickModes(E_COLOUR_MODE colourMode, E_COLOUR_MODE alphaMode) {
    switch (colourMode) {
    case ECM_PLAIN:
        return pickAlpha<SourceBytes, DestinationBytes, ECM_PLAIN>(alphaMode);
    case ECM_REPLICATE:
        return pickAlpha<SourceBytes, DestinationBytes, ECM_REPLICATE>(alphaMode);
    default:
        return pickAlpha<SourceBytes, DestinationBytes, ECM_TABLE>(alphaMode);
    }
}

template <int SourceBytes>
GenericRows pickDestination(int destinationBytes, E_COLOUR_MODE colourMode, E_COLOUR_MODE alphaMode) {
    switch (destinationBytes) {
    case 1:
        return pickModes<SourceBytes, 1>(colourMode, alphaMode);
    case 2:
        return pickModes<SourceBytes, 2>(colourMode, alphaMode);
    case 3:
        return pickModes<SourceBytes, 3>(colourMode, alphaMode);
    default:
        return pickModes<SourceBytes, 4>(colourMode, alphaMode);
    }
}

// Entry to the nested choices: 4 source sizes, 4 destination sizes, 3 colour modes and 3 alpha
// modes lead to 144 instances of convertGenericRows. The default cases stand for 4 bytes and for
// tables, so a caller must have ruled out other sizes beforehand.
GenericRows pickGenericRows(int sourceBytes, int destinationBytes, E_COLOUR_MODE colourMode, E_COLOUR_MODE alphaMode) {
    switch (sourceBytes) {
    case 1:
        return pickDestination<1>(destinationBytes, colourMode, alphaMode);
    case 2:
        return pickDestination<2>(destinationBytes, colourMode, alphaMode);
    case 3:
        return pickDestination<3>(destinationBytes, colourMode, alphaMode);
    default:
        return pickDestination<4>(destinationBytes, colourMode, alphaMode);
    }
}

// The mode of a channel group from its widths (a missing channel takes the other side's width).
E_COLOUR_MODE chooseMode(uint32_t source, uint32_t destination) {
    // Examples: 8 to 5 bits is plain, 5 to 8 replicates as 8 <= 10, and 1 to 8 needs a table as 8
    // > 2. A channel missing on one side makes both widths equal and thus plain, which leaves a
    // missing alpha to the fill value.
    if (source == 0) {
        source = destination;
    }
    if (destination == 0) {
        destination = source;
    }
    return source >= destination ? ECM_PLAIN : destination <= 2 * source ? ECM_REPLICATE : ECM_TABLE;
}

// The pixel size the generic converter reads or writes: whole 8-, 16- or 32-bit words of integer formats;
// 3-byte pixels only where allowed. 0 for anything else.
int genericPixelBytes(E_PIXEL_FORMAT format, bool allowThreeBytes) {
    const SPixelFormatDesc& desc = getPixelFormatDesc(format);
    if (isCompressed(format) || isFloat(format) || format >= EPF_UNKNOWN || desc.componentType == EPCT_NONE) {
        return 0;
    }
    // Destinations are asked for with 3 bytes allowed, whereas convertPixelsGeneric asks for its
    // source without; convertPixels gets its 3-byte sources through by passing the size 3 itself.
    const int bytes = desc.bytesPerBlock;
    return bytes == 1 || bytes == 2 || bytes == 4 || (bytes == 3 && allowThreeBytes) ? bytes : 0;
}

// Chooses the colour and alpha modes from the G and A widths (a missing channel takes the other side's width),
// prepares the channel rule and runs it over pixels of sourceBytes.
bool runChannelRule(E_PIXEL_FORMAT sourceFormat, const uint8_t* source, int32_t sourcePitch,
                    E_PIXEL_FORMAT destinationFormat, uint8_t* destination, int32_t destinationPitch, uint32_t width,
                    uint32_t height, bool flip, int sourceBytes) {
    // A size of 0 on either side means a format the rule cannot handle, and false is returned
    // before anything is written.
    const int destinationBytes = genericPixelBytes(destinationFormat, true);
    if (sourceBytes == 0 || destinationBytes == 0) {
        return false;
    }
    const SPixelFormatDesc& from = getPixelFormatDesc(sourceFormat);
    const SPixelFormatDesc& to = getPixelFormatDesc(destinationFormat);
    // The colour mode follows the G widths; the alpha mode the A widths.
    const E_COLOUR_MODE colourMode = chooseMode(from.channelBits[1], to.channelBits[1]);
    const E_COLOUR_MODE alphaMode = chooseMode(from.channelBits[3], to.channelBits[3]);
    // With four tables of 256 words the program takes over 4 KB; it is held on the heap for the
    // duration of this call.
    const auto program = std::make_unique<SChannelProgram>();
    prepareProgram(*program, sourceFormat, destinationFormat, colourMode, alphaMode);
    pickGenericRows(sourceBytes, destinationBytes, colourMode,
                    alphaMode)(source, sourcePitch, destination, destinationPitch, width, height, flip, *program);
    return true;
}

// ---- Swizzle rule ------------------------------------------------------------------------------------------

template <class Component, int SourceCount, int DestinationCount>
void swizzleRows(const uint8_t* source, intptr_t sourcePitch, uint8_t* destination, intptr_t destinationPitch,
                 uint32_t width, uint32_t height, bool flip, const std::array<int, 4>& map) {
    // A pixel is taken as an array of whole components, so values are moved bit for bit. That is
    // why half floats and 32-bit components can pass through without any arithmetic.
    constexpr int kSourceBytes = SourceCount * sizeof(Component);
    constexpr int kDestinationBytes = DestinationCount * sizeof(Component);
    processPixels<kSourceBytes, kDestinationBytes>(
        source, sourcePitch, destination, destinationPitch, width, height, flip, [&map](const uint8_t* pixel) {
            // One slot more than the source has components. A map entry equal to SourceCount
            // points at this slot, so an unmapped component needs no test in the loop.
            Component in[SourceCount + 1];
            std::memcpy(in, pixel, kSourceBytes);
            in[SourceCount] = 0; // what an unmapped component reads
            std::array<Component, DestinationCount> out;
            for (int component = 0; component < DestinationCount; ++component) {
                out[component] = in[map[component]];
            }
            return out;
        });
}

using SwizzleRows = void (*)(const uint8_t*, intptr_t, uint8_t*, intptr_t, uint32_t, uint32_t, bool,
                             const std::array<int, 4>&);

template <class Component, int SourceCount> SwizzleRows pickSwizzleDestination(int destinationCount) {
    // Two to four components remain at this point, as convertSwizzle has refused other
    // destinations.
    switch (destinationCount) {
    case 2:
        return &swizzleRows<Component, SourceCount, 2>;
    case 3:
        return &swizzleRows<Component, SourceCount, 3>;
    default:
        return &swizzleRows<Component, SourceCount, 4>;
    }
}

template <class Component> SwizzleRows pickSwizzle(int sourceCount, int destinationCount) {
    switch (sourceCount) {
    case 1:
        return pickSwizzleDestination<Component, 1>(destinationCount);
    case 2:
        return pickSwizzleDestination<Component, 2>(destinationCount);
    case 3:
        return pickSwizzleDestination<Component, 3>(destinationCount);
    default:
        return pickSwizzleDestination<Component, 4>(destinationCount);
    }
}

// Whole components move between formats of one component type: the destination component of each channel
// takes the source component of that channel (a channel the source lacks reads 0).
bool convertSwizzle(E_PIXEL_FORMAT sourceFormat, const uint8_t* source, int32_t sourcePitch,
                    E_PIXEL_FORMAT destinationFormat, uint8_t* destination, int32_t destinationPitch, uint32_t width,
                    uint32_t height, bool flip) {
    const SPixelFormatDesc& from = getPixelFormatDesc(sourceFormat);
    const SPixelFormatDesc& to = getPixelFormatDesc(destinationFormat);
    // Destinations with a single channel are refused as well as unusual ones.
    if (to.channelCount < 2 || to.channelCount > 4) {
        return false;
    }
    const int componentBytes = from.componentType == EPCT_UNSIGNED_BYTE                                             ? 1
                               : from.componentType == EPCT_UNSIGNED_SHORT || from.componentType == EPCT_HALF_FLOAT ? 2
                                                                                                                    : 4;
    const int sourceCount = from.bytesPerBlock / componentBytes;
    const int destinationCount = to.bytesPerBlock / componentBytes;
    // The components filling the destination pixel must match its channel count. A 4-component
    // pixel with 3 channels is refused, since one component would belong to no channel.
    if (sourceCount < 1 || sourceCount > 4 || destinationCount != to.channelCount) {
        return false;
    }
    // Each destination component starts out pointing at the zero slot; assign then redirects those
    // whose channel the source has.
    std::array<int, 4> map = {sourceCount, sourceCount, sourceCount, sourceCount};
    const auto assign = [&](int channel) {
        const uint8_t at = to.channelByte[channel];
        const uint8_t from_ = from.channelByte[channel];
        // Works by byte position: a destination channel placed outside the pixel is skipped, and a
        // source channel outside it leads to the zero slot.
        if (at < destinationCount) {
            map[at] = from_ < sourceCount ? from_ : sourceCount;
        }
    };
    assign(0);
    // A luminance destination has one colour component, so channel 0 is placed and the other two
    // colours are left out.
    if (!isLuminance(destinationFormat)) {
        assign(1);
        assign(2);
    }
    if (hasAlpha(destinationFormat)) {
        assign(3);
    }
    if (componentBytes == 1) {
        // Byte components of pixels up to 4 bytes: each destination byte is a plain shift of its source byte,
        // which the channel-rule loops run four pixels at a time.
        const auto program = std::make_unique<SChannelProgram>();
        std::memset(program.get(), 0, sizeof(SChannelProgram));
        // Reversing three bytes has the map {2, 1, 0}: component 0 shifts right by 16 and keeps
        // 0xFF, component 1 goes down and up by 8, component 2 shifts left by 16 and keeps
        // 0xFF0000. The bytes 10 20 30 come out as 30 20 10. An unmapped component keeps mask 0
        // and is written as 0.
        for (int component = 0; component < destinationCount; ++component) {
            if (map[component] < sourceCount) {
                program->shifts.rightShift[component] = 8 * static_cast<uint32_t>(map[component]);
                program->shifts.leftShift[component] = 8 * static_cast<uint32_t>(component);
                program->shifts.mask[component] = 0xFFu << (8 * component);
            }
        }
        // Plain mode for all four slots, which here stand for byte positions rather than colours;
        // the cleared program also means no alpha is filled in.
        pickGenericRows(sourceCount, destinationCount, ECM_PLAIN,
                        ECM_PLAIN)(source, sourcePitch, destination, destinationPitch, width, height, flip, *program);
        return true;
    }
    SwizzleRows rows = componentBytes == 1   ? pickSwizzle<uint8_t>(sourceCount, destinationCount)
                       : componentBytes == 2 ? pickSwizzle<uint16_t>(sourceCount, destinationCount)
                                             : pickSwizzle<uint32_t>(sourceCount, destinationCount);
    rows(source, sourcePitch, destination, destinationPitch, width, height, flip, map);
    return true;
}

// ---- Luminance rule ----------------------------------------------------------------------------------------

struct SLuminanceProgram {
    // Mask and shift isolate one source channel and bring it down to bit 0, in the order red,
    // green, blue, alpha.
    uint32_t mask[4];
    uint8_t shift[4];
    float factor[3];  // weight / channel maximum; 0 for a channel the source lacks
    float alphaScale; // 255 / alpha maximum; 0 without source alpha
    float scale;      // 255 for 8-bit luminance, 65535 for 16-bit
    bool sourceAlpha;
    // Position of the luminance byte in the destination pixel; not used for 16-bit luminance,
    // which is written as a whole.
    int luminanceByte;
    int alphaByte; // -1 when the destination has no alpha
};

template <int SourceBytes, int DestinationBytes>
void luminanceRows(const uint8_t* source, intptr_t sourcePitch, uint8_t* destination, intptr_t destinationPitch,
                   uint32_t width, uint32_t height, bool flip, const SLuminanceProgram& program) {
    processPixels<SourceBytes, DestinationBytes>(
        source, sourcePitch, destination, destinationPitch, width, height, flip, [&program](const uint8_t* pixel) {
            const uint32_t value = loadWord<SourceBytes>(pixel);
            const auto channel = [&](int c) {
                return static_cast<float>((value & program.mask[c]) >> program.shift[c]);
            };
            // The order of the additions is part of the result: float sums depend on it, and as
            // the value is truncated afterwards, a difference in the last bit could change the
            // stored number. Pure red gives 0.30 x 255 = 76.5 and is stored as 76, or 19660 in 16
            // bits.
            const float luminance =
                ((channel(0) * program.factor[0] + channel(1) * program.factor[1]) + channel(2) * program.factor[2]) *
                program.scale;
            std::array<uint8_t, DestinationBytes> out;
            if constexpr (DestinationBytes == 2) {
                // Two destination bytes without an alpha position mean one 16-bit luminance value;
                // otherwise one byte holds luminance and the other alpha.
                if (program.alphaByte < 0) {
                    const uint16_t wide = static_cast<uint16_t>(luminance);
                    std::memcpy(out.data(), &wide, 2);
                    return out;
                }
                // Alpha is stretched to 8 bits: a 4-bit 15 times 255 / 15 gives 255. A source
                // without alpha becomes opaque.
                out[program.alphaByte] =
                    program.sourceAlpha ? static_cast<uint8_t>(channel(3) * program.alphaScale) : uint8_t{255};
            }
            out[program.luminanceByte] = static_cast<uint8_t>(luminance);
            return out;
        });
}

template <int SourceBytes>
void luminanceDispatch(int destinationBytes, const uint8_t* source, intptr_t sourcePitch, uint8_t* destination,
                       intptr_t destinationPitch, uint32_t width, uint32_t height, bool flip,
                       const SLuminanceProgram& program) {
    // The destinations let through by convertToLuminance have one or two bytes, so the other
    // branch can stand for two.
    if (destinationBytes == 1) {
        luminanceRows<SourceBytes, 1>(source, sourcePitch, destination, destinationPitch, width, height, flip, program);
    } else {
        luminanceRows<SourceBytes, 2>(source, sourcePitch, destination, destinationPitch, width, height, flip, program);
    }
}

// L = ((R * 0.30 / maxR + G * 0.59 / maxG) + B * 0.11 / maxB) * (255 or 65535), in single precision.
bool convertToLuminance(E_PIXEL_FORMAT sourceFormat, const uint8_t* source, int32_t sourcePitch,
                        E_PIXEL_FORMAT destinationFormat, uint8_t* destination, int32_t destinationPitch,
                        uint32_t width, uint32_t height, bool flip) {
    const SPixelFormatDesc& from = getPixelFormatDesc(sourceFormat);
    const SPixelFormatDesc& to = getPixelFormatDesc(destinationFormat);
    const int sourceBytes = from.bytesPerBlock;
    // Besides float sources, the refusal below covers other destinations, sources without a
    // component type and pixels of 1 byte or more than 4.
    const bool destinationKnown = destinationFormat == EPF_L8 || destinationFormat == EPF_A8L8 ||
                                  destinationFormat == EPF_L8A8 || destinationFormat == EPF_L16;
    if (!destinationKnown || isFloat(sourceFormat) || from.componentType == EPCT_NONE ||
        (sourceBytes != 2 && sourceBytes != 3 && sourceBytes != 4)) {
        os::Printer::log("conversion to luminance from float format not implemented yet", ELL_ERROR);
        return false;
    }
    SLuminanceProgram program{};
    const float weights[3] = {0.30f, 0.59f, 0.11f};
    for (int c = 0; c < 4; ++c) {
        program.mask[c] = from.mask[c];
        program.shift[c] = from.channelShift[c];
        // The largest value of the channel, such as 0xF800 >> 11 = 31 for 5 bits at bit 11.
        // Shifting a 32-bit value by 32 or more is undefined, so such a channel counts as missing,
        // and a maximum of 0 yields factor 0 instead of a division by zero.
        const uint32_t maximum = from.channelShift[c] < 32 ? from.mask[c] >> from.channelShift[c] : 0;
        if (c < 3) {
            program.factor[c] = maximum != 0 ? weights[c] / static_cast<float>(maximum) : 0.0f;
        } else {
            program.alphaScale = maximum != 0 ? 255.0f / static_cast<float>(maximum) : 0.0f;
        }
    }
    program.sourceAlpha = hasAlpha(sourceFormat);
    program.scale = destinationFormat == EPF_L16 ? 65535.0f : 255.0f;
    program.luminanceByte = destinationFormat == EPF_L16 ? 0 : to.channelByte[0];
    // The -1 is what sends luminanceRows down its 16-bit path.
    program.alphaByte = hasAlpha(destinationFormat) ? to.channelByte[3] : -1;
    const int destinationBytes = to.bytesPerBlock;
    switch (sourceBytes) {
    case 2:
        luminanceDispatch<2>(destinationBytes, source, sourcePitch, destination, destinationPitch, width, height, flip,
                             program);
        break;
    case 3:
        luminanceDispatch<3>(destinationBytes, source, sourcePitch, destination, destinationPitch, width, height, flip,
                             program);
        break;
    default:
        luminanceDispatch<4>(destinationBytes, source, sourcePitch, destination, destinationPitch, width, height, flip,
                             program);
        break;
    }
    return true;
}

// ---- Same format and compressed sources --------------------------------------------------------------------

bool copySameFormat(E_PIXEL_FORMAT format, const uint8_t* source, int32_t sourcePitch, uint8_t* destination,
                    int32_t destinationPitch, uint32_t width, uint32_t height, bool flip) {
    const SPixelFormatDesc& desc = getPixelFormatDesc(format);
    // Reversing the rows of blocks would leave the texels inside each block in their old order, so
    // a compressed image cannot be flipped by moving rows.
    if (isCompressed(format) && flip) {
        os::Printer::log("flipping compressed pixel format not supported", ELL_ERROR);
        return false;
    }
    const std::size_t rowSize = getPixelFormatPitch(format, width);
    const uint32_t blockHeight = desc.blockHeight != 0 ? desc.blockHeight : 1;
    // Counts rows of blocks, rounded up: a height of 10 with blocks 4 high makes (10 + 3) / 4 = 3
    // rows. Formats without a block height count pixel rows.
    const uint32_t rows = (height + blockHeight - 1) / blockHeight;
    if (source == destination) {
        // Moving rows to another pitch within one buffer could overwrite rows that are still to be
        // read.
        if (sourcePitch != destinationPitch) {
            os::Printer::logHint("Bad conversion parameters", "in-place conversion with different pitch", ELL_ERROR);
            return false;
        }
        // In place without a flip the data is already what was asked for, and a single row is its
        // own mirror image.
        if (!flip || rows < 2) {
            return true;
        }
        CScratchRow scratch(rowSize);
        uint8_t* top = destination;
        uint8_t* bottom = destination + static_cast<intptr_t>(rows - 1) * destinationPitch;
        // Swaps rows from the outside in through the scratch row; with an odd number the middle
        // row stays where it is.
        for (uint32_t pair = 0; pair < rows / 2; ++pair) {
            std::memcpy(scratch.get(), top, rowSize);
            std::memcpy(top, bottom, rowSize);
            std::memcpy(bottom, scratch.get(), rowSize);
            top += destinationPitch;
            bottom -= destinationPitch;
        }
        return true;
    }
    // Tested before the shortcut below, so a flipped copy goes row by row. The shortcut needs both
    // pitches to equal the row size, because then the rows lie without gaps and can be copied as
    // one block.
    if (flip) {
        destination += static_cast<intptr_t>(rows - 1) * destinationPitch;
        destinationPitch = -destinationPitch;
    } else if (static_cast<std::size_t>(sourcePitch) == rowSize &&
               static_cast<std::size_t>(destinationPitch) == rowSize) {
        std::memcpy(destination, source, rows * rowSize);
        return true;
    }
    for (uint32_t row = 0; row < rows; ++row) {
        // Copies the pixels of the row but not the padding up to the pitch, so the destination's
        // padding keeps its content.
        std::memcpy(destination, source, rowSize);
        source += sourcePitch;
        destination += destinationPitch;
    }
    return true;
}

bool decodeETC1(const uint8_t* source, int32_t sourcePitch, E_PIXEL_FORMAT destinationFormat, uint8_t* destination,
                int32_t destinationPitch, uint32_t width, uint32_t height, bool flip) {
    // The decoder's output can go straight to an R8G8B8 destination, and a flip costs nothing
    // extra: decoding starts at the last row with a negative pitch.
    if (destinationFormat == EPF_R8G8B8) {
        uint8_t* start = flip ? destination + static_cast<intptr_t>(height - 1) * destinationPitch : destination;
        decompressETC1(source, sourcePitch, width, height, start, flip ? -destinationPitch : destinationPitch);
        return true;
    }
    // Rows of the temporary image follow each other without padding, 192 bytes apart for a width
    // of 64.
    const int32_t pitch = static_cast<int32_t>(width * 3);
    const std::unique_ptr<uint8_t[]> decoded(new uint8_t[static_cast<std::size_t>(pitch) * height]());
    uint8_t* start = flip ? decoded.get() + static_cast<intptr_t>(height - 1) * pitch : decoded.get();
    decompressETC1(source, sourcePitch, width, height, start, flip ? -pitch : pitch);
    // The flip has been done while decoding, so false is passed; passing it on would turn the
    // image back. The nested call starts from an uncompressed format and therefore does not come
    // back here.
    return convertPixels(EPF_R8G8B8, decoded.get(), pitch, destinationFormat, destination, destinationPitch, width,
                         height, false);
}

bool decodePVRTC(E_PIXEL_FORMAT sourceFormat, const uint8_t* source, int32_t sourcePitch,
                 E_PIXEL_FORMAT destinationFormat, uint8_t* destination, int32_t destinationPitch, uint32_t width,
                 uint32_t height, bool flip) {
    // The decoder is given no pitch, so the compressed data must lie without gaps.
    if (static_cast<uint32_t>(sourcePitch) != getPixelFormatPitch(sourceFormat, width)) {
        os::Printer::log("decompressing PVRTC formats with non \"natural\" pitch size not supported", ELL_ERROR);
        return false;
    }
    const bool twoBits =
        sourceFormat == EPF_COMPRESSED_RGB_PVRTC_2BPP || sourceFormat == EPF_COMPRESSED_RGBA_PVRTC_2BPP;
    const int32_t outputPitch = static_cast<int32_t>(width * 4);
    // The decoder also writes its rows without gaps, width x 4 bytes apart, so it can fill the
    // destination directly only at exactly that pitch.
    if (destinationFormat == EPF_R8G8B8A8 && destinationPitch == outputPitch) {
        decompressPVRTC(source, twoBits, width, height, destination);
        if (!flip) {
            return true;
        }
        // Source and destination are the same buffer and format here, so this call ends in
        // copySameFormat, which swaps the rows in place.
        return convertPixels(EPF_R8G8B8A8, destination, outputPitch, destinationFormat, destination, destinationPitch,
                             width, height, true);
    }
    os::Printer::logHint("slow path decompression",
                         "destination is not R8G8B8A8 or does not have the \"natural\" pitch of that format",
                         ELL_WARNING);
    const std::unique_ptr<uint8_t[]> decoded(new uint8_t[static_cast<std::size_t>(outputPitch) * height]());
    decompressPVRTC(source, twoBits, width, height, decoded.get());
    // Here the decoder wrote the image upright, so the flip is left to this conversion.
    return convertPixels(EPF_R8G8B8A8, decoded.get(), outputPitch, destinationFormat, destination, destinationPitch,
                         width, height, flip);
}

bool decodeCompressed(E_PIXEL_FORMAT sourceFormat, const uint8_t* source, int32_t sourcePitch,
                      E_PIXEL_FORMAT destinationFormat, uint8_t* destination, int32_t destinationPitch, uint32_t width,
                      uint32_t height, bool flip) {
    // The caller has established that the format is compressed. These comparisons rely on
    // enumeration order and on standing in this sequence, each one ruling out what comes before
    // the next.
    if (sourceFormat <= EPF_COMPRESSED_RGBA_S3TC_DXT5) {
        os::Printer::log("decompression of DXT formats not implemented", ELL_ERROR);
        return false;
    }
    if (sourceFormat == EPF_COMPRESSED_RGB8_ETC) {
        return decodeETC1(source, sourcePitch, destinationFormat, destination, destinationPitch, width, height, flip);
    }
    if (sourceFormat <= EPF_COMPRESSED_RGBA_PVRTC_4BPP) {
        return decodePVRTC(sourceFormat, source, sourcePitch, destinationFormat, destination, destinationPitch, width,
                           height, flip);
    }
    // PVRTC-II, the other ETC variants, ATC and 3Dc have no decoder.
    os::Printer::logHint("decompression of compressed format not implemented", getPixelFormatName(sourceFormat),
                         ELL_ERROR);
    return false;
}

} // namespace

bool convertPixels(E_PIXEL_FORMAT sourceFormat, const void* sourceData, int32_t sourcePitch,
                   E_PIXEL_FORMAT destinationFormat, void* destinationData, int32_t destinationPitch, uint32_t width,
                   uint32_t height, bool flip) {
    const auto* source = static_cast<const uint8_t*>(sourceData);
    auto* destination = static_cast<uint8_t*>(destinationData);
    // A pitch of 0 stands for the format's own pitch at this width. It is replaced before anything
    // else, since the tests below compare the pitches.
    if (sourcePitch == 0) {
        sourcePitch = static_cast<int32_t>(getPixelFormatPitch(sourceFormat, width));
    }
    if (destinationPitch == 0) {
        destinationPitch = static_cast<int32_t>(getPixelFormatPitch(destinationFormat, width));
    }
    // An empty image counts as converted. Leaving here also keeps a height of 0 from the height -
    // 1 in the flipping code.
    if (width == 0 || height == 0) {
        return true;
    }
    // Comes before the tests for compressed formats, so that compressed data can be copied to its
    // own format, although it can be neither produced nor, for many formats, decoded.
    if (sourceFormat == destinationFormat) {
        return copySameFormat(sourceFormat, source, sourcePitch, destination, destinationPitch, width, height, flip);
    }
    // Pixels are overwritten as they are read, so in place both formats must need the same row
    // size and the rows must stay where they are.
    if (source == destination &&
        (getPixelFormatPitch(sourceFormat, width) != getPixelFormatPitch(destinationFormat, width) ||
         sourcePitch != destinationPitch)) {
        os::Printer::log("in place conversion with different format pitches not supported", ELL_ERROR);
        return false;
    }
    if (isCompressed(destinationFormat)) {
        os::Printer::logHint("Compressed destination format not supported", getPixelFormatName(destinationFormat),
                             ELL_ERROR);
        return false;
    }
    if (isCompressed(sourceFormat)) {
        return decodeCompressed(sourceFormat, source, sourcePitch, destinationFormat, destination, destinationPitch,
                                width, height, flip);
    }
    const SPixelFormatDesc& from = getPixelFormatDesc(sourceFormat);
    const SPixelFormatDesc& to = getPixelFormatDesc(destinationFormat);
    // Stands before the swizzle test, which a colour source and a luminance destination of one
    // component type could pass as well; that would store red as the luminance instead of the
    // weighted sum.
    if (isLuminance(destinationFormat) && !isLuminance(sourceFormat)) {
        return convertToLuminance(sourceFormat, source, sourcePitch, destinationFormat, destination, destinationPitch,
                                  width, height, flip);
    }
    // Whole components can be moved when both sides store them alike and unpacked. A destination
    // with alpha needs a source with alpha, because the swizzle would write 0 where the channel
    // rule fills alpha in. A8 is left to the channel rule too.
    if (from.componentType == to.componentType && !isPacked(sourceFormat) && !isPacked(destinationFormat) &&
        (!hasAlpha(destinationFormat) || hasAlpha(sourceFormat)) && sourceFormat != EPF_A8 &&
        destinationFormat != EPF_A8) {
        return convertSwizzle(sourceFormat, source, sourcePitch, destinationFormat, destination, destinationPitch,
                              width, height, flip);
    }
    // Comes after the swizzle, which has already taken the float conversions that need no
    // arithmetic.
    if (isFloat(sourceFormat) || isFloat(destinationFormat)) {
        os::Printer::log("handling floating point conversion (except swizzle from RGBA to RGB with same component "
                         "type) not implemented yet",
                         ELL_ERROR);
        return false;
    }
    // The size is passed as 3 here, because convertPixelsGeneric refuses 3-byte sources.
    if (sourceFormat == EPF_R8G8B8 || sourceFormat == EPF_B8G8R8) {
        return runChannelRule(sourceFormat, source, sourcePitch, destinationFormat, destination, destinationPitch,
                              width, height, flip, 3);
    }
    return convertPixelsGeneric(sourceFormat, source, sourcePitch, destinationFormat, destination, destinationPitch,
                                width, height, flip);
}

// Applies the channel rule without the choices of convertPixels: a pitch of 0 is taken literally,
// equal formats are not copied specially, and a 3-byte, compressed or float source returns false.
bool convertPixelsGeneric(E_PIXEL_FORMAT sourceFormat, const void* source, int32_t sourcePitch,
                          E_PIXEL_FORMAT destinationFormat, void* destination, int32_t destinationPitch, uint32_t width,
                          uint32_t height, bool flip) {
    return runChannelRule(sourceFormat, static_cast<const uint8_t*>(source), sourcePitch, destinationFormat,
                          static_cast<uint8_t*>(destination), destinationPitch, width, height, flip,
                          genericPixelBytes(sourceFormat, false));
}

bool unpackPalettizedPixels(const void* indices, int32_t sourcePitch, uint32_t bitsPerIndex,
                            E_PIXEL_FORMAT paletteFormat, const void* palette, void* destinationData,
                            int32_t destinationPitch, uint32_t width, uint32_t height, bool flip) {
    // An index is usually smaller than the entry it stands for, so writing in place would
    // overwrite indices not yet read.
    if (indices == destinationData) {
        os::Printer::log("in-place unpacking of palettized image not supported", ELL_ERROR);
        return false;
    }
    if (bitsPerIndex != 1 && bitsPerIndex != 2 && bitsPerIndex != 4 && bitsPerIndex != 8) {
        os::Printer::logHint("invalid bpp value", "should be 1, 2, 4 or 8", ELL_ERROR);
        return false;
    }
    // Entries are copied as they are, so the destination comes out in the palette's format, with
    // 1, 2 or 4 bytes per pixel.
    const uint32_t entryBytes = getPixelFormatDesc(paletteFormat).bytesPerBlock;
    if (entryBytes != 1 && entryBytes != 2 && entryBytes != 4) {
        os::Printer::logHint("palette format not supported", getPixelFormatName(paletteFormat), ELL_ERROR);
        return false;
    }
    const auto* row = static_cast<const uint8_t*>(indices);
    const auto* entries = static_cast<const uint8_t*>(palette);
    auto* destination = static_cast<uint8_t*>(destinationData);
    if (flip && height > 0) {
        destination += static_cast<intptr_t>(height - 1) * destinationPitch;
        destinationPitch = -destinationPitch;
    }
    const uint32_t perByte = 8 / bitsPerIndex;
    // An index can be as large as this mask and is not compared with the palette's size, so the
    // palette has to cover each index that occurs, up to 16 entries at 4 bits.
    const uint32_t indexMask = (1u << bitsPerIndex) - 1;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // The first pixel sits in the highest bits of a byte. At 2 bits per index pixel 5 is
            // in byte 5 / 4 = 1, with shift 8 - 2 x (1 + 1) = 4, which picks bits 4 and 5. At 8
            // bits the shift is 0.
            const uint32_t shift = 8 - bitsPerIndex * (x % perByte + 1);
            const uint32_t index = (row[x / perByte] >> shift) & indexMask;
            std::memcpy(destination + x * entryBytes, entries + index * entryBytes, entryBytes);
        }
        // Each row starts at a fresh byte given by the pitch, so unused bits at the end of a row
        // are skipped. A pitch of 0 is not replaced here.
        row += sourcePitch;
        destination += destinationPitch;
    }
    return true;
}

bool swapPixelDataEndianness(E_PIXEL_FORMAT format, const void* sourceData, uint32_t byteCount, bool leaveUnchanged,
                             void* destinationData) {
    const SPixelFormatDesc& desc = getPixelFormatDesc(format);
    // False means that nothing was swapped and the destination was not written, so the caller has
    // to go on with the source data. Single-byte components have no byte order to change.
    if (isCompressed(format) || leaveUnchanged || desc.componentType == EPCT_UNSIGNED_BYTE) {
        return false;
    }
    const auto* source = static_cast<const uint8_t*>(sourceData);
    auto* destination = static_cast<uint8_t*>(destinationData);
    const uint32_t words = byteCount / 4;
    if (desc.componentType == EPCT_UNSIGNED_SHORT || desc.componentType == EPCT_HALF_FLOAT) {
        for (uint32_t i = 0; i < words; ++i) {
            uint32_t word;
            std::memcpy(&word, source + i * 4, 4);
            // Swaps the bytes within both 16-bit halves at once and leaves the halves in place:
            // 0x11223344 becomes 0x22114433.
            word = ((word & 0x00FF00FFu) << 8) | ((word >> 8) & 0x00FF00FFu);
            std::memcpy(destination + i * 4, &word, 4);
        }
        // A count such as 6 leaves one 16-bit component after the whole words. Its first byte is
        // saved before writing, so this also works when source and destination are the same
        // buffer.
        if (byteCount % 4 >= 2) {
            const uint32_t at = words * 4;
            const uint8_t first = source[at];
            destination[at] = source[at + 1];
            destination[at + 1] = first;
        }
        return true;
    }
    // The remaining component types are swapped as 32-bit words, 0x11223344 becoming 0x44332211.
    // Bytes beyond the last whole word are not written.
    for (uint32_t i = 0; i < words; ++i) {
        uint32_t word;
        std::memcpy(&word, source + i * 4, 4);
        word = __builtin_bswap32(word);
        std::memcpy(destination + i * 4, &word, 4);
    }
    return true;
}

} // namespace vantor::video
