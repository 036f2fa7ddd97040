// The program's start-up asks for the online server configuration: pointed by its bundle's settings at a
// configuration stand-in on loopback over TLS with a test CA, the program sends the configuration request
// for its own version and game id once, and runs on to a clean exit.

#include "BKXPlayer/src/Online/String2Blob.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/WebServiceStandIn.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace onlinestartuprun {
namespace {

using vesk::testing::WebServiceStandIn;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OnlineStartUpRunTest, TheStartUpAsksForTheServerConfigurationOverVerifiedTls) {
    const tests::TempSandbox sandbox;
    vesk::testing::TestCertificates certificates;
    ASSERT_TRUE(vesk::testing::TestCertificates::Make(sandbox.Temp() / "certificates", certificates));
    const vesk::testing::LocalHttpServer::TlsFiles tls{certificates.server.certificatePath,
                                                       certificates.server.keyPath};
    WebServiceStandIn endpoint(
        std::string(kDefaultBlobAlphabet),
        [](const std::string&) { return std::string("f|1|r|s|type|1|XPPHPVerNo|3||"); }, &tls);
    tools::SampleBundle bundle(sandbox.Root());
    ASSERT_TRUE(bundle.WriteAll());
    ASSERT_TRUE(bundle.Write("certificates/ca.pem", ReadFile(certificates.caPath)));
    ASSERT_TRUE(bundle.Write("oconf.bar", "PRX: 18154\nCAFilePath: certificates/ca.pem\nServerConfigHost: 127.0.0.1:" +
                                              std::to_string(endpoint.port()) + "\n"));
    const std::vector<std::string> arguments = {"--sandbox", sandbox.Root().string(), "--frames", "120",
                                                "--virtual-time"};
    const tests::ProgramRun program = tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Temp() / "run.log");
    ASSERT_EQ(program.status, 0) << program.output;
    EXPECT_EQ(endpoint.records(), std::vector<std::string>{"f|1|i|18154|v|1.0.0c|"}) << program.output;
}

} // namespace
} // namespace onlinestartuprun
} // namespace gametest
