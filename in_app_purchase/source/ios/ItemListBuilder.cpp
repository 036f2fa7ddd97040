/*
 * Drives the catalogue build as a state machine: Step runs the handler of the current step, which
 * either leaves m_step alone to be called again or moves it on. The requests share one connection
 * pointer, owned by the builder and handed back to BkWebTools before another is made. The
 * configuration step loops back to the start step once it has an e-commerce address, and the
 * second pass then asks for the catalogue. Results and error codes leave through the references in
 * Target. Start has to come before the first Step of a build.
 */
#include "in_app_purchase/source/ios/ItemListBuilder.h"

#include "bkwebtools/source/BkWebTools.h"
#include "bkwebtools/source/Codecs.h"
#include "bkwebtools/source/Log.h"
#include "bkwebtools/source/UrlConnection.h"
#include "bkwebtools/source/UrlConnectionSettings.h"
#include "bkwebtools/source/UrlRequest.h"
#include "bkwebtools/source/UrlResponse.h"
#include "in_app_purchase/source/ios/CatalogueAnswer.h"
#include "in_app_purchase/source/ios/CatalogueMerge.h"
#include "in_app_purchase/source/ios/PromotionAnswer.h"
#include "in_app_purchase/source/ios/StoreDelegate.h"

#include <algorithm>

namespace {

// These repeat the values of InAppStore_iOS::EError, because the steps write them as plain
// integers into the store's error code. A change on one side has to be made on the other.
constexpr int32_t kErrorNoConnection = 2;
constexpr int32_t kErrorConfig = 3;
constexpr int32_t kErrorProducts = 7;
constexpr int32_t kErrorBusy = 8;
constexpr int32_t kErrorCatalogue = 9;
constexpr int kHttpOk = 200;

} // namespace

// A build can be dropped half-way, so a connection still held is cancelled and given back here.
// Without one, BkWebTools is not touched at all.
ItemListBuilder::~ItemListBuilder() {
    Abort();
}

// Clearing the pointer makes a second call harmless, and it is also how ReadConfig, ReadCatalogue
// and ReadPromotions notice that there is no connection to read.
void ItemListBuilder::ReleaseConnection() {
    if (m_connection != nullptr) {
        bkwt::BkWebTools::GetInstance()->DestroyUrlConnection(m_connection);
        m_connection = nullptr;
    }
}

void ItemListBuilder::Abort() {
    if (m_connection != nullptr) {
        m_connection->CancelRequest();
    }
    ReleaseConnection();
}

// Needs m_connection to be set: both callers create it first. A false return leaves that
// connection held, so the caller decides whether to abort now or at its next try.
bool ItemListBuilder::StartRequest(const std::string& url, const bkwt::ParameterMap* postData) {
    bkwt::BkWebTools* tools = bkwt::BkWebTools::GetInstance();
    bkwt::UrlRequest* request = tools->CreateUrlRequest();
    if (request == nullptr) {
        return false;
    }
    const bool post = postData != nullptr;
    // Each stage runs only if the one before it succeeded, so a request that was not fully set up
    // is never handed to the connection or started.
    bool ready = request->SetUrl(url.c_str(), 0) && request->SetMethod(post ? bkwt::UrlRequest::kPost : 0);
    if (ready && post) {
        ready = request->SetData(*postData);
    }
    ready = ready && m_connection->SetRequest(request, nullptr);
    // The connection holds the request now; the store's reference goes.
    tools->DestroyUrlRequest(request);
    return ready && m_connection->StartRequest();
}

// Leaves body untouched on false. An empty answer counts as a failure, just like a status other
// than 200.
bool ItemListBuilder::ResponseBody(std::string& body) const {
    const bkwt::UrlResponse* response = m_connection->GetResponse();
    const uint8_t* bytes = nullptr;
    unsigned size = 0;
    if (response == nullptr || response->GetResponseCode() != kHttpOk || !response->GetData(bytes, size) ||
        bytes == nullptr || size == 0) {
        return false;
    }
    // The bytes are copied with their explicit size, so zero bytes inside them survive and the
    // text stays usable after the caller releases the connection.
    body.assign(reinterpret_cast<const char*>(bytes), size);
    return true;
}

