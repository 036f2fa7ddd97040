// Two programs on one machine meet in a LAN match through the front end, over real UDP sockets on loopback: the
// host creates the game from the menus (tools/bundle/lan-host.input), the client, started once the host's session
// stands, finds it in the server list and joins it (tools/bundle/lan-join.input). Their logs' [mp] lines say who
// hosts and joins from where and when the match starts.

#include "tests/src/Multiplayer/FreeUdpPort.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/data/LanConfigWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace lanmatchrun {
namespace {

// The default screen's points at scale 1: the inputs' touches land where they do on the default screen.
constexpr const char* kScreen = "320x480@1";

// The [mp] lines of a log, in order, without their frames ("@F").
std::vector<std::string> EventLines(const std::string& log) {
    std::vector<std::string> lines;
    const std::regex line(R"(\[mp\] ([^\n]*) @\d+\n)");
    for (auto at = std::sregex_iterator(log.begin(), log.end(), line); at != std::sregex_iterator(); ++at) {
        lines.push_back((*at)[1].str());
    }
    return lines;
}

// The first line's capture of the pattern, or "" without one.
std::string Capture(const std::vector<std::string>& lines, const std::string& pattern) {
    const std::regex expression(pattern);
    for (const std::string& line : lines) {
        std::smatch match;
        if (std::regex_match(line, match, expression)) {
            return match[1].str();
        }
    }
    return {};
}

class LanMatchRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const uint16_t port = tests::FreeUdpPort();
        for (tests::TempSandbox* sandbox : {&host, &client}) {
            ASSERT_TRUE(tools::SampleBundle(sandbox->Root()).WriteAll());
            sandbox->Write("Vesk3.app/lan.cfg",
                           tools::LanConfigText(port, {"127.255.255.255:" + std::to_string(port)}));
        }
        hostPort = std::to_string(port);
    }

    static std::vector<std::string> Arguments(const tests::TempSandbox& sandbox, const char* input, int frames) {
        return {"--sandbox", sandbox.Root().string(), "--screen", kScreen, "--input", input,
                "--frames", std::to_string(frames), "--virtual-time"};
    }

    tests::TempSandbox host;
    tests::TempSandbox client;
    std::string hostPort;
};

TEST_F(LanMatchRunTest, AClientFindsTheHostsGameInTheMenusJoinsItAndBothStartTheMatchTogether) {
    const auto began = std::chrono::steady_clock::now();
    tests::BackgroundProgram hosting(VESK3_PROGRAM, Arguments(host, SAMPLE_LAN_HOST_INPUT, 2000),
                                     host.Temp() / "host.log");
    ASSERT_TRUE(hosting.WaitForOutput("[mp] session host")) << hosting.Finish().output;
    const tests::ProgramRun joined =
        tests::RunProgram(VESK3_PROGRAM, Arguments(client, SAMPLE_LAN_JOIN_INPUT, 1800), client.Temp() / "client.log");
    const tests::ProgramRun hosted = hosting.Finish();
    const auto wallMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    std::printf("[lan run] both programs in %lld ms of wall time\n", static_cast<long long>(wallMs));
    EXPECT_LT(wallMs, tests::kProgramRunTimeoutMs);
    ASSERT_EQ(hosted.status, 0) << hosted.output;
    ASSERT_EQ(joined.status, 0) << joined.output;

    const std::vector<std::string> hostLines = EventLines(hosted.output);
    const std::vector<std::string> clientLines = EventLines(joined.output);
    ASSERT_GE(hostLines.size(), 3u) << hosted.output;
    ASSERT_GE(clientLines.size(), 3u) << joined.output;
    // Each its session, the other player and the match's start, in that order.
    EXPECT_EQ(hostLines[0], "session host port " + hostPort);
    const std::string clientPort = Capture(clientLines, R"(session client port (\d+))");
    ASSERT_FALSE(clientPort.empty()) << joined.output;
    EXPECT_NE(clientPort, "0");
    EXPECT_EQ(clientLines[0], "session client port " + clientPort);
    EXPECT_EQ(hostLines[1], "player 1 joined from 127.0.0.1:" + clientPort);
    EXPECT_EQ(clientLines[1], "player 0 joined from 127.0.0.1:" + hostPort);
    const std::string hostStart = Capture(hostLines, R"(match start (\d+))");
    ASSERT_FALSE(hostStart.empty()) << hosted.output;
    EXPECT_EQ(hostLines[2], "match start " + hostStart);
    EXPECT_EQ(clientLines[2], "match start " + hostStart) << "one start, at the same session time";
    const auto starts = [](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.rfind("match start ", 0) == 0; });
    };
    EXPECT_EQ(starts(hostLines), 1);
    EXPECT_EQ(starts(clientLines), 1);
}

} // namespace
} // namespace lanmatchrun
} // namespace gametest
