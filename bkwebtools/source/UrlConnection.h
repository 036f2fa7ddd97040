#pragma once

#include "bkwebtools/source/RefCounted.h"
#include "bkwebtools/source/UrlConnectionSettings.h"

#include <atomic>

namespace bkwt {

class UrlRequest;
class UrlResponse;
struct UrlTransfer;

// Hears the end of a connection's transfer, on the connection's worker thread. A cancelled transfer
// calls neither.
class UrlConnectionListener {
public:
    virtual ~UrlConnectionListener() = default;
    virtual void OnSuccess(UrlResponse* response) = 0;
    virtual void OnError(UrlResponse* response, int error) = 0;
};

// Sends one request at a time with libcurl's easy interface on a worker thread of its own
// ("UrlConnectionThread"); the caller polls GetState and never blocks. Made by
// BkWebTools::CreateUrlConnection, deleted by the library thread once released and not running.
class UrlConnection : public RefCounted {
public:
    enum State : int { kIdle = 0, kAttached = 1, kRunning = 2, kFailed = 3 };
    enum Error : int {
        kNoError = 0,
        kStartFailed = 1,
        kUnsupportedProtocol = 2,
        kMalformedUrl = 3,
        kTooManyRedirects = 4,
        kCouldNotResolveHost = 5,
        kCouldNotConnect = 6,
        kTimedOut = 7,
        kSslConnectError = 8,
        kOtherError = 9,
    };

    explicit UrlConnection(const UrlConnectionSettings& settings);
    ~UrlConnection() override;

    bool CanBeDeleted() const override { return GetRefCount() <= 0 && GetState() != kRunning; }

    // Attaches the request (taking a reference on it) and the listener (not owned); false while a
    // request is attached or a transfer runs.
    bool SetRequest(UrlRequest* request, UrlConnectionListener* listener);
    // Starts the attached request's transfer. While a transfer runs it is refused and the transfer goes
    // on untouched; in any other state but 1 the start fails: state 3, error 1, the request marked
    // failed and dropped.
    bool StartRequest();
    int GetState() const { return m_state.load(std::memory_order_acquire); }
    int GetError() const { return m_error.load(std::memory_order_acquire); }
    // None while running, and before the first start.
    UrlResponse* GetResponse() const;
    // Ends a running transfer early: state 3, error 9, no listener call.
    void CancelRequest();

    const UrlConnectionSettings& GetSettings() const { return m_settings; }

    // The connection's error for a libcurl result.
    static int ErrorForCurlResult(int result);

private:
    static void RunRequest(void* connection, void* unused);
    void RunTransfer();
    void FailStart();
    void Finish(int state, int error);

    std::atomic<int> m_state{kIdle};
    std::atomic<int> m_error{kNoError};
    UrlRequest* m_request = nullptr;
    UrlResponse* m_response = nullptr;
    UrlConnectionListener* m_listener = nullptr;
    UrlConnectionSettings m_settings;
    UrlTransfer* m_transfer = nullptr;
};

} // namespace bkwt
