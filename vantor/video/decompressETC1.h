#pragma once

#include <cstdint>

namespace vantor::video {

// Decodes ETC1 blocks (8 bytes each, rows of blocks from the top, sourcePitch bytes apart) into
// width x height R8G8B8 pixels, destinationPitch bytes apart (negative to write rows bottom up). Pixels of
// partial blocks beyond the width or height are not written.
void decompressETC1(const void* source, int32_t sourcePitch, uint32_t width, uint32_t height, void* destination,
                    int32_t destinationPitch);

} // namespace vantor::video
