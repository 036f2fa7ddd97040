#pragma once

#include "BKXPlayer/src/Online/BKXPlayerSocket.h"

// The library's socket on BSD sockets over IPv4: TCP, UDP, ICMP datagrams, broadcast, listen and accept.
class CIPhoneSocket : public BKXPlayerSocket {
public:
    // Bind tries this many successive ports before it gives up.
    static constexpr int kBindAttempts = 64;

    CIPhoneSocket(const char* serverName, int port, BKXPlayerSocketObserver* observer);
    ~CIPhoneSocket() override;

    std::shared_ptr<const HostEntry> GetHostByName(const char* name) override;
    int GetHostAddress(char (&out)[16], const char* name) override;
    int CreateSocket() override;
    int GetLastError() const override;
    int SetNonBlocking() override;
    int Connect() override;
    int ConnectByName(const char* name, int port) override;
    int CloseSocket() override;
    int Select(int mode) override;
    int Send(const char* data, int length) override;
    int Recv(char* buffer, int size) override;
    bool IsSelected() const override;
    std::unique_ptr<BKXPlayerSocket> Accept() override;
    int Bind(const char* address, int port) override;
    int SendTo(const char* data, int length, const char* address, int port) override;
    int RecvFrom(char* buffer, int size) override;
    int RecvFromUnkownIP(char* buffer, int size, std::string& address, int& port) override;
    int Listen(int backlog) override;
    int ConnectTo(const char* address, int port) override;
    int CreateTCPSocket() override;
    int CreateUDPSocket() override;
    int CreateICMPSocket() override;
    // An ICMP socket of the raw kind (needs the privilege that the datagram kind does without).
    virtual int CreateRawICMPSocket();
    int GetLocalPort() override;
    int SetBroadcast() override;
    int SendBroadcast(const char* data, int length, int port) override;

private:
    // Phase 0 starts the connect to the address; phase 1 waits for it (timed unless limit is 0).
    int ConnectToAddress(const in_addr& address, int port, int64_t limitMs, const char* caller);
    int CreateKind(int type, int protocol, int kind);
    int FailConnect();

    in_addr m_connectAddress{};
    int m_connectPort = 0;
    bool m_resolving = false;
};
