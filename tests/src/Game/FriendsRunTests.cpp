// The friends list in the running program, as tools/bundle/friends.input plays it against the online stand-in
// program: "bob" signed in, the online hub's FRIENDS button, and the list of the stand-in's two friends, each row
// with its name, its presence and its avatar. In the picture each row's avatar square holds the picture the
// stand-in served, scaled; a stand-in that serves no avatar leaves the rows' placeholder there.

#include "tests/support/SampleRuns.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/StandInProcess.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/menus/SampleMainMenu.h"
#include "tools/online/UserWebAnswers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gametest {
// Its own namespace: the whole-program tests share names in a unity build.
namespace friendsrun {
namespace {

using tools::online::UserWebAnswers;

// friends.input taps FRIENDS at frame 640 (after its wait for the hub); the picture a hundred frames later, once
// both avatars have come, the frame before the script ends the run.
constexpr int kListFrame = 740;
// The default screen (the sign-in's touch points are its points): the menus' 480 x 320 points at twice the pixels.
constexpr int kPixelsPerPoint = 2;
constexpr int kFriendCount = 2;
// A pixel of the picture matches the served one's when no channel differs by more.
constexpr int kTolerance = 24;

// The avatar square of the list's row in the picture's pixels.
struct SSquare {
    int left = 0;
    int top = 0;
    int size = 0;
};

SSquare AvatarSquare(int row) {
    return {(tools::kSampleButtonLeft + tools::kSampleFriendAvatarLeft) * kPixelsPerPoint,
            (tools::kSampleFriendsListTop + row * tools::kSampleFriendRowHeight + tools::kSampleFriendAvatarTop) *
                kPixelsPerPoint,
            tools::kSampleFriendAvatarSize * kPixelsPerPoint};
}

bool Near(const tests::PngPicture& picture, int x, int y, const std::array<int, 3>& colour) {
    for (int channel = 0; channel < 3; ++channel) {
        if (std::abs(picture.At(x, y, channel) - colour[static_cast<size_t>(channel)]) > kTolerance) {
            return false;
        }
    }
    return true;
}

std::array<int, 3> Texel(const tests::PngPicture& picture, int x, int y) {
    return {picture.At(x, y, 0), picture.At(x, y, 1), picture.At(x, y, 2)};
}

struct SMatch {
    // The square's pixels compared, and those within the tolerance of the served picture's.
    int compared = 0;
    int matching = 0;
};

// The square's pixels against the served picture stretched over it. A pixel whose texel has a neighbour of
// another colour is left out: the scaled picture's filtering blends it with that neighbour.
SMatch MatchServedPicture(const tests::PngPicture& picture, const tests::PngPicture& served, const SSquare& square) {
    SMatch match;
    for (int y = square.top; y < square.top + square.size; ++y) {
        for (int x = square.left; x < square.left + square.size; ++x) {
            const int texelX = (x - square.left) * served.width / square.size;
            const int texelY = (y - square.top) * served.height / square.size;
            bool plain = true;
            for (int dy = -1; dy <= 1 && plain; ++dy) {
                for (int dx = -1; dx <= 1 && plain; ++dx) {
                    const int nx = std::clamp(texelX + dx, 0, served.width - 1);
                    const int ny = std::clamp(texelY + dy, 0, served.height - 1);
                    plain = Texel(served, nx, ny) == Texel(served, texelX, texelY);
                }
            }
            if (!plain) {
                continue;
            }
            ++match.compared;
            match.matching += Near(picture, x, y, Texel(served, texelX, texelY)) ? 1 : 0;
        }
    }
    return match;
}

std::array<int, 3> Rgb(uint32_t rgba) {
    return {static_cast<int>(rgba >> 24), static_cast<int>((rgba >> 16) & 0xff), static_cast<int>((rgba >> 8) & 0xff)};
}

// The picture the stand-in serves as every friend's avatar, read as the program's pictures are.
tests::PngPicture ServedAvatar() {
    const tests::TempSandbox files;
    const std::filesystem::path path = files.Temp() / "served.png";
    std::ofstream(path, std::ios::binary) << UserWebAnswers::AvatarPicture();
    return tests::ReadPngPicture(path);
}

struct SFriendsRun {
    tests::ProgramRun program;
    std::string standInLog;
    int standInStatus = -1;
    tests::PngPicture picture;
};

// friends.input against a stand-in given the switches, with the list's picture (the only frame drawn).
SFriendsRun RunFriends(const std::vector<std::string>& switches) {
    SFriendsRun run;
    const tests::TempSandbox sandbox;
    // The logs and the picture stay out of the program's sandbox.
    const tests::TempSandbox work;
    EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    std::vector<std::string> arguments{"--sandbox", sandbox.Root().string(), "--seconds", "300"};
    arguments.insert(arguments.end(), switches.begin(), switches.end());
    tests::StandInProcess standIn(ONLINE_STANDIN_PROGRAM, arguments, work.Temp() / "standin.log");
    if (!standIn.WaitFor("online stand-in ready")) {
        ADD_FAILURE() << standIn.Log();
        return run;
    }
    const std::string picture = (work.Temp() / "friends.png").string();
    const tests::SampleRun& friends = tests::FindSampleRun("friends");
    // The script with its picture as a step of its own, so that it moves with the wait for the hub.
    std::ostringstream bytes;
    bytes << std::ifstream(friends.Input(), std::ios::binary).rdbuf();
    std::string script = std::move(bytes).str();
    const std::string end = std::to_string(kListFrame + 1) + " terminate\n";
    EXPECT_NE(script.find(end), std::string::npos) << script;
    script.replace(script.find(end), 0, std::to_string(kListFrame) + " picture " + picture + "\n");
    const std::filesystem::path input = work.Write("temp/friends.input", script);
    run.program = tests::RunProgram(VESK3_PROGRAM,
                                    {"--sandbox", sandbox.Root().string(), "--input", input.string(), "--frames",
                                     std::to_string(friends.Frames()), "--virtual-time", "--skip-unseen-frames"},
                                    work.Temp() / "run.log");
    run.standInStatus = standIn.Stop();
    run.standInLog = standIn.Log();
    run.picture = tests::ReadPngPicture(picture);
    return run;
}

// The run ended cleanly on the friends screen, and the stand-in was asked for the list and both friends' avatars.
void ExpectFriendsScreen(const SFriendsRun& run, const char* avatarLine) {
    EXPECT_EQ(run.standInStatus, 0);
    ASSERT_EQ(run.program.status, 0) << run.program.output;
    const std::string& log = run.program.output;
    for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"}) {
        EXPECT_EQ(log.find(report), std::string::npos) << log;
    }
    EXPECT_NE(log.find("[menu] screen " + std::to_string(tools::kSampleFriendsScreen) + " in front"), std::string::npos)
        << log;
    const size_t friendsListed = run.standInLog.find("[stand-in] web friends ok\n");
    ASSERT_NE(friendsListed, std::string::npos) << run.standInLog;
    // After the list: the player's own avatar, which the hub asks for, and each friend's once, none asked again.
    int avatars = 0;
    for (size_t at = run.standInLog.find("[stand-in] web avatar", friendsListed); at != std::string::npos;
         at = run.standInLog.find("[stand-in] web avatar", at + 1)) {
        EXPECT_EQ(run.standInLog.compare(at, std::string(avatarLine).size(), avatarLine), 0) << run.standInLog;
        ++avatars;
    }
    EXPECT_EQ(avatars, 1 + kFriendCount) << run.standInLog;
    ASSERT_EQ(run.picture.width, 480 * kPixelsPerPoint);
}

// The share of the row's name box whose pixels are off the row's face: a little where the name is written on it,
// all of it where there is no row.
double NameInk(const tests::PngPicture& picture, int row) {
    const int left = (tools::kSampleButtonLeft + tools::kSampleFriendTextLeft) * kPixelsPerPoint;
    const int top = (tools::kSampleFriendsListTop + row * tools::kSampleFriendRowHeight + tools::kSampleFriendNameTop) *
                    kPixelsPerPoint;
    const std::array<int, 3> face = Rgb(tools::kSampleFriendRowRgba);
    int ink = 0;
    int all = 0;
    for (int y = top; y < top + tools::kSampleFriendTextHeight * kPixelsPerPoint; ++y) {
        for (int x = left; x < left + tools::kSampleFriendTextWidth * kPixelsPerPoint; ++x) {
            ++all;
            ink += Near(picture, x, y, face) ? 0 : 1;
        }
    }
    return static_cast<double>(ink) / all;
}

TEST(FriendsRunTest, TheFriendsListShowsBothFriendsWithTheServedAvatar) {
    const SFriendsRun run = RunFriends({});
    ExpectFriendsScreen(run, "[stand-in] web avatar ok\n");
    const tests::PngPicture served = ServedAvatar();
    ASSERT_EQ(served.width, static_cast<int>(UserWebAnswers::kAvatarSize));
    for (int row = 0; row < kFriendCount; ++row) {
        EXPECT_GT(NameInk(run.picture, row), 0.002) << "row " << row;
        EXPECT_LT(NameInk(run.picture, row), 0.1) << "row " << row;
        const SMatch match = MatchServedPicture(run.picture, served, AvatarSquare(row));
        // Most of the square away from the picture's colour edges, and every pixel of it matching.
        EXPECT_GT(match.compared, AvatarSquare(row).size * AvatarSquare(row).size * 3 / 4) << "row " << row;
        EXPECT_EQ(match.matching, match.compared) << "row " << row;
    }
}

// The avatar requests come back empty: each row keeps its placeholder, the grey square with a lighter figure.
TEST(FriendsRunTest, WithoutAvatarsTheRowsKeepThePlaceholder) {
    const SFriendsRun run = RunFriends({"--no-avatar"});
    ExpectFriendsScreen(run, "[stand-in] web avatar none ok\n");
    const tests::PngPicture served = ServedAvatar();
    const std::array<int, 3> ground = Rgb(tools::kSampleFriendPlaceholderRgba);
    const std::array<int, 3> figure = Rgb(tools::kSampleFriendPlaceholderFigureRgba);
    for (int row = 0; row < kFriendCount; ++row) {
        EXPECT_GT(NameInk(run.picture, row), 0.002) << "row " << row;
        EXPECT_LT(NameInk(run.picture, row), 0.1) << "row " << row;
        const SSquare square = AvatarSquare(row);
        EXPECT_EQ(MatchServedPicture(run.picture, served, square).matching, 0) << "row " << row;
        // The placeholder's ground in the square's corner, its figure's body in the lower middle.
        EXPECT_TRUE(Near(run.picture, square.left + 4, square.top + 4, ground)) << "row " << row;
        EXPECT_TRUE(Near(run.picture, square.left + square.size / 2, square.top + square.size * 3 / 4, figure))
            << "row " << row;
    }
}

} // namespace
} // namespace friendsrun
} // namespace gametest
