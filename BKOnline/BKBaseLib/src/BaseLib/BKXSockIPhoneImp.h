#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXSockImp.h"
#include "BKXPlayer/src/Online/CIPhoneSocket.h"

namespace BKBaseLib {

// The socket on BSD sockets over IPv4. It runs on the lobby library's socket, so both libraries share
// one non-blocking connect, one host-name cache and its look-up thread (off the frame, at most one
// thread start per 2000 ms, least recently used name out when full): a name is resolved within
// 10000 ms and a connect completes within 30000 ms, else the connect state becomes 3. The connected
// socket is used behind zero-wait Selects.
class BKXSockIPhoneImp : public BKXSockImp {
public:
    static constexpr size_t kMaxHostName = 1024;

    BKXSockIPhoneImp();
    ~BKXSockIPhoneImp() override;

    bool CreateSocket(int32_t type) override;
    bool ConnectByName(const char* host, uint16_t port) override;
    bool Close() override;
    int Select(int mode) override;
    int Send(const char* data, int length) override;
    int Recv(char* buffer, int length, int flags) override;
    int Bind(const char* address, int port) override;
    int SendTo(const char* data, int length, const char* address, int port) override;
    int RecvFrom(char* buffer, int length, std::string& address, int& port) override;
    int GetLastError() const override { return m_socket.GetLastError(); }

    int32_t GetConnectState() const override { return m_socket.connectPhase(); }
    void ResetConnectState() override { m_socket.SetConnectPhase(kNotStarted); }
    void MarkConnectFailed() override { m_socket.SetConnectPhase(kFailed); }
    int descriptor() const override { return m_socket.descriptor(); }

private:
    CIPhoneSocket m_socket;
    int64_t m_invalidNameSince = -1;
};

} // namespace BKBaseLib
