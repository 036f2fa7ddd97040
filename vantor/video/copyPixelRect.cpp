/*
 * Copies a rectangle of pixels between two images, cropping it to the destination or to a clip
 * rectangle. copyPixels and copyPixelsToRect only prepare rectangles; copyPixelRect does the
 * cropping and then chooses the path. Formats addressed by rows go to convertPixels with adjusted
 * start pointers, while twiddled formats go to copyTwiddledBlocks, which ignores pitches and finds
 * each block through getTwiddledIndex.
 */
#include "vantor/video/copyPixelRect.h"

#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/convertPixels.h"

#include <algorithm>
#include <cstring>

namespace vantor::video {

namespace {

// Relies on the enum keeping the twiddled formats together: a value placed between these two ends
// is treated as twiddled.
bool isTwiddled(E_PIXEL_FORMAT format) {
    return format >= EPF_COMPRESSED_RGB_PVRTC_2BPP && format <= EPF_COMPRESSED_RGBA_PVRTCII_4BPP;
}

// Shifting a 32-bit value by 32 or more is undefined in C++, so such amounts give 0 here and in
// shiftLeftOrZero.
uint32_t shiftRight(uint32_t value, uint32_t amount) {
    return amount < 32 ? value >> amount : 0;
}

uint32_t shiftLeftOrZero(uint32_t value, uint32_t amount) {
    return amount < 32 ? value << amount : 0;
}

} // namespace

void copyPixelRect(const void* source, E_PIXEL_FORMAT sourceFormat, int32_t sourcePitch,
                   const core::dimension2d<uint32_t>& sourceSize, void* destination, E_PIXEL_FORMAT destinationFormat,
                   int32_t destinationPitch, const core::dimension2d<uint32_t>& destinationSize,
                   const core::vector2d<int32_t>& position, const core::rect<int32_t>& sourceRect,
                   const core::rect<int32_t>* clip) {
    // A given clip replaces the destination bounds instead of being intersected with them, so it
    // has to lie inside the destination; copyPixelsToRect ensures this before calling.
    const core::rect<int32_t> region = clip != nullptr
                                           ? *clip
                                           : core::rect<int32_t>(0, 0, static_cast<int32_t>(destinationSize.Width),
                                                                 static_cast<int32_t>(destinationSize.Height));
    core::vector2d<int32_t> at = position;
    core::rect<int32_t> from = sourceRect;
    if (at.X > region.LowerRightCorner.X || at.Y > region.LowerRightCorner.Y) {
        return;
    }
    // Cropping on the left skips the same number of source columns, so the remaining pixels keep
    // their place: position -3 with region left 0 and source left 10 becomes position 0 and source
    // left 13. The rows below work alike.
    if (at.X < region.UpperLeftCorner.X) {
        from.UpperLeftCorner.X += region.UpperLeftCorner.X - at.X;
        at.X = region.UpperLeftCorner.X;
    }
    if (at.Y < region.UpperLeftCorner.Y) {
        from.UpperLeftCorner.Y += region.UpperLeftCorner.Y - at.Y;
        at.Y = region.UpperLeftCorner.Y;
    }
    // Must follow the shifts above, since both the remaining source extent and the room to the
    // region's edge depend on them. Nothing is scaled; the smaller extent wins.
    const int32_t width = std::min(from.getWidth(), region.LowerRightCorner.X - at.X);
    const int32_t height = std::min(from.getHeight(), region.LowerRightCorner.Y - at.Y);
    if (width < 1 || height < 1) {
        return;
    }
    if (isTwiddled(sourceFormat)) {
        // Twiddled blocks are only moved between equal formats; with another destination format
        // nothing is written.
        if (sourceFormat == destinationFormat) {
            const core::rect<int32_t> blocks(from.UpperLeftCorner.X, from.UpperLeftCorner.Y,
                                             from.UpperLeftCorner.X + width, from.UpperLeftCorner.Y + height);
            copyTwiddledBlocks(sourceFormat, source, sourceSize.Width, sourceSize.Height, blocks, destination,
                               destinationSize.Width, destinationSize.Height, at);
        }
        return;
    }
    // The row offset uses the pitch as given, so a start row other than 0 needs the real pitch,
    // not the 0 that convertPixels accepts. Widening before the multiplication keeps large offsets
    // and negative pitches correct on 64-bit platforms.
    const auto* sourceStart =
        static_cast<const uint8_t*>(source) + static_cast<intptr_t>(from.UpperLeftCorner.Y) * sourcePitch +
        static_cast<intptr_t>(from.UpperLeftCorner.X) * PixelFormatDescs[sourceFormat].bytesPerBlock;
    auto* destinationStart = static_cast<uint8_t*>(destination) + static_cast<intptr_t>(at.Y) * destinationPitch +
                             static_cast<intptr_t>(at.X) * PixelFormatDescs[destinationFormat].bytesPerBlock;
    convertPixels(sourceFormat, sourceStart, sourcePitch, destinationFormat, destinationStart, destinationPitch,
                  static_cast<uint32_t>(width), static_cast<uint32_t>(height), false);
}

void copyPixels(const void* source, E_PIXEL_FORMAT sourceFormat, int32_t sourcePitch,
                const core::dimension2d<uint32_t>& sourceSize, void* destination, E_PIXEL_FORMAT destinationFormat,
                int32_t destinationPitch, const core::dimension2d<uint32_t>& destinationSize,
                const core::vector2d<int32_t>& position) {
    const core::rect<int32_t> whole(0, 0, static_cast<int32_t>(sourceSize.Width),
                                    static_cast<int32_t>(sourceSize.Height));
    copyPixelRect(source, sourceFormat, sourcePitch, sourceSize, destination, destinationFormat, destinationPitch,
                  destinationSize, position, whole, nullptr);
}

void copyPixelsToRect(const void* source, E_PIXEL_FORMAT sourceFormat, int32_t sourcePitch,
                      const core::dimension2d<uint32_t>& sourceSize, void* destination,
                      E_PIXEL_FORMAT destinationFormat, int32_t destinationPitch,
                      const core::dimension2d<uint32_t>& destinationSize, const core::rect<int32_t>& destinationRect) {
    // The rectangle limits the copy, and so does the destination itself.
    core::rect<int32_t> region = destinationRect;
    region.UpperLeftCorner.X = std::max(region.UpperLeftCorner.X, 0);
    region.UpperLeftCorner.Y = std::max(region.UpperLeftCorner.Y, 0);
    region.LowerRightCorner.X = std::min(region.LowerRightCorner.X, static_cast<int32_t>(destinationSize.Width));
    region.LowerRightCorner.Y = std::min(region.LowerRightCorner.Y, static_cast<int32_t>(destinationSize.Height));
    const core::rect<int32_t> whole(0, 0, static_cast<int32_t>(sourceSize.Width),
                                    static_cast<int32_t>(sourceSize.Height));
    // The position is the unclamped corner, so a rectangle starting at -4 drops the first four
    // source columns; passing the clamped corner would shift the image instead. A rectangle wholly
    // outside leaves an empty region, which copyPixelRect turns away.
    copyPixelRect(source, sourceFormat, sourcePitch, sourceSize, destination, destinationFormat, destinationPitch,
                  destinationSize, destinationRect.UpperLeftCorner, whole, &region);
}

void copyTwiddledBlocks(E_PIXEL_FORMAT format, const void* source, uint32_t sourceWidth, uint32_t sourceHeight,
                        const core::rect<int32_t>& sourceRect, void* destination, uint32_t destinationWidth,
                        uint32_t destinationHeight, const core::vector2d<int32_t>& position) {
    // Values past EPF_UNKNOWN share its entry, which keeps the table index in range. The zero test
    // below protects the divisions by the block size.
    const SPixelFormatDesc& desc = PixelFormatDescs[format < EPF_UNKNOWN ? format : EPF_UNKNOWN];
    const int32_t blockWidth = desc.blockWidth;
    const int32_t blockHeight = desc.blockHeight;
    if (blockWidth == 0 || blockHeight == 0) {
        return;
    }
    const uint32_t sourceBlocksX = sourceWidth / static_cast<uint32_t>(blockWidth);
    const uint32_t sourceBlocksY = sourceHeight / static_cast<uint32_t>(blockHeight);
    const uint32_t destinationBlocksX = destinationWidth / static_cast<uint32_t>(blockWidth);
    const uint32_t destinationBlocksY = destinationHeight / static_cast<uint32_t>(blockHeight);
    // The start rounds down and the end rounds up, so a partly covered block is copied whole: with
    // blocks 4 wide, pixels 5 to 9 (end exclusive) give blocks 1 and 2.
    const int32_t x0 = sourceRect.UpperLeftCorner.X / blockWidth;
    const int32_t y0 = sourceRect.UpperLeftCorner.Y / blockHeight;
    const int32_t x1 = (sourceRect.LowerRightCorner.X + blockWidth - 1) / blockWidth;
    const int32_t y1 = (sourceRect.LowerRightCorner.Y + blockHeight - 1) / blockHeight;
    const int32_t toX = position.X / blockWidth;
    const int32_t toY = position.Y / blockHeight;
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
            // The index depends on the size of the whole image, so the same block usually sits at
            // different places in source and destination and needs two lookups.
            const uint32_t sourceIndex =
                getTwiddledIndex(sourceBlocksX, sourceBlocksY, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const uint32_t destinationIndex =
                getTwiddledIndex(destinationBlocksX, destinationBlocksY, static_cast<uint32_t>(toX + x - x0),
                                 static_cast<uint32_t>(toY + y - y0));
            std::memcpy(to + static_cast<std::size_t>(destinationIndex) * 8,
                        from + static_cast<std::size_t>(sourceIndex) * 8, 8);
        }
    }
}

// Interleaves the low bits of both coordinates, y on even and x on odd positions, then puts the
// longer side's remaining bits on top. For 8 x 4 blocks, x = 5 and y = 2 give 6 from the two
// interleaved bit pairs, plus (5 >> 2) << 4 = 16, so 22. Sides have to be powers of two for the
// indices to fill the image without gaps.
uint32_t getTwiddledIndex(uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
    const uint32_t smaller = std::min(width, height);
    uint32_t index = 0;
    uint32_t steps = 0;
    // The test for 0 ends the loop once bit is shifted out of 32 bits; otherwise 0 < smaller would
    // hold forever. With a side of 1 the loop does not run and the index is simply the other
    // coordinate.
    for (uint32_t bit = 1; bit != 0 && bit < smaller; bit <<= 1, ++steps) {
        if ((y & bit) != 0) {
            index |= 1u << (2 * steps);
        }
        if ((x & bit) != 0) {
            index |= 1u << (2 * steps + 1);
        }
    }
    const uint32_t rest = shiftRight(height < width ? x : y, steps);
    return index | shiftLeftOrZero(rest, 2 * steps);
}

} // namespace vantor::video
