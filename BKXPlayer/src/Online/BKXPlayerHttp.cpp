/*
 * Builds HTTP/1.1 requests as plain text and carries each one through a small state machine:
 * connect, send, read the header, read the body, done. A builder stores its text in
 * m_requestBuffer for GET or in m_postRequest for POST, then calls Begin, which picks that store
 * through m_sentByPost and restarts the connection. From there UpdateRequest has to be called
 * again and again, as each call takes at most one step. ReceiveHeader sizes the response from
 * Content-Length and ReceiveBody fills it, while Finish and Fail both close the connection and set
 * the closing state.
 */
#include "BKXPlayer/src/Online/BKXPlayerHttp.h"

#include "BKXPlayer/src/Online/HttpReplyFraming.h"
#include "BKXPlayer/src/Online/XPApi.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr int kPlainPort = 80;
constexpr int kSecurePort = 443;
constexpr const char* kFormContentType = "application/x-www-form-urlencoded";
// The Content-Type header names this text as it stands; the delimiter lines inside the body put
// two more dashes in front of it.
constexpr const char* kUploadBoundary = "----BK_HTTP_POST_AVI";

} // namespace

// Splits server at its first colon: "host:8080" gives host "host", port 8080 and m_defaultPort
// false, so Begin leaves that port alone later. A null server leaves m_host empty, which
// UpdateRequest turns into the error state.
BKXPlayerHttp::BKXPlayerHttp(const char* server, const char* version, const char* path, bool secure)
    : m_version(version == nullptr ? "" : version), m_path(path == nullptr ? "" : path), m_secure(secure) {
    if (server != nullptr) {
        const std::string_view text(server);
        const size_t colon = text.find(':');
        // A colon in first place has no host before it, so such a text is taken whole as the host.
        if (colon != std::string_view::npos && colon >= 1) {
            m_host.assign(text.substr(0, colon));
            m_port = static_cast<uint16_t>(XP_API_ATOI(server + colon + 1));
            m_defaultPort = false;
        } else {
            m_host.assign(text);
        }
    }
    if (m_defaultPort) {
        m_port = secure ? kSecurePort : kPlainPort;
    }
    // Made last because it takes the finished host and port; it also receives this object as its
    // observer.
    m_connection = std::make_unique<BKXProxy>(m_host.c_str(), m_port, this, secure);
}

// The connection holds a pointer to this object, so it is stopped and closed while the other
// members still exist.
BKXPlayerHttp::~BKXPlayerHttp() {
    Cancel();
}

// The pointer leads into this object's own storage, so it holds until the next builder call or
// Cancel changes that text.
const char* BKXPlayerHttp::GetSendData() {
    return m_sentByPost ? m_postRequest.data() : m_requestBuffer;
}

int BKXPlayerHttp::GetSendDataLength() {
    return m_sentByPost ? static_cast<int>(m_postRequest.size()) : m_requestLength;
}

// Replaces the whole response with a text delivered in one piece. A length of 0 leaves an empty
// string, a negative one leaves no response.
void BKXPlayerHttp::OnReceiveComplete(const char* text, int length) {
    AllocResponse(length);
    CopyResponse(text, 0, length);
}

void BKXPlayerHttp::OnReceiveProgress(int /*length*/) {}

void BKXPlayerHttp::AllocResponse(int length) {
    m_response.reset();
    m_responseLength = 0;
    if (length < 0) {
        return;
    }
    // make_unique fills the array with zeros, so the extra byte ends the text without a further
    // write: a length of 5 allocates 6 bytes.
    m_response = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
    m_responseLength = length;
}

void BKXPlayerHttp::CopyResponse(const char* data, int offset, int length) {
    if (m_response == nullptr || data == nullptr || length < 1 || offset < 0 || offset >= m_responseLength) {
        return;
    }
    // Clips to the space left: with a response of 10 bytes, an offset of 8 and 5 bytes of data, 2
    // are copied.
    const int fits = std::min(length, m_responseLength - offset);
    std::memcpy(m_response.get() + offset, data, static_cast<size_t>(fits));
}

