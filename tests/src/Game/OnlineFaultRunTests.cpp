// Faults of the lobby and of the back end along the online road in the running program, against the online stand-in
// program: tools/bundle/online.input's sign-in as "bob", the lobby's first request or the back end's first request
// cut in mid-reply, or the service's answers hostile (lengths past their data, counts past their records, 100,000
// fields). Each ends the sign-in on its error screen with a log line that says so, whose BACK and the options
// screen's BACK then return to the title's main menu; the run ends with 0 and no sanitizer report, and nothing
// reads as signed in ("signed in" never logged). An attacker's configuration or locator answer never steers the
// password to another server. Two normal runs of online.input in fresh sandboxes log the same online lines in
// the same order and save the same server configuration apart from its date.

#include "tests/src/Game/OnlineStandInRun.h"
#include "tests/support/LocalHttpServer.h"
#include "tools/menus/SampleMainMenu.h"
#include "tools/online/OnlineSandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace onlinefaultrun {
namespace {

// The sign-in's error screen comes within a few dozen frames of SIGN IN (frame 380) on a quiet machine, and up to
// about 300 frames later on a busy one (its requests take real time, the frames do not wait for them); its BACK,
// then the options screen's BACK, come after that. The road's own steps are taken up to its SIGN IN.
constexpr int kSignInEndsBefore = 600;
constexpr const char* kBackToTheTitle = "900 touch-began 1 30 240\n"
                                        "902 touch-ended 1 30 240\n"
                                        "960 touch-began 1 94 240\n"
                                        "962 touch-ended 1 94 240\n";
constexpr int kFaultFrames = 1000;

std::string ScreenInFront(int32_t screen) {
    return "[menu] screen " + std::to_string(screen) + " in front\n";
}

// A whole answer of the test's servers with the given status and body.
vesk::testing::LocalHttpServer::Reply PlainAnswer(int status, std::string body) {
    vesk::testing::LocalHttpServer::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

TEST(OnlineFaultRunTest, ACutOrHostileLobbyOrBackEndEndsTheSignInOnItsErrorScreenThenTheTitle) {
    const struct {
        const char* name;
        std::vector<std::string> switches;
        // The stand-in's line of the fault, and the program's line of its failure.
        const char* standInLine;
        const char* failureLine;
    } cases[] = {
        {"lobby cut", {"--cut-after", "lobby:0"}, "[stand-in] lobby open cut\n", "[online] sign-in failed at step "},
        {"lobby hostile", {"--hostile", "lobby"}, "[stand-in] lobby 1 hostile\n", "[lobby] reply refused, error "},
        {"back end cut",
         {"--cut-after", "backend:0"},
         "[stand-in] backend GET /config/",
         "[online] sign-in failed at step "},
        {"back end hostile",
         {"--hostile", "backend"},
         "[stand-in] backend GET /authorize ok hostile\n",
         "[online] sign-in failed at step "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const tests::TempSandbox run;
        const tests::TempSandbox work;
        const std::string input = StepsBefore(SAMPLE_ONLINE_INPUT, kSignInEndsBefore, work, kBackToTheTitle);
        const StandInRun road = RunAgainstOnlineStandIn(run, work, input, kFaultFrames, c.switches);
        EXPECT_EQ(road.standInStatus, 0);
        ExpectCleanEnd(road.program);
        const std::string& log = road.program.output;
        EXPECT_NE(road.standInLog.find(c.standInLine), std::string::npos) << road.standInLog;
        const std::vector<std::string> steps{c.failureLine, ScreenInFront(tools::kSampleSignInErrorScreen),
                                             ScreenInFront(tools::kSampleOptionsScreen),
                                             ScreenInFront(tools::kSampleMainMenuScreen)};
        EXPECT_EQ(TextsInOrder(log, steps), steps) << log;
        EXPECT_EQ(log.find(ScreenInFront(tools::kSampleOnlineHubScreen)), std::string::npos) << log;
        EXPECT_EQ(log.find("[lobby] rooms"), std::string::npos) << log;
        EXPECT_EQ(log.find("[online] signed in"), std::string::npos) << log;
        ExpectNoSecretInTheClear({log, road.standInLog}, run.Root());
    }
}


// The back end's sign-in steered by the answers of an attacker's servers: a TLS server of the attacker's on
// "localhost" (its certificate, for its own name, signed by the CA the program trusts, as a public CA would sign it)
// waits for the password. A configuration service fetched in the clear (a bundle still naming http) whose locator
// names it, a configuration service on TLS whose locator answers that server's host, and one whose "merrow" names an
// https locator on that host: each is refused with its log line before anything goes there, and the sign-in ends on
// its error screen, never logging "signed in".
TEST(OnlineFaultRunTest, AnAttackersConfigurationOrLocatorNeverGetsThePasswordAndEndsTheSignIn) {
    struct Case {
        const char* name;
        bool plainConfiguration;
        // What the attacker's configuration service names as the locator ("B" the TLS server's port, "C" the
        // configuration service's own), and what its locator answers.
        const char* merrow;
        const char* located;
        // The refusal's log line (up to the port where it names one).
        const char* refusal;
    };
    const Case cases[] = {
        {"a configuration service in the clear", true, "http://127.0.0.1:C", "localhost:B",
         "The configuration service is refused: http is not https"},
        {"a locator naming another host", false, "https://127.0.0.1:C", "localhost:B",
         "The located service is refused: localhost is not an allowed host"},
        {"a locator on another host", false, "https://localhost:B", "localhost:B",
         "The locator is refused: https://localhost:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tests::TempSandbox run;
        const tests::TempSandbox work;
        const std::string input = StepsBefore(SAMPLE_ONLINE_INPUT, kSignInEndsBefore, work);
        // The servers start once the stand-in has made its certificates and written the sandbox's settings.
        std::unique_ptr<vesk::testing::LocalHttpServer> attacker;
        std::unique_ptr<vesk::testing::LocalHttpServer> configuration;
        std::atomic<int> configurationRequests{0};
        std::string attackerPort;
        const auto expand = [&](std::string text) {
            for (const auto& [mark, port] :
                 {std::pair<char, std::string>{'B', attackerPort},
                  std::pair<char, std::string>{'C', configuration ? std::to_string(configuration->port()) : ""}}) {
                const size_t at = text.find(std::string(":") + mark);
                if (at != std::string::npos) {
                    text.replace(at + 1, 1, port);
                }
            }
            return text;
        };
        const auto prepare = [&] {
            const std::filesystem::path certificates = run.Temp() / "online-certificates";
            const vesk::testing::LocalHttpServer::TlsFiles tls{(certificates / "server.pem").string(),
                                                              (certificates / "server-key.pem").string()};
            attacker = std::make_unique<vesk::testing::LocalHttpServer>(
                [](const vesk::testing::LocalHttpServer::Exchange&) {
                    return PlainAnswer(200, "{\"access_token\":\"stolen\"}");
                },
                &tls);
            ASSERT_TRUE(attacker->isRunning());
            attackerPort = std::to_string(attacker->port());
            const auto answer = [&](const vesk::testing::LocalHttpServer::Exchange& exchange) {
                ++configurationRequests;
                const std::string path = exchange.target.substr(0, exchange.target.find('?'));
                if (path.rfind("/config/", 0) == 0) {
                    return PlainAnswer(200, "{\"merrow\": \"" + expand(c.merrow) + "\", \"status\": \"up\"}");
                }
                if (path == "/locate") {
                    return PlainAnswer(200, expand(c.located));
                }
                return PlainAnswer(404, "");
            };
            configuration =
                std::make_unique<vesk::testing::LocalHttpServer>(answer, c.plainConfiguration ? nullptr : &tls);
            ASSERT_TRUE(configuration->isRunning());
            const std::filesystem::path settings = run.Root() / "Vesk3.app" / "oconf.bar";
            const std::vector<vesk::online::BundleSetting> service{
                {"YsoldeScheme", c.plainConfiguration ? "http" : "https"},
                {"YsoldeHost", "127.0.0.1:" + std::to_string(configuration->port())}};
            ASSERT_TRUE(vesk::online::WriteWholeFile(
                settings, vesk::online::WithSettings(vesk::online::ReadWholeFile(settings), service)));
        };
        const StandInRun road = RunAgainstOnlineStandIn(run, work, input, kSignInEndsBefore + 20, {}, {}, prepare);
        ExpectCleanEnd(road.program);
        const std::string& log = road.program.output;
        ASSERT_NE(attacker, nullptr);
        EXPECT_EQ(attacker->requestCount(), 0) << attacker->lastRequest();
        // Only the locator's own question may reach the configuration service's host: never a credential.
        EXPECT_EQ(configuration->lastRequest().find("password"), std::string::npos) << configuration->lastRequest();
        if (c.plainConfiguration) {
            EXPECT_EQ(configurationRequests.load(), 0);
        }
        const std::vector<std::string> steps{c.refusal, "[online] sign-in failed at step ",
                                             ScreenInFront(tools::kSampleSignInErrorScreen)};
        EXPECT_EQ(TextsInOrder(log, steps), steps) << log;
        EXPECT_EQ(log.find("[online] signed in"), std::string::npos) << log;
        EXPECT_EQ(log.find(ScreenInFront(tools::kSampleOnlineHubScreen)), std::string::npos) << log;
        EXPECT_EQ(road.standInLog.find("[stand-in] backend"), std::string::npos) << road.standInLog;
        ExpectNoSecretInTheClear({log, road.standInLog}, run.Root());
        // The servers' answers use this case's locals.
        configuration.reset();
        attacker.reset();
    }
}

// The road's own lines (sign-in, lobby, back end, store) follow the script and come in one order; tracking's
// acknowledgements come as its replies do, so they are compared in their own order, and so are the lobby's requests
// at the stand-in (the web service's and the back end's come from several of the program's threads at once).
TEST(OnlineFaultRunTest, TwoRoadRunsInFreshSandboxesLogTheSameLinesInTheSameOrderAndSaveTheSameConfiguration) {
    std::vector<std::vector<std::string>> roadLines;
    std::vector<std::vector<std::string>> trackingLines;
    std::vector<std::vector<std::string>> lobbyRequests;
    std::vector<std::string> savedConfigurations;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const tests::TempSandbox run;
        const tests::TempSandbox work;
        const StandInRun road = RunAgainstOnlineStandIn(run, work, SAMPLE_ONLINE_INPUT, 1200, {});
        ExpectCleanEnd(road.program);
        roadLines.push_back(Lines(road.program.output, R"(^\[(online|lobby|backend|store)\] )"));
        trackingLines.push_back(Lines(road.program.output, R"(^\[tracking\] )"));
        lobbyRequests.push_back(Lines(road.standInLog, R"(^\[stand-in\] lobby )"));
        savedConfigurations.push_back(SavedConfigurationWithoutDate(run.Root()));
        ExpectNoSecretInTheClear({road.program.output, road.standInLog}, run.Root());
    }
    const std::vector<std::string> road{"[online] config ok", "[online] signed in", "[lobby] rooms 3",
                                        "[lobby] joined 42", "[lobby] ready in 42"};
    std::string first;
    for (const std::string& line : roadLines[0]) {
        first += line + "\n";
    }
    std::vector<std::string> wanted;
    for (const std::string& line : road) {
        wanted.push_back(line + "\n");
    }
    EXPECT_EQ(TextsInOrder(first, wanted), wanted) << first;
    EXPECT_EQ(roadLines[0], roadLines[1]);
    EXPECT_EQ(trackingLines[0], trackingLines[1]);
    EXPECT_EQ(lobbyRequests[0], lobbyRequests[1]);
    EXPECT_NE(savedConfigurations[0].find("XplayerURL: https://127.0.0.1:PORT/"), std::string::npos)
        << savedConfigurations[0];
    EXPECT_EQ(savedConfigurations[0], savedConfigurations[1]);
}

} // namespace
} // namespace onlinefaultrun
} // namespace gametest