// Entered once or twice per build: with an address it posts the catalogue request, without one it
// asks the configuration service and comes back here afterwards. The address is tested first,
// since that order is what ends the loop on the second pass.
ItemListBuilder::EResult ItemListBuilder::StartRequests(Target& target) {
    Abort();
    bkwt::UrlConnectionSettings connectionSettings;
    connectionSettings.connectTimeout = target.settings.connectTimeout;
    m_connection = bkwt::BkWebTools::GetInstance()->CreateUrlConnection(connectionSettings);
    if (m_connection == nullptr) {
        return RESULT_FAILED;
    }
    if (!target.settings.ecommerceUrl.empty()) {
        const bkwt::ParameterMap pairs = iap::MakeCatalogueRequest(target.settings);
        if (!StartRequest(target.settings.ecommerceUrl, &pairs)) {
            Abort();
            return RESULT_FAILED;
        }
        m_step = STEP_CATALOGUE;
        return RESULT_RUNNING;
    }
    // Reached with an empty e-commerce address only, so a configured address always wins over the
    // configuration service.
    if (target.settings.useConfigService && !CreationSettings::ConfigServiceHost().empty()) {
        // The configuration service speaks the same transport as the store: its answer chooses where
        // receipts go.
        std::string url = std::string(target.settings.secureTransport ? "https://" : "http://") +
                          CreationSettings::ConfigServiceHost() + ":" +
                          std::to_string(CreationSettings::ConfigServicePort()) + "/config/";
        if (!bkwt::EscapeUrl(target.settings.configClientId, url) || !StartRequest(url, nullptr)) {
            Abort();
            return RESULT_FAILED;
        }
        m_step = STEP_CONFIG;
        return RESULT_RUNNING;
    }
    // No server to ask: the configuration cannot be had.
    target.errorCode = kErrorConfig;
    Abort();
    return RESULT_FAILED;
}

ItemListBuilder::EResult ItemListBuilder::ReadConfig(Target& target) {
    if (m_connection == nullptr) {
        target.errorCode = kErrorNoConnection;
        return RESULT_FAILED;
    }
    const int state = m_connection->GetState();
    if (state == bkwt::UrlConnection::kRunning) {
        return RESULT_RUNNING;
    }
    std::string body;
    // A failed transfer and an unusable answer are not told apart: both leave the address empty,
    // as it was on entry, and the check after the release turns that into the configuration error.
    if (state != bkwt::UrlConnection::kFailed && ResponseBody(body)) {
        iap::ParseConfigResponse(body, target.settings.secureTransport, target.settings.ecommerceUrl);
    }
    ReleaseConnection();
    if (target.settings.ecommerceUrl.empty()) {
        target.errorCode = kErrorConfig;
        return RESULT_FAILED;
    }
    // The address now sits in the caller's settings, because Target refers to them. A later build
    // with the same settings therefore skips the configuration service for as long as the address
    // stays there.
    m_step = STEP_START;
    return RESULT_RUNNING;
}