std::string BKXPlayerHttp::HostLine() const {
    std::string line = "Host: " + m_host;
    if (m_port != kPlainPort && m_port != kSecurePort) {
        line += ":" + std::to_string(m_port);
    }
    return line + "\r\n";
}

// The common second half of the builders, called once the request text is stored. The port rule
// applies where the constructor's server text named no port; uploads and downloads pass false and
// keep m_port as it is. The previous response is dropped here, so callers must be done with
// GetResponse's pointer before they send again.
void BKXPlayerHttp::Begin(bool byPost, bool /*secure*/, bool applyPortRule) {
    m_sentByPost = byPost;
    // The socket's kind is fixed at construction: a TLS client keeps to the TLS port for every request.
    if (applyPortRule && m_defaultPort) {
        m_port = m_secure ? kSecurePort : kPlainPort;
    }
    Start();
    m_response.reset();
    m_responseLength = 0;
}

bool BKXPlayerHttp::StoreGetRequest(const std::string& text) {
    std::memset(m_requestBuffer, 0, sizeof m_requestBuffer);
    // The comparison keeps one zero byte at the end, so 1023 characters are the longest request
    // that fits in 1024. A refused text leaves length 0 and a cleared buffer, so no part of an
    // earlier request remains to be sent.
    if (text.size() >= sizeof m_requestBuffer) {
        m_requestLength = 0;
        return false;
    }
    std::memcpy(m_requestBuffer, text.data(), text.size());
    m_requestLength = static_cast<int32_t>(text.size());
    return true;
}

bool BKXPlayerHttp::sendByGet(const char* path, const char* query, bool secure) {
    XP_API_LOG("BKXPlayerHttp::sendByGet()\n");
    if (path == nullptr || query == nullptr) {
        XP_API_LOG("BKXPlayerHttp::sendByGet() invalid parameters\n");
        return false;
    }
    const bool fits = StoreGetRequest(std::string("GET ") + path + "?" + query + " HTTP/1.1\r\n" + HostLine() + "\r\n");
    Begin(false, secure, true);
    // Fail has to follow Begin: Begin calls Start, which sets kStateConnect and would wipe out the
    // error state.
    if (!fits) {
        Fail("BKXPlayerHttp::sendByGet() request too long\n");
    }
    return fits;
}

// Works like sendByGet with the version as a last parameter: path "/a", query "x=1" and version
// "2" ask for "/a?x=1&v=2".
bool BKXPlayerHttp::sendByGetWithVersion(const char* path, const char* query, bool secure) {
    XP_API_LOG("BKXPlayerHttp::sendByGet()\n");
    if (path == nullptr || query == nullptr) {
        XP_API_LOG("BKXPlayerHttp::sendByGet() invalid parameters\n");
        return false;
    }
    const bool fits = StoreGetRequest(std::string("GET ") + path + "?" + query + "&v=" + m_version +
                                      " HTTP/1.1\r\n" + HostLine() + "\r\n");
    Begin(false, secure, true);
    if (!fits) {
        Fail("BKXPlayerHttp::sendByGet() request too long\n");
    }
    return fits;
}

bool BKXPlayerHttp::sendByPostWithVersion(const char* path, std::string body, bool secure) {
    XP_API_LOG("BKXPlayerHttp::sendByPost()\n");
    if (path == nullptr) {
        XP_API_LOG("BKXPlayerHttp::sendByPost() invalid parameters\n");
        return false;
    }
    // body is taken by value, so the caller's string stays as it was. The version must be added
    // before sendByPost counts the body for Content-length.
    body += "&v=" + m_version;
    return sendByPost(path, body, nullptr, secure);
}

