#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXSockImp.h"
#include "BKOnline/BKBaseLib/src/BaseLib/ByteBuffer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace BKBaseLib {

// One connection as the session sees it: host and port, the socket, a receive buffer and the pending
// send with its progress. Every call is non-blocking and polled from the transport's thread.
class BKXConnect {
public:
    static constexpr size_t kReceiveBytes = 102400;
    static constexpr size_t kSendBytes = 65535;

    // A null host or a port outside 0 to 65,535 leaves the connection without host and with port 0.
    BKXConnect(const char* host, int port);
    virtual ~BKXConnect();
    BKXConnect(const BKXConnect&) = delete;
    BKXConnect& operator=(const BKXConnect&) = delete;

    // 1 when the socket was made.
    virtual int CreateSocket() = 0;
    virtual void CloseSocket();
    // 1 once the connection is usable, 0 while it is not (yet).
    virtual int Connect() { return 1; }
    // Sends what it can of the pending bytes: their count, -2 when the socket would block (the offset
    // kept), -1 on a failure (the pending send dropped).
    virtual int SendData() = 0;
    // One read into the receive buffer: the count (data points at the buffer), 0 when the peer closed,
    // -2 when nothing could be read yet, -1 on a failure (data null then).
    virtual int RecvData(const char*& data) = 0;
    // 0 not started, 1 connecting, 2 connected, 3 failed.
    virtual int32_t GetNonBlockConnectState() const;

    // Ignored for a null host or a port outside 0 to 65,535; a host that differs (case aside) is taken.
    void SetConnectAddr(const char* host, int port);
    void SetUseSSL(int32_t useSSL) { m_useSSL = useSSL; }
    // The buffer's stored bytes become the pending send (at most 65,535); 0.
    int SetSendBuffer(const ByteBuffer& buffer);
    // 0 the peer ended the stream (-3), 1 a failure (-1), 2 would block (-2); the log line says which.
    int HandleError(int kind);

    bool hasHost() const { return m_hasHost; }
    const std::string& host() const { return m_host; }
    uint16_t port() const { return m_port; }
    uint16_t sendTotal() const { return m_sendTotal; }
    uint16_t sendRemaining() const { return m_sendRemaining; }
    bool isSendComplete() const { return m_sendComplete; }
    int64_t lastSendTime() const { return m_lastSendTime; }
    int32_t useSSL() const { return m_useSSL; }
    BKXSockImp* sockImp() const { return m_sock.get(); }

protected:
    void DropPendingSend();

    std::string m_host;
    bool m_hasHost = false;
    uint16_t m_port = 0;
    std::unique_ptr<BKXSockImp> m_sock;
    std::vector<char> m_receive = std::vector<char>(kReceiveBytes, '\0');
    uint16_t m_sendTotal = 0;
    uint16_t m_sendRemaining = 0;
    std::vector<char> m_send = std::vector<char>(kSendBytes, '\0');
    bool m_sendComplete = true;
    int64_t m_lastSendTime = 0;
    int32_t m_useSSL = 0;
};

} // namespace BKBaseLib
