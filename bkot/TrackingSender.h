#pragma once

#include <cstdint>
#include <memory>
#include <string>

class BKXPlayerHttp;

namespace bkot {

// Posts one request at a time to the tracking server over plain HTTP: a JSON body to the server's root
// ("/") or to the identity endpoint, with the absolute URL as the request target. Each request gets a
// fresh client and at most kTimeoutMs of the caller's time; the reply goes to the callback once.
class TrackingSender {
public:
    // The reply body (null when none came), whether it is a success, and the reply's HTTP status (0 when
    // none came).
    using Callback = void (*)(const char* reply, bool ok, int32_t httpStatus, void* context);

    static constexpr int32_t kTimeoutMs = 30000;
    static constexpr const char* kIdentityPath = "/get_last_sent_package_id.php";
    static constexpr const char* kPackagePath = "/";

    TrackingSender(Callback callback, void* context);
    ~TrackingSender();
    TrackingSender(const TrackingSender&) = delete;
    TrackingSender& operator=(const TrackingSender&) = delete;

    // The server: a host name, optionally ":port". Empty: no client, and every request fails at once.
    void SetServer(const std::string& host);
    // Starts a request; without a client the callback hears of the failure at once.
    void Send(bool identityRequest, const std::string& body);
    // Pumps the request in flight with the caller's elapsed milliseconds; the callback runs when it ends
    // (a reply, a failure, or kTimeoutMs without either).
    void Poll(int32_t elapsedMs);

    bool HasServer() const { return m_client != nullptr; }
    bool IsDone() const { return m_done; }
    // The request target last used, "http://host/...".
    const std::string& GetUrl() const { return m_url; }

private:
    void Finish(const char* reply, bool ok, int32_t httpStatus);
    void MakeClient();

    std::unique_ptr<BKXPlayerHttp> m_client;
    void* m_context = nullptr;
    Callback m_callback = nullptr;
    bool m_done = true;
    std::string m_host;
    std::string m_body;
    std::string m_url;
    int32_t m_waitedMs = 0;
};

} // namespace bkot