bool BKXPlayerHttp::sendByPost(const char* path, const std::string& body, const char* contentType, bool secure) {
    XP_API_LOG("BKXPlayerHttp::sendByPost()\n");
    if (path == nullptr) {
        XP_API_LOG("BKXPlayerHttp::sendByPost() invalid parameters\n");
        return false;
    }
    // Content-length counts the body alone, not the header: "a=1&v=2" is announced as 7.
    // m_postRequest grows as needed, so POST has no counterpart to the GET length limit.
    m_postRequest = std::string("POST ") + path + " HTTP/1.1\r\n" + HostLine() + "Content-type: " +
                    (contentType == nullptr ? kFormContentType : contentType) +
                    "\r\nContent-length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    Begin(true, secure, true);
    return true;
}

// The url goes into the request line whole, and its host part goes into the Host line; the socket
// still connects to m_host. length is read as the size of data and then overwritten, so a caller
// who needs the data size again must keep a copy.
bool BKXPlayerHttp::uploadFile(const char* url, std::string query, const char* data, int& length,
                               const char* fileName) {
    XP_API_LOG("BKXPlayerHttp::uploadFile()\n");
    if (url == nullptr || data == nullptr || length < 0 || fileName == nullptr) {
        XP_API_LOG("BKXPlayerHttp::uploadFile() invalid parameters\n");
        return false;
    }
    // The host is the url's text after "//", up to its next "/".
    std::string_view rest(url);
    const size_t slashes = rest.find("//");
    // A url without "//" leaves the host empty. With no later "/" everything after "//" counts as
    // the host, a port included.
    rest = slashes == std::string_view::npos ? std::string_view() : rest.substr(slashes + 2);
    const std::string host(rest.substr(0, rest.find('/')));
    query += "&v=" + m_version;
    std::string body = std::string("--") + kUploadBoundary +
                       "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName +
                       "\"\r\nContent-Type: video/avi\r\n\r\n";
    // Appended by length rather than as a C string, so zero bytes within the file data survive.
    body.append(data, static_cast<size_t>(length));
    // The two dashes after the boundary mark the end of the multipart body; without them the
    // receiver would expect another part.
    body += std::string("\r\n--") + kUploadBoundary + "--\r\n";
    m_postRequest = std::string("POST ") + url + "?" + query + " HTTP/1.1\r\nHost: " + host +
                    "\r\nAccept: */*\r\nContent-Type: multipart/form-data; boundary=" + kUploadBoundary +
                    "\r\nContent-length: " + std::to_string(body.size()) +
                    "\r\nProxy-Connection: Keep-Alive\r\nPragma: no-cache\r\n\r\n" + body;
    length = static_cast<int>(m_postRequest.size());
    Begin(true, m_secure, false);
    return true;
}

// host fills the Host line, while the socket goes to m_host. Bytes 0 to 99 are asked for as
// "bytes=0-99"; a first byte of 100 with a last byte of -1 gives "bytes=100-", everything from
// there on.
bool BKXPlayerHttp::downloadFile(const char* host, const char* path, const char* cookie, const char* referer,
                                 int firstByte, int lastByte) {
    XP_API_LOG("BKXPlayerHttp::downloadFile()\n");
    if (host == nullptr || path == nullptr) {
        XP_API_LOG("BKXPlayerHttp::downloadFile() invalid parameters\n");
        return false;
    }
    std::string text = std::string("GET ") + path + " HTTP/1.1\r\nHost:" + host + "\r\n";
    if (referer != nullptr) {
        text += std::string("Referer:") + referer + "\r\n";
    }
    text += "Accept:*/*\r\nUser-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\nConnection:Keep-Alive\r\n";
    if (cookie != nullptr) {
        text += std::string("Cookie: ") + cookie + "\r\n";
    }
    if (firstByte >= 0) {
        text += "Range: bytes=" + std::to_string(firstByte) + "-";
        if (lastByte >= firstByte) {
            text += std::to_string(lastByte);
        }
        text += "\r\n";
    }
    // The blank line ends the header; without it the server would go on waiting for more lines.
    text += "\r\n";
    const bool fits = StoreGetRequest(text);
    Begin(false, m_secure, false);
    if (!fits) {
        Fail("BKXPlayerHttp::downloadFile() request too long\n");
    }
    return fits;
}

