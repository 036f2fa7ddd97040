// The sign-in's other screens in the running program, against the online stand-in program: tools/bundle/online.input's
// sign-in as "bob" up to its SIGN IN, then the script waits for each screen the stand-in's switches lead to, takes
// its picture and answers it. With a later version published and a prize waiting, the version notice comes first
// (its LATER goes on), the prize screen after the sign-in (its NEXT PRIZE goes on to the online hub); the hub's JOIN
// opens the room list, whose rooms the lobby cuts off in mid-reply, which brings the connection-lost pop-up, whose OK
// returns to the title's main menu. With the user unknown to the service, the sign-in ends on the unknown user's
// screen, whose BACK returns to the options screen. Each picture shows its texts where the screen's boxes stand.

#include "tests/src/Game/OnlineStandInRun.h"
#include "tests/src/Game/RunFramePixels.h"
#include "tests/support/PngPicture.h"
#include "tools/menus/SampleMainMenu.h"

#include "Screens/CConnectionLostState.h"
#include "Screens/COnlineSignInState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace signinscreensrun {
namespace {

// online.input's steps before this frame: the title, the options screen, the login panel with its fields filled,
// and SIGN IN at frame 380.
constexpr int kSignInStepsBefore = 384;
// A bound only: each run's script ends itself once it is back where its road ends.
constexpr int kFrameBound = 4000;
// The buttons of slots 0, 2 and 3 (landscape pixels 480, 196, 452 and 580) as portrait touch points.
constexpr const char* kSlot0 = "222 240";
constexpr const char* kSlot3 = "30 240";

std::string Tap(int frame, const char* point) {
    return std::to_string(frame) + " touch-began 1 " + point + "\n" + std::to_string(frame + 2) + " touch-ended 1 " +
           point + "\n";
}

std::string WaitFor(int frame, int32_t screen) {
    return std::to_string(frame) + " wait screen " + std::to_string(screen) + "\n";
}

std::string Picture(int frame, const std::filesystem::path& path) {
    return std::to_string(frame) + " picture " + path.string() + "\n";
}

std::string ScreenInFront(int32_t screen) {
    return "[menu] screen " + std::to_string(screen) + " in front\n";
}

// A rectangle of the 960 x 640 landscape picture.
struct SBox {
    const char* name;
    int x0;
    int y0;
    int x1;
    int y1;
};

// Text pixels: near white, or the gold of the screens' notes and amounts.
bool IsLightInk(const tests::PngPicture& picture, int x, int y) {
    return picture.At(x, y, 0) > 200 && picture.At(x, y, 1) > 200 && picture.At(x, y, 2) > 200;
}
bool IsGoldInk(const tests::PngPicture& picture, int x, int y) {
    return picture.At(x, y, 0) > 180 && picture.At(x, y, 1) > 130 && picture.At(x, y, 2) < 110;
}

int InkIn(const tests::PngPicture& picture, const SBox& box,
          const std::function<bool(const tests::PngPicture&, int, int)>& ink) {
    int count = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            count += ink(picture, x, y) ? 1 : 0;
        }
    }
    return count;
}

// The picture's text where each box of the first list stands (a glyph's worth of pixels at least), and none in the
// boxes of the second.
void ExpectTexts(const std::filesystem::path& path, const std::vector<SBox>& light, const std::vector<SBox>& gold,
                 const std::vector<SBox>& empty) {
    SCOPED_TRACE(path.filename().string());
    const tests::PngPicture picture = tests::ReadPngPicture(path);
    ASSERT_EQ(picture.width, 960);
    ASSERT_EQ(picture.height, 640);
    for (const SBox& box : light) {
        EXPECT_GE(InkIn(picture, box, IsLightInk), 40) << box.name;
    }
    for (const SBox& box : gold) {
        EXPECT_GE(InkIn(picture, box, IsGoldInk), 40) << box.name;
    }
    for (const SBox& box : empty) {
        EXPECT_EQ(InkIn(picture, box, IsLightInk) + InkIn(picture, box, IsGoldInk), 0) << box.name;
    }
}

// The title band's text, and the labels of the buttons of slots 2 and 3.
constexpr SBox kTitle = {"title", 200, 30, 760, 90};
constexpr SBox kSlot2Label = {"slot 2 label", 300, 430, 660, 480};
constexpr SBox kSlot3Label = {"slot 3 label", 300, 560, 660, 610};
// The middle text box's first line, the room lines' guest line (amounts) and the not-ready line (notes).
constexpr SBox kMiddleFirstLine = {"middle text", 220, 150, 740, 185};
constexpr SBox kGuestLine = {"amount line", 220, 296, 740, 344};
constexpr SBox kNotReadyLine = {"note line", 220, 344, 740, 392};
// Between the middle text and the buttons.
constexpr SBox kBelowMiddle = {"below the middle text", 220, 200, 740, 290};

