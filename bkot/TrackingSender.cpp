/*
 * Runs one HTTP POST at a time at the pace of its caller: Send starts it, repeated Poll calls pump
 * it, and Finish resets the state and reports through the callback. m_done is false only while a
 * request is in flight, and a null m_client means no server is set.
 */
#include "bkot/TrackingSender.h"

#include "BKXPlayer/src/Online/BKXPlayerHttp.h"
#include "bkot/TrackingReply.h"

namespace bkot {

namespace {

constexpr const char* kClientVersion = "1";
constexpr const char* kContentType = "application/json";

} // namespace

TrackingSender::TrackingSender(Callback callback, void* context) : m_context(context), m_callback(callback) {}

TrackingSender::~TrackingSender() = default;

void TrackingSender::MakeClient() {
    m_client.reset();
    if (!m_host.empty()) {
        m_client = std::make_unique<BKXPlayerHttp>(m_host.c_str(), kClientVersion, kPackagePath, false);
    }
}

void TrackingSender::SetServer(const std::string& host) {
    m_host = host;
    // A request in flight is dropped here without a callback.
    m_done = true;
    MakeClient();
}

void TrackingSender::Send(bool identityRequest, const std::string& body) {
    if (m_client == nullptr) {
        m_callback(nullptr, false, 0, m_context);
        return;
    }
    m_url = "http://" + m_host + (identityRequest ? kIdentityPath : kPackagePath);
    m_body = body;
    m_waitedMs = 0;
    m_done = false;
    m_client->sendByPost(m_url.c_str(), m_body, kContentType, false);
}

void TrackingSender::Poll(int32_t elapsedMs) {
    if (m_client == nullptr || m_done) {
        return;
    }
    m_client->UpdateRequest();
    // A negative step counts as zero, so it cannot take back time already waited.
    m_waitedMs += elapsedMs > 0 ? elapsedMs : 0;
    if (m_client->IsBusy()) {
        // The limit is tested only while the client is busy, so a reply that completes in the very
        // poll that reaches it is still delivered.
        if (m_waitedMs >= kTimeoutMs) {
            Finish(nullptr, false, 0);
        }
        return;
    }
    if (m_client->IsError()) {
        Finish(nullptr, false, 0);
        return;
    }
    const int32_t status = m_client->GetStatusCode();
    const char* reply = m_client->GetResponse();
    Finish(reply, IsAcknowledgedReply(status, reply), status);
}

void TrackingSender::Finish(const char* reply, bool ok, int32_t httpStatus) {
    // The reply outlives the client: every request gets a fresh one.
    const bool hasReply = reply != nullptr;
    const std::string text = hasReply ? std::string(reply) : std::string();
    m_done = true;
    m_body.clear();
    MakeClient();
    // This comes last, when m_done is set and a fresh client stands ready, so the callback can
    // call Send for the next request from inside.
    m_callback(hasReply ? text.c_str() : nullptr, ok, httpStatus, m_context);
}

} // namespace bkot
