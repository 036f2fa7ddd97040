/*
 * Runs the coin store for a sandbox and bends its answers to the fault switches. The constructor
 * installs Filter on the store's server, and from then on each answer passes through it to be cut,
 * replaced or left alone, and logged. WriteSettings comes after construction: it starts serving
 * the packs and then points the sandbox's settings at the server's host and port.
 */
#include "tools/online/CoinStoreStandIn.h"

#include "tools/online/HostileReplies.h"
#include "tools/online/OnlineSandbox.h"

#include <utility>

namespace tools::online {
namespace {

// The coin packs ("gold"): the small one listed first.
constexpr const char* kCoinPacks =
    "item id=coins.100|title=Handful of coins|amount=100|virtual_cash_type=gold|localized_price=$0.99\n"
    "item id=coins.500|title=Sack of coins|amount=500|virtual_cash_type=gold|localized_price=$3.99|price=3.99\n";
// The key looked up in the fault switches and the first word of each log line. Filter also
// compares against the literal "store transaction", so the two must change together.
constexpr const char* kService = "store";

// The request's name in the log: its action, or "config".
std::string Described(const vesk::testing::LocalHttpServer::Exchange& exchange) {
    // rfind with position 0 matches only at the start of the target, which makes it a prefix test.
    if (exchange.method == "GET" && exchange.target.rfind("/config/", 0) == 0) {
        return "config";
    }
    const auto action = exchange.parameters.find("action");
    // A request without an action is logged by its method, for example "store POST".
    return action != exchange.parameters.end() ? action->second : exchange.method;
}

// Only a cut named for the store counts the store's requests.
FaultSwitches OwnCut(const FaultSwitches& faults) {
    FaultSwitches own;
    if (faults.cutService == kService) {
        own.cutAfter = faults.cutAfter;
        own.cutService = kService;
    }
    return own;
}

} // namespace

CoinStoreStandIn::CoinStoreStandIn(const vesk::testing::TestCertificates& certificates, const FaultSwitches& faults,
                                   LogLine log)
    : m_store(certificates), m_hostile(faults.hostile.count(kService) != 0), m_cutter(OwnCut(faults)),
      m_log(std::move(log)) {
    if (faults.silent.count(kService) != 0) {
        m_store.Server().HoldAnswers("transaction");
    }
    // The filter keeps a pointer to this object, so the object must stay at its address for as
    // long as the server may answer.
    m_store.Server().SetReplyFilter(
        [this](const vesk::testing::LocalHttpServer::Exchange& exchange, vesk::testing::LocalHttpServer::Reply& reply) {
            Filter(exchange, reply);
        });
}

void CoinStoreStandIn::Filter(const vesk::testing::LocalHttpServer::Exchange& exchange,
                              vesk::testing::LocalHttpServer::Reply& reply) {
    const std::string what = std::string(kService) + " " + Described(exchange);
    // Asked first, so that each request counts towards the cut, also those that get the hostile
    // answer. Each branch returns after its own log line, which keeps it to one line per request.
    if (m_cutter.TakeCut(kService)) {
        reply.cutHalfway = true;
        m_log(what + " cut");
        return;
    }
    if (m_hostile && what == "store transaction") {
        // Forces a success, so that the client goes on to read the body even where the store had
        // refused the receipt.
        reply.status = 200;
        reply.body = HostileStoreReply();
        m_log(what + " hostile");
        return;
    }
    m_log(what + (reply.status == 200 ? " ok" : " refused"));
}

bool CoinStoreStandIn::WriteSettings(const std::filesystem::path& sandbox) {
    m_store.Serve(kCoinPacks, sandbox);
    const std::filesystem::path settings = sandbox / "Vesk3.app" / "oconf.bar";
    const std::string port = std::to_string(m_store.Server().Port());
    // An unreadable settings file reads as empty text, so the file is then written with just these
    // three keys.
    return vesk::online::WriteWholeFile(settings,
                                        vesk::online::WithSettings(vesk::online::ReadWholeFile(settings),
                                                                   {{"EcommerceHost", m_store.Server().Host()},
                                                                    {"StoreConfigHost", "localhost"},
                                                                    {"StoreConfigPort", port}}));
}

} // namespace tools::online
