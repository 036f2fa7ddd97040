#pragma once

#include "tests/support/StoreStandIns.h"
#include "tests/support/TestCertificates.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace tools::online {

// The coin store of an online run: the e-commerce server over TLS with the stand-in's own CA, selling two coin
// packs (100 and 500) whose signed receipts it validates, and the platform store's product list and receipt key in
// the sandbox. Each request it got leaves one line in the log, "store " and its action ("store config" for the
// configuration): never a receipt or a body.
class CoinStoreStandIn {
public:
    using LogLine = std::function<void(const std::string&)>;

    CoinStoreStandIn(const vesk::testing::TestCertificates& certificates, LogLine log);

    bool IsRunning() const { return m_store.IsRunning(); }
    // Serves the packs, writes the product list and the receipt key into the sandbox and the server's address into
    // the bundle's server settings ("oconf.bar"), keeping its other lines.
    bool WriteSettings(const std::filesystem::path& sandbox);
    // Logs the requests that arrived since the last call.
    void Poll();

private:
    vesk::testing::StoreStandIns m_store;
    LogLine m_log;
    size_t m_logged = 0;
};

} // namespace tools::online
