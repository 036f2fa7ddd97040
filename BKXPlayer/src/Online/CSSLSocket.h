#pragma once

#include "BKXPlayer/src/Online/CIPhoneSocket.h"
#include "platform/net/TlsClientSession.h"

// The library's TLS socket: a plain socket does the TCP work, then a verified TLS session runs over its
// descriptor. The handshake is stepped once a frame by ConnectBySSL and given up after 30000 ms; a
// certificate that does not chain to the trust anchors or does not name the server is refused.
class CSSLSocket : public BKXPlayerSocket {
public:
    static constexpr int64_t kHandshakeTimeoutMs = 30000;
    // Send logs a warning above this size.
    static constexpr int kMaxPacketSize = 4095;

    CSSLSocket(const char* serverName, int port, BKXPlayerSocketObserver* observer);
    ~CSSLSocket() override;

    void Start() override;
    bool HasError() const override;
    std::shared_ptr<const HostEntry> GetHostByName(const char* name) override { return m_inner->GetHostByName(name); }
    int GetHostAddress(char (&out)[16], const char* name) override { return m_inner->GetHostAddress(out, name); }
    int CreateSocket() override;
    int GetLastError() const override { return m_inner->GetLastError(); }
    int SetNonBlocking() override { return m_inner->SetNonBlocking(); }
    int Connect() override;
    int ConnectByName(const char* name, int port) override;
    int CloseSocket() override;
    int Select(int mode) override;
    int Send(const char* data, int length) override;
    int Recv(char* buffer, int size) override;
    bool IsSelected() const override { return m_inner->IsSelected(); }
    std::unique_ptr<BKXPlayerSocket> Accept() override { return m_inner->Accept(); }
    int Bind(const char* address, int port) override { return m_inner->Bind(address, port); }
    int SendTo(const char* data, int length, const char* address, int port) override {
        return m_inner->SendTo(data, length, address, port);
    }
    int RecvFrom(char* buffer, int size) override { return m_inner->RecvFrom(buffer, size); }
    int RecvFromUnkownIP(char* buffer, int size, std::string& address, int& port) override {
        return m_inner->RecvFromUnkownIP(buffer, size, address, port);
    }
    int Listen(int backlog) override { return m_inner->Listen(backlog); }
    int ConnectTo(const char* address, int port) override;
    int CreateTCPSocket() override { return m_inner->CreateTCPSocket(); }
    int CreateUDPSocket() override { return m_inner->CreateUDPSocket(); }
    int CreateICMPSocket() override { return m_inner->CreateICMPSocket(); }
    int GetLocalPort() override { return m_inner->GetLocalPort(); }
    int SetBroadcast() override { return m_inner->SetBroadcast(); }
    int SendBroadcast(const char* data, int length, int port) override {
        return m_inner->SendBroadcast(data, length, port);
    }
    // One step of the TLS set-up and handshake: 1 when the session is up, else 0 (HasError tells a failure).
    virtual int ConnectBySSL();

    // A tunnel's transport: the TCP connect to a proxy, then the clear bytes of the tunnel's set-up. The
    // handshake that follows (ConnectBySSL) still verifies the server name given at construction.
    int ConnectTransportByName(const char* name, int port);
    int SelectClear(int mode) { return m_inner->Select(mode); }
    int SendClear(const char* data, int length) { return m_inner->Send(data, length); }
    int RecvClear(char* buffer, int size) { return m_inner->Recv(buffer, size); }
    bool secured() const { return m_secured; }
    void SetConnectPhase(int32_t phase) override {
        m_connectPhase = phase;
        m_inner->SetConnectPhase(phase);
    }

    bool failed() const { return m_failed; }
    bool connected() const { return m_connected; }

private:
    // Completes the TCP connect through the inner socket's result, then the handshake.
    int AfterTcpConnect(int tcpResult);
    void Fail();

    std::unique_ptr<CIPhoneSocket> m_inner;
    bool m_connected = false;
    platform::net::TlsClientSession m_session;
    bool m_handshaking = false;
    bool m_secured = false;
    int64_t m_handshakeStart = 0;
    bool m_failed = false;
};
