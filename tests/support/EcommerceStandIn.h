#pragma once

#include "platform/store/Receipt.h"
#include "tests/support/LocalHttpServer.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vesk::testing {

// The e-commerce side of the store on 127.0.0.1 over HTTPS: the configuration service's "/config/ID"
// answers {"apple_iap": <its catalogue address>}, and a POST with action "contentlist" to the catalogue
// address answers the catalogue, web-base64 encoded unless the request asks for "noblob". A POST with action
// "transaction" is validated: its "rdata" must be the standard base64 of a receipt signed with the receipt
// key, for the product named by "content", which the catalogue must hold; then 200 with that item's JSON
// (with "code" 0, the receipt's "transaction_id" and "validation_type" "consumable" unless the item says
// otherwise), else 403. A POST with action "end_transaction" answers {"code":1}; once it came with a signed
// receipt, that receipt's purchase is delivered, and a later validation of it is refused (403, code -2).
// Purchases are told apart by their receipts: two sandboxes' platform stores number their transactions alike. A POST with action "get_promos" answers {"promo_tags": ...}
// with the catalogue description's own "promo_tags" (none: an empty array). Answers to an action may be scripted ahead, and an action's
// requests held until released. Every request is recorded.
class EcommerceStandIn {
public:
    static constexpr const char* kCataloguePath = "/partners/igcontents/";

    explicit EcommerceStandIn(const LocalHttpServer::TlsFiles& tls);
    ~EcommerceStandIn();

    // The catalogue answer as JSON ({"code": N, "items": [...]}).
    void SetCatalogue(const std::string& json);
    // Replaces the configuration answer (JSON).
    void SetConfigAnswer(const std::string& json);
    // A status other than 200 for every answer.
    void SetStatus(int status);
    // The key receipts are signed with (none: every receipt is refused).
    void SetReceiptKey(const std::string& key);
    // The next request with the action gets this reply instead of its own (first scripted, first used).
    void ScriptAnswer(const std::string& action, const LocalHttpServer::Reply& reply);
    // Requests with the action wait (unanswered) until ReleaseHeld or the stand-in ends.
    void HoldAnswers(const std::string& action);
    void ReleaseHeld();
    // Sees every request's reply as it goes out and may change it (on the server's threads); none by default.
    using ReplyFilter = std::function<void(const LocalHttpServer::Exchange&, LocalHttpServer::Reply&)>;
    void SetReplyFilter(ReplyFilter filter);
    // The number of requests with the action that are being held.
    int HeldCount() const;
    // The validations of the platform transaction's signed receipts the stand-in answered, refused ones too.
    int ValidationCount(const std::string& transaction) const;
    // The actions of the POSTs, in arrival order.
    std::vector<std::string> Actions() const;

    // "localhost:PORT": the host the store's settings name (the test certificates name "localhost").
    std::string Host() const;
    int Port() const { return m_server->port(); }
    bool IsRunning() const { return m_server->isRunning(); }
    std::vector<LocalHttpServer::Exchange> Requests() const;

    // The catalogue of packs described one a line as "KEY=VALUE|KEY=VALUE..." (the product list's item
    // form): whole numbers become JSON integers, other values strings.
    static std::string CatalogueJson(const std::vector<std::string>& packs);

private:
    static std::string PromotionsJson(const std::string& catalogue);
    LocalHttpServer::Reply Answer(const LocalHttpServer::Exchange& exchange);
    LocalHttpServer::Reply AnswerUnfiltered(const LocalHttpServer::Exchange& exchange);

    // The request's receipt, when it is signed with the key and names the request's product.
    bool ReadReceipt(const LocalHttpServer::Exchange& exchange, iap::Receipt& receipt) const;
    LocalHttpServer::Reply Validate(const LocalHttpServer::Exchange& exchange);

    mutable std::mutex m_lock;
    std::condition_variable m_released;
    std::string m_receiptKey;
    std::map<std::string, std::deque<LocalHttpServer::Reply>> m_scripted;
    std::string m_heldAction;
    ReplyFilter m_filter;
    int m_held = 0;
    bool m_ending = false;
    std::string m_catalogue = R"({"code":0,"items":[]})";
    std::string m_config;
    int m_status = 200;
    std::vector<LocalHttpServer::Exchange> m_requests;
    std::map<std::string, int> m_validations;
    // The signatures of the confirmed receipts.
    std::set<std::string> m_confirmed;
    std::unique_ptr<LocalHttpServer> m_server;
};

} // namespace vesk::testing
