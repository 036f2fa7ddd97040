// The program's start-up against the online stand-in program: the stand-in writes the sandbox's server
// settings (its loopback ports and the CA it made), the program asks the web service for its configuration
// over verified TLS and logs it ready; with the stand-in showing an untrusted certificate nothing reaches
// the service and the run still ends cleanly.

#include "tests/support/ProgramRun.h"
#include "tests/support/StandInProcess.h"
#include "tests/support/TempSandbox.h"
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

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OnlineStartUpRunTest, TheStartUpAsksTheStandInForTheConfigurationOverVerifiedTlsOnly) {
    const struct {
        const char* name;
        std::vector<std::string> switches;
        bool trusted;
    } cases[] = {
        {"normal", {}, true},
        {"rogue certificate", {"--rogue-cert"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tests::TempSandbox sandbox;
        ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
        std::vector<std::string> switches = {"--sandbox", sandbox.Root().string(), "--seconds", "300"};
        switches.insert(switches.end(), c.switches.begin(), c.switches.end());
        tests::StandInProcess standIn(ONLINE_STANDIN_PROGRAM, switches, sandbox.Temp() / "standin.log");
        ASSERT_TRUE(standIn.WaitFor("online stand-in ready")) << standIn.Log();
        const std::string settings = ReadFile(sandbox.Root() / "Vesk3.app" / "oconf.bar");
        EXPECT_NE(settings.find("ServerConfigHost: 127.0.0.1:"), std::string::npos) << settings;
        EXPECT_NE(settings.find("GAME_PARAM_COUNT: 3"), std::string::npos) << "the bundle's settings stay";

        const std::vector<std::string> arguments = {"--sandbox", sandbox.Root().string(), "--frames", "150",
                                                    "--virtual-time"};
        const tests::ProgramRun program = tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Temp() / "run.log");
        EXPECT_EQ(standIn.Stop(), 0);
        const std::string standInLog = standIn.Log();
        ASSERT_EQ(program.status, 0) << program.output;
        EXPECT_EQ(program.output.find("[online] config ok") != std::string::npos, c.trusted) << program.output;
        EXPECT_EQ(standInLog.find("[stand-in] web config ok") != std::string::npos, c.trusted) << standInLog;
        if (!c.trusted) {
            EXPECT_EQ(standInLog.find("[stand-in] web"), std::string::npos) << "TLS refused: " << standInLog;
        }
    }
}

} // namespace
} // namespace onlinestartuprun
} // namespace gametest
