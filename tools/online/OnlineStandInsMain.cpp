// The stand-in servers of an online run: a test CA made at start, the configuration service and the
// e-commerce server on 127.0.0.1 over HTTPS, selling two credit packs (100 and 500) whose receipts are
// checked by signature. The sandbox gets the platform store's product list and receipt key, the CA in the
// bundle, and the bundle settings that name the servers. Each request is written, by its kind and product
// only, to SANDBOX/temp/online/ecommerce.log; SANDBOX/temp/online/ready appears once the servers answer.
// Runs until SIGTERM or SIGINT, or its time-out.
//
// Usage: online_stand_ins --sandbox DIR [--outcome "ID KIND"]... [--time-out SECONDS]
//   --outcome  how a pack's payment ends on the platform store (a product-list outcome line; default
//              "credits.500 failed 2"; "credits.500 forged" gives its receipt a signature no server accepts)
#include "tests/support/StoreStandIns.h"
#include "tools/online/OnlineSandbox.h"

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kPacks =
    "item id=credits.100|title=Handful of credits|amount=100|virtual_cash_type=credit\n"
    "item id=credits.500|title=Sack of credits|amount=500|virtual_cash_type=credit|localized_price=$4.99|price=4.99\n";
constexpr int kDefaultTimeOutSeconds = 900;

struct Options {
    std::filesystem::path sandbox;
    std::vector<std::string> outcomes;
    int timeOutSeconds = kDefaultTimeOutSeconds;
};

bool ReadOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[++i];
        if (name == "--sandbox") {
            options.sandbox = value;
        } else if (name == "--outcome") {
            options.outcomes.push_back(value);
        } else if (name == "--time-out") {
            char* end = nullptr;
            errno = 0;
            const long seconds = std::strtol(value.c_str(), &end, 10);
            if (errno != 0 || *end != '\0' || seconds <= 0 || seconds > 86400) {
                return false;
            }
            options.timeOutSeconds = static_cast<int>(seconds);
        } else {
            return false;
        }
    }
    if (options.outcomes.empty()) {
        options.outcomes.emplace_back("credits.500 failed 2");
    }
    return !options.sandbox.empty();
}

// One line of the request log: the configuration request, or the POST's action with its product.
std::string Describe(const vesk::testing::LocalHttpServer::Exchange& exchange) {
    if (exchange.method == "GET" && exchange.target.rfind("/config/", 0) == 0) {
        return "config";
    }
    const auto action = exchange.parameters.find("action");
    if (action == exchange.parameters.end()) {
        return exchange.method + " " + exchange.target;
    }
    const auto content = exchange.parameters.find("content");
    return action->second + (content != exchange.parameters.end() ? " " + content->second : "");
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: online_stand_ins --sandbox DIR [--outcome \"ID KIND\"]... [--time-out SECONDS]\n");
        return 2;
    }
    // The stop signals are taken here, between looks at the servers' requests.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);

    namespace fs = std::filesystem;
    const fs::path folder = options.sandbox / "temp" / "online";
    std::error_code error;
    fs::remove_all(folder, error);
    fs::create_directories(folder, error);
    vesk::testing::TestCertificates certificates;
    if (!vesk::testing::TestCertificates::Make(folder / "certificates", certificates)) {
        std::fprintf(stderr, "[online] the test CA could not be made\n");
        return 1;
    }
    vesk::testing::StoreStandIns standIns(certificates);
    if (!standIns.IsRunning()) {
        std::fprintf(stderr, "[online] the e-commerce server did not start\n");
        return 1;
    }
    std::string products = kPacks;
    for (const std::string& outcome : options.outcomes) {
        products += "outcome " + outcome + "\n";
    }
    standIns.Serve(products, options.sandbox);

    const fs::path bundle = options.sandbox / "Vesk3.app";
    const std::string port = std::to_string(standIns.Server().Port());
    const std::string settings = vesk::online::WithSettings(vesk::online::ReadWholeFile(bundle / "oconf.bar"),
                                                            {{"CAFilePath", "certificates/online-ca.pem"},
                                                             {"EcommerceHost", standIns.Server().Host()},
                                                             {"StoreConfigHost", "localhost"},
                                                             {"StoreConfigPort", port}});
    if (!vesk::online::WriteWholeFile(bundle / "certificates" / "online-ca.pem",
                                      vesk::online::ReadWholeFile(certificates.caPath)) ||
        !vesk::online::WriteWholeFile(bundle / "oconf.bar", settings)) {
        std::fprintf(stderr, "[online] the bundle settings could not be written\n");
        return 1;
    }
    std::FILE* log = std::fopen((folder / "ecommerce.log").c_str(), "w");
    if (log == nullptr || !vesk::online::WriteWholeFile(folder / "ready", port + "\n")) {
        std::fprintf(stderr, "[online] %s cannot be written\n", folder.c_str());
        return 1;
    }
    std::printf("[online] e-commerce server on %s, configuration service on localhost:%s\n",
                standIns.Server().Host().c_str(), port.c_str());
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeOutSeconds);
    size_t logged = 0;
    int status = 0;
    for (;;) {
        const timespec pause{0, 50 * 1000 * 1000};
        const int signal = sigtimedwait(&stops, nullptr, &pause);
        const std::vector<vesk::testing::LocalHttpServer::Exchange> requests = standIns.Server().Requests();
        for (; logged < requests.size(); ++logged) {
            const std::string line = Describe(requests[logged]);
            std::fprintf(log, "%s\n", line.c_str());
            std::printf("[online] ecommerce %s\n", line.c_str());
        }
        std::fflush(log);
        std::fflush(stdout);
        if (signal == SIGTERM || signal == SIGINT) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "[online] time-out after %d s\n", options.timeOutSeconds);
            status = 1;
            break;
        }
    }
    std::fclose(log);
    fs::remove(folder / "ready", error);
    return status;
}
