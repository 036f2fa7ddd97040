/*
 * Carries out HTTP transfers with libcurl, each on a worker thread, while the caller polls an
 * atomic state. SetRequest attaches a request, StartRequest prepares the handle, context, response
 * and optional output file, and RunTransfer performs the exchange on the worker. The callbacks
 * fill the shared TransferContext; RunTransfer then copies status and headers into the response
 * and tells the listener. Finish publishes the final state last, because that store gives the
 * connection back to the caller.
 */
#include "bkwebtools/source/HeaderLine.h"
#include "bkwebtools/source/IOStream.h"
#include "bkwebtools/source/Log.h"
#include "bkwebtools/source/MutableData.h"
#include "bkwebtools/source/Thread.h"
#include "bkwebtools/source/UrlConnection.h"
#include "bkwebtools/source/UrlRequest.h"
#include "bkwebtools/source/UrlResponse.h"

#include "platform/net/TrustAnchors.h"

#include <curl/curl.h>

#include <strings.h>

#include <climits>

namespace bkwt {

UrlConnectionSettings::UrlConnectionSettings() : trustAnchorFile(platform::net::TrustAnchorFile()) {}

// What the worker's callbacks reach; one per connection, reused by its transfers. Not in the anonymous
// namespace: the transfer that holds it is declared in the connection's header.
struct TransferContext {
    // Atomic because the caller's thread sets it while the worker reads it. The other fields are
    // set up by StartRequest before the worker starts.
    std::atomic<bool> cancelled{false};
    // Belongs to the response, not to the context. ReceiveData uses it only when no file is set.
    MutableData* body = nullptr;
    // Deleted by RunTransfer after the transfer, or by StartRequest when the worker fails to
    // start.
    IOStream* file = nullptr;
    std::vector<std::string, SAllocator<std::string>> headerLines;
    unsigned maxBodyBytes = 0;
    unsigned receivedBytes = 0;
    // Lets RunTransfer tell a refused size from other write errors, since libcurl reports the same
    // result for both.
    bool tooLarge = false;
};

namespace {

bool IsHttpsUrl(const std::string& url) {
    return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

} // namespace

// The easy handle, the callbacks' context and the worker of the current or last transfer.
struct UrlTransfer {
    CURL* handle = nullptr;
    TransferContext* context = nullptr;
    Thread* thread = nullptr;
    // libcurl keeps only a pointer to this list, so it must live as long as a transfer may use it.
    curl_slist* connectTo = nullptr;
};

namespace {

// Answers the number of bytes taken; libcurl ends the transfer when that differs from the number
// it offered. This is also how a cancel stops a transfer while data is arriving.
size_t ReceiveData(char* bytes, size_t size, size_t count, void* user) {
    auto* context = static_cast<TransferContext*>(user);
    if (context == nullptr || context->cancelled.load(std::memory_order_acquire) || bytes == nullptr) {
        return 0;
    }
    const size_t length = size * count;
    // Comparing with the room left avoids an overflowing sum, and receivedBytes never passes the
    // limit, so the subtraction cannot wrap. With a limit of 4194304 and 4194000 received, 304
    // bytes still fit and 305 are refused.
    if (length > context->maxBodyBytes - context->receivedBytes) {
        context->tooLarge = true;
        return 0; // ends the transfer with libcurl's write error
    }
    context->receivedBytes += static_cast<unsigned>(length);
    if (context->file != nullptr) {
        return static_cast<size_t>(context->file->Write(bytes, static_cast<int>(length)));
    }
    if (context->body != nullptr) {
        return context->body->Append(bytes, static_cast<unsigned>(length)) ? length : 0;
    }
    return 0;
}

size_t ReceiveHeader(char* bytes, size_t size, size_t count, void* user) {
    auto* context = static_cast<TransferContext*>(user);
    const size_t length = size * count;
    if (context == nullptr || bytes == nullptr || length == 0 || context->cancelled.load(std::memory_order_acquire)) {
        return 0;
    }
    const std::string_view line = TrimHeaderLine(std::string_view(bytes, length));
    // libcurl reports the headers of every response on the way, redirects included. Clearing at
    // the start of a block leaves only the last response's lines.
    if (StartsHeaderBlock(line)) {
        context->headerLines.clear();
    }
    context->headerLines.emplace_back(line);
    // The full length goes back, not the trimmed one, since libcurl takes any other value as a
    // failure.
    return length;
}

// Ends a transfer that waits for data once the caller has cancelled it.
int CheckCancel(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* context = static_cast<TransferContext*>(user);
    return context != nullptr && context->cancelled.load(std::memory_order_acquire) ? 1 : 0;
}

} // namespace

UrlConnection::UrlConnection(const UrlConnectionSettings& settings) : m_settings(settings) {}

// No cancel is sent here, so deleting a connection whose worker still runs waits until that
// transfer ends.
UrlConnection::~UrlConnection() {
    if (m_transfer != nullptr) {
        // The worker is joined before the handle and context it uses go.
        Delete(m_transfer->thread);
        curl_easy_cleanup(m_transfer->handle);
        curl_slist_free_all(m_transfer->connectTo);
        Delete(m_transfer->context);
        Delete(m_transfer);
    }
    Delete(m_response);
    // A request attached but never started is dropped with the connection.
    if (m_request != nullptr) {
        m_request->Release();
        m_request = nullptr;
    }
}

// Results without a case of their own become kOtherError: a cancelled transfer
// (CURLE_ABORTED_BY_CALLBACK), a refused body (CURLE_WRITE_ERROR) and a peer that fails
// verification all give 9.
int UrlConnection::ErrorForCurlResult(int result) {
    switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kUnsupportedProtocol;
    case CURLE_URL_MALFORMAT:
        return kMalformedUrl;
    case CURLE_TOO_MANY_REDIRECTS:
        return kTooManyRedirects;
    case CURLE_COULDNT_RESOLVE_HOST:
        return kCouldNotResolveHost;
    case CURLE_COULDNT_CONNECT:
        return kCouldNotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return kTimedOut;
    case CURLE_SSL_CONNECT_ERROR:
        return kSslConnectError;
    default:
        return kOtherError;
    }
}

bool UrlConnection::SetRequest(UrlRequest* request, UrlConnectionListener* listener) {
    if (GetState() == kRunning || m_request != nullptr || request == nullptr) {
        return false;
    }
    request->AddRef();
    m_request = request;
    m_listener = listener;
    // The previous answer goes here, so a pointer from an earlier GetResponse must not be used
    // after a new request is attached.
    Delete(m_response);
    m_response = nullptr;
    m_error.store(kNoError, std::memory_order_release);
    m_state.store(kAttached, std::memory_order_release);
    return true;
}

// The worker fills the response while the state is kRunning, so it is held back until then. The
// connection keeps ownership.
UrlResponse* UrlConnection::GetResponse() const {
    return GetState() == kRunning ? nullptr : m_response;
}

// Only raises a flag and returns at once. The worker sees it in its next callback, so the state
// stays kRunning for a while after this call.
void UrlConnection::CancelRequest() {
    if (GetState() == kRunning && m_transfer != nullptr && m_transfer->context != nullptr) {
        m_transfer->context->cancelled.store(true, std::memory_order_release);
    }
}

// Runs on the thread that called StartRequest, so the listener hears this error there and not on
// the worker. The response passed on is null when the start failed before one was made.
void UrlConnection::FailStart() {
    if (m_request != nullptr) {
        m_request->SetState(UrlRequest::kFailed);
        UrlRequest* request = m_request;
        m_request = nullptr;
        request->Release();
    }
    m_error.store(kStartFailed, std::memory_order_release);
    m_state.store(kFailed, std::memory_order_release);
    if (m_listener != nullptr) {
        m_listener->OnError(m_response, kStartFailed);
    }
}

bool UrlConnection::StartRequest() {
    if (GetState() == kRunning) {
        Log(LOG_MINOR, "StartRequest refused: a transfer is running");
        return false;
    }
    if (m_transfer == nullptr) {
        m_transfer = New<UrlTransfer>("StartRequest", SourcePosition::Here());
        if (m_transfer != nullptr) {
            m_transfer->handle = curl_easy_init();
        }
    }
    if (m_transfer == nullptr || m_transfer->handle == nullptr || GetState() != kAttached || m_request == nullptr) {
        FailStart();
        return false;
    }

    // Deleting the old record joins its worker, which may still be on its way out after Finish
    // published the state. This must come before the context it used is reset.
    Delete(m_transfer->thread);
    m_transfer->thread = New<Thread>("StartRequest", SourcePosition::Here(), &UrlConnection::RunRequest,
                                     static_cast<void*>(this), nullptr, "UrlConnectionThread");
    if (m_transfer->context == nullptr) {
        m_transfer->context = New<TransferContext>("StartRequest", SourcePosition::Here());
    }
    TransferContext* context = m_transfer->context;
    if (context != nullptr) {
        context->headerLines.clear();
        context->cancelled.store(false, std::memory_order_release);
        context->body = nullptr;
        context->file = nullptr;
        context->maxBodyBytes = m_settings.maxBodyBytes;
        context->receivedBytes = 0;
        context->tooLarge = false;
    }
    if (m_response == nullptr) {
        m_response = New<UrlResponse>("StartRequest", SourcePosition::Here());
    } else {
        if (m_response->GetBody() != nullptr) {
            m_response->GetBody()->Resize(0);
        }
        m_response->ClearHeaders();
    }

    IOStream* file = nullptr;
    const std::string& outputPath = m_request->GetOutputPath();
    if (!outputPath.empty()) {
        file = New<IOStream>("StartRequest", SourcePosition::Here());
        if (file == nullptr) {
            Log(LOG_MINOR, "Could not allocate file %s for UrlRequest, request cancelled", outputPath.c_str());
        } else if (!file->Open(outputPath.c_str(), IOStream::kWrite | IOStream::kSavePath)) {
            Log(LOG_MINOR, "Could not open file %s for UrlRequest, request cancelled", outputPath.c_str());
            Delete(file);
            file = nullptr;
        }
    }

    CURL* curl = m_transfer->handle;
    // Every option is set anew: nothing of an earlier request stays on the reused handle.
    curl_easy_reset(curl);
    // The header must be added before SetupHandle puts the lines on the handle, and before the
    // request becomes kInUse, when its setters are refused. SetupHandle itself must follow the
    // reset, which would wipe its options.
    const bool headerAdded = m_request->AddHeader("User-Agent", m_settings.userAgent.c_str());
    const bool handleReady = m_request->SetupHandle(curl);
    // Failures of the steps above are gathered here, so one path frees the file and drops the
    // request. The null test on the response must stay before the call to GetBody.
    if (m_transfer->thread == nullptr || m_transfer->thread->GetState() == Thread::kFailed || context == nullptr ||
        m_response == nullptr || m_response->GetBody() == nullptr || (!outputPath.empty() && file == nullptr) ||
        !headerAdded || !handleReady) {
        Delete(file);
        FailStart();
        return false;
    }
    context->body = m_response->GetBody();
    context->file = file;

    // Keeps libcurl from using signals for its timeouts, which are not suited to a process with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The progress callback only lets a cancel end a transfer that waits for data.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, CheckCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, context);
    if (m_settings.followRedirects) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves https: a plain hop would carry the request in the clear.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, IsHttpsUrl(m_request->GetUrl()) ? "https" : "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, context);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReceiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, context);
    // The peer's chain and the host name are always verified, against the program's trust setting only:
    // without one no server is trusted, the system's store never is.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CAINFO,
                     m_settings.trustAnchorFile.empty() ? nullptr : m_settings.trustAnchorFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    if (m_settings.useAcceptEncoding && m_settings.acceptEncoding != nullptr) {
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, m_settings.acceptEncoding);
    }
    curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, static_cast<long>(m_settings.connectionCacheSize));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_settings.connectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, m_settings.transferTimeoutMs);
    // Refuses an answer whose announced length is above the limit before its body arrives.
    // ReceiveData enforces the same limit on the bytes that do arrive, for answers that announce
    // no length.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_settings.maxBodyBytes));
    // The reset above made the handle forget the old list, so it can be freed here.
    curl_slist_free_all(m_transfer->connectTo);
    m_transfer->connectTo = nullptr;
    for (const std::string& entry : m_settings.connectTo) {
        // curl_slist_append answers null on failure and leaves the list as it was; storing that
        // null would lose the entries already added.
        if (curl_slist* appended = curl_slist_append(m_transfer->connectTo, entry.c_str())) {
            m_transfer->connectTo = appended;
        }
    }
    curl_easy_setopt(curl, CURLOPT_CONNECT_TO, m_transfer->connectTo);

    // From here the request refuses its setters, so the worker can read it without a lock.
    m_request->SetState(UrlRequest::kInUse);
    // The worker starts after everything it reads is written (the thread start is a full barrier too).
    m_state.store(kRunning, std::memory_order_seq_cst);
    if (m_transfer->thread->Start(m_settings.threadPriority) == Thread::kFailed) {
        context->body = nullptr;
        context->file = nullptr;
        Delete(file);
        m_request->SetState(UrlRequest::kReady);
        FailStart();
        return false;
    }
    return true;
}

