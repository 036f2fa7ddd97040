/*
 * Assembles a Windows bitmap in memory as one string. write first produces the pixel data, from
 * the caller's bytes, encodeRunLength or packRows, because the header needs its length. It then
 * computes where the data begins and appends headers, masks, palette and rows in that order. Both
 * encoders read pixels as top row first and reverse the rows unless topDown is set.
 */
#include "tools/vantor/BmpFileWriter.h"

#include "tools/vantor/LittleEndianBytes.h"

#include <cstddef>

namespace tools {

namespace {

// Rows of packed pixels, each padded to four bytes, in the order they are stored.
std::string packRows(const BmpFileWriter& bmp) {
    const auto width = static_cast<std::size_t>(bmp.width);
    const auto height = static_cast<std::size_t>(bmp.height);
    // Rounds the bits up to whole bytes, then the bytes up to a multiple of four. Five pixels of 4
    // bits are 20 bits, so 3 bytes and a pitch of 4.
    const std::size_t rowBytes = (width * bmp.bitsPerPixel + 7) / 8;
    const std::size_t pitch = (rowBytes + 3) & ~std::size_t{3};
    std::string out;
    for (std::size_t i = 0; i < height; ++i) {
        const std::size_t y = bmp.topDown ? i : height - 1 - i;
        std::string row(pitch, '\0');
        for (std::size_t x = 0; x < width; ++x) {
            const uint32_t value = bmp.pixels[y * width + x];
            const std::size_t bit = x * bmp.bitsPerPixel;
            if (bmp.bitsPerPixel < 8) {
                // The leftmost pixel takes the highest bits: at 4 bits, x 0 is shifted by 4 and x
                // 1 by 0. A value too large for the depth would spill into its neighbour's bits.
                const std::size_t shift = 8 - bmp.bitsPerPixel - bit % 8;
                row[bit / 8] = static_cast<char>(static_cast<uint8_t>(row[bit / 8]) | (value << shift));
            } else {
                for (std::size_t byte = 0; byte < bmp.bitsPerPixel / 8u; ++byte) {
                    // Lowest byte first, which turns 0xRRGGBB into blue, green, red.
                    row[bit / 8 + byte] = static_cast<char>((value >> (8 * byte)) & 0xFF);
                }
            }
        }
        out += row;
    }
    return out;
}

// RLE8 or RLE4 rows: runs of equal indices as counted runs, stretches of three or more different
// indices as literal groups; each row ends with an end-of-line code, the bitmap with its end code.
std::string encodeRunLength(const BmpFileWriter& bmp) {
    const bool fourBit = bmp.compression == 2;
    const auto width = static_cast<std::size_t>(bmp.width);
    const auto height = static_cast<std::size_t>(bmp.height);
    std::string out;
    for (std::size_t i = 0; i < height; ++i) {
        const std::size_t y = bmp.topDown ? i : height - 1 - i;
        const uint32_t* row = bmp.pixels.data() + y * width;
        std::size_t x = 0;
        while (x < width) {
            std::size_t run = 1;
            // The count is stored in one byte, hence the limit of 255.
            while (x + run < width && row[x + run] == row[x] && run < 255) {
                ++run;
            }
            std::size_t literal = 0;
            // Counts indices that differ from their successor, so a literal group stops before the
            // first pixel of a run. The row's last pixel has no successor and is left for a
            // counted run.
            while (x + literal + 1 < width && row[x + literal] != row[x + literal + 1] && literal < 254) {
                ++literal;
            }
            // After a zero byte, the values 0, 1 and 2 are escape codes, so a literal group needs
            // at least three indices; shorter stretches go out as runs of one. In RLE8 the row 1 2
            // 3 4 4 becomes 0 3 1 2 3 0, then 2 4.
            if (run == 1 && literal >= 3) {
                out.push_back(0);
                out.push_back(static_cast<char>(literal));
                std::string bytes;
                for (std::size_t k = 0; k < literal; ++k) {
                    if (!fourBit) {
                        bytes.push_back(static_cast<char>(row[x + k]));
                    } else if (k % 2 == 0) {
                        // The count above is in pixels, but RLE4 packs two in a byte, the first in
                        // the high half: 5 6 7 becomes 0x56 0x70.
                        bytes.push_back(static_cast<char>(row[x + k] << 4));
                    } else {
                        bytes.back() = static_cast<char>(static_cast<uint8_t>(bytes.back()) | row[x + k]);
                    }
                }
                // Literal groups are padded to an even number of bytes; the count does not include
                // the padding.
                if (bytes.size() % 2 != 0) {
                    bytes.push_back(0);
                }
                out += bytes;
                x += literal;
                continue;
            }
            out.push_back(static_cast<char>(run));
            // An RLE4 run alternates between the two halves of its byte, so both hold the same
            // index: 5 gives 0x55.
            out.push_back(static_cast<char>(fourBit ? (row[x] << 4) | row[x] : row[x]));
            x += run;
        }
        out.push_back(0);
        out.push_back(0);
    }
    out.push_back(0);
    out.push_back(1);
    return out;
}

} // namespace

std::string BmpFileWriter::write() const {
    const std::string rows = data                                   ? *data
                             : compression == 1 || compression == 2 ? encodeRunLength(*this)
                                                                    : packRows(*this);
    const bool masksInside = infoHeaderSize > 40;
    // Masks count here only when they follow the header. A plain 24-bit file has offset 14 + 40 =
    // 54; four palette entries make it 70.
    const uint32_t between = static_cast<uint32_t>(palette.size() * 4 + (masksInside ? 0 : masks.size() * 4));
    const uint32_t offset = 14 + infoHeaderSize + between;

    std::string out = "BM";
    put32(out, offset + static_cast<uint32_t>(rows.size()));
    put32(out, 0);
    put32(out, dataOffset.value_or(offset));
    put32(out, infoHeaderSize);
    put32(out, static_cast<uint32_t>(width));
    // A negative height, stored as two's complement, marks rows that run from the top down.
    put32(out, static_cast<uint32_t>(topDown ? -height : height));
    put16(out, 1);
    put16(out, bitsPerPixel);
    put32(out, compression);
    put32(out, imageDataSize.value_or(static_cast<uint32_t>(rows.size())));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<uint32_t>(palette.size()));
    put32(out, 0);
    if (masksInside) {
        for (std::size_t i = 0; i < 4; ++i) {
            put32(out, i < masks.size() ? masks[i] : 0);
        }
        // Fills the rest of the larger header with zeros, so that the palette starts right behind
        // it. For 108 bytes that is 52 zeros after the four masks.
        out.resize(14 + infoHeaderSize, '\0');
    } else {
        for (uint32_t mask : masks) {
            put32(out, mask);
        }
    }
    for (uint32_t entry : palette) {
        put32(out, entry & 0xFFFFFF);
    }
    // Changes nothing for a header of 40 bytes or more. With a smaller infoHeaderSize it cuts the
    // output, so the rows still begin at offset.
    out.resize(offset, '\0');
    return out + rows;
}

} // namespace tools
