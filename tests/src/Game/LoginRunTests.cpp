// The social feature's login panel in the running program, as tools/bundle/login.input plays it against the online
// stand-in program: from the main menu to the options screen, whose LOGIN button opens the panel with its two text
// fields over the white boxes of its picture; a name and a password typed into them with the "type" step, and SIGN
// IN starts the online sign-in, whose request reaches the stand-in's web service. The typed password is in no log
// line of the program or the stand-in and in no file of the sandbox.

#include "tests/src/Game/RunFramePixels.h"
#include "tests/support/SampleRuns.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandInProcess.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/menus/SampleMainMenu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace loginrun {
namespace {

// The password the script types.
constexpr const char* kTypedPassword = "Qz7wPlumTree";
// The frame the panel shows its fields at.
constexpr int kPanelFrame = 290;

// The share of the box's pixels (x0, y0 to x1, y1) that are near white.
double WhiteShare(const tests::PngPicture& picture, int x0, int y0, int x1, int y1) {
    int white = 0;
    int all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++all;
            white += picture.At(x, y, 0) > 220 && picture.At(x, y, 1) > 220 && picture.At(x, y, 2) > 220 ? 1 : 0;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(white) / all;
}

TEST(LoginRunTest, TheLoginPanelTakesTypedCredentialsAndSignsInWithoutThePasswordInTheClear) {
    const tests::TempSandbox run;
    // The logs and the picture stay out of the program's sandbox.
    const tests::TempSandbox work;
    ASSERT_TRUE(tools::SampleBundle(run.Root()).WriteAll());
    tests::StandInProcess standIn(ONLINE_STANDIN_PROGRAM, {"--sandbox", run.Root().string(), "--seconds", "300"},
                                  work.Temp() / "standin.log");
    ASSERT_TRUE(standIn.WaitFor("online stand-in ready")) << standIn.Log();
    const std::filesystem::path panel = work.Temp() / "panel.png";
    const tests::ProgramRun program = tests::RunProgram(
        VESK3_PROGRAM,
        // The default screen: the panel places its fields for the device's screens (480 x 320
        // points). The run ends some seventy frames after SIGN IN (frame 380): its answer comes
        // within twenty. Only the panel's frame is drawn: every frame of the menus costs tens of
        // milliseconds to rasterise at these pixels.
        {"--sandbox", run.Root().string(), "--input", tests::FindSampleRun("login").Input(), "--frames",
         std::to_string(tests::FindSampleRun("login").Frames()), "--virtual-time",
         "--picture", panel.string() + "@" + std::to_string(kPanelFrame), "--skip-unseen-frames"},
        work.Temp() / "run.log");
    EXPECT_EQ(standIn.Stop(), 0);
    const std::string standInLog = standIn.Log();
    ASSERT_EQ(program.status, 0) << program.output;
    const std::string& log = program.output;
    for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"}) {
        EXPECT_EQ(log.find(report), std::string::npos) << log;
    }

    // The main menu (60), the login panel over it (71), then the sign-in over the panel (a state of no type).
    const std::vector<int> states = TopStates(log);
    const std::vector<int> expectedTail{60, 71, 0};
    ASSERT_GE(states.size(), expectedTail.size()) << log;
    EXPECT_EQ(std::vector<int>(states.end() - 3, states.end()), expectedTail) << log;
    EXPECT_NE(log.find("[menu] screen " + std::to_string(tools::kSampleLoginScreen) + " in front"), std::string::npos)
        << log;
    // Each typing step found the field it was to type into and says only how much it typed.
    EXPECT_NE(log.find("[app] typed 6 characters\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[app] typed 12 characters\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("finds no text field"), std::string::npos) << log;
    // The sign-in sent the typed name and password: the service heard a login, not a refusal for a missing one.
    EXPECT_NE(standInLog.find("[stand-in] web login"), std::string::npos) << standInLog << log;
    EXPECT_EQ(log.find("OnRequestFailure-- func_id: 15"), std::string::npos) << log;
    // Its answer came within the run, so a refusal would have shown.
    EXPECT_NE(log.find("[online] login accepted"), std::string::npos) << log;

    // The panel as the player sees it: the fields' white boxes (menu pixels 220 to 370 across, 76 to 102 and 116
    // to 142 down; the screen's pixels are those times 2).
    const tests::PngPicture picture = tests::ReadPngPicture(panel);
    ASSERT_EQ(picture.width, 960);
    EXPECT_GE(WhiteShare(picture, 460, 160, 720, 196), 0.9) << "the user name's box";
    EXPECT_GE(WhiteShare(picture, 460, 240, 720, 276), 0.9) << "the password's box";
    EXPECT_LE(WhiteShare(picture, 460, 212, 720, 226), 0.1) << "between the boxes";

    // The password is in no log line and in no file of the sandbox.
    EXPECT_EQ(log.find(kTypedPassword), std::string::npos) << log;
    EXPECT_EQ(standInLog.find(kTypedPassword), std::string::npos) << standInLog;
    const std::map<std::string, std::string> files = ReadFiles(run.Root());
    for (const auto& [path, bytes] : files) {
        EXPECT_EQ(bytes.find(kTypedPassword), std::string::npos) << path;
    }
    EXPECT_GT(files.size(), 10u);
}

} // namespace
} // namespace loginrun
} // namespace gametest
