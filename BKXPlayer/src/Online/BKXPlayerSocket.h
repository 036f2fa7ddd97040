#pragma once

#include "BKXPlayer/src/Online/SockUtility.h"

#include <cstdint>
#include <memory>
#include <string>

class BKXPlayerSocketObserver;

// The library's non-blocking socket: Run, called once a frame, resolves the server's name, connects,
// sends the observer's request and collects one HTTP-framed reply (by Content-Length, else de-chunked
// when the header says chunked, else up to the close), reporting to the observer. Header and body are
// bounded; a reply that breaks its bounds or its framing, or ends before its announced length, fails.
// No step blocks the frame.
class BKXPlayerSocket {
public:
    // Run states.
    enum : int32_t {
        kStateIdle = 0,
        kStateResolve = 1,
        kStateConnect = 2,
        kStateSend = 3,
        kStateReceive = 4,
        kStateClose = 5,
        kStateFinished = 6,
        kStateError = 7,
        kStateStopped = 8,
    };
    // Connect phases.
    enum : int32_t { kPhaseNone = 0, kPhaseConnecting = 1, kPhaseConnected = 2, kPhaseFailed = 3 };
    static constexpr int kChunkSize = 2048;
    static constexpr int64_t kResolveTimeoutMs = 10000;
    static constexpr int64_t kConnectTimeoutMs = 30000;
    static constexpr int kKindStream = 1;
    static constexpr int kKindDatagram = 2;

    BKXPlayerSocket(const char* serverName, int port, BKXPlayerSocketObserver* observer);
    virtual ~BKXPlayerSocket();
    BKXPlayerSocket(const BKXPlayerSocket&) = delete;
    BKXPlayerSocket& operator=(const BKXPlayerSocket&) = delete;

    virtual void Start();
    virtual void Run();
    virtual void Stop();
    virtual bool IsBusy() const;
    virtual bool HasError() const;
    virtual std::shared_ptr<const HostEntry> GetHostByName(const char* name) = 0;
    virtual int GetHostAddress(char (&out)[16], const char* name) = 0;
    virtual int CreateSocket() = 0;
    virtual int GetLastError() const = 0;
    virtual int SetNonBlocking() = 0;
    virtual int Connect() = 0;
    virtual int ConnectByName(const char* name, int port) = 0;
    virtual int CloseSocket() = 0;
    virtual int Select(int mode) = 0;
    virtual int Send(const char* data, int length) = 0;
    virtual int Recv(char* buffer, int size) = 0;
    virtual bool IsSelected() const = 0;
    virtual std::unique_ptr<BKXPlayerSocket> Accept() = 0;
    virtual int Bind(const char* address, int port) = 0;
    virtual int SendTo(const char* data, int length, const char* address, int port) = 0;
    // A waiting datagram, or -1 at once when none is (the error EAGAIN): these reads never block.
    virtual int RecvFrom(char* buffer, int size) = 0;
    virtual int RecvFromUnkownIP(char* buffer, int size, std::string& address, int& port) = 0;
    virtual int Listen(int backlog) = 0;
    virtual int ConnectTo(const char* address, int port) = 0;
    virtual int CreateTCPSocket() = 0;
    virtual int CreateUDPSocket() = 0;
    virtual int CreateICMPSocket() = 0;
    virtual int GetLocalPort() = 0;
    virtual int SetBroadcast() = 0;
    virtual int SendBroadcast(const char* data, int length, int port) = 0;

    // Sets the connect phase (kPhaseNone forces a fresh connect on the next ConnectByName).
    virtual void SetConnectPhase(int32_t phase) { m_connectPhase = phase; }

    int32_t state() const { return m_state; }
    int32_t connectPhase() const { return m_connectPhase; }
    int descriptor() const { return m_descriptor; }
    int port() const { return m_port; }
    const std::string& serverName() const { return m_serverName; }
    int32_t percent() const { return m_percent; }
    int kind() const { return m_kind; }
    const std::string& peerAddress() const { return m_peerAddress; }
    int peerPort() const { return m_peerPort; }

protected:
    // Fails the exchange: closes the descriptor and enters the error state.
    void FailRun();

    int32_t m_state = kStateIdle;
    int m_descriptor = -1;
    std::shared_ptr<const HostEntry> m_hostEntry;
    int m_port = 0;
    std::string m_serverName;
    BKXPlayerSocketObserver* m_observer = nullptr;
    char m_chunk[kChunkSize] = {};
    int m_chunkCount = 0;
    int m_kind = 0;
    std::string m_peerAddress;
    int m_peerPort = 0;
    std::string m_receivedText;
    bool m_lengthKnown = false;
    bool m_awaitingHeader = false;
    bool m_chunked = false;
    int64_t m_contentLength = 0;
    int m_sent = 0;
    int32_t m_percent = 0;
    int64_t m_sendStart = 0;
    int64_t m_receiveStart = 0;
    int32_t m_connectPhase = kPhaseNone;
    int64_t m_connectStart = 0;
    int64_t m_resolveStart = 0;
    bool m_selected = false;

private:
    void RunResolve();
    void RunConnect();
    void RunSend();
    void RunReceive();
    // Handles the bytes of one receive; false when the reply broke a bound or its framing.
    bool TakeReceived(int count);
    void FinishReply();
};
