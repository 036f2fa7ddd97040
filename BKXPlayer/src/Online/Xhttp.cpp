/*
 * Parses an HTTP reply held in memory and writes the pieces of a CONNECT request into a caller's
 * buffer. HttpParseResponse reads the status line, passes the text after it to the header parser,
 * then takes the content length from the map and the remaining bytes as body. No state is kept
 * between calls: progress travels as returned byte counts, which the caller adds to its own
 * position. Failure is 0 from the status line parser but -1 from the others. A request is built in
 * order: method line, headers, then the closing line end.
 */
#include "BKXPlayer/src/Online/Xhttp.h"

#include "BKXPlayer/src/Online/XPApi.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Xhttp {

namespace {

constexpr int kMethodLineBytes = 128;
constexpr long long kLargestLength = 0x7FFFFFFF;

} // namespace

// Orders names by their lower-case letters, with a prefix before the longer name, so
// "content-length" and "Content-Length" are one key. The casts to unsigned char are needed because
// tolower is undefined for negative values.
bool NameLess::operator()(std::string_view a, std::string_view b) const {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        const int x = std::tolower(static_cast<unsigned char>(a[i]));
        const int y = std::tolower(static_cast<unsigned char>(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    return a.size() < b.size();
}

int HttpParseStatusLine(const char* text, int length, int& major, int& minor, int& status, std::string& reason) {
    if (text == nullptr || length < 5) {
        return 0;
    }
    const std::string_view line(text, static_cast<size_t>(length));
    if (line.substr(0, 4) != "HTTP" || line[4] != '/') {
        return 0;
    }
    const size_t dot = line.find('.', 5);
    if (dot == std::string_view::npos || dot + 1 >= line.size()) {
        return 0;
    }
    // These are character codes, so "HTTP/1.1" gives 49 and 49, whereas HttpWriteMethod takes
    // plain numbers such as 1 and 1. They are set before the later checks and may change even when
    // the parse fails; status and reason change only on success.
    major = static_cast<unsigned char>(line[dot - 1]);
    minor = static_cast<unsigned char>(line[dot + 1]);
    const size_t blank = line.find(' ', dot);
    if (blank == std::string_view::npos || blank + 4 > line.size()) {
        return 0;
    }
    int code = 0;
    for (size_t i = blank + 1; i < blank + 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
            return 0;
        }
        code = code * 10 + (line[i] - '0');
    }
    const size_t reasonBlank = line.find(' ', blank + 1);
    if (reasonBlank == std::string_view::npos) {
        return 0;
    }
    // For "HTTP/1.1 200 OK\r\n" the dot is at 6, the blanks at 8 and 12 and the carriage return at
    // 15, so the reason is "OK" and the result 17. The reason may be empty, but the blank before
    // it is required.
    const size_t carriage = line.find('\r', reasonBlank + 1);
    if (carriage == std::string_view::npos || carriage + 1 >= line.size() || line[carriage + 1] != '\n') {
        return 0;
    }
    status = code;
    reason.assign(line.substr(reasonBlank + 1, carriage - reasonBlank - 1));
    return static_cast<int>(carriage + 2);
}

int HttpParseHeaders(const char* text, int length, HeaderMap& headers) {
    headers.clear();
    if (text == nullptr || length < 2) {
        return -1;
    }
    const std::string_view block(text, static_cast<size_t>(length));
    // A block without headers is handled apart, because the loop looks for the blank line only
    // after a header line.
    if (block.substr(0, 2) == "\r\n") {
        return 2;
    }
    size_t start = 0;
    while (start < block.size()) {
        const size_t end = block.find("\r\n", start);
        if (end == std::string_view::npos) {
            return -1;
        }
        const std::string_view line = block.substr(start, end - start);
        // The first ": " divides the line, so a value may contain another one. A line without it
        // is skipped and does not fail the block.
        const size_t colon = line.find(": ");
        if (colon != std::string_view::npos) {
            headers.emplace(std::string(line.substr(0, colon)), std::string(line.substr(colon + 2)));
        }
        // In "A: 1\r\n\r\n" the line ends at 4, the blank line is found at 6 and the result is 8.
        // If the text runs out first the answer is -1, yet the map already holds the lines read so
        // far, so check the result before using it.
        if (block.substr(end + 2, 2) == "\r\n") {
            return static_cast<int>(end + 4);
        }
        start = end + 2;
    }
    return -1;
}

long long ContentLengthOf(const HeaderMap& headers) {
    const auto found = headers.find(std::string_view("Content-Length"));
    if (found == headers.end() || found->second.empty()) {
        return -1;
    }
    long long value = 0;
    for (const char c : found->second) {
        // Refuses signs and blanks as well, so "+5" and "12 " give -1.
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return -1;
        }
        value = value * 10 + (c - '0');
        // Tested after each digit, so value stays far below the range of long long however many
        // digits arrive.
        if (value > kLargestLength) {
            return -1;
        }
    }
    return value;
}

