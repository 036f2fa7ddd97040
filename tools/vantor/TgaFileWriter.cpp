/*
 * Builds a TGA file in a string, field by field. One helper writes the multi-byte header fields
 * and the pixels alike, low byte first. Image type 10 sends the pixels through the run-length
 * encoder, and other types write them one after another.
 */
#include "tools/vantor/TgaFileWriter.h"

#include <cstddef>

namespace tools {

namespace {

void putPixel(std::string& out, uint32_t value, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

std::string EncodeTgaRunLength(const std::vector<uint32_t>& pixels, uint32_t bytesPerPixel) {
    std::string out;
    std::size_t at = 0;
    while (at < pixels.size()) {
        std::size_t run = 1;
        // The packet's first byte keeps the count less one in seven bits, hence the limit of 128;
        // its top bit marks a run. Five equal pixels become 0x84 and one pixel value.
        while (at + run < pixels.size() && pixels[at + run] == pixels[at] && run < 128) {
            ++run;
        }
        if (run >= 2) {
            out.push_back(static_cast<char>(0x80 | (run - 1)));
            putPixel(out, pixels[at], bytesPerPixel);
            at += run;
            continue;
        }
        std::size_t raw = 1;
        // A raw packet stops before a pixel that equals the one after it, leaving that pair to a
        // run packet: A B C C gives a raw packet of A B, then a run of two. The last pixel has no
        // successor and is taken.
        while (at + raw < pixels.size() && raw < 128 &&
               (at + raw + 1 >= pixels.size() || pixels[at + raw] != pixels[at + raw + 1])) {
            ++raw;
        }
        out.push_back(static_cast<char>(raw - 1));
        for (std::size_t i = 0; i < raw; ++i) {
            putPixel(out, pixels[at + i], bytesPerPixel);
        }
        at += raw;
    }
    return out;
}

std::string TgaFileWriter::write() const {
    std::string out;
    out.push_back(static_cast<char>(imageId.size()));
    out.push_back(static_cast<char>(colorMapType));
    out.push_back(static_cast<char>(imageType));
    putPixel(out, 0, 2);
    putPixel(out, colorMapLength, 2);
    out.push_back(static_cast<char>(colorMapEntrySize));
    // The x and y origins, two bytes each, written as one zero.
    putPixel(out, 0, 4);
    putPixel(out, width, 2);
    putPixel(out, height, 2);
    out.push_back(static_cast<char>(pixelDepth));
    out.push_back(static_cast<char>(descriptor));
    out += imageId;
    if (colorMapType != 0) {
        // Entry bits are rounded up to whole bytes: 256 entries of 15 bits take 512 bytes.
        out.append(std::size_t{colorMapLength} * ((colorMapEntrySize + 7u) / 8u), '\0');
    }
    const uint32_t bytes = pixelDepth / 8u;
    if (imageType == 10) {
        out += EncodeTgaRunLength(pixels, bytes);
    } else {
        for (uint32_t value : pixels) {
            putPixel(out, value, bytes);
        }
    }
    if (footer) {
        // Zero offsets for the extension area and developer directory, which the file does not
        // have.
        out.append(8, '\0');
        out += "TRUEVISION-XFILE.";
        out.push_back('\0');
    }
    return out;
}

} // namespace tools
