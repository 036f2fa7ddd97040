#pragma once

#include "tests/support/StoreStandIns.h"
#include "tests/support/TestCertificates.h"
#include "tools/online/StandInFaults.h"

#include <filesystem>
#include <functional>
#include <string>

namespace tools::online {

// The coin store of an online run: the e-commerce server over TLS with the stand-in's own CA, selling two coin
// packs (100 and 500) whose signed receipts it validates, and the platform store's product list and receipt key in
// the sandbox. Each request leaves one line in the log as it is answered: "store ", its action ("config" for the
// configuration) and the outcome (ok, refused, cut, hostile, unanswered); never a receipt or a body. The fault
// switches of "store" act on it: a cut counts its own requests, the hostile answer is the receipt's validation
// (lengths past their data and 100,000 fields), and a silent store never answers the validation.
class CoinStoreStandIn {
public:
    using LogLine = std::function<void(const std::string&)>;

    CoinStoreStandIn(const vesk::testing::TestCertificates& certificates, const FaultSwitches& faults, LogLine log);

    bool IsRunning() const { return m_store.IsRunning(); }
    // Serves the packs, writes the product list and the receipt key into the sandbox and the server's address into
    // the bundle's server settings ("oconf.bar"), keeping its other lines.
    bool WriteSettings(const std::filesystem::path& sandbox);

private:
    void Filter(const vesk::testing::LocalHttpServer::Exchange& exchange, vesk::testing::LocalHttpServer::Reply& reply);

    vesk::testing::StoreStandIns m_store;
    bool m_hostile = false;
    RequestCutter m_cutter;
    LogLine m_log;
};

} // namespace tools::online
