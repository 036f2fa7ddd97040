#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXConnect.h"
#include "platform/net/TlsClientSession.h"

#include <memory>

namespace BKBaseLib {

// The connection over TCP, plain or over TLS. The TLS handshake is stepped on each Connect poll (no
// thread waits on it) within 30000 ms; the server's chain is checked against the program's trust
// anchors and its name (or IP address) against the certificate, with the name sent as SNI. A server
// that fails the check is refused whatever the certificate check switch says (with the switch at 0 its
// certificate is logged too), and the connection then reports state 3 until the next CreateSocket.
class BKXTcpConnect : public BKXConnect {
public:
    static constexpr int64_t kHandshakeTimeoutMs = 30000;

    BKXTcpConnect(const char* host, int port);
    BKXTcpConnect() : BKXTcpConnect(nullptr, 0) {}
    ~BKXTcpConnect() override;

    // A null one changes nothing.
    void SetSockImp(std::unique_ptr<BKXSockImp> sock);

    int CreateSocket() override;
    void CloseSocket() override;
    int Connect() override;
    int SendData() override;
    int RecvData(const char*& data) override;
    int32_t GetNonBlockConnectState() const override;

    // Reads the trust anchors once per socket (the next CreateSocket reads them again); 1 when they were
    // read now or before, 0 when the file cannot be read.
    int LoadCAFromBuffer();
    int caLoadCount() const { return m_caLoadCount; }

private:
    int ConnectBySSL();
    void RefuseTls(const char* reason);

    std::unique_ptr<platform::net::TlsClientSession> m_tls;
    int64_t m_handshakeStart = 0;
    bool m_certificateRejected = false;
    bool m_connectStarted = false;
    bool m_caLoaded = false;
    int m_caLoadCount = 0;
};

} // namespace BKBaseLib
