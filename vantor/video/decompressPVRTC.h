#pragma once

#include <cstdint>

namespace vantor::video {

// Decodes one level of PVRTC (version 1) data: 8 x 4-pixel blocks when twoBitsPerPixel is set, 4 x 4
// otherwise, blocks in twiddled order, at least two blocks per axis. Writes width x height R8G8B8A8 pixels
// at the natural pitch (4 x width bytes).
void decompressPVRTC(const void* source, bool twoBitsPerPixel, uint32_t width, uint32_t height, void* output);

} // namespace vantor::video
