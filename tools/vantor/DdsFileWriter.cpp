/*
 * Writes the header fields in the order the DDS format fixes, height before width, with zeros in
 * the reserved slots. No field is derived from another or from data.
 */
#include "tools/vantor/DdsFileWriter.h"

#include "tools/vantor/LittleEndianBytes.h"

namespace tools {

std::string DdsFileWriter::write() const {
    std::string out = "DDS ";
    put32(out, headerSize);
    put32(out, flags);
    put32(out, height);
    put32(out, width);
    put32(out, pitchOrLinearSize);
    put32(out, depth);
    put32(out, mipMapCount);
    out.append(11 * 4, '\0');
    put32(out, pixelFormatSize);
    put32(out, pixelFormatFlags);
    // Pads or cuts the code to exactly four bytes, so later fields keep their places.
    std::string code = fourCC;
    code.resize(4, '\0');
    out += code;
    put32(out, bitCount);
    put32(out, redMask);
    put32(out, greenMask);
    put32(out, blueMask);
    put32(out, alphaMask);
    put32(out, caps);
    put32(out, caps2);
    out.append(3 * 4, '\0');
    return out + data;
}

} // namespace tools