ItemListBuilder::EResult ItemListBuilder::ReadCatalogue(Target& target) {
    if (m_connection == nullptr) {
        return RESULT_FAILED;
    }
    const int state = m_connection->GetState();
    if (state == bkwt::UrlConnection::kRunning) {
        return RESULT_RUNNING;
    }
    if (state == bkwt::UrlConnection::kFailed) {
        ReleaseConnection();
        target.errorCode = kErrorCatalogue;
        return RESULT_FAILED;
    }
    std::string body;
    if (ResponseBody(body)) {
        // The answer is taken as plain text only when testServer and noBlob are both set; with
        // just one of them it is still decoded from web-safe Base64.
        if (!(target.settings.testServer && target.settings.noBlob)) {
            std::string decoded(bkwt::GetWebBase64DecodedSize(body), '\0');
            // The buffer is first sized from the encoded text, then cut to the count the decoder
            // returns, so no padding zeros reach the JSON parser.
            decoded.resize(bkwt::DecodeWebBase64(body, decoded.data()));
            body = std::move(decoded);
        }
        bkwt::Log(bkwt::LOG_VERBOSE, "Got data from ecomm : %s", body.c_str());
        const int32_t result = iap::ParseItemList(body, target.items);
        bkwt::Log(bkwt::LOG_VERBOSE, "Got parsing result : %d", result);
        // Only a negative result is an error; zero and above let the build go on with whatever
        // items were parsed.
        if (result < 0) {
            ReleaseConnection();
            target.errorCode = kErrorCatalogue;
            return RESULT_FAILED;
        }
    }
    ReleaseConnection();
    m_step = STEP_PRODUCT_REQUEST;
    return RESULT_RUNNING;
}

// Called once per Step until the request leaves the requesting state. Asking the delegate for its
// state is also what polls the request, so it has to happen on every call.
ItemListBuilder::EResult ItemListBuilder::WaitForProducts(uint32_t elapsedMs, Target& target) {
    const int32_t state = target.delegate.getState();
    if (state == StoreDelegate::STATE_REQUESTING) {
        // A frame of 500 ms adds just 100 to the clock, so the time-out measures steps actually
        // run rather than wall time.
        m_productClockMs += std::min(elapsedMs, kMaxClockStepMs);
        // Whole seconds are compared with a strict greater-than: for a connectTimeout of 10, a
        // clock of 10999 gives 10 and waits on, and 11000 gives 11 and fails. That takes at least
        // 110 steps. A zero or negative time-out fails once the clock reaches 1000.
        if (m_productClockMs / 1000 > static_cast<uint32_t>(std::max(target.settings.connectTimeout, 0))) {
            target.delegate.cancelProductsRequest();
            target.errorCode = kErrorProducts;
            return RESULT_FAILED;
        }
        return RESULT_RUNNING;
    }
    if (state == StoreDelegate::STATE_BUSY) {
        target.errorCode = kErrorBusy;
        return RESULT_FAILED;
    }
    if (state == StoreDelegate::STATE_FAILED) {
        // A failed request is final: waiting out the time-out would only stall the store.
        target.errorCode = kErrorProducts;
        return RESULT_FAILED;
    }
    bkwt::Log(bkwt::LOG_INFO, "Apple request done");
    iap::MergeProducts(target.items, target.delegate.getMerchantItemInfo());
    m_step = STEP_END;
    return RESULT_RUNNING;
}

ItemListBuilder::EResult ItemListBuilder::RequestPromotions(Target& target) {
    // Gives back the connection of an earlier try whose request could not be started, before its
    // pointer is overwritten.
    Abort();
    bkwt::UrlConnectionSettings connectionSettings;
    connectionSettings.connectTimeout = target.settings.connectTimeout;
    m_connection = bkwt::BkWebTools::GetInstance()->CreateUrlConnection(connectionSettings);
    if (m_connection == nullptr) {
        bkwt::Log(bkwt::LOG_MINOR, "Failed to start request to fetch promotion");
        // Promotions are optional, so having no connection ends the build as ready instead of
        // failing it.
        m_step = STEP_NONE;
        return RESULT_READY;
    }
    // A request that cannot be made or started is tried again at the next step, on a new connection.
    const bkwt::ParameterMap pairs = iap::MakePromotionsRequest(target.settings);
    if (StartRequest(target.settings.ecommerceUrl, &pairs)) {
        m_step = STEP_PROMOTIONS_ANSWER;
    }
    return RESULT_RUNNING;
}

