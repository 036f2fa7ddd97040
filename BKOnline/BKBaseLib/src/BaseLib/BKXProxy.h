#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/EventDispatcher.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace BKBaseLib {

class BKXSessionTcp;

// Proxy settings. Type 0 (or no settings) means a direct connection, the only kind this program makes.
struct ProxyInfo {
    int32_t first = 0;
    std::string host;
    uint16_t port = 0;
    int32_t type = 0;
    std::string text1;
    std::string text2;
    // The next proxy's settings in a chain; not owned.
    const ProxyInfo* next = nullptr;
};

// What a proxy reports: 0 connected, 1 connect failed or socket error, 2 disconnected, 3 proxy
// verification failed, 4 a send completed.
class BKXProxyEvent : public BKXEvent {
public:
    enum : int32_t { kConnected = 0, kFailed = 1, kDisconnected = 2, kVerificationFailed = 3, kSendComplete = 4,
                     kDataReceived = 5 };

    explicit BKXProxyEvent(int32_t type) : BKXEvent(type) {}
    int32_t errorCode = 0;
    std::string description;
    // The lower layer's event that caused this one, and the sending proxy's settings; not owned.
    const BKXEvent* inner = nullptr;
    const ProxyInfo* settings = nullptr;
};

// Code 5: a copy of the received bytes with a zero byte after them.
class BKXProxyEventReceiveData : public BKXProxyEvent {
public:
    BKXProxyEventReceiveData(const char* data, int32_t length);
    // Null when empty; length bytes then a zero byte.
    const char* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    int32_t GetLength() const { return m_length; }

private:
    std::vector<char> m_data;
    int32_t m_length = 0;
};

// The layer between the HTTP component and a session: built for chains, each proxy listening to the
// next one and translating its events.
class BKXProxy : public EventDispatcher {
public:
    BKXProxy(const char* host, uint16_t port, const ProxyInfo* settings, bool useTls);
    ~BKXProxy() override;

    virtual bool BeginConnect();
    virtual bool BeginSend(const char* data, size_t length) = 0;
    virtual void Close() = 0;
    virtual bool Update() { return m_next != nullptr && m_next->Update(); }

    virtual void OnConnectSuccess(EventDispatcher& sender, BKXEvent& event);
    virtual void OnConnectFailed(EventDispatcher& sender, BKXEvent& event);
    virtual void OnDisconnect(EventDispatcher& sender, BKXEvent& event);
    virtual void OnProxyVerificationFailed(EventDispatcher& sender, BKXEvent& event);
    virtual void OnDataRecvSuccess(EventDispatcher& sender, BKXEvent& event);
    virtual void OnDataSendSuccess(EventDispatcher& sender, BKXEvent& event);

    // "[host:port]" for a proxy of a type other than 0 with a host, else "No proxy".
    std::string DescribeProxy() const;
    const std::string& remoteHost() const { return m_host; }
    uint16_t remotePort() const { return m_port; }
    bool usesTls() const { return m_useTls; }

protected:
    void Translate(int32_t code, BKXEvent& event);

    std::string m_host;
    uint16_t m_port = 0;
    ProxyInfo m_settings;
    std::unique_ptr<BKXProxy> m_next;
    bool m_useTls = false;
};

// The direct connection: one session, whose events become proxy events.
class BKXProxyNone : public BKXProxy {
public:
    BKXProxyNone(const char* host, uint16_t port, const ProxyInfo* settings, bool useTls);
    ~BKXProxyNone() override;

    // Makes the session on first use, restarts it on later calls; false when it cannot have a connection.
    bool BeginConnect() override;
    // Queues the bytes (split into sends of at most 65,535); false, logged, before BeginConnect.
    bool BeginSend(const char* data, size_t length) override;
    // Stops the session and keeps it.
    void Close() override;
    bool Update() override;

    BKXSessionTcp* session() const { return m_session.get(); }

private:
    void OnTcpConnectSuccess(EventDispatcher& sender, BKXEvent& event);
    void OnSocketIoError(EventDispatcher& sender, BKXEvent& event);
    void OnSessionDisconnect(EventDispatcher& sender, BKXEvent& event);
    void OnTcpSendComplete(EventDispatcher& sender, BKXEvent& event);
    void OnTcpDataRecv(EventDispatcher& sender, BKXEvent& event);

    std::unique_ptr<BKXSessionTcp> m_session;
};

// A proxy for the host (the caller owns it): direct without settings or with type 0, else none.
std::unique_ptr<BKXProxy> CreateProxyWithInfo(const char* host, uint16_t port, const ProxyInfo* settings,
                                              bool useTls);
// The same with the process-wide settings (none in this program).
std::unique_ptr<BKXProxy> CreateProxy(const char* host, uint16_t port, bool useTls);

} // namespace BKBaseLib