// Rewinds all progress but leaves the stored request text alone, so the same request is sent from
// its first byte. The status code reads -1 until a reply header has been parsed.
void BKXPlayerHttp::Start() {
    m_state = kStateConnect;
    m_sentBytes = 0;
    m_received = 0;
    m_bodyReceived = 0;
    m_statusCode = -1;
    m_statusText.clear();
    m_headers.clear();
    m_connection->Start();
}

// The response is not dropped here: after a failure in mid-body GetResponse still points to the
// part that arrived, with zeros behind it, and GetResponseLength gives the announced length. Check
// IsError before using either.
void BKXPlayerHttp::Fail(const char* why) {
    XP_API_LOG("%s", why);
    m_state = kStateError;
    m_connection->Close();
}

// kStateDone lasts until the next UpdateRequest, which moves on to idle; IsBusy stays true until
// then.
void BKXPlayerHttp::Finish() {
    XP_API_LOG("BKXPlayerHttp: content received, %d bytes\n", m_responseLength);
    m_state = kStateDone;
    m_connection->Close();
}

void BKXPlayerHttp::UpdateRequest() {
    switch (m_state) {
    case kStateConnect:
        if (m_host.empty()) {
            m_state = kStateError;
            return;
        }
        if (m_connection->ConnectStep(m_host.c_str(), m_port) != 0) {
            m_state = kStateSend;
        }
        // Tested after the step above, so an error wins even when ConnectStep has just moved the
        // state to sending.
        if (m_connection->HasError()) {
            Fail("BKXPlayerHttp::UpdateRequest connection error!\n");
        }
        return;
    case kStateSend: {
        const int total = GetSendDataLength();
        // Send may take part of the text: after 300 of 1000 bytes the next call offers the 700
        // from offset 300. The request text must therefore not change while it is being sent.
        const int sent = m_connection->Send(GetSendData() + m_sentBytes, total - m_sentBytes);
        if (sent > 0) {
            m_sentBytes += sent;
        }
        if (m_connection->HasError() || m_connection->socket()->HasError()) {
            Fail("BKXPlayerHttp::UpdateRequest send error!\n");
            return;
        }
        if (m_sentBytes >= total) {
            m_state = kStateReceiveHeader;
            m_received = 0;
            m_responseLength = 0;
        }
        return;
    }
    case kStateReceiveHeader:
        ReceiveHeader();
        return;
    case kStateReceiveBody:
        ReceiveBody();
        return;
    case kStateDone:
        m_state = kStateIdle;
        return;
    default:
        return;
    }
}

