#include "platform/net/NSURLConnection.h"

#include "platform/app/NSRunLoop.h"
#include "platform/net/HostAddressMapping.h"
#include "platform/net/TrustAnchors.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace platform::net {

namespace {

struct Transfer {
    std::vector<uint8_t> body;
    std::size_t maxBytes = NSURLConnection::kMaxBodyBytes;
    bool tooLarge = false;
    bool cut = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (transfer->body.size() + bytes > transfer->maxBytes) {
        if (transfer->cut) {
            transfer->body.insert(transfer->body.end(), data, data + (transfer->maxBytes - transfer->body.size()));
        }
        transfer->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    transfer->body.insert(transfer->body.end(), data, data + bytes);
    return bytes;
}

bool IsHttpsURL(const std::string& url) {
    return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

bool IsWebURL(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// One transfer on the calling thread; false with the error on a failure.
bool Perform(const NSURLRequest& request, Transfer& transfer, NSURLResponse& response, app::NSError& error) {
    response.url = request.url;
    transfer.maxBytes = std::min(request.maxBodyBytes, NSURLConnection::kMaxBodyBytes);
    transfer.cut = request.cutLongBody;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        error = app::NSError{NSURLConnection::kErrorDomain, -1, "the transfer could not be set up"};
        return false;
    }
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves https: a plain hop would carry the request in the clear.
    const bool secure = IsHttpsURL(request.url);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutInterval * 1000.0));
    if (request.httpMethod == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.httpBody.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.httpBody.c_str());
    }
    curl_slist* headers = nullptr;
    for (const std::string& header : request.headers) {
        headers = curl_slist_append(headers, header.c_str());
    }
    if (headers != nullptr) {
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Peers and host names are verified (libcurl's default) against the program's trust anchors only:
    // without them no server is trusted, the system's store never is.
    const std::string anchors = TrustAnchorFile();
    curl_easy_setopt(curl, CURLOPT_CAINFO, anchors.empty() ? nullptr : anchors.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    // "HOST::ADDRESS:": any port of the host goes to the same port of the address.
    curl_slist* connectTo = nullptr;
    for (const auto& [host, address] : HostAddressMappings()) {
        connectTo = curl_slist_append(connectTo, (host + "::" + address + ":").c_str());
    }
    if (connectTo != nullptr) {
        curl_easy_setopt(curl, CURLOPT_CONNECT_TO, connectTo);
    }
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.statusCode);
    if (!request.followRedirects) {
        char* redirect = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect != nullptr) {
            response.redirectUrl = redirect;
        }
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(connectTo);
    curl_slist_free_all(headers);
    if (result == CURLE_WRITE_ERROR && transfer.tooLarge && transfer.cut) {
        return true;
    }
    if (result == CURLE_UNSUPPORTED_PROTOCOL && secure) {
        error = app::NSError{NSURLConnection::kErrorDomain, static_cast<long>(result),
                             "a redirect that leaves https is refused"};
        return false;
    }
    if (result != CURLE_OK) {
        error = app::NSError{NSURLConnection::kErrorDomain, static_cast<long>(result),
                             transfer.tooLarge ? "the answer is too large" : curl_easy_strerror(result)};
        return false;
    }
    return true;
}

// Transfers run on detached threads. At the program's exit the TLS library frees its global state from its own
// exit handler; a transfer still running then would be cut off with its memory half released. The exit waits a
// short while for the transfers still running (its handler is registered after the library's, so it runs first).
// Never destroyed: the exit handler uses them after the statics have gone.
std::mutex& TransfersLock() {
    static auto* lock = new std::mutex;
    return *lock;
}
std::condition_variable& TransfersEnded() {
    static auto* ended = new std::condition_variable;
    return *ended;
}
int g_runningTransfers = 0;
constexpr auto kExitWaitForTransfers = std::chrono::seconds(5);

void WaitForRunningTransfers() {
    std::unique_lock<std::mutex> hold(TransfersLock());
    TransfersEnded().wait_for(hold, kExitWaitForTransfers, [] { return g_runningTransfers == 0; });
}

void InitialiseCurlOnce() {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::atexit(WaitForRunningTransfers);
    });
}

} // namespace

std::shared_ptr<NSURLConnection> NSURLConnection::connectionWithRequest(const NSURLRequest& request,
                                                                        NSURLConnectionDelegate* delegate) {
    if (!IsWebURL(request.url)) {
        return nullptr;
    }
    InitialiseCurlOnce();
    auto connection = std::make_shared<NSURLConnection>(request, delegate, app::NSRunLoop::currentRunLoop());
    {
        const std::lock_guard<std::mutex> hold(TransfersLock());
        ++g_runningTransfers;
    }
    std::thread([connection]() mutable {
        connection->run();
        connection.reset();
        const std::lock_guard<std::mutex> hold(TransfersLock());
        --g_runningTransfers;
        TransfersEnded().notify_all();
    }).detach();
    return connection;
}

NSURLConnection::NSURLConnection(const NSURLRequest& request, NSURLConnectionDelegate* delegate, app::NSRunLoop& loop)
    : m_request(request), m_delegate(delegate), m_loop(loop) {}

std::optional<std::vector<uint8_t>>
NSURLConnection::sendSynchronousRequest(const NSURLRequest& request, NSURLResponse* response, app::NSError* error) {
    NSURLResponse answered;
    app::NSError failure;
    Transfer transfer;
    bool done = false;
    if (!IsWebURL(request.url)) {
        failure = app::NSError{kErrorDomain, -1, "not an http or https address"};
    } else {
        InitialiseCurlOnce();
        done = Perform(request, transfer, answered, failure);
    }
    if (response != nullptr) {
        *response = answered;
    }
    if (!done) {
        if (error != nullptr) {
            *error = failure;
        }
        return std::nullopt;
    }
    return std::move(transfer.body);
}

void NSURLConnection::run() {
    Transfer transfer;
    NSURLResponse response;
    app::NSError error;
    const bool failed = !Perform(m_request, transfer, response, error);
    deliver(response, std::move(transfer.body), failed, error);
}

void NSURLConnection::deliver(NSURLResponse response, std::vector<uint8_t> body, bool failed, app::NSError error) {
    // The loop may have closed or gone with its thread: then nobody is left to hear the answer.
    app::NSRunLoop::performIfAlive(&m_loop, [self = shared_from_this(), response, body = std::move(body), failed, error] {
        NSURLConnectionDelegate* delegate = self->m_delegate;
        if (delegate == nullptr || self->isCancelled()) {
            return;
        }
        if (failed) {
            delegate->connectionDidFailWithError(*self, error);
            return;
        }
        delegate->connectionDidReceiveResponse(*self, response);
        if (!self->isCancelled() && !body.empty()) {
            delegate->connectionDidReceiveData(*self, body);
        }
        if (!self->isCancelled()) {
            delegate->connectionDidFinishLoading(*self);
        }
    });
}

} // namespace platform::net
