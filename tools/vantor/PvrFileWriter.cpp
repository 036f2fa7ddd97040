/*
 * Writes a PVR header of thirteen 32-bit words, low byte first, and puts the surface data after it
 * unchanged.
 */
#include "tools/vantor/PvrFileWriter.h"

namespace tools {

std::string PvrFileWriter::write() const {
    // A cube map holds six faces, so 600 bytes of data give a size field of 100.
    const uint32_t surfaces = (flags & 0x1000) != 0 ? 6 : 1;
    const uint32_t words[13] = {
        52,
        height,
        width,
        mipMapCount,
        flags,
        dataSize.value_or(static_cast<uint32_t>(data.size()) / surfaces),
        bitsPerPixel,
        0,
        0,
        0,
        0,
        0x21525650,
        surfaceCount,
    };
    std::string out;
    for (uint32_t word : words) {
        for (int byte = 0; byte < 4; ++byte) {
            out.push_back(static_cast<char>((word >> (8 * byte)) & 0xFF));
        }
    }
    return out + data;
}

} // namespace tools
