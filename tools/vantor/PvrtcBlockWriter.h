#pragma once

#include <cstdint>
#include <string>

namespace tools {

// Encodes R8G8B8A8 pixels (rows of width x 4 bytes) as opaque PVRTC blocks in twiddled order, the plainest
// way: both colours of a block are the source colour at the block's centre pixel and every modulation value
// picks colour A. Decoding then blends those colours bilinearly between block centres, close to a smooth
// source. The result is exactly the level's bytes in the layout the decoder reads (SPVRTCLevelLayout); blocks
// beyond the source take its edge pixels.
std::string writePvrtcBlocks(const uint8_t* rgba, uint32_t width, uint32_t height, bool twoBitsPerPixel);

// One block's 64 bits: the modulation word, then the colour word (bit 0 the mode, bits 1 to 15 colour A,
// bits 16 to 31 colour B), little-endian.
std::string pvrtcBlock(uint32_t modulation, uint32_t colours);

} // namespace tools