ItemListBuilder::EResult ItemListBuilder::ReadPromotions(Target& target) {
    if (m_connection == nullptr) {
        target.errorCode = kErrorNoConnection;
        return RESULT_FAILED;
    }
    const int state = m_connection->GetState();
    if (state == bkwt::UrlConnection::kRunning) {
        return RESULT_RUNNING;
    }
    // A failed transfer has only the connection error to tell; the other failures say why first.
    std::string body;
    bool fetched = false;
    if (state != bkwt::UrlConnection::kFailed) {
        // The same tests as in ResponseBody, written out so that each cause gets its own log line.
        const bkwt::UrlResponse* response = m_connection->GetResponse();
        const uint8_t* bytes = nullptr;
        unsigned size = 0;
        if (response == nullptr) {
            bkwt::Log(bkwt::LOG_MINOR, "Failed to fetch promotion (response error)");
        } else if (response->GetResponseCode() != kHttpOk) {
            bkwt::Log(bkwt::LOG_MINOR, "Failed to fetch promotion (request error = %d)", response->GetResponseCode());
        } else if (!response->GetData(bytes, size) || bytes == nullptr || size == 0) {
            bkwt::Log(bkwt::LOG_MINOR, "Failed to fetch promotion (response data error)");
        } else {
            body.assign(reinterpret_cast<const char*>(bytes), size);
            fetched = true;
        }
    }
    if (fetched) {
        bkwt::Log(bkwt::LOG_VERBOSE, "Got promotion from ecomm : %s", body.c_str());
        const bool parsed = iap::ParsePromotions(body, target.promotions, CreationSettings::MaxPromotions());
        bkwt::Log(bkwt::LOG_VERBOSE, "Got parsing result : %d", parsed ? 1 : 0);
        // An answer that cannot be parsed is logged and nothing more: the build still ends as
        // ready below.
        if (!parsed) {
            bkwt::Log(bkwt::LOG_MINOR, "Failed to parse request to fetch promotion");
        }
    } else {
        bkwt::Log(bkwt::LOG_MINOR, "Failed to fetch promotion (connection error)");
    }
    ReleaseConnection();
    m_step = STEP_NONE;
    return RESULT_READY;
}

// Target is passed by value, but its members are references, so what the handlers write reaches
// the caller. A failing step leaves m_step where it was, and Start is what begins again from the
// first step.
ItemListBuilder::EResult ItemListBuilder::Step(uint32_t elapsedMs, Target target) {
    switch (m_step) {
    case STEP_START:
        return StartRequests(target);
    case STEP_CONFIG:
        return ReadConfig(target);
    case STEP_CATALOGUE:
        return ReadCatalogue(target);
    case STEP_PRODUCT_REQUEST: {
        m_step = STEP_PRODUCT_WAIT;
        // The clock belongs to one product request; without this reset a rebuild would inherit the
        // time already used by the previous one.
        m_productClockMs = 0;
        std::vector<std::string> ids;
        for (const auto& item : target.items) {
            // GetId returns null for an item without an id, and a std::string cannot be built from
            // null, so such an item is sent as an empty id.
            ids.emplace_back(item->GetId() != nullptr ? item->GetId() : "");
        }
        target.delegate.requestProductData(ids);
        return RESULT_RUNNING;
    }
    case STEP_PRODUCT_WAIT:
        return WaitForProducts(elapsedMs, target);
    case STEP_END:
        if (target.settings.fetchPromotions) {
            m_step = STEP_PROMOTIONS_REQUEST;
            return RESULT_RUNNING;
        }
        m_step = STEP_NONE;
        return RESULT_READY;
    case STEP_PROMOTIONS_REQUEST:
        return RequestPromotions(target);
    case STEP_PROMOTIONS_ANSWER:
        return ReadPromotions(target);
    // Covers STEP_NONE: a Step before Start, or after the build has ended, reports a failure and
    // sets no error code.
    default:
        return RESULT_FAILED;
    }
}
