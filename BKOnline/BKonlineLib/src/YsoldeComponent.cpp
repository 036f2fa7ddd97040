/*
 * Fetches the configuration table over https and keeps it as plain texts for lookup by name.
 * Initialize checks the scheme and sends the GET, OnResponseSuccess adds the reply's members to
 * the table, and GetValue reads them; before the reply, lookups give the empty text. ServerConfig
 * holds the one shared client, created on first use under a lock.
 */
#include "BKOnline/BKonlineLib/src/YsoldeComponent.h"

#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"
#include "BKOnline/BKonlineLib/src/ClientIdentity.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "bkf/JsonText.h"

#include <json/json.h>

#include <memory>
#include <mutex>

namespace BKonlineLib {
namespace {

// A member's value as the table keeps it: a text as it is, a number in decimal, a boolean as
// "true"/"false", null as the empty text; anything else as its JSON text.
std::string ValueText(const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue:
        return {};
    case Json::stringValue:
        return value.asString();
    case Json::intValue:
        return std::to_string(value.asLargestInt());
    case Json::uintValue:
        return std::to_string(value.asLargestUInt());
    case Json::booleanValue:
        return value.asBool() ? "true" : "false";
    default: {
        Json::StreamWriterBuilder writer;
        // An empty indentation keeps the text on one line: an array of 1 and 2 is stored as
        // "[1,2]".
        writer["indentation"] = "";
        return Json::writeString(writer, value);
    }
    }
}

} // namespace

YsoldeComponent::YsoldeComponent() {
    SetState(kStateReady);
}

std::string YsoldeComponent::BaseUrl() {
    const ServerConfigStore& store = ServerConfigStore::Instance();
    const std::string& scheme = store.GetBundleSetting(kSchemeSetting);
    const std::string& host = store.GetBundleSetting(kHostSetting);
    return (scheme.empty() ? kDefaultScheme : scheme) + "://" + (host.empty() ? kDefaultHost : host);
}

bool YsoldeComponent::Initialize(const AuthorizeParam& parameters, int idleSeconds) {
    if (!HasClientId(parameters)) {
        return false;
    }
    const std::string& scheme = ServerConfigStore::Instance().GetBundleSetting(kSchemeSetting);
    // An unset scheme passes because BaseUrl then uses "https". The comparison is exact, so
    // "HTTPS" is refused. The check comes before anything is sent.
    if (!scheme.empty() && scheme != "https") {
        BK_LOG(BKBaseLib::Log::BKONLINE_LOG_ERROR, "The configuration service is refused: %s is not https",
               scheme.c_str());
        return false;
    }
    const std::string url = BaseUrl() + "/config/" + MakeClientId(parameters);
    APIBase::Initialize(parameters, idleSeconds);
    return SendGet(APIBaseEvent::OpGetConfig, url);
}

// Returns the member m_empty for an unknown key, because a reference to a temporary would dangle.
const std::string& YsoldeComponent::GetValue(const std::string& key) const {
    const auto found = m_table.find(key);
    return found == m_table.end() ? m_empty : found->second;
}

void YsoldeComponent::OnResponseSuccess(BKBaseLib::BKXHttpEventResponseReady& response) {
    const std::string& body = response.GetBody();
    BK_LOG(BKBaseLib::Log::BKONLINE_LOG_TRACE_ALL, "%s", body.c_str());
    Json::Value root;
    std::string error;
    if (!bkf::ParseJsonText(body, root, error, true)) {
        BK_LOG(BKBaseLib::Log::BKONLINE_LOG_WARNING, "configuration reply refused: %s", error.c_str());
    } else if (root.isObject()) {
        for (const std::string& name : root.getMemberNames()) {
            // emplace does nothing for a key already present, which is what keeps the first value
            // when a later reply names it again.
            m_table.emplace(name, ValueText(root[name]));
        }
    }
    Raise(APIBaseEvent::EventSuccess, 0, "", body);
}

namespace {

// The lock and the slot are function statics, built on first call, so they work even when used
// during another file's static initialization.
std::mutex& ServerConfigLock() {
    static std::mutex lock;
    return lock;
}

std::unique_ptr<YsoldeComponent>& ServerConfigSlot() {
    static std::unique_ptr<YsoldeComponent> slot;
    return slot;
}

} // namespace

YsoldeComponent& ServerConfig::Instance() {
    // The test and the creation share one lock, so two threads calling first still get the same
    // client. The lock guards the slot only, not later use of the returned reference.
    const std::lock_guard<std::mutex> hold(ServerConfigLock());
    std::unique_ptr<YsoldeComponent>& slot = ServerConfigSlot();
    if (!slot) {
        slot = std::make_unique<YsoldeComponent>();
    }
    return *slot;
}

void ServerConfig::Reset() {
    // Declared outside the locked block so that the old client is destroyed after the lock is
    // released; the mutex is not recursive, and a destructor that reached Instance would otherwise
    // block. The emptied slot is refilled by the next Instance call.
    std::unique_ptr<YsoldeComponent> old;
    {
        const std::lock_guard<std::mutex> hold(ServerConfigLock());
        old = std::move(ServerConfigSlot());
    }
}

} // namespace BKonlineLib
