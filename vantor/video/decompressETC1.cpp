#include "vantor/video/decompressETC1.h"

#include <algorithm>

namespace vantor::video {

namespace {

// The ETC1 codeword modifiers, per table: +a, +b, -a, -b.
constexpr int kModifiers[8][4] = {
    {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
    {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
};

uint32_t readBigEndian(const uint8_t* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

uint8_t clampByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// A 5-bit value to 8 bits; the differential base plus its signed 3-bit delta stays within 5 bits (a sum that
// leaves the range is outside ETC1 and wraps).
int extend5(int value) {
    value &= 0x1F;
    return (value << 3) | (value >> 2);
}

int extend4(int value) {
    return (value << 4) | value;
}

int signed3(uint32_t value) {
    return (value & 4) != 0 ? static_cast<int>(value) - 8 : static_cast<int>(value);
}

// Writes the 4 x 4 pixels of one block; pixel k lies at column k / 4, row k % 4.
void decodeBlock(const uint8_t* block, uint8_t* pixels[4], uint32_t columns, uint32_t rows) {
    const uint32_t high = readBigEndian(block);
    const uint32_t low = readBigEndian(block + 4);
    int base[2][3];
    if ((high & 2) != 0) {
        for (int channel = 0; channel < 3; ++channel) {
            const int shift = 27 - 8 * channel;
            const int value = static_cast<int>((high >> shift) & 0x1F);
            const int delta = signed3((high >> (shift - 3)) & 7);
            base[0][channel] = extend5(value);
            base[1][channel] = extend5(value + delta);
        }
    } else {
        for (int channel = 0; channel < 3; ++channel) {
            const int shift = 28 - 8 * channel;
            base[0][channel] = extend4(static_cast<int>((high >> shift) & 0xF));
            base[1][channel] = extend4(static_cast<int>((high >> (shift - 4)) & 0xF));
        }
    }
    const int* tables[2] = {kModifiers[(high >> 5) & 7], kModifiers[(high >> 2) & 7]};
    // Pixels of the second sub-block: the right half without flip, the bottom half with it.
    const uint32_t secondMask = (high & 1) != 0 ? 0xCCCC : 0xFF00;
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t column = k / 4;
        const uint32_t row = k % 4;
        if (column >= columns || row >= rows) {
            continue;
        }
        const int subBlock = (secondMask >> k) & 1;
        const uint32_t index = (((low >> (k + 16)) & 1) << 1) | ((low >> k) & 1);
        const int modifier = tables[subBlock][index];
        uint8_t* pixel = pixels[row] + column * 3;
        for (int channel = 0; channel < 3; ++channel) {
            pixel[channel] = clampByte(base[subBlock][channel] + modifier);
        }
    }
}

} // namespace

void decompressETC1(const void* source, int32_t sourcePitch, uint32_t width, uint32_t height, void* destination,
                    int32_t destinationPitch) {
    const uint8_t* blockRow = static_cast<const uint8_t*>(source);
    uint8_t* pixelRow = static_cast<uint8_t*>(destination);
    for (uint32_t y = 0; y < height; y += 4) {
        const uint32_t rows = std::min<uint32_t>(4, height - y);
        uint8_t* rowStarts[4] = {};
        for (uint32_t row = 0; row < rows; ++row) {
            rowStarts[row] = pixelRow + static_cast<intptr_t>(row) * destinationPitch;
        }
        for (uint32_t x = 0; x < width; x += 4) {
            uint8_t* pixels[4] = {};
            for (uint32_t row = 0; row < rows; ++row) {
                pixels[row] = rowStarts[row] + x * 3;
            }
            decodeBlock(blockRow + (x / 4) * 8, pixels, std::min<uint32_t>(4, width - x), rows);
        }
        blockRow += sourcePitch;
        pixelRow += static_cast<intptr_t>(rows) * destinationPitch;
    }
}

} // namespace vantor::video
