#include "tools/online/CoinStoreStandIn.h"

#include "tools/online/OnlineSandbox.h"

#include <utility>
#include <vector>

namespace tools::online {
namespace {

// The coin packs ("gold"): the small one listed first.
constexpr const char* kCoinPacks =
    "item id=coins.100|title=Handful of coins|amount=100|virtual_cash_type=gold|localized_price=$0.99\n"
    "item id=coins.500|title=Sack of coins|amount=500|virtual_cash_type=gold|localized_price=$3.99|price=3.99\n";

} // namespace

CoinStoreStandIn::CoinStoreStandIn(const vesk::testing::TestCertificates& certificates, LogLine log)
    : m_store(certificates), m_log(std::move(log)) {}

bool CoinStoreStandIn::WriteSettings(const std::filesystem::path& sandbox) {
    m_store.Serve(kCoinPacks, sandbox);
    const std::filesystem::path settings = sandbox / "Vesk3.app" / "oconf.bar";
    const std::string port = std::to_string(m_store.Server().Port());
    return vesk::online::WriteWholeFile(settings,
                                        vesk::online::WithSettings(vesk::online::ReadWholeFile(settings),
                                                                   {{"EcommerceHost", m_store.Server().Host()},
                                                                    {"StoreConfigHost", "localhost"},
                                                                    {"StoreConfigPort", port}}));
}

void CoinStoreStandIn::Poll() {
    const std::vector<vesk::testing::LocalHttpServer::Exchange> requests = m_store.Server().Requests();
    for (; m_logged < requests.size(); ++m_logged) {
        const vesk::testing::LocalHttpServer::Exchange& exchange = requests[m_logged];
        if (exchange.method == "GET" && exchange.target.rfind("/config/", 0) == 0) {
            m_log("store config");
            continue;
        }
        const auto action = exchange.parameters.find("action");
        m_log("store " + (action != exchange.parameters.end() ? action->second : exchange.method));
    }
}

} // namespace tools::online
