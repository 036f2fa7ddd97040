#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace BKBaseLib {

// The text side of the back-end HTTP/1.1 client: the exact request text, and a response parser fed the
// bytes as they come. One response at a time; header names are kept in lower case, the status line as
// three pseudo-headers. A body ends at its Content-Length, at the last chunk of a chunked body, or (with
// neither) when the server closes the connection. Lengths the server announces are checked against
// http_reply's bounds: a reply past them fails instead of growing memory.
class BKXHttpProtocol {
public:
    enum class Method { kPost, kGet };
    using TextMap = std::map<std::string, std::string>;

    static constexpr const char* kResponseVersion = "response_ver";
    static constexpr const char* kResponseCode = "response_code";
    static constexpr const char* kResponseMessage = "response_msg";

    BKXHttpProtocol() = default;
    virtual ~BKXHttpProtocol() = default;

    // The request: the line (the path encoded, escapes already in it kept; the parameters sorted into
    // the query, their values encoded), "Host:" (with the port unless it is 80), Content-Length (0 on a
    // GET too), the headers in name order, a blank line and the body.
    std::string BuildRequest(Method method, const std::string& host, uint16_t port, const std::string& path,
                             const TextMap& parameters, const TextMap& headers, const std::string& body) const;
    // Takes the next received bytes; true once the current response is complete (its body is then
    // GetReceived()). False while more is needed, and for good once the reply failed (Failed()).
    bool ParseResponse(const char* data, int32_t count);
    // Completes a response whose body runs to the close; false when none waits for the close.
    bool FinishAtClose();
    // Ready for the next response: the received text emptied, the parse state reset.
    void ResetResponse();

    // The value of the last header block under the lower-cased name; empty when none or before any.
    std::string GetHeader(const char* name) const;
    const TextMap& GetHeaders() const { return m_headers; }
    const std::string& GetHeaderText() const { return m_headerText; }
    const std::string& GetReceived() const { return m_received; }
    bool ServerWillClose() const { return m_serverClose; }
    void ClearServerClose() { m_serverClose = false; }
    // The reply broke a rule or a bound (its lengths, its header size, its chunks).
    bool Failed() const { return m_failed; }

    // Letters, digits and _ - . / stay; every other byte becomes %XX (upper-case hexadecimal).
    static std::string UrlEncode(const std::string& text);
    // UrlEncode with "/" encoded as well: one segment of a path, kept whole by BuildRequest.
    static std::string EncodePathSegment(const std::string& segment);
    // Cuts at each separator from the left, at most limit times (-1: no limit); empty pieces become the
    // placeholder. An empty text or separator gives no pieces.
    static std::vector<std::string> Split(const std::string& text, const std::string& separator,
                                          const std::string& placeholder, int limit);

private:
    enum class BodyEnd { kLength, kChunks, kClose };

    bool ParseHeaderBlock(size_t blankLine);
    bool BodyComplete();
    bool TakeChunks();
    bool Fail();

    TextMap m_headers;
    std::string m_headerText;
    // Before the header block is parsed: everything received; after: the body so far (decoded, for a
    // chunked body).
    std::string m_received;
    bool m_headersParsed = false;
    BodyEnd m_bodyEnd = BodyEnd::kLength;
    int64_t m_contentLength = 0;
    bool m_serverClose = false;
    bool m_failed = false;
    // Where the search for the blank line resumes, so each byte is scanned about once.
    size_t m_headerScanFrom = 0;
    // A chunked body's raw bytes not yet decoded.
    std::string m_chunkBytes;
};

} // namespace BKBaseLib
