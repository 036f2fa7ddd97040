/*
 * Turns records into the lines of a checksum list and scrambles them in memory.
 * ScrambleChecksumText appends the marker before scrambling, so the marker is scrambled too.
 */
#include "tools/vantor/ChecksumListWriter.h"

#include "vantor/io/ChecksumListScramble.h"

namespace tools {

std::string ScrambleChecksumText(const std::string& text, int32_t key) {
    std::string bytes = text + vantor::io::kChecksumListMarker;
    vantor::io::scrambleChecksumList(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), key);
    return bytes;
}

std::string WriteChecksumList(const std::vector<ChecksumRecord>& records, int32_t key) {
    std::string text;
    for (const ChecksumRecord& record : records) {
        // The cast makes large checksums negative: 0xFFFFFFFF is written as -1.
        text +=
            record.text + " " + record.fileName + " " + std::to_string(static_cast<int32_t>(record.checksum)) + "\n";
    }
    return ScrambleChecksumText(text, key);
}

} // namespace tools