void UrlConnection::RunRequest(void* connection, void*) {
    static_cast<UrlConnection*>(connection)->RunTransfer();
}

// The last step of the worker on this connection. Once the state is stored, the caller may attach
// another request or the library thread may delete the connection, so nothing may touch a member
// after it.
void UrlConnection::Finish(int state, int error) {
    UrlRequest* request = m_request;
    m_request = nullptr;
    m_error.store(error, std::memory_order_release);
    // The request may be deleted by the library thread as soon as this reference goes: it is the last
    // touch of it. The state comes after, so the caller sees everything written before it.
    if (request != nullptr) {
        request->Release();
    }
    m_state.store(state, std::memory_order_seq_cst);
}

void UrlConnection::RunTransfer() {
    if (m_transfer == nullptr) {
        return;
    }
    TransferContext* context = m_transfer->context;
    const CURLcode result = curl_easy_perform(m_transfer->handle);
    // The file is closed before the listener is called, so the listener does not find it still
    // open for writing.
    if (context->file != nullptr) {
        context->file->Close();
        Delete(context->file);
        context->file = nullptr;
    }
    const bool cancelled = context->cancelled.load(std::memory_order_acquire);
    // A cancel only silences the listener here; the state and error still follow from libcurl's
    // result.
    UrlConnectionListener* listener = cancelled ? nullptr : m_listener;

    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(m_transfer->handle, CURLINFO_RESPONSE_CODE, &status);
        m_response->SetResponseCode(static_cast<int>(status));
        std::string name;
        std::string value;
        // Headers and status reach the response only on this path. After a failed transfer it has
        // neither.
        for (const std::string& line : context->headerLines) {
            if (SplitHeaderLine(line, name, value)) {
                Log(LOG_VERBOSE, "Adding Header %s = %s", name.c_str(), value.c_str());
                m_response->AddHeader(name.c_str(), value.c_str());
            }
        }
        // An HTTP error is still a completed transfer. A 404 gives OnSuccess by default; with
        // failOnHttpError it gives OnError with kNoError and a failed request, yet the connection
        // ends in kIdle both ways.
        const bool failed = m_settings.failOnHttpError && status >= 400;
        if (listener != nullptr) {
            if (failed) {
                listener->OnError(m_response, kNoError);
            } else {
                listener->OnSuccess(m_response);
            }
        }
        // The request's state is set before Finish, which drops the reference. The listener comes
        // earlier still, so during its call GetState answers kRunning and GetResponse null; it
        // must use the response it is given.
        m_request->SetState(failed ? UrlRequest::kFailed : UrlRequest::kDone);
        Finish(kIdle, kNoError);
        return;
    }

    if (context->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        Log(LOG_MINOR, "UrlConnection: the answer is above %u bytes, nothing kept", m_settings.maxBodyBytes);
        // Drops the part that had arrived, so the caller never takes a cut-off body for a whole
        // one.
        m_response->GetBody()->Resize(0);
    }
    if (result == CURLE_UNSUPPORTED_PROTOCOL && IsHttpsUrl(m_request->GetUrl())) {
        Log(LOG_MINOR, "UrlConnection: a redirect that leaves https is refused");
    }
    // A body refused for its size has no code of its own and ends as kOtherError.
    const int error = ErrorForCurlResult(result);
    if (listener != nullptr) {
        listener->OnError(m_response, error);
    }
    m_request->SetState(UrlRequest::kFailed);
    Finish(kFailed, error);
}

} // namespace bkwt
