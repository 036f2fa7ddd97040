// The stand-in servers of an online run: the bundle settings they write, and the program that starts them,
// names them in a sandbox, listens on loopback and stops at SIGTERM.
#include "tools/online/OnlineSandbox.h"

#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The settings rewrite is checked on plain strings, then the whole program is run against a
// temporary sandbox. For the run, a settings file is put in place first, and the readiness
// callback takes the port from the ready file and proves it by connecting. That port links the
// later steps: it must appear in the rewritten settings, and it must refuse connections once the
// program has ended.
TEST(OnlineSandboxTest, TheGivenKeysReplaceTheirLinesAndTheOthersStayInOrder) {
    const struct {
        const char* settings;
        const char* expected;
    } cases[] = {
        {"", "EcommerceHost: localhost:1\nStoreConfigPort: 1\n"},
        {"PRX: 18154\nEcommerceHost: old\nGAME_PARAM_COUNT: 3\n",
         "PRX: 18154\nGAME_PARAM_COUNT: 3\nEcommerceHost: localhost:1\nStoreConfigPort: 1\n"},
        // A key that only begins like a given one stays.
        {"EcommerceHostName: x\nStoreConfigPort: 9\n",
         "EcommerceHostName: x\nEcommerceHost: localhost:1\nStoreConfigPort: 1\n"},
    };
    // In the second case the old EcommerceHost line between PRX and GAME_PARAM_COUNT is dropped,
    // and the new one goes to the end with StoreConfigPort, in the order the keys are given.
    for (const auto& entry : cases) {
        EXPECT_EQ(
            vesk::online::WithSettings(entry.settings, {{"EcommerceHost", "localhost:1"}, {"StoreConfigPort", "1"}}),
            entry.expected)
            << entry.settings;
    }
}

// Serves both as the proof of readiness and, after the exit, as the proof that nothing listens any
// more. The descriptor is closed whether or not the connection succeeds.
bool AcceptsOnLoopback(int port) {
    const int descriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(descriptor);
    return connected;
}

TEST(OnlineStandInsTest, TheServersNameThemselvesInTheSandboxAndStopAtSigterm) {
    const tests::TempSandbox sandbox;
    sandbox.Write("Vesk3.app/oconf.bar", "PRX: 18154\nEcommerceHost: elsewhere\n");
    int port = 0;
    const tests::ProgramRun run = tests::RunProgramUntilOutput(
        ONLINE_STAND_INS, {"--sandbox", sandbox.Root().string(), "--outcome", "credits.500 forged", "--time-out", "60"},
        sandbox.Temp() / "online.out", "[online] e-commerce server on", SIGTERM, [&] {
            // Text without a leading number gives 0 from atoi, so no connection is tried until a
            // real port is there. The port is kept outside the callback because the ready file is
            // gone by the time the checks below run.
            port = std::atoi(sandbox.Read("temp/online/ready").c_str());
            return port > 0 && AcceptsOnLoopback(port);
        });
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_GE(run.signalToExitMs, 0) << run.output;
    ASSERT_GT(port, 0);
    const std::string settings = sandbox.Read("Vesk3.app/oconf.bar");
    // The seeded PRX line stays first and the "elsewhere" host is gone. Both services are given
    // the same port.
    EXPECT_EQ(settings,
              "PRX: 18154\nCAFilePath: certificates/online-ca.pem\nEcommerceHost: localhost:" + std::to_string(port) +
                  "\nStoreConfigHost: localhost\nStoreConfigPort: " + std::to_string(port) + "\n");
    EXPECT_NE(sandbox.Read("Vesk3.app/certificates/online-ca.pem").find("BEGIN CERTIFICATE"), std::string::npos);
    const std::string products = sandbox.Read("store-products.txt");
    EXPECT_NE(products.find("item id=credits.100|"), std::string::npos) << products;
    EXPECT_NE(products.find("item id=credits.500|"), std::string::npos) << products;
    EXPECT_NE(products.find("outcome credits.500 forged\n"), std::string::npos) << products;
    EXPECT_FALSE(sandbox.Read("store-receipt.key").empty());
    EXPECT_FALSE(std::filesystem::exists(sandbox.Root() / "temp/online/ready")) << "gone with the servers";
    EXPECT_FALSE(AcceptsOnLoopback(port)) << "stopped";
}

} // namespace
