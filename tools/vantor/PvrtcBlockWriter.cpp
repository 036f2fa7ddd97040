/*
 * Encodes an image as PVRTC blocks without searching for a best fit. The decoder's own layout
 * functions say how many blocks there are and where each belongs; the encoder walks that grid,
 * samples one pixel per block, reduces it to two colours and packs the result into eight bytes.
 */
#include "tools/vantor/PvrtcBlockWriter.h"

#include "vantor/video/decompressPVRTC.h"

#include <algorithm>
#include <vector>

namespace tools {

namespace {

// Scales 0 .. 255 to 0 .. levels, rounding to the nearest: with 31 levels, 128 gives (3968 + 127)
// / 255 = 16.
uint32_t quantise(uint32_t value, uint32_t levels) {
    return (value * levels + 127) / 255;
}

} // namespace

std::string pvrtcBlock(uint32_t modulation, uint32_t colours) {
    std::string block(8, '\0');
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<char>(modulation >> (8 * i));
        block[4 + i] = static_cast<char>(colours >> (8 * i));
    }
    return block;
}

std::string writePvrtcBlocks(const uint8_t* rgba, uint32_t width, uint32_t height, bool twoBitsPerPixel) {
    const uint32_t blockWidth = twoBitsPerPixel ? 8 : 4;
    const uint32_t blockHeight = 4;
    // Exactly the level's own bytes, laid out as the decoder reads them.
    const vantor::video::SPVRTCLevelLayout layout = vantor::video::getPVRTCLevelLayout(twoBitsPerPixel, width, height);
    const std::vector<uint32_t> stored = vantor::video::getPVRTCStoredBlockIndices(layout);
    std::string blocks(std::size_t{layout.blockCount} * 8, '\0');
    for (uint32_t blockY = 0; blockY < layout.storedBlocksY; ++blockY) {
        for (uint32_t blockX = 0; blockX < layout.storedBlocksX; ++blockX) {
            // The list is read row by row and gives the block's place in the output.
            const uint32_t index = stored[std::size_t{blockY} * layout.storedBlocksX + blockX];
            // The decoder places a block's colours at its pixel (width / 2, height / 2).
            const uint32_t pixelX = std::min(blockX * blockWidth + blockWidth / 2, width - 1);
            // Clamping keeps the read inside a small image: at height 2, block row 0 wants pixel
            // row 2 and takes row 1.
            const uint32_t pixelY = std::min(blockY * blockHeight + blockHeight / 2, height - 1);
            const uint8_t* pixel = rgba + (std::size_t{pixelY} * width + pixelX) * 4;
            const uint32_t red = quantise(pixel[0], 31);
            const uint32_t green = quantise(pixel[1], 31);
            // Colour A keeps 4 bits of blue, colour B 5.
            const uint32_t colourA = 0x8000 | red << 10 | green << 5 | quantise(pixel[2], 15) << 1;
            const uint32_t colourB = 0x8000 | red << 10 | green << 5 | quantise(pixel[2], 31);
            // Colour A's blue was shifted past bit 0, so the mode bit of the colour word stays
            // zero.
            blocks.replace(std::size_t{index} * 8, 8, pvrtcBlock(0, colourA | colourB << 16));
        }
    }
    return blocks;
}

} // namespace tools
