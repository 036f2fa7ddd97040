/*
 * Builds the text of HTTP/1.1 requests and parses a reply that arrives in pieces of whatever size.
 * ParseResponse gathers bytes up to the blank line, ParseHeaderBlock reads the headers and decides
 * whether length, chunks or the closing connection ends the body, and BodyComplete judges the body
 * after each piece. m_received holds the raw header bytes first and only body bytes afterwards,
 * while chunked text waits in m_chunkBytes. ResetResponse has to run before a new reply, and
 * FinishAtClose completes a body that runs to the close.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttpProtocol.h"

#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKXPlayer/src/Online/HttpReplyFraming.h"

#include <algorithm>
#include <cctype>

namespace BKBaseLib {
namespace {

constexpr std::string_view kBlankLine = "\r\n\r\n";
// A chunk-size line longer than this is no size line.
constexpr size_t kMaxChunkLine = 1024;

bool IsHexDigit(char c) {
    // The cast is needed because a negative char is outside the range isxdigit accepts.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The path, encoded; an escape it already holds (a segment encoded by the caller) is kept as it is.
std::string EncodePath(const std::string& path) {
    std::string encoded;
    size_t start = 0;
    // An escape needs both its digits: "a b%2Fc" becomes "a%20b%2Fc", while the lone percent sign
    // of "50%" becomes "%25". A '?' is encoded as well, so a query belongs in the parameters, not
    // in the path.
    for (size_t i = 0; i + 2 < path.size(); ++i) {
        if (path[i] == '%' && IsHexDigit(path[i + 1]) && IsHexDigit(path[i + 2])) {
            encoded += BKXHttpProtocol::UrlEncode(path.substr(start, i - start)) + path.substr(i, 3);
            start = i + 3;
            i += 2;
        }
    }
    return encoded + BKXHttpProtocol::UrlEncode(path.substr(start));
}

// No body follows the header block of these statuses, whatever it announces.
bool HasNoBody(const std::string& code) {
    return code == "204" || code == "304" || (code.size() == 3 && code[0] == '1');
}

} // namespace

std::string BKXHttpProtocol::UrlEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The slash passes, so that a whole path keeps its separators.
        if (std::isalnum(byte) != 0 || c == '_' || c == '-' || c == '.' || c == '/') {
            encoded += c;
        } else {
            encoded += '%';
            // The high four bits, then the low four: a space, 32, gives 2 and 0, so "%20".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 15];
        }
    }
    return encoded;
}

std::string BKXHttpProtocol::EncodePathSegment(const std::string& segment) {
    std::string encoded;
    for (const char c : UrlEncode(segment)) {
        // A slash inside a segment is data and must not divide the path: "a/b" becomes "a%2Fb", an
        // escape that EncodePath then keeps.
        encoded += c == '/' ? std::string("%2F") : std::string(1, c);
    }
    return encoded;
}

// A negative limit cuts at each separator; otherwise there are at most limit cuts and the last
// piece holds the rest. Empty pieces become the placeholder, also at the end: "a::" at ":" gives
// "a" and two placeholders. An empty text gives no pieces at all, so callers check the count
// before indexing.
std::vector<std::string> BKXHttpProtocol::Split(const std::string& text, const std::string& separator,
                                                const std::string& placeholder, int limit) {
    std::vector<std::string> pieces;
    if (text.empty() || separator.empty()) {
        return pieces;
    }
    size_t start = 0;
    for (int cuts = 0; limit < 0 || cuts < limit; ++cuts) {
        const size_t found = text.find(separator, start);
        if (found == std::string::npos) {
            break;
        }
        pieces.push_back(found == start ? placeholder : text.substr(start, found - start));
        start = found + separator.size();
    }
    pieces.push_back(start >= text.size() ? placeholder : text.substr(start));
    return pieces;
}

std::string BKXHttpProtocol::BuildRequest(Method method, const std::string& host, uint16_t port,
                                          const std::string& path, const TextMap& parameters, const TextMap& headers,
                                          const std::string& body) const {
    std::string request = method == Method::kPost ? "POST " : "GET ";
    request += EncodePath(path);
    request += '?';
    for (const auto& [key, value] : parameters) {
        // Only the value is encoded; the key goes in as given.
        request += key + "=" + UrlEncode(value) + "&";
    }
    // Removes the one surplus character: the last '&', or the '?' itself when there are no
    // parameters.
    request.pop_back();
    request += " HTTP/1.1\r\nHost:" + host;
    // Only port 80 is left out; 443 is written for https too.
    if (port != 80) {
        request += ":" + std::to_string(port);
    }
    request += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto& [name, value] : headers) {
        request += name + ": " + value + "\r\n";
    }
    request += "\r\n" + body;
    BK_LOG(Log::BKONLINE_LOG_TRACE_ALL, "SendHttpData:{\r\n%s\r\n}", request.c_str());
    return request;
}

std::string BKXHttpProtocol::GetHeader(const char* name) const {
    if (name == nullptr || m_headers.empty()) {
        return {};
    }
    // Names are stored in lower case, so the lookup ignores case. A missing header and an empty
    // one both give an empty text.
    const auto found = m_headers.find(LowerCase(name));
    return found == m_headers.end() ? std::string() : found->second;
}

bool BKXHttpProtocol::Fail() {
    // Stays set until ResetResponse, and ParseResponse takes no more bytes meanwhile. The false
    // returned lets a caller fail and return in one step.
    m_failed = true;
    m_headersParsed = false;
    m_received.clear();
    m_chunkBytes.clear();
    return false;
}

// The headers are not cleared here; they stay readable until ParseHeaderBlock replaces them.
void BKXHttpProtocol::ResetResponse() {
    m_received.clear();
    m_chunkBytes.clear();
    m_headersParsed = false;
    m_headerScanFrom = 0;
    m_failed = false;
}

bool BKXHttpProtocol::ParseHeaderBlock(size_t blankLine) {
    m_headers.clear();
    m_headerText = m_received.substr(0, blankLine);
    const std::vector<std::string> lines = Split(m_headerText, "\r\n", "", -1);
    if (!lines.empty()) {
        // Two cuts keep the spaces of the reason phrase: "HTTP/1.1 404 Not Found" gives
        // "HTTP/1.1", "404" and "Not Found".
        const std::vector<std::string> status = Split(lines.front(), " ", "", 2);
        // A status line without a reason phrase still gives its version and code.
        if (status.size() >= 2) {
            m_headers[kResponseVersion] = status[0];
            m_headers[kResponseCode] = status[1];
            m_headers[kResponseMessage] = status.size() == 3 ? status[2] : std::string();
        }
    }
    for (size_t line = 1; line < lines.size(); ++line) {
        // Cut at the first colon only, because a value may hold more of them. A line without a
        // colon is skipped.
        const std::vector<std::string> field = Split(lines[line], ":", "", 1);
        if (field.size() != 2) {
            continue;
        }
        const size_t valueStart = field[1].find_first_not_of(' ');
        // emplace leaves an existing entry alone, so the first of repeated names wins and a header
        // cannot replace an entry made from the status line.
        m_headers.emplace(LowerCase(field[0]), valueStart == std::string::npos ? "" : field[1].substr(valueStart));
    }
    m_serverClose = LowerCase(GetHeader("connection")) == "close";

    // Read from the raw text, not from the map, which has dropped repeated fields.
    const http_reply::ContentLength length = http_reply::ReadContentLength(m_headerText);
    if (length.invalid) {
        BK_LOG(Log::BKONLINE_LOG_ERROR, "Bad Content-Length: %s", GetHeader("Content-Length").c_str());
        return false;
    }
    m_contentLength = length.value;
    // The order decides: a status without body comes first, then chunks before a length, and the
    // close only when neither is given. A 304 announcing 500 bytes is thus complete at once.
    if (HasNoBody(GetHeader(kResponseCode))) {
        m_bodyEnd = BodyEnd::kLength;
        m_contentLength = 0;
    } else if (http_reply::IsChunked(m_headerText)) {
        m_bodyEnd = BodyEnd::kChunks;
    } else {
        m_bodyEnd = length.present ? BodyEnd::kLength : BodyEnd::kClose;
    }
    return true;
}

bool BKXHttpProtocol::ParseResponse(const char* data, int32_t count) {
    // False means that more is needed or that the reply has failed; Failed tells the two apart.
    if (data == nullptr || count <= 0 || m_failed) {
        return false;
    }
    if (m_headersParsed) {
        (m_bodyEnd == BodyEnd::kChunks ? m_chunkBytes : m_received).append(data, static_cast<size_t>(count));
        return BodyComplete();
    }
    m_received.append(data, static_cast<size_t>(count));
    // Steps back 3 bytes, since the blank line may be split between two pieces: with 100 bytes
    // already searched, the search starts at 97.
    const size_t scanFrom = m_headerScanFrom < kBlankLine.size() ? 0 : m_headerScanFrom - (kBlankLine.size() - 1);
    const size_t blankLine = m_received.find(kBlankLine, scanFrom);
    // A blank line beyond the bound counts as not found; m_received is then longer than the bound
    // too, so the reply fails below.
    if (blankLine == std::string::npos || blankLine > http_reply::kMaxHeaderBytes) {
        m_headerScanFrom = m_received.size();
        if (m_received.size() > http_reply::kMaxHeaderBytes) {
            BK_LOG(Log::BKONLINE_LOG_ERROR, "Header too long: %zu bytes", m_received.size());
            return Fail();
        }
        return false;
    }
    if (!ParseHeaderBlock(blankLine)) {
        return Fail();
    }
    m_received.erase(0, blankLine + kBlankLine.size());
    m_headerScanFrom = 0;
    m_headersParsed = true;
    if (m_bodyEnd == BodyEnd::kChunks) {
        m_chunkBytes = std::move(m_received);
        // A moved-from string has no specified content; clearing it makes it ready for the decoded
        // chunks.
        m_received.clear();
    }
    // Judged at once, because this piece may already hold the whole body, and an empty body brings
    // no further bytes.
    return BodyComplete();
}

bool BKXHttpProtocol::BodyComplete() {
    switch (m_bodyEnd) {
    case BodyEnd::kLength:
        if (m_received.size() < static_cast<uint64_t>(m_contentLength)) {
            return false;
        }
        // Bytes past the announced length belong to no reply: one request is out at a time.
        m_received.resize(static_cast<size_t>(m_contentLength));
        // Cleared on completion, so that a later close does not finish the same reply again in
        // FinishAtClose.
        m_headersParsed = false;
        return true;
    case BodyEnd::kChunks:
        if (!TakeChunks()) {
            return false;
        }
        m_headersParsed = false;
        return true;
    case BodyEnd::kClose:
        // Only the size is checked here: the count cannot show that such a body is complete, so
        // FinishAtClose decides it.
        if (m_received.size() > static_cast<uint64_t>(http_reply::kMaxBodyBytes)) {
            BK_LOG(Log::BKONLINE_LOG_ERROR, "Body too long: %zu bytes", m_received.size());
            return Fail();
        }
        return false;
    }
    return false;
}

// Moves the data of whole chunks to m_received and leaves an unfinished one for the next piece.
// With "3\r\nabc\r\n5\r\nhe", "abc" is taken and position becomes 8; the second chunk needs 7
// bytes after its size line but has 2, so "5\r\nhe" stays.
bool BKXHttpProtocol::TakeChunks() {
    size_t position = 0;
    bool complete = false;
    while (!m_failed) {
        const size_t lineEnd = m_chunkBytes.find("\r\n", position);
        if (lineEnd == std::string::npos) {
            // Without this bound, a size line that does not end would be buffered without limit.
            if (m_chunkBytes.size() - position > kMaxChunkLine) {
                Fail();
            }
            break;
        }
        const int64_t size =
            http_reply::ParseChunkSize(std::string_view(m_chunkBytes).substr(position, lineEnd - position));
        // The total is checked on the announced size, before the chunk's data is waited for.
        if (size < 0 || m_received.size() + static_cast<uint64_t>(size) > http_reply::kMaxBodyBytes) {
            BK_LOG(Log::BKONLINE_LOG_ERROR, "Bad chunk size.");
            Fail();
            break;
        }
        const size_t dataStart = lineEnd + 2;
        if (size == 0) {
            // The last chunk; the body ends with the blank line after any trailer fields.
            complete = m_chunkBytes.compare(dataStart, 2, "\r\n") == 0 ||
                       m_chunkBytes.find(kBlankLine, lineEnd) != std::string::npos;
            // If the end has not arrived yet, position still points at the size line, which is
            // read again with the next piece.
            break;
        }
        // The 2 is the line break after the data. dataStart is at most the buffer's size, because
        // the line end was found, so the subtraction cannot wrap.
        if (m_chunkBytes.size() - dataStart < static_cast<uint64_t>(size) + 2) {
            break;
        }
        if (m_chunkBytes.compare(dataStart + static_cast<size_t>(size), 2, "\r\n") != 0) {
            BK_LOG(Log::BKONLINE_LOG_ERROR, "Bad chunk end.");
            Fail();
            break;
        }
        m_received.append(m_chunkBytes, dataStart, static_cast<size_t>(size));
        position = dataStart + static_cast<size_t>(size) + 2;
    }
    if (m_failed) {
        return false;
    }
    m_chunkBytes.erase(0, complete ? m_chunkBytes.size() : position);
    return complete;
}

bool BKXHttpProtocol::FinishAtClose() {
    // A close inside the headers, a counted body or a chunked one does not complete the reply;
    // false leaves the caller to retry or fail it.
    if (!m_headersParsed || m_failed || m_bodyEnd != BodyEnd::kClose) {
        return false;
    }
    m_headersParsed = false;
    return true;
}

} // namespace BKBaseLib
