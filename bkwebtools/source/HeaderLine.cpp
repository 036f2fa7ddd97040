/*
 * Cuts up raw header lines: trimming returns a view into the caller's bytes, which must outlive
 * it, and only SplitHeaderLine copies text into strings.
 */
#include "bkwebtools/source/HeaderLine.h"

namespace bkwt {

namespace {

bool IsPrintable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte <= 0x7E;
}

bool IsTrimmed(char c) {
    return c == ' ' || !IsPrintable(c);
}

} // namespace

std::string_view TrimHeaderLine(std::string_view line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && IsTrimmed(line[begin])) {
        ++begin;
    }
    while (end > begin && IsTrimmed(line[end - 1])) {
        --end;
    }
    return line.substr(begin, end - begin);
}

bool StartsHeaderBlock(std::string_view line) {
    // substr stops at the line's end, so a line shorter than four characters simply compares
    // unequal.
    return line.substr(0, 4) == "HTTP";
}

bool SplitHeaderLine(std::string_view line, std::string& name, std::string& value) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    std::size_t nameEnd = colon;
    while (nameEnd > 0 && IsTrimmed(line[nameEnd - 1])) {
        --nameEnd;
    }
    std::size_t valueBegin = colon + 1;
    // Skips further colons as well: "ETag : :x" gives the name "ETag" and the value "x".
    while (valueBegin < line.size() && (line[valueBegin] == ':' || IsTrimmed(line[valueBegin]))) {
        ++valueBegin;
    }
    // Tested before the assignments, so name and value stay untouched on failure.
    if (valueBegin >= line.size()) {
        return false;
    }
    name.assign(line.substr(0, nameEnd));
    value.assign(line.substr(valueBegin));
    return true;
}

} // namespace bkwt
