#pragma once

#include "BKXPlayer/src/Online/BKXPlayerSocket.h"

#include <cstdint>
#include <memory>
#include <string>

class BKXPlayerSocketObserver;
class CSSLSocket;

// One connection of the library: its socket (plain, or TLS when secure) connected straight to the server,
// or, when ProxySettings say so, to the proxy and through a CONNECT tunnel, authenticated with Basic or
// NTLM credentials as the proxy demands. A TLS connection runs its handshake with the server through the
// established tunnel. Callers pump ConnectStep every frame until it returns nonzero, then Send and Recv.
class BKXProxy {
public:
    enum : int32_t { kAuthNone = 1, kAuthBasic = 2, kAuthNtlm = 3 };
    enum : int32_t { kTunnelRequest = 1, kTunnelNegotiate = 2, kTunnelChallenged = 3, kTunnelEstablished = 4 };
    enum : int32_t { kPhaseConnecting = 1, kPhaseNegotiating = 2, kPhaseReady = 3 };
    static constexpr int kBufferBytes = 4096;
    static constexpr int kAuthorizationBytes = 512;

    BKXProxy(const char* host, int port, BKXPlayerSocketObserver* observer, bool secure);
    ~BKXProxy();
    BKXProxy(const BKXProxy&) = delete;
    BKXProxy& operator=(const BKXProxy&) = delete;

    int Start();
    // One step of connecting; nonzero once the connection is usable.
    int ConnectStep(const char* host, int port);
    // -1 when the socket is not ready (nothing moved), else the socket's result.
    int Send(const char* data, int length);
    int Recv(char* buffer, int size);
    // Whether a receive found the peer gone (closed, or a failed read) since the last Start.
    bool PeerClosed() const { return m_peerClosed; }
    void Close();
    int Select(int mode);
    bool IsSelected() const;
    int GetSendPercentage() const;
    bool HasError() const;
    void Stop();
    int32_t GetPhase() const { return m_phase; }
    void SetConnectPhase(int32_t phase);

    int32_t authScheme() const { return m_authScheme; }
    int32_t tunnelState() const { return m_tunnelState; }
    BKXPlayerSocket* socket() const { return m_socket.get(); }

private:
    int ConnectThroughProxy();
    int SendHttpTunnelRequest();
    // Appends one receive to the proxy's reply (or drains the body of one already handled); whether
    // anything arrived.
    bool RecvTunnelResponse();
    // 1 or more when a whole reply was handled, 0 while it is incomplete, -1 when authentication failed.
    int ParseHttpTunnelRequest();
    int WriteAuthorization(char* at, int capacity);
    void Restart();
    int TunnelSend(const char* data, int length);
    int TunnelRecv(char* buffer, int size);

    int32_t m_authScheme = kAuthNone;
    std::string m_host;
    int32_t m_port = 0;
    std::unique_ptr<BKXPlayerSocket> m_socket;
    CSSLSocket* m_tls = nullptr;
    BKXPlayerSocketObserver* m_observer = nullptr;
    int32_t m_tunnelState = kTunnelRequest;
    int32_t m_phase = kPhaseConnecting;
    bool m_awaitingResponse = false;
    bool m_peerClosed = false;
    uint8_t m_serverChallenge[8] = {};
    char m_sendBuffer[kBufferBytes] = {};
    char m_receiveBuffer[kBufferBytes] = {};
    int32_t m_receivedCount = 0;
    int32_t m_contentLength = 0;
    // Body bytes of a handled reply still to be read and dropped.
    int64_t m_drainRemaining = 0;
};
