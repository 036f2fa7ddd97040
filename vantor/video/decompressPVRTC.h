#pragma once

#include <cstdint>
#include <vector>

namespace vantor::video {

// How one level of PVRTC (version 1) data lies in memory. Blocks cover 8 x 4 pixels at 2 bpp and 4 x 4 at 4 bpp
// and are stored in twiddled order (for a grid whose sides are not powers of two: the twiddled order of the next
// power-of-two grid, with the blocks outside the grid left out); a level holds at least 32 bytes (4 blocks). The
// decoder works on a grid of at least two blocks a side. A level whose own grid has fewer blocks than the minimum size
// holds (1 x 1, 2 x 1,
// ...) is stored as that 2 x 2 grid; a level of one block along a side but more than four in all (16 x 4 at
// 4 bpp) is stored as its own grid, and the decoder repeats it across the missing side, as PVRTC's wrapping
// interpolation would.
struct SPVRTCLevelLayout {
    uint32_t storedBlocksX = 0; // the grid whose twiddled order the stored blocks follow
    uint32_t storedBlocksY = 0;
    uint32_t blockCount = 0;     // blocks the level holds: its byte size / 8
    uint32_t decodedBlocksX = 0; // the grid the decoder works on: the level's blocks, at least 2 a side
    uint32_t decodedBlocksY = 0;
};

SPVRTCLevelLayout getPVRTCLevelLayout(bool twoBitsPerPixel, uint32_t width, uint32_t height);

// The position in the level of each block of the stored grid, in row order (storedBlocksX x storedBlocksY).
std::vector<uint32_t> getPVRTCStoredBlockIndices(const SPVRTCLevelLayout& layout);

// Decodes one width x height level of PVRTC data, reading exactly the level's own bytes (blockCount x 8 of its
// layout). Writes width x height R8G8B8A8 pixels at the natural pitch (4 x width bytes).
void decompressPVRTC(const void* source, bool twoBitsPerPixel, uint32_t width, uint32_t height, void* output);

} // namespace vantor::video