void BKXPlayerHttp::ReceiveHeader() {
    if (m_received == 0) {
        std::memset(m_receiveBuffer, 0, sizeof m_receiveBuffer);
    }
    // One byte is held back so that the cleared buffer stays zero-terminated, which limits header
    // and first body bytes together to 11263.
    const int room = kReceiveBytes - 1 - m_received;
    if (room <= 0) {
        Fail("BKXPlayerHttp::UpdateRequest reply header too large!\n");
        return;
    }
    m_lastRead = m_connection->Recv(m_receiveBuffer + m_received, room);
    // Nothing read and no error means that no data is there yet; the state stays and the next
    // update tries again.
    if (m_lastRead < 1) {
        if (m_connection->HasError()) {
            Fail("BKXPlayerHttp::UpdateRequest connection closed before the reply!\n");
        }
        return;
    }
    m_received += m_lastRead;
    XP_API_LOG("BKXPlayerHttpReceive: %d bytes\n", m_lastRead);
    // Searches everything received so far, not just the last read, because the blank line can be
    // split between two reads.
    if (std::string_view(m_receiveBuffer, static_cast<size_t>(m_received)).find("\r\n\r\n") ==
        std::string_view::npos) {
        return;
    }
    int major = 0;
    int minor = 0;
    long long contentLength = 0;
    std::string body;
    const int headerLength = Xhttp::HttpParseResponse(m_receiveBuffer, m_received, major, minor, m_statusCode,
                                                      m_statusText, m_headers, contentLength, body);
    if (headerLength < 0) {
        Fail("BKXPlayerHttp::UpdateRequest parse http response error!\n");
        return;
    }
    // Looked up by name because contentLength starts at 0, and a zero alone would not tell a
    // missing header from an empty body.
    const bool announced = m_headers.find(std::string_view("Content-Length")) != m_headers.end();
    // The read that completes the header may already carry body bytes: 500 received with a
    // 200-byte header leaves 300, and a Content-Length of 1000 then leaves 700 for ReceiveBody.
    m_bodyReceived = m_received - headerLength;
    if (!announced && m_bodyReceived > 0) {
        Fail("BKXPlayerHttp::UpdateRequest reply body without Content-Length!\n");
        return;
    }
    // Checked as a 64-bit value, before the cast to 32 bits and the allocation that rely on it.
    if (contentLength < 0 || contentLength > http_reply::kMaxBodyBytes) {
        Fail("BKXPlayerHttp::UpdateRequest bad Content-Length!\n");
        return;
    }
    m_responseLength = static_cast<int32_t>(contentLength);
    if (m_responseLength >= 1) {
        AllocResponse(m_responseLength);
        CopyResponse(m_receiveBuffer + headerLength, 0, m_bodyReceived);
    }
    // Bytes past the announced length are not part of the reply.
    m_bodyReceived = std::min(m_bodyReceived, m_responseLength);
    if (m_bodyReceived == m_responseLength) {
        Finish();
    } else {
        XP_API_LOG("BKXPlayerHttp: continue receive\n");
        m_state = kStateReceiveBody;
    }
}

void BKXPlayerHttp::ReceiveBody() {
    // Never asks for more than the body still lacks, so bytes past the announced length are not
    // read. The buffer is reused from its start: a body of 20000 bytes with none yet received
    // takes at least two reads, of up to 11264 and then 8736.
    const int wanted = std::min(kReceiveBytes, m_responseLength - m_bodyReceived);
    m_lastRead = m_connection->Recv(m_receiveBuffer, wanted);
    if (m_lastRead < 1) {
        if (m_connection->HasError()) {
            Fail("BKXPlayerHttp::UpdateRequest connection closed in mid-body!\n");
        }
        return;
    }
    XP_API_LOG("BKXPlayerHttpReceiveing: %d bytes\n", m_lastRead);
    CopyResponse(m_receiveBuffer, m_bodyReceived, m_lastRead);
    m_bodyReceived += m_lastRead;
    if (m_bodyReceived >= m_responseLength) {
        Finish();
    }
}

void BKXPlayerHttp::Cancel() {
    if (m_connection != nullptr) {
        m_connection->Stop();
        m_connection->Close();
    }
    // Frees the POST text, which can hold a whole uploaded file.
    m_postRequest.clear();
    m_response.reset();
    m_responseLength = 0;
}

// Looks in the headers of the last parsed reply, which Start clears. out keeps its old value when
// the answer is false.
bool BKXPlayerHttp::GetHeader(const char* name, std::string& out) const {
    if (name == nullptr) {
        return false;
    }
    const auto found = m_headers.find(std::string_view(name));
    if (found == m_headers.end()) {
        return false;
    }
    out = found->second;
    return true;
}

int BKXPlayerHttp::GetSendPercentage() const {
    return m_connection == nullptr ? 0 : m_connection->GetSendPercentage();
}

// Built from the stored length, so a GET refused as too long gives an empty string.
std::string BKXPlayerHttp::requestText() const {
    return m_sentByPost ? m_postRequest : std::string(m_requestBuffer, static_cast<size_t>(m_requestLength));
}
