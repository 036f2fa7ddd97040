#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// How a socket's Run frames an HTTP reply: the header's end, its Content-Length, and a chunked body.
namespace http_reply {

// Bounds on what a reply may hold: a longer header or body fails the reply instead of growing memory.
constexpr size_t kMaxHeaderBytes = 16 * 1024;
constexpr int64_t kMaxBodyBytes = 4 * 1024 * 1024;

// The offset of the "\r\n\r\n" that ends the header, found at an offset of 1 or more; npos without one.
size_t FindHeaderEnd(std::string_view text);

struct ContentLength {
    bool present = false;
    // A value that is not a plain non-negative decimal number, or one above kMaxBodyBytes.
    bool invalid = false;
    int64_t value = 0;
};
// The Content-Length of a header (the field name compared without regard to case).
ContentLength ReadContentLength(std::string_view header);

// Whether the header announces a chunked body ("Transfer-Encoding: chunked").
bool IsChunked(std::string_view header);

// The chunk size of a size line (before its first blank or ";"); -1 when it is not a hexadecimal number
// or exceeds the body bound.
int64_t ParseChunkSize(std::string_view line);

// Replaces a chunked body with its data. False, with the text left alone, when a size line is not
// hexadecimal or a chunk runs past the text. A text with no size line decodes to nothing.
bool DecodeChunkedBody(std::string& text);

} // namespace http_reply
