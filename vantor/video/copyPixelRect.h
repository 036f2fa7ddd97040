#pragma once

#include "vantor/core/dimension2d.h"
#include "vantor/core/rect.h"
#include "vantor/core/vector2d.h"
#include "vantor/video/E_PIXEL_FORMAT.h"

#include <cstdint>

namespace vantor::video {

// Copies the source rectangle (x1, y1 exclusive) to the destination position, converting the format, clipped
// to the clip rectangle or, without one, to the destination. A position left of or above the region skips the
// source columns or rows that fall outside. PVRTC images (twiddled blocks) copy only to their own format.
// The source rectangle must lie inside the source (the caller's duty).
void copyPixelRect(const void* source, E_PIXEL_FORMAT sourceFormat, int32_t sourcePitch,
                   const core::dimension2d<uint32_t>& sourceSize, void* destination, E_PIXEL_FORMAT destinationFormat,
                   int32_t destinationPitch, const core::dimension2d<uint32_t>& destinationSize,
                   const core::vector2d<int32_t>& position, const core::rect<int32_t>& sourceRect,
                   const core::rect<int32_t>* clip);

// The whole source image to the destination position.
void copyPixels(const void* source, E_PIXEL_FORMAT sourceFormat, int32_t sourcePitch,
                const core::dimension2d<uint32_t>& sourceSize, void* destination, E_PIXEL_FORMAT destinationFormat,
                int32_t destinationPitch, const core::dimension2d<uint32_t>& destinationSize,
                const core::vector2d<int32_t>& position);

// The whole source image into the destination rectangle, converting the format: it lands at the rectangle's
// top left and is cut at its right and bottom edges and at the destination's.
void copyPixelsToRect(const void* source, E_PIXEL_FORMAT sourceFormat, int32_t sourcePitch,
                      const core::dimension2d<uint32_t>& sourceSize, void* destination,
                      E_PIXEL_FORMAT destinationFormat, int32_t destinationPitch,
                      const core::dimension2d<uint32_t>& destinationSize, const core::rect<int32_t>& destinationRect);

// Copies the blocks of a rectangle between two images stored in twiddled block order (sizes and coordinates
// in pixels; the rectangle is widened to whole blocks).
void copyTwiddledBlocks(E_PIXEL_FORMAT format, const void* source, uint32_t sourceWidth, uint32_t sourceHeight,
                        const core::rect<int32_t>& sourceRect, void* destination, uint32_t destinationWidth,
                        uint32_t destinationHeight, const core::vector2d<int32_t>& position);

// The index of block (x, y) of a width x height grid in twiddled order: y and x bits interleave (y in the even
// bits) up to the smaller side; the longer side's remaining bits follow.
uint32_t getTwiddledIndex(uint32_t width, uint32_t height, uint32_t x, uint32_t y);

} // namespace vantor::video
