/*
 * Finds where a reply's header ends, reads from the header how its body is framed, and unpacks a
 * chunked body in memory. The functions share no state. IsChunked and ReadContentLength both
 * search the header through FindField, while DecodeChunkedBody takes the length of each chunk from
 * ParseChunkSize. A declared size above kMaxBodyBytes is refused before it is used.
 */
#include "BKXPlayer/src/Online/HttpReplyFraming.h"

#include <strings.h>

#include <charconv>

namespace http_reply {

int64_t ParseChunkSize(std::string_view line) {
    const std::string_view digits = line.substr(0, line.find_first_of(" ;"));
    const char* last = digits.data() + digits.size();
    int64_t size = 0;
    const auto [end, error] = std::from_chars(digits.data(), last, size, 16);
    // from_chars accepts a leading minus and may stop early, so the sign and the end are checked
    // as well. "1A;x=1" gives 26, "1G" stops at the G and gives -1, and a number too large for
    // int64_t comes back as an error.
    if (digits.empty() || error != std::errc() || end != last || size < 0 || size > kMaxBodyBytes) {
        return -1;
    }
    return size;
}

size_t FindHeaderEnd(std::string_view text) {
    // The offset is that of the first of the four bytes, so the body begins 4 further on.
    const size_t found = text.find("\r\n\r\n", 1);
    return found == std::string_view::npos ? std::string_view::npos : found;
}

namespace {

// The value of the first header field of that name (given in lower case, with its colon), blanks
// trimmed; false when the header has no such field.
bool FindField(std::string_view header, std::string_view name, std::string_view& value) {
    size_t lineStart = 0;
    while (lineStart < header.size()) {
        size_t lineEnd = header.find("\r\n", lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = header.size();
        }
        const std::string_view line = header.substr(lineStart, lineEnd - lineStart);
        // The size is tested first because a string_view has no terminating zero, and strncasecmp
        // could otherwise read past a short last line.
        if (line.size() >= name.size() && ::strncasecmp(line.data(), name.data(), name.size()) == 0) {
            value = line.substr(name.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
                value.remove_suffix(1);
            }
            return true;
        }
        lineStart = lineEnd + 2;
    }
    return false;
}

} // namespace

bool IsChunked(std::string_view header) {
    std::string_view value;
    if (!FindField(header, "transfer-encoding:", value)) {
        return false;
    }
    constexpr std::string_view kChunked = "chunked";
    // The word may stand anywhere in the value, as in "gzip, chunked". Adding to i, not
    // subtracting from the size, keeps a value shorter than the word from wrapping around.
    for (size_t i = 0; i + kChunked.size() <= value.size(); ++i) {
        if (::strncasecmp(value.data() + i, kChunked.data(), kChunked.size()) == 0) {
            return true;
        }
    }
    return false;
}

ContentLength ReadContentLength(std::string_view header) {
    ContentLength length;
    std::string_view value;
    if (!FindField(header, "content-length:", value)) {
        return length;
    }
    length.present = true;
    length.invalid = value.empty();
    for (const char c : value) {
        if (c < '0' || c > '9') {
            length.invalid = true;
            break;
        }
        length.value = length.value * 10 + (c - '0');
        // Testing after each digit stops the multiplication from ever overflowing, however long
        // the number is: 4194304 passes, 4194305 does not. An invalid length leaves a partial
        // value behind, so invalid must be read before value.
        if (length.value > kMaxBodyBytes) {
            length.invalid = true;
            break;
        }
    }
    return length;
}

bool DecodeChunkedBody(std::string& text) {
    size_t lineEnd = text.find("\r\n", 1);
    if (lineEnd == std::string::npos) {
        text.clear();
        return true;
    }
    std::string decoded;
    size_t lineStart = 0;
    while (true) {
        const int64_t size = ParseChunkSize(std::string_view(text).substr(lineStart, lineEnd - lineStart));
        if (size < 0) {
            return false;
        }
        if (size == 0) {
            break;
        }
        const size_t dataStart = lineEnd + 2;
        // The line end was found, so dataStart is at most text.size() and the subtraction cannot
        // wrap.
        if (static_cast<uint64_t>(size) > text.size() - dataStart) {
            return false;
        }
        decoded.append(text, dataStart, static_cast<size_t>(size));
        // The last 2 skips the line end after the data. In "4\r\nWiki\r\n0\r\n" the data starts at
        // 3 and the next size line at 3 + 4 + 2 = 9.
        lineStart = dataStart + static_cast<size_t>(size) + 2;
        if (lineStart > text.size()) {
            break;
        }
        lineEnd = text.find("\r\n", lineStart);
        if (lineEnd == std::string::npos) {
            break;
        }
    }
    text = std::move(decoded);
    return true;
}

} // namespace http_reply
