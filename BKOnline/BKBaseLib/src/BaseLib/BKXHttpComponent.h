#pragma once

#include "BKOnline/BKBaseLib/src/BaseLib/BKXHttp.h"
#include "BKOnline/BKBaseLib/src/BaseLib/BKXProxy.h"

#include <cstdint>
#include <memory>
#include <string>

namespace BKBaseLib {

// The HTTP/1.1 client of the back-end services: http or https by the URL's scheme, one connection kept
// to one host and port between requests, one request out at a time, and every outcome one event (a
// reply of any status, an IO error, or a time-out 30,000 ms after sending). A GET sent on a kept
// connection that the server closes before a byte of its reply is sent once more on a new connection,
// as HTTP/1.1 allows for an idempotent request (the server may have closed the idle connection just as
// the request went out); any other request, or a second such close, is a failure. Nothing blocks: the
// owner calls Update each frame, and the proxy's events and this component's run inside it. A listener
// may hand the component's owner to SafePoint::DeleteLater.
class BKXHttpComponent : public BKXHttp {
public:
    // 0 no usable connection, 1 connected and idle, 2 request sent, 3 reply complete and not yet
    // reported, 4 closed by the owner, 5 closed here (the server said close, or a time-out).
    enum : int32_t { kNoConnection = 0, kIdle = 1, kWaiting = 2, kReplied = 3, kClosedByOwner = 4, kClosed = 5 };
    static constexpr int64_t kRequestTimeoutMs = 30000;

    BKXHttpComponent();
    ~BKXHttpComponent() override;

    bool SendByGet(const std::string& url) override;
    bool SendByGet(const std::string& url, const TextMap& parameters) override;
    bool SendByGet(const std::string& url, const TextMap& parameters, const TextMap& headers) override;
    bool SendByPost(const std::string& url, const std::string& body) override;
    bool SendByPost(const std::string& url, const std::string& body, const TextMap& parameters,
                    const TextMap& headers) override;
    void Update() override;
    void Close() override;

    // Parses the URL into the connection (kept when its host and port are the current ones) and the
    // path; false, logged, for a URL it cannot use or a connection it cannot begin.
    bool Initialize(const std::string& url, std::string& path);

    int32_t GetState() const { return m_state; }
    BKXProxy* GetProxy() const { return m_proxy.get(); }

private:
    bool Send(BKXHttpProtocol::Method method, const std::string& url, const std::string& body,
              const TextMap& parameters, const TextMap& headers);
    void ReportResponse();
    void ReportFailure(const char* message, const BKXEvent* source);
    // Stores the request out for a new connection when the retry above applies; true when it did.
    bool RetryOnNewConnection();

    void OnConnectSuccess(EventDispatcher& sender, BKXEvent& event);
    void OnDataRecv(EventDispatcher& sender, BKXEvent& event);
    void OnIoError(EventDispatcher& sender, BKXEvent& event);
    void OnDisconnect(EventDispatcher& sender, BKXEvent& event);

    std::string m_host;
    uint16_t m_port = 0;
    std::string m_requestUrl;
    std::unique_ptr<BKXProxy> m_proxy;
    bool m_waiting = false;
    // A connect is under way; the connection went away since it was made.
    bool m_connecting = false;
    bool m_connectionLost = false;
    // The server closed the kept connection with a request stored: connect again in the next Update.
    bool m_reconnectPending = false;
    int32_t m_state = kNoConnection;
    std::string m_requestText;
    int64_t m_sendTime = 0;
    // The request out is a GET, was sent on a connection that had carried a request before, and has been
    // retried once; bytes of its reply received.
    bool m_idempotent = false;
    bool m_onKeptConnection = false;
    bool m_retried = false;
    int64_t m_replyBytes = 0;
    // Requests sent on the current connection.
    int32_t m_connectionRequests = 0;
};

// A new component for an owner.
std::unique_ptr<BKXHttpComponent> CreateHttpComponent();

} // namespace BKBaseLib
