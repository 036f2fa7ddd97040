#include "SandboxGameFixture.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tools/bundle/SampleBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace gametest {
namespace {

// What a run left: its log without the lines that differ by design (the frames' measured costs), its pictures' and
// its sound file's bytes.
struct UnseenFrameRun {
    int status = -1;
    std::string log;
    std::vector<std::string> pictures;
    std::string sound;
};

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The log without the summary's measured figures: what a frame cost differs from run to run with the machine.
std::string WithoutMeasuredCosts(std::string log) {
    const size_t summary = log.find("[app] ended after ");
    const size_t costs = summary == std::string::npos ? summary : log.find(" (a frame: ", summary);
    if (costs != std::string::npos) {
        log.erase(costs, log.find('\n', costs) - costs);
    }
    return log;
}

class UnseenFrameRunTest : public SandboxGameTest {
protected:
    // A run from a fresh sandbox (the sample bundle, no saves) with the arguments, the pictures of the frames named
    // and the sound as a WAV file.
    UnseenFrameRun RunFresh(std::vector<std::string> arguments, const std::vector<int>& frames, bool skipping) {
        for (const char* folder : {"Documents", "Library", "temp"}) {
            std::filesystem::remove_all(sandbox.Root() / folder);
        }
        std::filesystem::create_directories(sandbox.Temp());
        EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
        const std::filesystem::path outputs = sandbox.Root() / (skipping ? "outputs-skipping" : "outputs-drawing");
        std::filesystem::remove_all(outputs);
        std::filesystem::create_directories(outputs);
        arguments.insert(arguments.begin(), {"--sandbox", sandbox.Root().string(), "--virtual-time", "--audio-output",
                                             (outputs / "sound.wav").string()});
        for (const int frame : frames) {
            arguments.insert(arguments.end(), {"--picture", (outputs / (std::to_string(frame) + ".png")).string() +
                                                                "@" + std::to_string(frame)});
        }
        if (skipping) {
            arguments.push_back("--skip-unseen-frames");
        }
        const tests::ProgramRun run = tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Root() / "run.log");
        UnseenFrameRun result{run.status, WithoutMeasuredCosts(run.output), {}, FileBytes(outputs / "sound.wav")};
        for (const int frame : frames) {
            result.pictures.push_back(FileBytes(outputs / (std::to_string(frame) + ".png")));
        }
        return result;
    }
};

// A run that leaves the frames no picture reads undrawn writes the same pictures, byte for byte, as one that draws
// every frame, and logs and sounds the same: only the rasterising is left out. The menus draw their cards into
// render targets of their own and the level draws its world, its effects and its controls over frames that were
// not drawn before them, and through the iron sight's post effects into their own targets; pictures of frames right
// after undrawn ones and of consecutive frames are both read.
TEST_F(UnseenFrameRunTest, PicturesLogAndSoundAreTheSameWhenUnreadFramesAreNotDrawn) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<int> frames;
    } kRuns[] = {
        // The logo, the menu loading, the title splash and the main menu under it (a finger dismisses the splash).
        {"menus", {"--input", SAMPLE_OPEN_MAIN_MENU_INPUT, "--frames", "140", "--screen", "240x360@1"}, {90, 138, 139}},
        // The level, then its walk and the iron sight raised at frame 140: the sight's frames draw the world into
        // the post effects' targets, which unseen frames leave undrawn as well.
        {"level",
         {"--level", "sample", "--input", SAMPLE_WALK_AIM_SHOOT_INPUT, "--frames", "175", "--screen", "160x240@1"},
         {40, 100, 101, 172, 173}},
    };
    for (const auto& run : kRuns) {
        const UnseenFrameRun drawing = RunFresh(run.arguments, run.frames, false);
        const UnseenFrameRun skipping = RunFresh(run.arguments, run.frames, true);
        ASSERT_EQ(drawing.status, 0) << run.name << "\n" << drawing.log;
        ASSERT_EQ(skipping.status, 0) << run.name << "\n" << skipping.log;
        for (size_t i = 0; i < run.frames.size(); ++i) {
            EXPECT_FALSE(drawing.pictures[i].empty()) << run.name << " frame " << run.frames[i];
            EXPECT_TRUE(drawing.pictures[i] == skipping.pictures[i]) << run.name << " frame " << run.frames[i];
        }
        EXPECT_EQ(drawing.log, skipping.log) << run.name;
        EXPECT_FALSE(drawing.sound.empty()) << run.name;
        EXPECT_TRUE(drawing.sound == skipping.sound) << run.name;
    }
}

} // namespace
} // namespace gametest
