// The program's start-up against the online stand-in program: the stand-in writes the sandbox's server
// settings (its loopback ports and the CA it made), the program asks the web service for its configuration
// over verified TLS and logs it ready, and its start-up telemetry reaches tracking and is acknowledged. Under
// each fault switch of the stand-in (an untrusted certificate, a reply cut in mid-reply, hostile lengths and
// counts, a service that never answers, refused packages) the run still ends cleanly, with no false success;
// telemetry that could not go stays in Documents and goes with the next run; a second run in the same sandbox
// falls back to the saved configuration when the web service fails it; two runs log the same lines in the same
// order. No run leaves a password or token in the clear in a log or a file of its sandbox.

#include "tests/src/Game/OnlineRunSecrets.h"
#include "tests/src/Game/OnlineStandInRun.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandInProcess.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace onlinestartuprun {
namespace {

// Enough frames for the configuration and one telemetry round under the sanitizers.
constexpr const char* kFrames = "400";

// The program's arguments for a run in the sandbox. No check reads a frame and the run is given no touches: a small
// screen, 160 x 240 points at scale 1 (a sixteenth of the default screen's pixels, where a menu frame costs the game's
// own code rather than the software rasteriser); the start-up's services do not look at the screen.
std::vector<std::string> ProgramArguments(const tests::TempSandbox& sandbox) {
    return {"--sandbox", sandbox.Root().string(), "--frames", kFrames, "--virtual-time", "--screen", "160x240@1"};
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program's own online lines, in order.
std::vector<std::string> OnlineLines(const std::string& log) {
    return Lines(log, R"(^\[(online|lobby|backend|store|tracking)\] )");
}

struct OnlineRun {
    tests::ProgramRun program;
    std::string standInLog;
    int standInStatus = -1;
};

// One run of the program against a stand-in started with the switches for the sandbox (its bundle written
// when it has none yet).
OnlineRun RunAgainstStandIn(const tests::TempSandbox& sandbox, const std::vector<std::string>& switches,
                            const std::string& name) {
    OnlineRun run;
    if (!std::filesystem::exists(sandbox.Root() / "Vesk3.app" / "oconf.bar")) {
        EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    }
    std::vector<std::string> arguments = {"--sandbox", sandbox.Root().string(), "--seconds", "300"};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    tests::StandInProcess standIn(ONLINE_STANDIN_PROGRAM, arguments, sandbox.Temp() / (name + "-standin.log"));
    if (!standIn.WaitFor("online stand-in ready")) {
        ADD_FAILURE() << standIn.Log();
        return run;
    }
    run.program = tests::RunProgram(VESK3_PROGRAM, ProgramArguments(sandbox), sandbox.Temp() / (name + "-run.log"));
    run.standInStatus = standIn.Stop();
    run.standInLog = standIn.Log();
    ExpectNoSecretInTheClear({run.program.output, run.standInLog}, sandbox.Root());
    return run;
}

bool Has(const std::string& log, const std::string& text) {
    return log.find(text) != std::string::npos;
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
        const OnlineRun run = RunAgainstStandIn(sandbox, c.switches, "run");
        const std::string settings = ReadFile(sandbox.Root() / "Vesk3.app" / "oconf.bar");
        EXPECT_NE(settings.find("ServerConfigHost: 127.0.0.1:"), std::string::npos) << settings;
        EXPECT_NE(settings.find("GAME_PARAM_COUNT: 3"), std::string::npos) << "the bundle's settings stay";
        EXPECT_EQ(run.standInStatus, 0);
        ASSERT_EQ(run.program.status, 0) << run.program.output;
        EXPECT_EQ(Has(run.program.output, "[online] config ok"), c.trusted) << run.program.output;
        EXPECT_EQ(Has(run.standInLog, "[stand-in] web config ok"), c.trusted) << run.standInLog;
        if (!c.trusted) {
            EXPECT_EQ(run.standInLog.find("[stand-in] web"), std::string::npos) << "TLS refused: " << run.standInLog;
        }
    }
}

// Each fault of the web service's configuration or of tracking ends in the failure path of its own: no
// "config ok" for a configuration that did not come whole, no acknowledgement for a package that was not
// kept, and an exit of 0 with no sanitizer report (which would end the run with another status).
TEST(OnlineStartUpRunTest, EveryFaultOfTheStartUpServicesEndsCleanlyWithoutAFalseSuccess) {
    const struct {
        const char* name;
        std::vector<std::string> switches;
        const char* standInLine;
        bool configOk;
        // The program's line of the configuration's failure: 1 logged, 0 not, -1 either (a silent service keeps
        // the request waiting until its time-out, which a slow run may reach).
        int configFailed;
        bool acknowledged;
    } cases[] = {
        {"configuration cut", {"--cut-after", "web:0"}, "[stand-in] web config cut", false, 1, true},
        {"configuration hostile", {"--hostile", "web"}, "[stand-in] web config hostile", false, 1, true},
        {"configuration silent", {"--silent", "web"}, "[stand-in] web function 1 unanswered", false, -1, true},
        {"tracking cut",
         {"--cut-after", "tracking:0"},
         "[stand-in] tracking /get_last_sent_package_id.php cut",
         true,
         0,
         true},
        {"tracking hostile", {"--hostile", "tracking"}, "hostile", true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tests::TempSandbox sandbox;
        const OnlineRun run = RunAgainstStandIn(sandbox, c.switches, "run");
        EXPECT_EQ(run.standInStatus, 0);
        ASSERT_EQ(run.program.status, 0) << run.program.output;
        EXPECT_EQ(run.program.output.find("ERROR: AddressSanitizer"), std::string::npos);
        EXPECT_EQ(run.program.output.find("runtime error:"), std::string::npos);
        EXPECT_TRUE(Has(run.standInLog, c.standInLine)) << run.standInLog;
        EXPECT_EQ(Has(run.program.output, "[online] config ok"), c.configOk) << run.program.output;
        if (c.configFailed >= 0) {
            EXPECT_EQ(Has(run.program.output, "[online] no server configuration"), c.configFailed == 1)
                << run.program.output;
        }
        EXPECT_EQ(Has(run.program.output, "[tracking] package"), c.acknowledged) << run.program.output;
    }
}

// The bytes of the telemetry queues kept in Documents.
uintmax_t KeptTelemetryBytes(const tests::TempSandbox& sandbox) {
    uintmax_t bytes = 0;
    for (const char* name : {"tracking_data1.dat", "tracking_data2.dat", "prio_tracking_data.dat"}) {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(sandbox.Root() / "Documents" / name, error);
        bytes += error ? 0 : size;
    }
    return bytes;
}

// Telemetry that found tracking silent is kept in Documents and goes, once, with the next run; refused
// packages are dropped once and the others still go.
TEST(OnlineStartUpRunTest, TelemetryKeptFromASilentRunGoesWithTheNextAndRefusedPackagesAreDroppedOnce) {
    {
        SCOPED_TRACE("silent, then normal");
        const tests::TempSandbox sandbox;
        const OnlineRun silent = RunAgainstStandIn(sandbox, {"--silent", "tracking"}, "silent");
        ASSERT_EQ(silent.program.status, 0) << silent.program.output;
        EXPECT_FALSE(Has(silent.program.output, "[tracking] package")) << silent.program.output;
        EXPECT_TRUE(Has(silent.standInLog, "unanswered")) << silent.standInLog;
        const uintmax_t kept = KeptTelemetryBytes(sandbox);
        const OnlineRun next = RunAgainstStandIn(sandbox, {}, "next");
        ASSERT_EQ(next.program.status, 0) << next.program.output;
        // The kept events went and left the queue (its files keep their few header bytes).
        EXPECT_LT(KeptTelemetryBytes(sandbox), kept);
        const std::vector<std::string> sent = Lines(next.standInLog, R"(\[stand-in\] tracking package \d+ ok)");
        ASSERT_FALSE(sent.empty()) << next.standInLog;
        const std::vector<std::string> acknowledged =
            Lines(next.program.output, R"(^\[tracking\] package \d+ acknowledged)");
        EXPECT_FALSE(acknowledged.empty()) << next.program.output;
        std::vector<std::string> unique = sent;
        std::sort(unique.begin(), unique.end());
        EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "no package sent twice";
    }
    {
        SCOPED_TRACE("refused packages");
        const tests::TempSandbox sandbox;
        const OnlineRun run = RunAgainstStandIn(sandbox, {"--reject-packages"}, "refused");
        ASSERT_EQ(run.program.status, 0) << run.program.output;
        const std::vector<std::string> refused = Lines(run.standInLog, R"(\[stand-in\] tracking package \d+ refused)");
        ASSERT_FALSE(refused.empty()) << run.standInLog;
        std::vector<std::string> unique = refused;
        std::sort(unique.begin(), unique.end());
        EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()) << "each refused package dropped once";
        EXPECT_TRUE(Has(run.program.output, "package refused and dropped")) << run.program.output;
    }
}

// Two runs in fresh sandboxes log the same online lines in the same order, against stand-in logs that list
// the same requests in the same order, and save the same server configuration.
TEST(OnlineStartUpRunTest, TwoRunsInFreshSandboxesLogTheSameLinesInTheSameOrder) {
    std::vector<std::vector<std::string>> programLines;
    std::vector<std::vector<std::string>> standInLines;
    std::vector<std::string> savedConfigurations;
    for (int i = 0; i < 2; ++i) {
        const tests::TempSandbox sandbox;
        const OnlineRun run = RunAgainstStandIn(sandbox, {}, "run");
        ASSERT_EQ(run.program.status, 0) << run.program.output;
        programLines.push_back(OnlineLines(run.program.output));
        standInLines.push_back(Lines(run.standInLog, R"(^\[stand-in\] (web|lobby|backend|tracking) )"));
        savedConfigurations.push_back(SavedConfigurationWithoutDate(sandbox.Root()));
    }
    ASSERT_FALSE(programLines[0].empty());
    EXPECT_EQ(programLines[0].front(), "[online] config ok");
    EXPECT_EQ(programLines[0], programLines[1]);
    EXPECT_EQ(standInLines[0], standInLines[1]);
    EXPECT_NE(savedConfigurations[0].find("XplayerURL: https://127.0.0.1:PORT/"), std::string::npos)
        << savedConfigurations[0];
    EXPECT_EQ(savedConfigurations[0], savedConfigurations[1]);
}

// A second run in the same sandbox against the same stand-in: the web service answers the first run's
// configuration request (its only one) and cuts the second's, whose configuration then comes from the saved
// "serverConfig.sav"; the second run numbers its telemetry on from the first's, and no package goes twice.
TEST(OnlineStartUpRunTest, ASecondRunInTheSameSandboxUsesTheSavedConfigurationAndSendsNoPackageTwice) {
    const tests::TempSandbox sandbox;
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    tests::StandInProcess standIn(ONLINE_STANDIN_PROGRAM,
                                  {"--sandbox", sandbox.Root().string(), "--seconds", "300", "--cut-after", "web:1"},
                                  sandbox.Temp() / "standin.log");
    ASSERT_TRUE(standIn.WaitFor("online stand-in ready")) << standIn.Log();
    std::vector<std::string> logs;
    for (const char* name : {"first", "second"}) {
        SCOPED_TRACE(name);
        const tests::ProgramRun program =
            tests::RunProgram(VESK3_PROGRAM, ProgramArguments(sandbox), sandbox.Temp() / (std::string(name) + ".log"));
        ASSERT_EQ(program.status, 0) << program.output;
        EXPECT_TRUE(Has(program.output, "[online] config ok")) << program.output;
        EXPECT_FALSE(Has(program.output, "[online] no server configuration")) << program.output;
        logs.push_back(program.output);
    }
    EXPECT_EQ(standIn.Stop(), 0);
    const std::string standInLog = standIn.Log();
    EXPECT_EQ(Lines(standInLog, R"(\[stand-in\] web config)"),
              (std::vector<std::string>{"[stand-in] web config ok", "[stand-in] web config cut"}))
        << standInLog;
    std::vector<std::string> sent = Lines(standInLog, R"(\[stand-in\] tracking package \d+ ok)");
    EXPECT_GE(sent.size(), 2u) << standInLog;
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(std::unique(sent.begin(), sent.end()), sent.end()) << standInLog;
    ExpectNoSecretInTheClear({logs[0], logs[1], standInLog}, sandbox.Root());
}

} // namespace
} // namespace onlinestartuprun
} // namespace gametest
