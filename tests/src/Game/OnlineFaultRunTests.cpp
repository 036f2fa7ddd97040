// Faults of the lobby and of the back end along the online road in the running program, against the online stand-in
// program: tools/bundle/online.input's sign-in as "bob", the lobby's first request or the back end's first request
// cut in mid-reply, or the service's answers hostile (lengths past their data, counts past their records, 100,000
// fields). Each ends the sign-in on its error screen with a log line that says so, whose BACK and the options
// screen's BACK then return to the title's main menu; the run ends with 0 and no sanitizer report, and nothing
// reads as signed in to the lobby. Two normal runs of online.input in fresh sandboxes log the same online lines in
// the same order and save the same server configuration apart from its date.

#include "tests/src/Game/OnlineStandInRun.h"
#include "tools/menus/SampleMainMenu.h"

#include <gtest/gtest.h>

#include <string>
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
        ExpectNoSecretInTheClear({log, road.standInLog}, run.Root());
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
