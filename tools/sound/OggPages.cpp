/*
 * Walks Ogg pages by their own lengths and recomputes their checksums in place. PageLength checks
 * that a page lies wholly inside the file, OggPageStarts steps from page to page with it, and
 * WithOggPageChecksums hands each page found to libogg.
 */
#include "tools/sound/OggPages.h"

#include <ogg/ogg.h>

namespace tools {
namespace {

constexpr std::size_t kPageHeaderBytes = 27;

// The length of the page at start, or 0 when no whole page begins there.
std::size_t PageLength(const std::string& file, std::size_t start) {
    if (start + kPageHeaderBytes > file.size() || file.compare(start, 4, "OggS") != 0) {
        return 0;
    }
    // OggPageBodyStart reads the last of the 27 header bytes, the segment count, without a bounds
    // check, so the length test above has to come first.
    const std::size_t body = OggPageBodyStart(file, start);
    if (body > file.size()) {
        return 0;
    }
    std::size_t bodyLength = 0;
    // The body's length is the sum of the segment table: entries 255, 255 and 10 make 520 bytes.
    // The test above keeps this loop inside the file.
    for (std::size_t i = start + kPageHeaderBytes; i < body; ++i) {
        bodyLength += static_cast<unsigned char>(file[i]);
    }
    return body + bodyLength <= file.size() ? body - start + bodyLength : 0;
}

} // namespace

std::size_t OggPageBodyStart(const std::string& file, std::size_t start) {
    return start + kPageHeaderBytes + static_cast<unsigned char>(file[start + kPageHeaderBytes - 1]);
}

std::vector<std::size_t> OggPageStarts(const std::string& file) {
    std::vector<std::size_t> starts;
    // A length of 0 ends the walk, at the end of the file too; a whole page has at least 27 bytes,
    // so each step moves forward.
    for (std::size_t start = 0, length; (length = PageLength(file, start)) > 0; start += length) {
        starts.push_back(start);
    }
    return starts;
}

std::string WithOggPageChecksums(std::string file) {
    auto* bytes = reinterpret_cast<unsigned char*>(file.data());
    for (const std::size_t start : OggPageStarts(file)) {
        const std::size_t body = OggPageBodyStart(file, start);
        ogg_page page{bytes + start, static_cast<long>(body - start), bytes + body,
                      static_cast<long>(PageLength(file, start) - (body - start))};
        // Writes into the header through the pointer into file, which is this function's own copy;
        // the page lengths don't change.
        ogg_page_checksum_set(&page);
    }
    return file;
}

} // namespace tools