int HttpParseResponse(const char* text, int length, int& major, int& minor, int& status, std::string& reason,
                      HeaderMap& headers, long long& contentLength, std::string& body) {
    contentLength = 0;
    const int statusLength = HttpParseStatusLine(text, length, major, minor, status, reason);
    if (statusLength == 0) {
        XP_API_LOG("Xhttp::HttpParseResponse error: parse status line error!\n");
        return -1;
    }
    const int headerEnd = HttpParseHeaders(text + statusLength, length - statusLength, headers);
    if (headerEnd < 0) {
        return -1;
    }
    const int headerLength = statusLength + headerEnd;
    // Without a "Content-Length" the parse ends here with contentLength 0 and body untouched; the
    // returned offset tells where the remaining bytes begin.
    if (headers.find(std::string_view("Content-Length")) == headers.end()) {
        return headerLength;
    }
    contentLength = ContentLengthOf(headers);
    if (headerLength == length) {
        XP_API_LOG("Xhttp::HttpParseResponse only received Header!\n");
    } else {
        // Appends, so whatever body held before stays in front. The amount is what has arrived,
        // not contentLength, so a caller has to compare the two to know whether the body is
        // complete.
        body.append(text + headerLength, static_cast<size_t>(length - headerLength));
    }
    return headerLength;
}

int HttpWriteMethod(char* buffer, int capacity, const char* host, int port, int method, int major, int minor) {
    if (buffer == nullptr || host == nullptr) {
        return -1;
    }
    char line[kMethodLineBytes];
    int written = 0;
    if (method == kMethodConnect) {
        written = std::snprintf(line, sizeof line, "CONNECT %s:%d HTTP/%d.%d\r\n", host, port, major, minor);
    } else {
        XP_API_LOG("Xhttp::HttpWriteMethod error: unknown method, please implement it in this function!\n");
        return -1;
    }
    // snprintf returns the length it wanted, so 128 or more means the line was cut. With port 443
    // and version 1.1 the fixed text takes 23 characters, which leaves 104 for the host. The
    // terminating zero is not copied, so a line that exactly fills capacity is accepted.
    if (written < 0 || written >= static_cast<int>(sizeof line) || written > capacity) {
        return -1;
    }
    std::memcpy(buffer, line, static_cast<size_t>(written));
    return written;
}

int HttpWriteHeader(char* buffer, int capacity, const char* name, const char* value) {
    if (buffer == nullptr || name == nullptr || value == nullptr) {
        return -1;
    }
    // The 4 stands for ": " and "\r\n", and one byte more is needed for the zero snprintf adds.
    // "Host" with value "a" needs a capacity of 10 and returns 9, so the next piece overwrites the
    // zero.
    const size_t needed = std::strlen(name) + std::strlen(value) + 4;
    if (capacity < 0 || static_cast<size_t>(capacity) < needed + 1) {
        return -1;
    }
    return std::snprintf(buffer, static_cast<size_t>(capacity), "%s: %s\r\n", name, value);
}

int HttpWriteLineEnd(char* buffer, int capacity) {
    if (buffer == nullptr || capacity < 2) {
        return -1;
    }
    // No terminating zero follows, so the request's length must come from the summed results and
    // not from strlen.
    buffer[0] = '\r';
    buffer[1] = '\n';
    return 2;
}

} // namespace Xhttp
