#pragma once

#include "bkwebtools/source/BkWebTools.h"
#include "bkwebtools/source/UrlConnection.h"
#include "bkwebtools/source/UrlRequest.h"
#include "bkwebtools/source/UrlResponse.h"
#include "tests/support/Eventually.h"

#include <string>

namespace bkwt::testing {

// The library initialised with its thread switched off: the test pumps Update. The destructor lets
// every released object go (waiting for transfers to end) and destroys the instance.
class WebToolsSession {
public:
    explicit WebToolsSession(BkWebToolsSettings settings = Settings()) : tools(BkWebTools::GetInstance()) {
        tools->AddRef();
        initialized = tools->Initialize(settings);
    }
    ~WebToolsSession() {
        vesk::testing::eventually([this] {
            tools->Update();
            return tools->GetConnectionCount() == 0 && tools->GetRequestCount() == 0;
        });
        tools->Release();
        BkWebTools::DestroyInstance();
    }
    WebToolsSession(const WebToolsSession&) = delete;
    WebToolsSession& operator=(const WebToolsSession&) = delete;

    static BkWebToolsSettings Settings() {
        BkWebToolsSettings settings;
        settings.startThread = false;
        return settings;
    }

    BkWebTools* tools;
    bool initialized = false;
};

// Polls until the transfer has ended; false when it still runs after the time-out.
inline bool WaitForEnd(UrlConnection* connection) {
    return vesk::testing::eventually([connection] { return connection->GetState() != UrlConnection::kRunning; },
                                     std::chrono::seconds(30));
}

inline std::string BodyOf(const UrlResponse* response) {
    const uint8_t* bytes = nullptr;
    unsigned size = 0;
    if (response == nullptr || !response->GetData(bytes, size) || size == 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(bytes), size);
}

} // namespace bkwt::testing
