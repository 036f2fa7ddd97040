#pragma once

#include <map>
#include <string>
#include <string_view>

// The small HTTP text toolkit of the library: status line, header block and response parsing, and the
// writers of the proxy tunnel's request. Header names compare without regard to case.
namespace Xhttp {

struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
using HeaderMap = std::map<std::string, std::string, NameLess>;

// The method the writer knows: the tunnel's CONNECT.
constexpr int kMethodConnect = 7;

// Length of the status line with its "\r\n", or 0 when the text does not begin with one. major and minor
// are the version's characters, status the three-digit code.
int HttpParseStatusLine(const char* text, int length, int& major, int& minor, int& status, std::string& reason);
// Offset just after the blank line ending the header block, or -1 when the block is not complete; the
// map is emptied first and the first line of a name wins.
int HttpParseHeaders(const char* text, int length, HeaderMap& headers);
// Header length (status line, header lines, blank line), or -1. contentLength is the "Content-Length"
// (0 without one, -1 when it is not a plain decimal number); the bytes after the header go to body.
int HttpParseResponse(const char* text, int length, int& major, int& minor, int& status, std::string& reason,
                      HeaderMap& headers, long long& contentLength, std::string& body);
// The header's integer value: -1 when absent or not a plain decimal number below 2^31.
long long ContentLengthOf(const HeaderMap& headers);

// Bytes written, or -1 when they would not fit (or the method is unknown).
int HttpWriteMethod(char* buffer, int capacity, const char* host, int port, int method, int major, int minor);
int HttpWriteHeader(char* buffer, int capacity, const char* name, const char* value);
int HttpWriteLineEnd(char* buffer, int capacity);

} // namespace Xhttp
