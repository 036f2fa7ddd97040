// Two programs on one machine in a co-op match (mode 7) over real UDP sockets on loopback, the host driving the
// campaign level's jeep: the host opens its room from the menus (tools/bundle/coop-jeep-host.input), the client
// joins it (tools/bundle/coop-jeep-join.input), and in the level the host's player walks into the jeep's door trigger
// and takes the wheel, the client's player walks over to the door and takes the gunner's seat, and the host drives
// off until the level script on the host destroys the jeep, which kills its crew. Both logs' [mp] lines show the
// same seats, wreck and deaths in the same order, and the jeep's states the client applied are the ones the host
// sent, where the host had the jeep. The level holds the host's player at its start for its first seconds, in a
// visibility zone the partner's cannot see: meanwhile the host sends the client its positions at the lower rate.

#include "LanRunFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SampleRuns.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/data/LanConfigWriter.h"

#include "vantor/core/vector3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace vehiclematchrun {
namespace {

using lanrun::EventLines;
using lanrun::LinesStarting;

// The widest distance between two of the states.
float Spread(const std::map<int, vantor::core::vector3df>& states) {
    float widest = 0.0f;
    for (const auto& [time, at] : states) {
        for (const auto& [otherTime, other] : states) {
            widest = std::max(widest, (at - other).getLength());
        }
    }
    return widest;
}

// A log's [mp] lines of the jeep's life: its seats, its wreck and respawns, and the deaths without a killer.
std::vector<std::string> Story(const std::string& log) {
    std::vector<std::string> lines;
    for (const std::string& line : EventLines(log)) {
        if (line.rfind("seat ", 0) == 0 || line.rfind("death ", 0) == 0 || line == "vehicle 0 wrecked" ||
            line == "vehicle 0 respawned") {
            lines.push_back(line);
        }
    }
    return lines;
}

// How many positions of the host's player the host sent the client in each second of its match time, in order
// ("[mp] positions of player 0 to player 1: N in second S").
std::vector<int> PositionsASecond(const std::string& log) {
    std::vector<int> counts;
    const std::regex line(R"(\[mp\] positions of player 0 to player 1: (\d+) in second -?\d+ @)");
    for (auto at = std::sregex_iterator(log.begin(), log.end(), line); at != std::sregex_iterator(); ++at) {
        counts.push_back(std::stoi((*at)[1].str()));
    }
    return counts;
}

class VehicleMatchRunTest : public lanrun::LanRunFixture {};

// The host's player takes the jeep's wheel and drives, the client's player rides beside it as the gunner, and the
// jeep is wrecked with both aboard: both programs log the seats, the wreck and the crew's leaving and deaths in
// the same order, and no respawn; the host sent the jeep's
// state once a second of its match time, and every state the client applied (but its first) is one the host sent,
// at the host's place to a hundredth (the log's precision), while the jeep drove off.
TEST_F(VehicleMatchRunTest, TheHostDrivesTheJeepAndTheClientFollowsItsStates) {
    const auto began = std::chrono::steady_clock::now();
    // The host plays on until the client has ended.
    const tests::SampleRun& match = tests::FindSampleRun("coop-jeep");
    tests::BackgroundProgram hosting(VESK3_PROGRAM, Arguments(host, match.Input(), match.Frames()),
                                     host.Temp() / "host.log");
    ASSERT_TRUE(hosting.WaitForOutput("[mp] session host")) << hosting.Finish().output;
    const tests::ProgramRun joined = tests::RunProgram(
        VESK3_PROGRAM, Arguments(client, match.JoinInput(), match.JoinFrames()), client.Temp() / "client.log");
    const tests::ProgramRun hosted = hosting.Stop();
    const auto wallMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    std::printf("[jeep run] both programs in %lld ms of wall time\n", static_cast<long long>(wallMs));
    ASSERT_EQ(hosted.status, 0) << hosted.output;
    ASSERT_EQ(joined.status, 0) << joined.output;
    for (const tests::ProgramRun* run : {&hosted, &joined}) {
        EXPECT_EQ(lanrun::ErrorLinesButTheEnd(run->output), std::vector<std::string>{})
            << (run == &hosted ? "host" : "client");
    }

    // Both seats, in the host's order (whoever reached the door first); then the wreck, and its crew leaving their
    // seats and dying, the driver first; no respawn (a co-op match keeps its wrecks). The client shows the same.
    const std::vector<std::string> story = Story(hosted.output);
    ASSERT_GE(story.size(), 2u) << hosted.output;
    EXPECT_EQ(std::set<std::string>(story.begin(), story.begin() + 2),
              (std::set<std::string>{"seat enter player 0 vehicle 0 seat 0", "seat enter player 1 vehicle 0 seat 1"}))
        << hosted.output;
    EXPECT_EQ(std::vector<std::string>(story.begin() + 2, story.end()),
              (std::vector<std::string>{"vehicle 0 wrecked", "seat leave player 0 vehicle 0", "death 0",
                                        "seat leave player 1 vehicle 0", "death 1"}))
        << hosted.output;
    EXPECT_EQ(Story(joined.output), story) << joined.output;

    const auto sent = lanrun::StatesByTime(hosted.output, "vehicle 0", "sent");
    const auto applied = lanrun::StatesByTime(joined.output, "vehicle 0", "applied");
    ASSERT_GE(applied.size(), 3u) << joined.output;
    int previousSecond = -1;
    for (const auto& [time, at] : sent) {
        EXPECT_GT(time / 1000, previousSecond) << "one line a second";
        previousSecond = time / 1000;
    }
    // The client's first state may be a later one of a second whose first the host sent before the client's level
    // was up to apply it.
    for (auto state = std::next(applied.begin()); state != applied.end(); ++state) {
        const auto& [time, at] = *state;
        const auto there = sent.find(time);
        ASSERT_NE(there, sent.end()) << "time " << time << " was never sent\n" << joined.output;
        EXPECT_LT((there->second - at).getLength(), 0.02f) << "time " << time;
    }
    EXPECT_GT(Spread(applied), 2.0f) << "the client's jeep drove with the host's";

    // The host's player held at its start, in the yard the partner's cannot see: its positions go to the client at
    // the lower rate for whole seconds; once it stands at the jeep's door, in the partner's yard, at the full rate.
    const std::vector<int> rates = PositionsASecond(hosted.output);
    ASSERT_GE(rates.size(), 4u) << hosted.output;
    const auto hidden = std::find_if(rates.begin() + 1, rates.end(), [](int count) { return count <= 5; });
    ASSERT_NE(hidden, rates.end()) << "no whole second at the lower rate\n" << hosted.output;
    EXPECT_GE(*hidden, 3) << "still sent while hidden";
    EXPECT_NE(std::find_if(hidden, rates.end(), [](int count) { return count >= 13; }), rates.end())
        << "no whole second at the full rate after the hidden ones\n" << hosted.output;
}

} // namespace
} // namespace vehiclematchrun
} // namespace gametest
