#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace BKBaseLib {

// The socket a connection holds. ConnectByName is polled: connect state 0 (not started) to 1 (connect
// issued) to 2 (connected) or 3 (failed); it answers true once, in the step that completes the connect.
class BKXSockImp {
public:
    enum : int32_t { kNotStarted = 0, kConnecting = 1, kConnected = 2, kFailed = 3 };
    enum : int32_t { kTypeTcp = 0, kTypeUdp = 2 };

    virtual ~BKXSockImp() = default;

    virtual bool CreateSocket(int32_t type) = 0;
    virtual bool ConnectByName(const char* host, uint16_t port) = 0;
    // Always true.
    virtual bool Close() = 0;
    // A zero-wait readiness test (mode 0 readable, 1 writable): 1, 0 or -1.
    virtual int Select(int mode) = 0;
    virtual int Send(const char* data, int length) = 0;
    virtual int Recv(char* buffer, int length, int flags) = 0;
    virtual int Bind(const char* address, int port) = 0;
    virtual int SendTo(const char* data, int length, const char* address, int port) = 0;
    // The sender's dotted address and port come back in the outputs.
    virtual int RecvFrom(char* buffer, int length, std::string& address, int& port) = 0;
    virtual int GetLastError() const = 0;

    virtual int32_t GetConnectState() const = 0;
    // Back to 0 for a new connect on the same object (the session's start).
    virtual void ResetConnectState() = 0;
    // Ends the connect as failed (a refused TLS handshake on top of the connected socket).
    virtual void MarkConnectFailed() = 0;
    virtual int descriptor() const = 0;
    int32_t socketType() const { return m_socketType; }

protected:
    int32_t m_socketType = -1;
};

class BKXSockImpFactory {
public:
    static std::unique_ptr<BKXSockImp> GetSockImp();
};

} // namespace BKBaseLib
