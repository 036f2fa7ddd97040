#pragma once

#include "platform/app/NSError.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::app {
class NSRunLoop;
}

namespace platform::net {

// What to fetch. The cache policy is kept for the caller (nothing is cached here); the time-out, in
// seconds, bounds the whole transfer.
struct NSURLRequest {
    std::string url;
    int cachePolicy = 0;
    double timeoutInterval = 60.0;
    // False: a redirect ends the transfer with its status and target, for the caller to follow.
    bool followRedirects = true;
    // "GET", or "POST" with the body (a form's fields, sent as application/x-www-form-urlencoded).
    std::string httpMethod = "GET";
    std::string httpBody{};
    // Extra header lines ("Name: value").
    std::vector<std::string> headers{};
    // The answer's body is capped here (at most kMaxBodyBytes): a longer one fails the transfer.
    std::size_t maxBodyBytes = 4u << 20;
    // True: a longer body is cut at the cap instead, and the transfer ends as a success with what fits.
    bool cutLongBody = false;
};

struct NSURLResponse {
    long statusCode = 0;
    std::string url;
    // Where a redirect points, when the request did not follow it; else empty.
    std::string redirectUrl{};
};

class NSURLConnection;

// Hears a connection on the run loop of the thread that made it.
class NSURLConnectionDelegate {
public:
    virtual ~NSURLConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(NSURLConnection&, const NSURLResponse&) {}
    virtual void connectionDidReceiveData(NSURLConnection&, const std::vector<uint8_t>&) {}
    virtual void connectionDidFinishLoading(NSURLConnection&) {}
    virtual void connectionDidFailWithError(NSURLConnection&, const app::NSError&) {}
};

// One HTTP or HTTPS transfer (libcurl, peers verified, redirects followed unless the request says
// otherwise, mapped hosts reached at their mapped address), run on a thread of its own. The delegate is not owned: it
// hears the response, the body and the end, or the failure, in passes of the creating thread's run loop, and nothing
// after cancel. A body above kMaxBodyBytes fails the transfer.
class NSURLConnection : public std::enable_shared_from_this<NSURLConnection> {
public:
    static constexpr std::size_t kMaxBodyBytes = 4u << 20;
    // Error domain of failures reported by the transfer itself.
    static constexpr const char* kErrorDomain = "NSURLErrorDomain";

    // Starts the transfer; null (and nothing starts) when the URL is not http or https or the
    // calling thread has no open run loop.
    static std::shared_ptr<NSURLConnection> connectionWithRequest(const NSURLRequest& request,
                                                                  NSURLConnectionDelegate* delegate);

    // Runs the transfer on the calling thread (one without a run loop) and answers the body; none on a
    // failure, which error then describes. The response may be null.
    static std::optional<std::vector<uint8_t>> sendSynchronousRequest(const NSURLRequest& request,
                                                                      NSURLResponse* response, app::NSError* error);

    NSURLConnection(const NSURLRequest& request, NSURLConnectionDelegate* delegate, app::NSRunLoop& loop);
    NSURLConnection(const NSURLConnection&) = delete;
    NSURLConnection& operator=(const NSURLConnection&) = delete;

    const NSURLRequest& request() const { return m_request; }
    // The delegate hears nothing more; call it on the creating thread.
    void cancel() { m_cancelled.store(true, std::memory_order_release); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }

private:
    void run();
    void deliver(NSURLResponse response, std::vector<uint8_t> body, bool failed, app::NSError error);

    NSURLRequest m_request;
    NSURLConnectionDelegate* m_delegate;
    app::NSRunLoop& m_loop;
    std::atomic<bool> m_cancelled{false};
};

} // namespace platform::net
