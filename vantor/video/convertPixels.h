#pragma once

#include "vantor/video/E_PIXEL_FORMAT.h"

#include <cstdint>

namespace vantor::video {

// Pixel blocks between formats. A buffer is a base pointer, a format and a pitch: the signed byte distance
// from one row (for compressed formats, one row of blocks) to the next. Every function runs on the caller's
// buffers and thread and reports failure by false after logging why.

// Converts width x height pixels; a pitch of 0 means the format's natural pitch for the width. With flip the
// first source row becomes the last destination row. Source and destination may be the same buffer when
// both formats have the same natural pitch and the two pitches are equal. Compressed sources decode (ETC1,
// PVRTC); compressed destinations are refused.
bool convertPixels(E_PIXEL_FORMAT sourceFormat, const void* source, int32_t sourcePitch,
                   E_PIXEL_FORMAT destinationFormat, void* destination, int32_t destinationPitch, uint32_t width,
                   uint32_t height, bool flip);

// The per-pixel converter behind convertPixels, for formats whose pixels are 8-, 16- or 32-bit words (and
// 3-byte destinations); false without a message for any other format. Pitches must be resolved.
bool convertPixelsGeneric(E_PIXEL_FORMAT sourceFormat, const void* source, int32_t sourcePitch,
                          E_PIXEL_FORMAT destinationFormat, void* destination, int32_t destinationPitch, uint32_t width,
                          uint32_t height, bool flip);

// Writes each pixel's palette entry (the destination has the palette's format). Indices of 1, 2, 4 or 8 bits
// are packed most significant first, each row starting on a byte of its own. Not in place.
bool unpackPalettizedPixels(const void* indices, int32_t sourcePitch, uint32_t bitsPerIndex,
                            E_PIXEL_FORMAT paletteFormat, const void* palette, void* destination,
                            int32_t destinationPitch, uint32_t width, uint32_t height, bool flip);

// Reverses the byte order of every component of byteCount bytes (16-bit units for 16-bit and half-float
// formats, whole 32-bit words otherwise). False, changing nothing, for compressed and byte formats and when
// leaveUnchanged is set. Source and destination may be the same buffer.
bool swapPixelDataEndianness(E_PIXEL_FORMAT format, const void* source, uint32_t byteCount, bool leaveUnchanged,
                             void* destination);

} // namespace vantor::video
