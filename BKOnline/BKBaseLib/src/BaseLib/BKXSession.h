#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXConnect.h"
#include "BKOnline/BKBaseLib/src/BaseLib/ByteBuffer.h"
#include "BKOnline/BKBaseLib/src/BaseLib/EventDispatcher.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Mutex.h"
#include "BKOnline/BKBaseLib/src/BaseLib/ThreadSafeSwapQueue.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace BKBaseLib {

struct SessionParam {
    enum : int32_t { kTypeTcp = 0, kTypeTls = 1 };

    SessionParam() = default;
    SessionParam(const char* host, uint16_t port, int32_t socketType, int32_t last = 0)
        : host(host == nullptr ? "" : host), hasHost(host != nullptr), port(port), socketType(socketType),
          last(last) {}

    std::string host;
    bool hasHost = false;
    uint16_t port = 0;
    int32_t socketType = kTypeTcp;
    int32_t last = 0;
};

// One connection driven as a polled status machine (0 idle, 1 connecting, 2 connected, 3 error), its
// outcomes sent as session events on itself. The owner enqueues outgoing buffers (the session takes
// them over) from any thread; everything else runs on the thread that calls Update. Update opens a
// SafePoint: a listener may hand the session's owner to SafePoint::DeleteLater.
class BKXSession : public EventDispatcher {
public:
    enum : int32_t { kStatusIdle = 0, kStatusInit = 1, kStatusConnected = 2, kStatusError = 3 };

    explicit BKXSession(const SessionParam& parameters) : m_parameters(parameters) {}
    ~BKXSession() override;

    virtual void Start() {}
    virtual void Stop() {}
    // Runs the current status's handler; false for a session that never got its connection.
    virtual bool Update();

    // Takes the buffer over (null is ignored).
    void Enqueue(std::unique_ptr<ByteBuffer> buffer);
    int32_t GetStatus() const { return m_status.load(std::memory_order_acquire); }
    BKXConnect* GetConnection() const { return m_connection.get(); }
    const SessionParam& GetParameters() const { return m_parameters; }
    // Used by the next Start.
    void SetParameters(const SessionParam& parameters) { m_parameters = parameters; }

protected:
    virtual bool InitConnection() = 0;
    virtual bool handleSend() = 0;
    virtual bool handleRecv() = 0;
    virtual void handleStatusIdle() {}
    virtual void handleStatusInit() {}
    virtual void handleStatusConnected() {}
    // Drops the queued buffers, closes the socket and goes back to idle.
    virtual void handleStatusError();

    void SetStatus(int32_t status);
    void DrainQueues();
    int32_t LastSocketError() const;

    SessionParam m_parameters;
    std::atomic<int32_t> m_status{kStatusIdle};
    Mutex m_statusLock;
    int32_t m_connectionMade = 0;
    std::unique_ptr<BKXConnect> m_connection;
    ThreadSafeSwapQueue<ByteBuffer*> m_sendQueue;
    ThreadSafeSwapQueue<ByteBuffer*> m_receiveQueue;
    bool m_readSwitch = true;
    bool m_writeSwitch = true;
};

class BKXSessionTcp : public BKXSession {
public:
    // Status 0 with a connection, 3 without one (a missing host or port, an unknown socket type).
    explicit BKXSessionTcp(const SessionParam& parameters);
    ~BKXSessionTcp() override;

    // From status 0: connect anew (status 1).
    void Start() override;
    // Drops the queued buffers, closes the socket, status 0.
    void Stop() override { handleStatusError(); }

protected:
    bool InitConnection() override;
    bool handleSend() override;
    bool handleRecv() override;
    void handleStatusInit() override;
    void handleStatusConnected() override;

private:
    // Status 3 and one IO error event with the socket's last error.
    void Fail();
};

} // namespace BKBaseLib
