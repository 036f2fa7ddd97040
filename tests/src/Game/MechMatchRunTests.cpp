// Two programs on one machine in a co-op match (mode 7) over real UDP sockets on loopback, the host piloting the
// co-op level's mech: the host opens its room from the menus (tools/bundle/coop-mech-host.input), the client joins
// it (tools/bundle/coop-mech-join.input), and in the level the host's player steps into the mech's trigger, which
// seats it in the mech standing in the back yard, then walks the mech towards the gate and fires the cockpit's gun.
// The client steps out from behind the soldier's yard's wall and looks through the gate. Both logs' [mp] lines show
// the same pilot, the mech's states the client applied are the ones the host sent, and the client's view shows the
// mech where the host walked it.

#include "LanRunFixture.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SampleRuns.h"
#include "tests/support/TempSandbox.h"

#include "vantor/core/vector3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace mechmatchrun {
namespace {

using lanrun::EventLines;
using lanrun::LinesStarting;

class MechMatchRunTest : public lanrun::LanRunFixture {};

// The host takes the mech and walks it: both programs log that pilot once; the host sent the mech's state once a
// second of its match time, every state the client applied (but its first) is one the host sent, at the host's
// place to a hundredth (the log's precision), the mech walked on, and the client saw the host's shots. The
// client's last picture shows the mech's figure through the gate.
TEST_F(MechMatchRunTest, TheHostPilotsTheMechAndTheClientSeesItWalk) {
    // The client's picture comes late: the host's walk reaches the gate, where the mech then stands, at a time that
    // drifts with the machine's load.
    const tests::SampleRun& match = tests::FindSampleRun("coop-mech");
    const int kClientFrames = match.JoinFrames();
    constexpr int kClientPictureFrame = 1780;
    const std::filesystem::path picture = client.Temp() / "client.png";
    const auto began = std::chrono::steady_clock::now();
    // The host plays on until the client has ended.
    tests::BackgroundProgram hosting(VESK3_PROGRAM, Arguments(host, match.Input(), match.Frames()),
                                     host.Temp() / "host.log");
    ASSERT_TRUE(hosting.WaitForOutput("[mp] session host")) << hosting.Finish().output;
    const tests::ProgramRun joined =
        tests::RunProgram(VESK3_PROGRAM,
                          Arguments(client, match.JoinInput(), kClientFrames,
                                    picture.string() + "@" + std::to_string(kClientPictureFrame)),
                          client.Temp() / "client.log");
    const tests::ProgramRun hosted = hosting.Stop();
    const auto wallMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began).count();
    std::printf("[mech run] both programs in %lld ms of wall time\n", static_cast<long long>(wallMs));
    ASSERT_EQ(hosted.status, 0) << hosted.output;
    ASSERT_EQ(joined.status, 0) << joined.output;
    for (const tests::ProgramRun* run : {&hosted, &joined}) {
        EXPECT_EQ(lanrun::ErrorLinesButTheEnd(run->output), std::vector<std::string>{})
            << (run == &hosted ? "host" : "client");
    }

    const std::vector<std::string> pilot = {"mech enter player 0 mech 0"};
    EXPECT_EQ(LinesStarting(EventLines(hosted.output), "mech enter "), pilot) << hosted.output;
    EXPECT_EQ(LinesStarting(EventLines(joined.output), "mech enter "), pilot) << joined.output;

    const auto sent = lanrun::StatesByTime(hosted.output, "mech 0", "sent");
    const auto applied = lanrun::StatesByTime(joined.output, "mech 0", "applied");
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
    EXPECT_GT((applied.rbegin()->second - applied.begin()->second).getLength(), 2.0f)
        << "the client's mech walked with the host's";

    // The cockpit's shots reach the client as the pilot's.
    EXPECT_FALSE(LinesStarting(EventLines(hosted.output), "fire 0 ").empty()) << hosted.output;
    EXPECT_FALSE(LinesStarting(EventLines(joined.output), "fire 0 ").empty()) << joined.output;

    // The mech's figure (the dummy's dark red) in the gate, left of the crosshair and above the move stick: about
    // 150 pixels; where it stood when the match began it shows half as large, behind the courtyard's back wall.
    const tests::PngPicture view = tests::ReadPngPicture(picture);
    ASSERT_EQ(view.width, 360);
    int figure = 0;
    for (int y = 60; y < 200; ++y) {
        for (int x = 20; x < 260; ++x) {
            const int r = view.At(x, y, 0);
            figure += r > 80 && r * 10 > 18 * view.At(x, y, 1) && r * 10 > 18 * view.At(x, y, 2) ? 1 : 0;
        }
    }
    std::printf("[mech run] %d pixels of the mech's figure\n", figure);
    EXPECT_GT(figure, 80) << "the mech in the client's view";
}

} // namespace
} // namespace mechmatchrun
} // namespace gametest
