#pragma once

#include "BKXPlayer/src/Online/BKXPlayerSocketObserver.h"
#include "BKXPlayer/src/Online/CIPhoneSocket.h"
#include "BKXPlayer/src/Online/CSSLSocket.h"

#include <memory>
#include <string>

// The social client's transport: one HTTP/1.1 request at a time over verified TLS (the online library's
// TLS socket, trusting the program's trust anchors and checking the host name), whose Run resolves the
// host off the frame, connects, sends and collects one reply framed by its Content-Length (matched in
// any letter case). Saves and the account's data travel on it, so it never speaks in the clear.
namespace kelvo {

// The online library's socket serves both builds as it is.
using CIPhoneSocket = ::CIPhoneSocket;
using CIPhoneSocketIPad = ::CIPhoneSocket;

class BKXPlayerHttp final : public ::BKXPlayerSocketObserver {
public:
    // hostAndPort: "host" (port 443) or "host:port"; empty: no service, nothing is sent.
    explicit BKXPlayerHttp(const std::string& hostAndPort);
    ~BKXPlayerHttp() override;
    BKXPlayerHttp(const BKXPlayerHttp&) = delete;
    BKXPlayerHttp& operator=(const BKXPlayerHttp&) = delete;

    // The request line carries the whole address (absolute form); Host is the address's host part.
    // False, nothing sent, without an address.
    bool SendByGet(const std::string& url, const std::string& query);
    bool SendByPost(const std::string& url, const std::string& body);
    // One step of the exchange.
    void Run();
    // Stops the exchange in flight (the socket closes).
    void Cancel();
    bool IsBusy() const;
    bool HasFailed() const;
    // The body of the last complete reply; empty before one.
    const std::string& response() const { return m_response; }
    const std::string& request() const { return m_request; }

    const char* GetSendData() override { return m_request.data(); }
    int GetSendDataLength() override { return static_cast<int>(m_request.size()); }
    void OnReceiveComplete(const char* text, int length) override;
    void OnReceiveProgress(int) override {}

private:
    bool Start(std::string request);

    std::string m_host;
    std::unique_ptr<::BKXPlayerSocket> m_socket;
    std::string m_request;
    std::string m_response;
};

using BKXPlayerHttpIPad = BKXPlayerHttp;

} // namespace kelvo