TEST(SignInScreensRunTest, ANewerVersionAndAPrizeShowTheirScreensAndALostLobbyItsPopUpThenTheTitle) {
    const tests::TempSandbox run;
    const tests::TempSandbox work;
    const std::filesystem::path notice = work.Temp() / "version-notice.png";
    const std::filesystem::path prize = work.Temp() / "prize.png";
    const std::filesystem::path lost = work.Temp() / "connection-lost.png";
    const std::string steps = WaitFor(390, COnlineSignInState::kScreenVersionNotice) + Picture(391, notice) +
                              Tap(400, kSlot3) + WaitFor(410, COnlineSignInState::kScreenPrize) + Picture(411, prize) +
                              Tap(420, kSlot3) + WaitFor(430, tools::kSampleOnlineHubScreen) + Tap(440, kSlot0) +
                              WaitFor(450, CConnectionLostState::kScreen) + Picture(451, lost) + Tap(460, kSlot3) +
                              WaitFor(470, tools::kSampleMainMenuScreen) + "471 terminate\n";
    const std::string input = StepsBefore(SAMPLE_ONLINE_INPUT, kSignInStepsBefore, work, steps);
    // The lobby answers the sign-in's opening and login, and cuts the room list's request.
    const StandInRun road = RunAgainstOnlineStandIn(run, work, input, kFrameBound,
                                                    {"--newer-version", "--prize", "--cut-after", "lobby:2"});
    EXPECT_EQ(road.standInStatus, 0);
    ExpectCleanEnd(road.program);
    const std::string& log = road.program.output;
    EXPECT_EQ(log.find("frames run: terminating"), std::string::npos) << "the script ended the run\n" << log;
    // The prize screen comes within the sign-in, which says "signed in" once it has ended.
    const std::vector<std::string> screens{ScreenInFront(COnlineSignInState::kScreenVersionNotice),
                                           ScreenInFront(COnlineSignInState::kScreenPrize),
                                           "[online] signed in\n",
                                           ScreenInFront(tools::kSampleOnlineHubScreen),
                                           ScreenInFront(tools::kSampleRoomListScreen),
                                           ScreenInFront(CConnectionLostState::kScreen),
                                           ScreenInFront(tools::kSampleMainMenuScreen)};
    EXPECT_EQ(TextsInOrder(log, screens), screens) << log;
    EXPECT_NE(road.standInLog.find("[stand-in] web prize claim ok\n"), std::string::npos) << road.standInLog;
    EXPECT_NE(road.standInLog.find("[stand-in] lobby list cut\n"), std::string::npos) << road.standInLog;

    // The notice's text in its box, UPDATE and LATER; nothing between them.
    ExpectTexts(notice, {kTitle, kMiddleFirstLine, kSlot2Label, kSlot3Label}, {}, {kBelowMiddle});
    // The prize's amount (500 coins) in its line, NEXT PRIZE; no UPDATE or LATER of the notice before it.
    ExpectTexts(prize, {kTitle, kSlot3Label}, {kGuestLine}, {kMiddleFirstLine, kSlot2Label});
    // The pop-up's note and OK; a lost lobby has no message of its own, so its text box is empty.
    ExpectTexts(lost, {kTitle, kSlot3Label}, {kNotReadyLine}, {kMiddleFirstLine, kSlot2Label});
    ExpectNoSecretInTheClear({log, road.standInLog}, run.Root());
}

TEST(SignInScreensRunTest, AnUnknownUserEndsTheSignInOnItsScreenWhoseBackLeavesIt) {
    const tests::TempSandbox run;
    const tests::TempSandbox work;
    const std::filesystem::path unknown = work.Temp() / "unknown-user.png";
    const std::string steps = WaitFor(390, COnlineSignInState::kScreenUnknownUser) + Picture(391, unknown) +
                              Tap(400, kSlot3) + WaitFor(410, tools::kSampleOptionsScreen) + "411 terminate\n";
    const std::string input = StepsBefore(SAMPLE_ONLINE_INPUT, kSignInStepsBefore, work, steps);
    const StandInRun road = RunAgainstOnlineStandIn(run, work, input, kFrameBound, {"--unknown-user"});
    EXPECT_EQ(road.standInStatus, 0);
    ExpectCleanEnd(road.program);
    const std::string& log = road.program.output;
    EXPECT_EQ(log.find("frames run: terminating"), std::string::npos) << "the script ended the run\n" << log;
    EXPECT_NE(road.standInLog.find("[stand-in] web login refused\n"), std::string::npos) << road.standInLog;
    const std::vector<std::string> screens{ScreenInFront(COnlineSignInState::kScreenUnknownUser),
                                           ScreenInFront(tools::kSampleOptionsScreen)};
    EXPECT_EQ(TextsInOrder(log, screens), screens) << log;
    EXPECT_EQ(log.find("[online] signed in"), std::string::npos) << log;
    EXPECT_EQ(log.find(ScreenInFront(tools::kSampleOnlineHubScreen)), std::string::npos) << log;

    // The picture's own lines (the gold one, then the white one under it) and BACK.
    const SBox pictureLines = {"the picture's lines", 200, 190, 760, 300};
    ExpectTexts(unknown, {kTitle, pictureLines, kSlot3Label}, {pictureLines}, {kSlot2Label});
    ExpectNoSecretInTheClear({log, road.standInLog}, run.Root());
}

} // namespace
} // namespace signinscreensrun
} // namespace gametest
