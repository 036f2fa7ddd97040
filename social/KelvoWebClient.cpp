/*
 * Sends one HTTP request at a time through a TLS socket and keeps the reply's text. The send
 * methods build the whole request and hand it to Start; the caller then keeps calling Run, and the
 * reply comes back through OnReceiveComplete.
 */
#include "social/KelvoWebClient.h"

#include "BKXPlayer/src/Online/XPApi.h"

#include <cstdlib>

namespace kelvo {

namespace {

constexpr int kDefaultPort = 443;

// The port after a ':' in "host:port", else 443; an out-of-range port gives 443 as well.
int PortOf(const std::string& hostAndPort, std::string& host) {
    // "host:8443" gives "host" and 8443. Without a colon substr takes the whole text, and "host:"
    // or "host:70000" falls back to 443.
    const std::size_t colon = hostAndPort.rfind(':');
    host = hostAndPort.substr(0, colon);
    if (colon == std::string::npos) {
        return kDefaultPort;
    }
    const long port = std::strtol(hostAndPort.c_str() + colon + 1, nullptr, 10);
    return port > 0 && port <= 65535 ? static_cast<int>(port) : kDefaultPort;
}

} // namespace

BKXPlayerHttp::BKXPlayerHttp(const std::string& hostAndPort) : m_host(hostAndPort) {
    std::string name;
    const int port = PortOf(hostAndPort, name);
    m_socket = std::make_unique<::CSSLSocket>(name.c_str(), port, this);
}

BKXPlayerHttp::~BKXPlayerHttp() {
    // m_request and m_response are declared after m_socket and so are destroyed before it;
    // stopping here ends the exchange while the strings it uses still exist.
    m_socket->Stop();
}

bool BKXPlayerHttp::Start(std::string request) {
    // The request is stored before the socket starts because GetSendData hands out a pointer into
    // m_request, which must stay unchanged while it is being sent.
    m_request = std::move(request);
    m_response.clear();
    m_socket->Start();
    return true;
}

bool BKXPlayerHttp::SendByGet(const std::string& url, const std::string& query) {
    XP_API_LOG("BKXPlayerHttp::sendByGet()\n");
    if (url.empty() || m_host.empty()) {
        XP_API_LOG("BKXPlayerHttp::sendByGet() invalid parameters\n");
        return false;
    }
    return Start("GET " + url + "?" + query + " HTTP/1.1\r\nHost: " + m_host + "\r\n\r\n");
}

bool BKXPlayerHttp::SendByPost(const std::string& url, const std::string& body) {
    XP_API_LOG("BKXPlayerHttp::sendByPost()\n");
    if (url.empty() || m_host.empty()) {
        XP_API_LOG("BKXPlayerHttp::sendByPost() invalid parameters\n");
        return false;
    }
    return Start("POST " + url + " HTTP/1.1\r\nHost: " + m_host +
                 "\r\nContent-type: application/x-www-form-urlencoded\r\nContent-length: " +
                 std::to_string(body.size()) + "\r\n\r\n" + body);
}

void BKXPlayerHttp::Run() {
    if (m_socket->IsBusy()) {
        m_socket->Run();
    }
}

void BKXPlayerHttp::Cancel() {
    m_socket->Stop();
}

bool BKXPlayerHttp::IsBusy() const {
    return m_socket->IsBusy();
}

bool BKXPlayerHttp::HasFailed() const {
    return m_socket->state() == ::BKXPlayerSocket::kStateError;
}

void BKXPlayerHttp::OnReceiveComplete(const char* text, int length) {
    m_response.assign(text != nullptr && length > 0 ? std::string(text, static_cast<std::size_t>(length)) : "");
}

} // namespace kelvo
