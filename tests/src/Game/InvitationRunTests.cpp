// A match invitation in the running program: a "play" notification arrives while the main menu is up, its alert
// is answered with play, and the frame takes the invitation up: the menus load afresh on a cleared stack and the
// main menu comes back.
#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace invitationrun {
namespace {

std::vector<int> TopStates(const std::string& log) {
    std::vector<int> states;
    const std::regex line(R"(\[states\] top (\d+))");
    for (auto found = std::sregex_iterator(log.begin(), log.end(), line); found != std::sregex_iterator(); ++found) {
        states.push_back(std::stoi((*found)[1].str()));
    }
    return states;
}

TEST(InvitationRunTest, AnAcceptedInvitationLoadsTheMenusAfreshOverTheMainMenu) {
    const tests::TempSandbox run;
    ASSERT_TRUE(tools::SampleBundle(run.Root()).WriteAll());
    // A finger dismisses the title splash; the invitation comes once the main menu is up.
    const std::filesystem::path script = run.Temp() / "invitation.input";
    std::ofstream(script, std::ios::binary)
        << "100 touch-began 1 200 150\n"
           "102 touch-ended 1 200 150\n"
           "150 notification type=play fromPRX=1457 username=anna "
           "button_play=Play button_ignore=Later \"aps.alert.body=anna invites you\"\n"
           "152 alert Play\n";
    const tests::ProgramRun program =
        tests::RunProgram(VESK3_PROGRAM,
                          {"--sandbox", run.Root().string(), "--screen", "320x480@1", "--input", script.string(),
                           "--frames", "240", "--virtual-time", "--skip-unseen-frames"},
                          run.Temp() / "run.log");
    ASSERT_EQ(program.status, 0) << program.output;
    for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"}) {
        EXPECT_EQ(program.output.find(report), std::string::npos) << program.output;
    }
    // The main menu (60), then the menus loading on their own (44) and the main menu again.
    const std::vector<int> states = TopStates(program.output);
    ASSERT_GE(states.size(), 3u) << program.output;
    const std::vector<int> tail(states.end() - 3, states.end());
    EXPECT_EQ(tail, (std::vector<int>{60, 44, 60})) << program.output;
}

} // namespace
} // namespace invitationrun
} // namespace gametest
