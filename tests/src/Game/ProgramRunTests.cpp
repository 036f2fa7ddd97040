// The whole program, run as a separate process on a sandbox of this test: its command line, and its
// saves across two runs. The saves are checked with the game's own readers.

#include "Data/CDataStream.h"
#include "Game/GameSaves.h"
#include "Objects/CGameObject.h"
#include "Progress/CConsumableInventory.h"
#include "SandboxGameFixture.h"
#include "Save/SaveFileContainer.h"
#include "Screens/CGameSettings.h"
#include "tests/src/Game/CourtyardEffectsView.h"
#include "tests/src/Game/RunFramePixels.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SampleRuns.h"
#include "tools/bdae/SampleJeep.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/bundle/SampleMenus.h"
#include "tools/bundle/SampleSprites.h"
#include "tools/data/MpProfileWriter.h"
#include "tools/data/ScrambledZipWriter.h"
#include "tools/level/SampleGun.h"
#include "tools/level/SampleJeepTemplates.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SampleMech.h"
#include "tools/level/SamplePlayer.h"
#include "tools/level/SampleSoldier.h"
#include "tools/media/MovieWriter.h"
#include "tools/menus/CMenusWriter.h"
#include "tools/menus/SampleMainMenu.h"
#include "tools/textures/SampleTextures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace gametest {
namespace {

using tests::ProgramRun;

// The program under test, with the arguments.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const std::filesystem::path& outputFile,
                      bool signalAtStart = false) {
    return tests::RunProgram(VESK3_PROGRAM, arguments, outputFile, signalAtStart);
}

// The names of the files that differ between two sets or are in one only.
std::vector<std::string> DifferingFiles(const std::map<std::string, std::string>& a,
                                        const std::map<std::string, std::string>& b) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a) {
        const auto other = b.find(name);
        if (other == b.end() || other->second != bytes) {
            names.push_back(name);
        }
    }
    for (const auto& [name, bytes] : b) {
        if (a.count(name) == 0) {
            names.push_back(name);
        }
    }
    return names;
}

// What a run left: its log, every frame it presented and the saves and settings it wrote.
struct RecordedRun {
    std::string log;
    std::map<std::string, std::string> frames;
    std::map<std::string, std::string> saves;
};

// The picture's brightness along its long side (the landscape view's horizontal, however the frame is turned):
// the mean of R + G + B across the short side at each position.
std::vector<double> LongSideProfile(const tests::PngPicture& picture) {
    const bool tall = picture.height >= picture.width;
    std::vector<double> profile(static_cast<size_t>(tall ? picture.height : picture.width), 0.0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            profile[static_cast<size_t>(tall ? y : x)] +=
                picture.At(x, y, 0) + picture.At(x, y, 1) + picture.At(x, y, 2);
        }
    }
    for (double& value : profile) {
        value /= tall ? picture.width : picture.height;
    }
    return profile;
}

// The mean difference of the profiles with the second moved by the shift, over the part where they overlap.
double ProfileDifference(const std::vector<double>& before, const std::vector<double>& after, int shift) {
    double total = 0.0;
    int count = 0;
    for (int i = 0; i < static_cast<int>(before.size()); ++i) {
        const int j = i + shift;
        if (j >= 0 && j < static_cast<int>(after.size())) {
            total += std::abs(before[static_cast<size_t>(i)] - after[static_cast<size_t>(j)]);
            ++count;
        }
    }
    return count > 0 ? total / count : 0.0;
}

// A rectangle of a picture, from (x0, y0) to before (x1, y1).
struct PictureRegion {
    int x0, y0, x1, y1;
};

// The share of the region's pixels that pass the test.
template <typename PixelTest> double ShareOf(const tests::PngPicture& picture, PictureRegion region, PixelTest test) {
    long passing = 0;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            passing += test(picture.At(x, y, 0), picture.At(x, y, 1), picture.At(x, y, 2)) ? 1 : 0;
        }
    }
    return static_cast<double>(passing) / ((region.x1 - region.x0) * (region.y1 - region.y0));
}

// The mean of R + G + B over the region.
double MeanBrightness(const tests::PngPicture& picture, PictureRegion region) {
    double total = 0.0;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            total += picture.At(x, y, 0) + picture.At(x, y, 1) + picture.At(x, y, 2);
        }
    }
    return total / ((region.x1 - region.x0) * (region.y1 - region.y0));
}

// How far the region's pixels lie, on average, from the colour's tint: the distance of their chromaticities (each
// channel over the pixel's R + G + B, brightness divided out) from the colour's.
double TintDistance(const tests::PngPicture& picture, PictureRegion region, const std::array<float, 3>& color) {
    const float colorSum = color[0] + color[1] + color[2];
    double total = 0.0;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            const double sum = 1.0 + picture.At(x, y, 0) + picture.At(x, y, 1) + picture.At(x, y, 2);
            double squares = 0.0;
            for (int c = 0; c < 3; ++c) {
                const double difference = picture.At(x, y, c) / sum - color[static_cast<size_t>(c)] / colorSum;
                squares += difference * difference;
            }
            total += std::sqrt(squares);
        }
    }
    return total / ((region.x1 - region.x0) * (region.y1 - region.y0));
}

// How many channels of the region's pixels lie more than 2 off the reference picture's channels times the factor.
int ChannelsOffScaled(const tests::PngPicture& picture, const tests::PngPicture& reference, PictureRegion region,
                      double factor) {
    int off = 0;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            for (int c = 0; c < 3; ++c) {
                off += std::abs(picture.At(x, y, c) - reference.At(x, y, c) * factor) > 2.5 ? 1 : 0;
            }
        }
    }
    return off;
}

// The pixels of a region that pass a test: how many, and the box they span.
struct PixelBox {
    int count = 0;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    int Width() const { return x1 - x0 + 1; }
    int Height() const { return y1 - y0 + 1; }
};
template <typename PixelTest> PixelBox BoxOf(const tests::PngPicture& picture, PictureRegion region, PixelTest test) {
    PixelBox box;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            if (test(picture.At(x, y, 0), picture.At(x, y, 1), picture.At(x, y, 2))) {
                box.x0 = box.count == 0 ? x : std::min(box.x0, x);
                box.y0 = box.count == 0 ? y : std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
                ++box.count;
            }
        }
    }
    return box;
}

// The largest patch of 8-connected pixels of a region that pass a test, as (x, y) points.
template <typename PixelTest>
std::set<std::pair<int, int>> LargestPatch(const tests::PngPicture& picture, PictureRegion region, PixelTest test) {
    std::set<std::pair<int, int>> passing;
    for (int y = region.y0; y < region.y1; ++y) {
        for (int x = region.x0; x < region.x1; ++x) {
            if (test(picture.At(x, y, 0), picture.At(x, y, 1), picture.At(x, y, 2))) {
                passing.insert({x, y});
            }
        }
    }
    std::set<std::pair<int, int>> largest;
    while (!passing.empty()) {
        std::set<std::pair<int, int>> patch{*passing.begin()};
        std::vector<std::pair<int, int>> open{*passing.begin()};
        passing.erase(passing.begin());
        while (!open.empty()) {
            const auto [x, y] = open.back();
            open.pop_back();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const auto next = passing.find({x + dx, y + dy});
                    if (next != passing.end()) {
                        patch.insert(*next);
                        open.push_back(*next);
                        passing.erase(next);
                    }
                }
            }
        }
        if (patch.size() > largest.size()) {
            largest = std::move(patch);
        }
    }
    return largest;
}

// The lower half of a patch, each point taken from the middle of the patch's bottom edge.
std::set<std::pair<int, int>> LowerHalf(const std::set<std::pair<int, int>>& patch) {
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
    for (const auto& [x, y] : patch) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    std::set<std::pair<int, int>> half;
    for (const auto& [x, y] : patch) {
        if (2 * y > y0 + y1) {
            half.insert({x - (x0 + x1) / 2, y - y1});
        }
    }
    return half;
}

// The file a frame is written to in a frame folder, as --frame-output names it.
std::filesystem::path FrameFile(const std::filesystem::path& folder, int number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%05d.png", number);
    return folder / name;
}

// The screens on the way into the level, by regions of the frames of the front end's run: the menu loading is black
// but for its spinner in the lower right corner; the title splash's colours fill the screen and its prompt blinks;
// the main menu's card fills the view with its panel and title bar colours; the level's loading screen shows the
// level's loading picture with its title and description. The run draws the small menu screen (360 x 240 pixels,
// the default's times 3/8), where the texts are smaller and cover less of their bands.
void CheckTheScreensOnTheWayIntoTheLevel(const std::function<tests::PngPicture(int)>& frame) {
    const auto near = [](uint32_t rgba) {
        return [rgba](int r, int g, int b) {
            return std::abs(r - static_cast<int>(rgba >> 24)) <= 2 &&
                   std::abs(g - static_cast<int>((rgba >> 16) & 0xFF)) <= 2 &&
                   std::abs(b - static_cast<int>((rgba >> 8) & 0xFF)) <= 2;
        };
    };
    const auto black = near(0x000000FF);
    const tests::PngPicture menuLoading = frame(28);
    ASSERT_EQ(menuLoading.width, 360);
    EXPECT_EQ(ShareOf(menuLoading, {0, 0, 285, 165}, black), 1.0);
    EXPECT_GE(ShareOf(menuLoading, {0, 165, 360, 240}, black), 0.6);
    EXPECT_LE(ShareOf(menuLoading, {285, 165, 360, 240}, black), 0.95) << "the spinner";

    // The spinner's dots (strong colours) circle the "Loading" word low on the right, inside the screen.
    const auto spinner = [](int r, int g, int b) { return std::max({r, g, b}) - std::min({r, g, b}) > 150; };
    const PixelBox dots = BoxOf(menuLoading, {240, 150, 360, 240}, spinner);
    ASSERT_GT(dots.count, 20) << "the spinner";
    EXPECT_LT(dots.y1, 239) << "the spinner reaches the screen's edge";
    EXPECT_LT(dots.x1, 359) << "the spinner reaches the screen's edge";
    EXPECT_EQ(BoxOf(menuLoading, {0, 0, 360, 240}, spinner).count, dots.count) << "spinner pixels elsewhere";

    const tests::PngPicture splash = frame(60);
    const tests::PngPicture splashLater = frame(90);
    EXPECT_GE(ShareOf(splash, {0, 0, 360, 30}, near(0x0B1630FF)), 0.99);
    EXPECT_GE(ShareOf(splash, {0, 165, 360, 225}, near(0x142448FF)), 0.99);
    const PictureRegion prompt{73, 152, 293, 163};
    const auto light = [](int r, int g, int b) { return r + g + b > 600; };
    EXPECT_GT(std::abs(ShareOf(splash, prompt, light) - ShareOf(splashLater, prompt, light)), 0.03)
        << "the prompt blinks";

    // Landscape pixels are menu pixels times 3/4: the card of level 1 fills the view.
    const tests::PngPicture menu = frame(150);
    EXPECT_GE(ShareOf(menu, {0, 0, 112, 41}, near(0x1C2C4AFF)), 0.99) << "the title bar";
    EXPECT_GE(ShareOf(menu, {0, 53, 75, 240}, near(0x101A2CFF)), 0.99) << "the panel left of the buttons";

    // The picture fills the screen under the level's title at the top and its description near the bottom.
    const tests::PngPicture loading = frame(240);
    EXPECT_GE(ShareOf(loading, {0, 47, 360, 66}, near(tools::kSampleLevelLoadingRgba)), 0.99);
    EXPECT_GT(ShareOf(loading, {113, 32, 250, 44}, light), 0.01) << "the title";
    EXPECT_GT(ShareOf(loading, {30, 170, 330, 206}, light), 0.01) << "the description";
}

// The menus' 3-D backdrop, the bundle's scene seen through its own camera, reaches past the screen's edges: while the
// main menu's card moves back for the options screen (frame 666 of the front end's run, the third frame of the move,
// the new card still faint), the bands outside the card show the scene's panels (the green tile left, the blue wall
// top right, the red tile right), not the clear colour. The frame is the small menu screen's.
void CheckTheMenusBackdropAroundTheMovingCard(const tests::PngPicture& frame) {
    ASSERT_EQ(frame.width, 360);
    const auto green = [](int r, int g, int b) { return g > r + 30 && g > b + 20; };
    const auto blue = [](int r, int g, int b) { return b > g + 40 && b > r + 100; };
    const auto red = [](int r, int g, int b) { return r > g + 20 && r > b + 20; };
    EXPECT_GE(ShareOf(frame, {0, 53, 6, 157}, green), 0.95) << "left of the card";
    EXPECT_GE(ShareOf(frame, {354, 0, 360, 22}, blue), 0.95) << "above the card's right corner";
    EXPECT_GE(ShareOf(frame, {354, 113, 360, 157}, red), 0.95) << "right of the card";
}

// The screen a run is given.
enum class RunScreen {
    // Unless the run writes frames or names its own screen: the default screen's points (the same layout, so
    // scripted touches land where they do there) at scale 1, a quarter of its pixels, which the software
    // rasteriser draws in about a quarter of the time. Runs that write frames keep the default screen their pixel
    // checks are written for.
    kQuarterPixelsUnlessFramesAreRead,
    // The default screen whatever the run writes: the logo movie is chosen by the screen's size, and the menu
    // camera's table narrows the view on a 480 x 320 screen to a part of the menus' card, so taps on them land
    // elsewhere at the default points' scale 1.
    kDefault,
    // A small screen of the default's shape for runs through the menus: 240 x 360 points at scale 1 (360 x 240
    // pixels, about a seventh of the default's), a size the menu camera's table does not list, so the card fills
    // it as it fills the default screen. Touches scripted for the default screen's points are scaled by
    // kSmallMenusScale (its pixels are the default's times 3/8).
    kSmallMenus,
};

constexpr double kSmallMenusScale = 0.75;

class ProgramRunTest : public SandboxGameTest {
protected:
    ProgramRun Run(std::vector<std::string> arguments,
                   RunScreen screen = RunScreen::kQuarterPixelsUnlessFramesAreRead) {
        const auto given = [&](const char* option) {
            return std::find(arguments.begin(), arguments.end(), option) != arguments.end();
        };
        if (screen == RunScreen::kQuarterPixelsUnlessFramesAreRead && !given("--screen") && !given("--picture") &&
            !given("--frame-output")) {
            arguments.insert(arguments.begin(), {"--screen", "320x480@1"});
        }
        if (screen == RunScreen::kSmallMenus) {
            arguments.insert(arguments.begin(), {"--screen", "240x360@1"});
        }
        arguments.insert(arguments.begin(), {"--sandbox", sandbox.Root().string()});
        return RunProgram(arguments, sandbox.Temp() / "run.log");
    }

    // A run of the sample bundle on the small menu screen with the input script (its touches scaled to it) for that
    // many frames that writes only the frames named, each as the folder's "frame-NNNNN.png" (the name --frame-output
    // gives it): the frames no check reads are not turned and encoded.
    ProgramRun RunOnSmallMenusTakingPictures(const std::string& name, const std::vector<int>& numbers,
                                             const std::filesystem::path& folder) {
        EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
        return Run(WithPictures(ForSmallMenus(tests::FindSampleRun(name)), numbers, folder), RunScreen::kSmallMenus);
    }

    // The table's run of the menus with its script's touches scaled to the small menu screen.
    std::vector<std::string> ForSmallMenus(const tests::SampleRun& run) {
        std::vector<std::string> arguments = run.ProgramArguments();
        const auto input = std::find(arguments.begin(), arguments.end(), "--input");
        if (input != arguments.end() && input + 1 != arguments.end()) {
            *(input + 1) = ForSmallMenus((input + 1)->c_str()).string();
        }
        return arguments;
    }

    // The input script with its touches moved from the default screen's points to the small menu screen's
    // (RunScreen::kSmallMenus), written into the sandbox; its other lines as they stand.
    std::filesystem::path ForSmallMenus(const char* input) {
        std::ifstream file(input);
        std::ostringstream scaled;
        std::string line;
        while (std::getline(file, line)) {
            int frame = 0;
            int id = 0;
            float x = 0.0f;
            float y = 0.0f;
            char phase[32] = {};
            if (line.empty() || line[0] == '#' ||
                std::sscanf(line.c_str(), "%d touch-%31s %d %f %f", &frame, phase, &id, &x, &y) != 5) {
                scaled << line << "\n";
                continue;
            }
            scaled << frame << " touch-" << phase << " " << id << " " << std::lround(x * kSmallMenusScale) << " "
                   << std::lround(y * kSmallMenusScale) << "\n";
        }
        return sandbox.Write("temp/small-menus.input", scaled.str());
    }

    // The arguments with a --picture for each frame named, written into the folder as "frame-NNNNN.png".
    static std::vector<std::string> WithPictures(std::vector<std::string> arguments, const std::vector<int>& numbers,
                                                 const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        for (const int number : numbers) {
            arguments.insert(arguments.end(),
                             {"--picture", FrameFile(folder, number).string() + "@" + std::to_string(number)});
        }
        return arguments;
    }

    // The sample bundle and no saves.
    void StartFromAFreshSandbox() {
        for (const char* folder : {"Documents", "Library", "temp"}) {
            std::filesystem::remove_all(sandbox.Root() / folder);
        }
        std::filesystem::create_directories(sandbox.Documents());
        std::filesystem::create_directories(sandbox.Temp());
        EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    }

    // A run from a fresh sandbox (the sample bundle, no saves) that writes every frame; the environment's
    // "NAME=VALUE" entries are added to the program's. The screen is small (160 x 240 pixels, a sixteenth of
    // the default's): a run that writes every frame then takes about a quarter of the time, and its frames still
    // show every draw.
    RecordedRun RecordRun(const std::vector<std::string>& arguments, const std::string& name,
                          const std::vector<std::string>& environment = {}) {
        StartFromAFreshSandbox();
        return RecordPreparedRun(arguments, name, environment);
    }
    // The same in the sandbox as it stands.
    RecordedRun RecordPreparedRun(const std::vector<std::string>& arguments, const std::string& name,
                                  const std::vector<std::string>& environment = {}) {
        const std::filesystem::path frames = sandbox.Root() / ("frames-" + name);
        std::vector<std::string> words = {
            "--sandbox", sandbox.Root().string(), "--frame-output", frames.string(), "--screen", "160x240@1"};
        words.insert(words.end(), arguments.begin(), arguments.end());
        const ProgramRun run = tests::RunProgram(VESK3_PROGRAM, words, sandbox.Temp() / "run.log", false, environment);
        EXPECT_EQ(run.status, 0) << name << " run:\n" << run.output;
        RecordedRun recorded{run.output, ReadFiles(frames), ReadFiles(sandbox.Documents())};
        for (const auto& [file, bytes] : ReadFiles(sandbox.Root() / "Library")) {
            recorded.saves["Library/" + file] = bytes;
        }
        std::filesystem::remove_all(frames);
        return recorded;
    }

    // The log without the figures of the run's summary line: what a frame cost in real time is measured, and
    // differs from run to run as the machine's load does.
    static std::string WithoutFrameCosts(std::string log) {
        const size_t summary = log.find("[app] ended after ");
        const size_t costs = summary == std::string::npos ? summary : log.find(" (a frame: ", summary);
        if (costs != std::string::npos) {
            log.erase(costs, log.find('\n', costs) - costs);
        }
        return log;
    }

    // A frame of a recorded run (frame-NNNNN.png, 240 x 160 pixels, landscape); empty when it has none.
    // The frames of the run that hold pixels of flat pure magenta (255, 0, 255), which a person reads as a texture
    // gone missing.
    std::vector<std::string> FramesWithPureMagenta(const RecordedRun& run) {
        std::vector<std::string> found;
        for (const auto& [name, bytes] : run.frames) {
            const std::filesystem::path file = sandbox.Temp() / name;
            std::ofstream(file, std::ios::binary) << bytes;
            const tests::PngPicture picture = tests::ReadPngPicture(file);
            std::filesystem::remove(file);
            for (size_t at = 0; at + 3 < picture.rgba.size(); at += 4) {
                if (picture.rgba[at] == 255 && picture.rgba[at + 1] == 0 && picture.rgba[at + 2] == 255) {
                    found.push_back(name);
                    break;
                }
            }
        }
        return found;
    }

    tests::PngPicture FrameOf(const RecordedRun& run, int frame) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", frame);
        const auto found = run.frames.find(name);
        if (found == run.frames.end()) {
            return {};
        }
        const std::filesystem::path file = sandbox.Temp() / name;
        std::ofstream(file, std::ios::binary) << found->second;
        return tests::ReadPngPicture(file);
    }

    // The pictures of the walk, aim and shoot (the input script's frames): the humanoid in its red suit stands at
    // the centre of the iron sight's view before the shots, the pistol in the arms covers the lower right corner at
    // the hip, each shot's muzzle flash (white-hot yellow) shows at the muzzle and is gone 3 frames later, and after
    // the death clip the humanoid lies on the floor: its red is still seen, lower and flatter than it stood.
    void ExpectWhatTheWalkAimAndShootShows(const RecordedRun& run) {
        const auto suit = [](int r, int g, int b) { return r > 60 && r > 2 * g && r > 2 * b; };
        const auto flash = [](int r, int g, int b) { return r > 230 && g > 170 && b < 170 && r - b > 90; };
        const auto floorTile = [](int r, int g, int b) { return r * 10 >= g * 13 && g >= b; };
        const PictureRegion centre{60, 40, 180, 160};

        const tests::PngPicture hip = FrameOf(run, 100);
        ASSERT_EQ(hip.width, 240) << "frame 100";
        ASSERT_EQ(hip.height, 160);
        EXPECT_GE(1.0 - ShareOf(hip, {160, 120, 240, 160}, floorTile), 0.25) << "the pistol at the hip";

        const tests::PngPicture aimed = FrameOf(run, 175);
        ASSERT_FALSE(aimed.rgba.empty()) << "frame 175";
        EXPECT_GE(ShareOf(aimed, {114, 82, 126, 98}, suit), 0.5) << "the humanoid at the sight's centre";
        const PixelBox standing = BoxOf(aimed, centre, suit);
        EXPECT_GT(standing.Height(), standing.Width()) << "standing";
        // Lit faces turned straight at the eye stay lit: none of them turns white while the sight rests on them.
        const auto white = [](int r, int g, int b) { return r > 250 && g > 250 && b > 250; };
        for (const int frame : {155, 160, 170, 175}) {
            EXPECT_EQ(BoxOf(FrameOf(run, frame), centre, white).count, 0) << "a white face in frame " << frame;
        }

        for (const int fire : {180, 210, 240}) {
            int shown = -1;
            for (int frame = fire; frame < fire + 6 && shown < 0; ++frame) {
                const PixelBox box = BoxOf(FrameOf(run, frame), centre, flash);
                if (box.count >= 50) {
                    shown = frame;
                    // At the muzzle: below the view's centre, across its middle.
                    EXPECT_GE(box.y0, 70) << frame;
                    EXPECT_LE(box.x0, 120) << frame;
                    EXPECT_GE(box.x1, 120) << frame;
                }
            }
            ASSERT_GE(shown, 0) << "no muzzle flash after the fire of frame " << fire;
            EXPECT_EQ(BoxOf(FrameOf(run, shown + 3), centre, flash).count, 0) << "the flash of frame " << shown;
        }

        const PixelBox lying = BoxOf(FrameOf(run, 320), centre, suit);
        EXPECT_GT(lying.count, 0) << "the body stays";
        EXPECT_GT(lying.y0, standing.y1) << "the body lies below where it stood";
        EXPECT_LT(lying.Height(), lying.Width()) << "the body lies flat";
    }

    // The soldier as the player sees it (the small screen's frames of its run): from frame 668, once the iron sight is
    // up, it walks its patrol in full view, its legs in another stride 12 frames on (the lower half of its red suit,
    // from the middle of its feet, differs in more than a tenth of its pixels); the player's first shot (frame 700)
    // finds it standing in the yard behind the crate, and as it takes cover there it crouches: its head (the skin
    // above the suit) comes down by more than a quarter of its standing height, or out of sight behind the crate.
    void ExpectWhatTheSoldierShows(const RecordedRun& run) {
        const auto suit = [](int r, int g, int b) { return r > 60 && r > 2 * g && r > 2 * b; };
        const auto skin = [](int r, int g, int b) {
            return r >= 100 && r <= 170 && g >= 50 && g <= 110 && b >= 30 && b <= 75 && r - g > 25 && g - b > 15;
        };
        const PictureRegion yard{40, 30, 180, 125};
        const tests::PngPicture walking = FrameOf(run, 668);
        const tests::PngPicture stepped = FrameOf(run, 680);
        ASSERT_EQ(walking.width, 240) << "frame 668";
        ASSERT_EQ(stepped.width, 240) << "frame 680";
        const std::set<std::pair<int, int>> figure = LargestPatch(walking, yard, suit);
        ASSERT_GT(figure.size(), 100u) << "the soldier in view";
        const std::set<std::pair<int, int>> legs = LowerHalf(figure);
        const std::set<std::pair<int, int>> steppedLegs = LowerHalf(LargestPatch(stepped, yard, suit));
        std::set<std::pair<int, int>> both = legs;
        both.insert(steppedLegs.begin(), steppedLegs.end());
        size_t differing = 0;
        for (const auto& point : both) {
            differing += legs.count(point) != steppedLegs.count(point) ? 1 : 0;
        }
        EXPECT_GE(static_cast<double>(differing), 0.1 * static_cast<double>(both.size())) << "the legs move";

        // Its standing height: from the top of its head to the bottom of its suit.
        int suitBottom = 0;
        for (const auto& point : figure) {
            suitBottom = std::max(suitBottom, point.second);
        }
        const PixelBox head = BoxOf(walking, yard, skin);
        ASSERT_GT(head.count, 0) << "the soldier's head";
        const int height = suitBottom - head.y0 + 1;
        ASSERT_GT(height, 30);
        // Behind the crate: the column of the yard above the crate's top edge.
        const PictureRegion aboveTheCrate{95, 40, 160, 98};
        const PixelBox standing = BoxOf(FrameOf(run, 700), aboveTheCrate, skin);
        ASSERT_GT(standing.count, 0) << "the soldier standing behind the crate";
        int lowest = standing.y0;
        for (int frame = 708; frame <= 730; ++frame) {
            const PixelBox crouched = BoxOf(FrameOf(run, frame), aboveTheCrate, skin);
            lowest = std::max(lowest, crouched.count > 0 ? crouched.y0 : aboveTheCrate.y1);
        }
        EXPECT_GE(lowest - standing.y0, height / 4)
            << "the head's drop from " << standing.y0 << ", standing height " << height;
    }

    // The second run drew every frame, logged every line and wrote every save as the first did.
    static void ExpectTheSameRun(const RecordedRun& first, const RecordedRun& second) {
        EXPECT_GT(first.frames.size(), 100u);
        const std::vector<std::string> frames = DifferingFiles(first.frames, second.frames);
        EXPECT_TRUE(frames.empty()) << frames.size() << " frames differ, the first " << frames.front();
        const std::vector<std::string> saves = DifferingFiles(first.saves, second.saves);
        EXPECT_TRUE(saves.empty()) << saves.size() << " saves differ, the first " << saves.front();
        EXPECT_FALSE(first.saves.empty());
        if (WithoutFrameCosts(first.log) != WithoutFrameCosts(second.log)) {
            std::istringstream a(WithoutFrameCosts(first.log));
            std::istringstream b(WithoutFrameCosts(second.log));
            std::string lineA;
            std::string lineB;
            int number = 1;
            while (std::getline(a, lineA) && std::getline(b, lineB) && lineA == lineB) {
                ++number;
            }
            ADD_FAILURE() << "the logs differ from line " << number << ":\n" << lineA << "\n" << lineB;
        }
    }
};

TEST_F(ProgramRunTest, ALifeCycleSavesTheSettingsAndStatisticsAndTheNextRunReadsThemBack) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const ProgramRun first =
        Run({"--virtual-time", "--lifecycle", "10:resign,11:background,20:foreground,30:terminate"});
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("GAME END"), std::string::npos) << first.output;

    // Both files are in the save container: their format numbers are right and their checks hold.
    CGameSettings& settings = game->GetSettings();
    ASSERT_TRUE(settings.Load());
    ASSERT_TRUE(game->LoadStatistics());
    EXPECT_EQ(game->GetCoinsCount(), 0);
    EXPECT_EQ(game->GetLanguage(), 0); // chosen from the device's language by the first run

    // Values that the second run can only write back by having read them.
    game->SetCoinsCount(4321);
    ASSERT_TRUE(game->SaveStatistics());
    const std::string statistics = ReadDocument("a5.dat");
    settings.controlSensitivity = 0.625f;
    settings.selectedKillSignature = -5; // read as 0, so the run writes other bytes back
    game->SetLanguage(3);
    ASSERT_TRUE(settings.Save());
    const std::string settingsFile = ReadDocument("a4.dat");

    // The game data loads once the main thread has started (here: not found) the logo movie.
    const ProgramRun second = Run({"--virtual-time", "--lifecycle", "100:resign,101:terminate"});
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(ReadDocument("a5.dat"), statistics) << "the second run wrote its statistics";
    game->SetCoinsCount(0);
    ASSERT_TRUE(game->LoadStatistics());
    EXPECT_EQ(game->GetCoinsCount(), 4321);
    settings.controlSensitivity = 1.0f;
    game->SetLanguage(0);
    EXPECT_NE(ReadDocument("a4.dat"), settingsFile) << "the second run wrote its settings";
    ASSERT_TRUE(settings.Load());
    EXPECT_FLOAT_EQ(settings.controlSensitivity, 0.625f);
    EXPECT_EQ(game->GetLanguage(), 3);
}

TEST_F(ProgramRunTest, ALevelNamedOnTheCommandLineLoadsRunsItsScriptAndPlays) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const std::filesystem::path picture = sandbox.Temp() / "level.png";
    std::vector<std::string> arguments = tests::FindSampleRun("sample").ProgramArguments();
    arguments.insert(arguments.end(), {"--picture", picture.string() + "@150"});
    const ProgramRun run = Run(arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> lines = {"[level] loading sample.lvc",
                                            "[level] sample.lvc loaded: 27 records, 2 zones",
                                            tools::kSampleLevelScriptLine, "GAME END"};
    size_t from = 0;
    for (const std::string& line : lines) {
        const size_t at = run.output.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
        from = at;
    }
    EXPECT_EQ(run.output.find("could not be loaded"), std::string::npos) << run.output;

    // The picture is the player's view from the start as a player holding the device sees it: landscape, upright,
    // down the corridor in the courtyard's far wall (x 330-630, y 190-425) to the dummy in the hall's doorway, the
    // sky above the courtyard's walls (y below about 95) and the floor's tiles below them (y beyond 425).
    const tests::PngPicture image = tests::ReadPngPicture(picture);
    ASSERT_FALSE(image.rgba.empty()) << run.output;
    ASSERT_EQ(image.width, 960);
    ASSERT_EQ(image.height, 640);
    const PictureRegion whole{0, 0, 960, 640};
    EXPECT_LE(ShareOf(image, whole, [](int r, int g, int b) { return r + g + b == 0; }), 0.05)
        << "the clear colour shows through";
    // The lower third is mostly terracotta tiles: red well above green, green above blue.
    EXPECT_GE(ShareOf(image, {0, 427, 960, 640}, [](int r, int g, int b) { return r * 10 >= g * 13 && g >= b; }), 0.7)
        << "the floor";
    // The upper third shows the sky, blue, brighter toward the horizon as its gradient runs; the HUD's pause and
    // weapons buttons (dark plates, the pause one with its two white bars, the weapons one above the ammunition bar)
    // stand over it in the upper corners.
    const auto skyBlue = [](int r, int, int b) { return b > r + 40; };
    EXPECT_GE(ShareOf(image, {0, 0, 960, 213}, skyBlue), 0.2) << "the sky";
    EXPECT_GE(ShareOf(image, {140, 0, 780, 80}, skyBlue), 0.99) << "the sky above the walls";
    EXPECT_GE(MeanBrightness(image, {140, 70, 780, 80}), MeanBrightness(image, {140, 0, 780, 10}) + 10.0)
        << "the sky's gradient";
    const auto plate = [](int r, int g, int b) { return r + g + b < 150 && b > r; };
    const auto bars = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    EXPECT_GE(ShareOf(image, {40, 10, 140, 90}, plate), 0.15) << "the HUD's pause button";
    EXPECT_GE(ShareOf(image, {40, 10, 140, 90}, bars), 0.02) << "the pause button's bars";
    EXPECT_GE(ShareOf(image, {780, 0, 940, 30}, plate), 0.3) << "the HUD's weapons button";
    // The courtyard's far wall right of the corridor is lit by the sun and shaded by the courtyard's right wall:
    // its brightest and darkest 40-pixel squares differ by far more than the concrete's texture does.
    double brightest = 0.0;
    double darkest = 1000.0;
    for (int y = 100; y < 420; y += 40) {
        for (int x = 640; x < 920; x += 40) {
            const double brightness = MeanBrightness(image, {x, y, x + 40, y + 40});
            brightest = std::max(brightest, brightness);
            darkest = std::min(darkest, brightness);
        }
    }
    EXPECT_GT(brightest, darkest * 1.3) << "the wall's light: " << darkest << " to " << brightest;
    // The hall's far wall, 31 units off beside the dummy, takes the fog's tint; the courtyard's wall, 10 units off,
    // keeps the concrete's own.
    const double far = TintDistance(image, {418, 262, 452, 350}, tools::kSkyHorizonColor) +
                       TintDistance(image, {508, 262, 545, 350}, tools::kSkyHorizonColor);
    const double near = TintDistance(image, {60, 110, 300, 330}, tools::kSkyHorizonColor) +
                        TintDistance(image, {660, 110, 900, 330}, tools::kSkyHorizonColor);
    EXPECT_LT(far * 2.0, near) << "the fog's tint: far " << far << ", near " << near;

    // A level the bundle does not have ends the run at once, with a message and status 1; so does one that turns
    // out damaged as it loads.
    const ProgramRun unknown = Run({"--level", "nowhere", "--frames", "200", "--virtual-time"});
    EXPECT_EQ(unknown.status, 1) << unknown.output;
    EXPECT_NE(unknown.output.find("no level named \"nowhere\""), std::string::npos) << unknown.output;
    const std::string level = tools::WriteSampleLevel();
    sandbox.Write("Vesk3.app/cut.lvc", level.substr(0, level.size() / 2));
    const ProgramRun damaged = Run({"--level", "cut", "--frames", "200", "--virtual-time"});
    EXPECT_EQ(damaged.status, 1) << damaged.output;
    for (const char* line : {"[level] cut.lvc could not be loaded", "vesk3: the level cut.lvc cannot be played"}) {
        EXPECT_NE(damaged.output.find(line), std::string::npos) << line << "\n" << damaged.output;
    }
}

// The sample level played from the bundle's input script: the player walks toward the dummy through the trigger
// (whose hook then waits for the dummy's death), raises the iron sight and shoots it down; the dummy's awareness
// sees the player come close and hears the shots (its own hook says so); the trigger's hook sees it die
// before the run ends, without an engine error on the way (the decals' and trails' textures among them). Under
// virtual time the run repeats exactly: a second run, with the pools handing their blocks out in another order
// of addresses (VESK_POOL_SHUFFLE), draws the same frames, logs the same lines and writes the same saves, so
// neither timing nor an order of addresses decides anything.
//
// Two more runs are the program with the tests' allocation counter (vesk3_allocation_probe), its physics world
// stepping on the game thread as in the first two, then on the worker thread: the level's scripts print the same
// lines, and from frame 100 on, through the walk and its footsteps, the trigger's hook, the sight, the three
// shots with their sounds and the fall, the game thread's frames take nothing from the heap: frames 100 to 400
// allocate nothing either way.
TEST_F(ProgramRunTest, TheSamplePlayerWalksAimsAndShootsTheDummyDownTheSameInEveryRun) {
    const std::vector<std::string> arguments = tests::FindSampleRun("walk-aim-shoot").ProgramArguments();
    const RecordedRun first = RecordRun(arguments, "first");
    size_t from = 0;
    for (const char* line : {"[game] random seed 1\n", tools::kSampleLevelScriptLine, tools::kSampleTriggerLine,
                             tools::kSampleTargetDownLine, "GAME END"}) {
        const size_t at = first.log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << first.log;
        from = at;
    }
    // The dummy's awareness sees the player come close and hears its shots (its hook prints each once).
    from = 0;
    for (const char* line : {tools::kSampleDummySeesLine, tools::kSampleDummyHearsLine, tools::kSampleTargetDownLine}) {
        const size_t at = first.log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << first.log;
        EXPECT_EQ(first.log.find(line, at + 1), std::string::npos) << line;
        from = at;
    }
    EXPECT_EQ(first.log.find("[engine error]"), std::string::npos) << first.log;
    // The courtyard's particle systems go with the level's teardown.
    EXPECT_EQ(first.log.find("engine particle systems outlived the level"), std::string::npos) << first.log;
    ExpectWhatTheWalkAimAndShootShows(first);
    // The soldier behind its yard's wall never learns of the player.
    EXPECT_EQ(first.log.find("-> alerted"), std::string::npos) << first.log;
    ExpectTheSameRun(first, RecordRun(arguments, "shuffled", {"VESK_POOL_SHUFFLE=37"}));

    // The lines the level's scripts printed, in order.
    const auto scriptLines = [](const std::string& log) {
        std::string lines;
        for (size_t at = log.find("[script]"); at != std::string::npos; at = log.find("[script]", at + 1)) {
            lines += log.substr(at, log.find('\n', at) - at) + "\n";
        }
        return lines;
    };
    constexpr const char* kWorkerLine = "[physics] the world steps on its worker thread";
    EXPECT_EQ(first.log.find(kWorkerLine), std::string::npos) << first.log;
    for (const bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "physics on its worker" : "physics on the game thread");
        StartFromAFreshSandbox();
        // Whichever processor profile this machine's class reads steps the world on its worker.
        for (const char* profile : {"CPU_S_u800.xml", "CPU_S.xml", "CPU_M.xml"}) {
            ASSERT_TRUE(!worker || tools::SampleBundle(sandbox.Root())
                                       .Write(profile, "<attributes><setting name=\"Use physics thread\" "
                                                       "value=\"true\"/></attributes>"));
        }
        // On the recorded runs' small screen: only the log is read.
        std::vector<std::string> counted = {"--sandbox", sandbox.Root().string(), "--screen", "160x240@1"};
        counted.insert(counted.end(), arguments.begin(), arguments.end());
        // Under virtual time the audio passes run on the game thread: the voices' emitters are counted too.
        const ProgramRun probe = tests::RunProgram(VESK3_ALLOCATION_PROBE, counted, sandbox.Temp() / "run.log", false,
                                                   {"VESK_ALLOCATION_FRAMES=100:400"});
        ASSERT_EQ(probe.status, 0) << probe.output;
        EXPECT_EQ(probe.output.find(kWorkerLine) != std::string::npos, worker) << probe.output;
        EXPECT_EQ(scriptLines(probe.output), scriptLines(first.log));
        EXPECT_NE(probe.output.find("[allocations] game thread, frames 100 to 400: 0\n"), std::string::npos)
            << probe.output;
    }
}

// The sample level's soldier: it walks its patrol round its yard while the player waits behind the yard's wall,
// is alerted when the player steps into view, takes cover behind the crate and fires bursts at the player, whose
// health falls, until the player's shots down it; the same in every run, whatever order the pools hand objects out.
TEST_F(ProgramRunTest, TheSampleSoldierPatrolsSpotsThePlayerTakesCoverFiresAndDiesTheSameInEveryRun) {
    const std::vector<std::string> arguments = tests::FindSampleRun("soldier").ProgramArguments();
    const RecordedRun first = RecordRun(arguments, "first");
    size_t from = 0;
    for (const char* line :
         {"AI 410: idle -> patrolling", "NPC 410: patrol point 2 reached", "NPC 410: patrol point 3 reached",
          "AI 410: patrolling -> alerted", "AI 410: alerted -> combat", "NPC 410: low cover taken", "NPC 410: burst of",
          tools::kSampleSoldierDownLine, "GAME END"}) {
        const size_t at = first.log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << first.log;
        from = at;
    }
    // Every burst is at the player, an object made without an id of its own (the jeep's gun and seat models are
    // made before it), whose health falls.
    std::vector<float> healths;
    int player = -1;
    const std::string burst = "NPC 410: burst of ";
    for (size_t at = first.log.find(burst); at != std::string::npos; at = first.log.find(burst, at + 1)) {
        int shots = 0;
        int target = 0;
        float health = 0.0f;
        const std::string line = first.log.substr(at, first.log.find('\n', at) - at);
        ASSERT_EQ(std::sscanf(line.c_str(), "NPC 410: burst of %d shots at %d (health %f)", &shots, &target, &health),
                  3)
            << line;
        EXPECT_GT(shots, 0) << line;
        EXPECT_GE(target, CGameObject::kFirstUniqueId) << line;
        EXPECT_TRUE(player == -1 || target == player) << line;
        player = target;
        EXPECT_TRUE(healths.empty() || health <= healths.back()) << line;
        healths.push_back(health);
    }
    ASSERT_GE(healths.size(), 2u) << first.log;
    EXPECT_LT(healths.back(), 100.0f);
    EXPECT_GT(healths.back(), 0.0f) << "the player survives";
    EXPECT_EQ(first.log.find("[engine error]"), std::string::npos) << first.log;
    ExpectWhatTheSoldierShows(first);
    ExpectTheSameRun(first, RecordRun(arguments, "shuffled", {"VESK_POOL_SHUFFLE=37"}));
}

// A run that only waits: the soldier walks round its patrol again and again and never learns of the player, who
// stays hidden behind the yard's wall at the start. No touch and no frame: the recorded runs' small screen, where a
// level frame costs a third less than at the default points' scale 1.
TEST_F(ProgramRunTest, TheSampleSoldierPatrolsItsYardAgainAndAgainWhileThePlayerWaits) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const ProgramRun run = Run({"--level", "sample", "--frames", "900", "--virtual-time", "--screen", "160x240@1"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (int point = 1; point <= 3; ++point) {
        const std::string line = "NPC 410: patrol point " + std::to_string(point) + " reached";
        const size_t at = run.output.find(line);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
        EXPECT_NE(run.output.find(line, at + 1), std::string::npos) << line << " once only\n" << run.output;
    }
    EXPECT_EQ(run.output.find("-> alerted"), std::string::npos) << run.output;
}

// A shot from the hip into the courtyard's wall: on its fire frame a white tracer runs from the muzzle (lower right)
// to the view's centre, where the shot hit; from then on a dark bullet hole marks the wall there, the same in every
// later frame, while the wall around it keeps its colours.
TEST_F(ProgramRunTest, AShotIntoTheWallShowsItsTracerAndLeavesABulletHoleThatStays) {
    const RecordedRun run = RecordRun(tests::FindSampleRun("shoot-the-wall").ProgramArguments(), "wall");
    EXPECT_EQ(run.log.find("[engine error]"), std::string::npos) << run.log;
    const tests::PngPicture before = FrameOf(run, 129);
    ASSERT_EQ(before.width, 240) << "frame 129";
    const auto brightness = [](const tests::PngPicture& picture, int x, int y) {
        return picture.At(x, y, 0) + picture.At(x, y, 1) + picture.At(x, y, 2);
    };
    // Pixels of a region that a frame shows much darker or much brighter than the frame before the shot.
    const auto changed = [&](const tests::PngPicture& picture, PictureRegion region, int by) {
        std::vector<std::pair<int, int>> pixels;
        for (int y = region.y0; y < region.y1; ++y) {
            for (int x = region.x0; x < region.x1; ++x) {
                if (by * (brightness(picture, x, y) - brightness(before, x, y)) > 120) {
                    pixels.emplace_back(x, y);
                }
            }
        }
        return pixels;
    };

    // The tracer: whiter than the wall and the floor were, between the view's centre and the muzzle.
    int tracer = 0;
    for (const int frame : {130, 131, 132}) {
        tracer = std::max(tracer, static_cast<int>(changed(FrameOf(run, frame), {124, 86, 150, 110}, 1).size()));
    }
    EXPECT_GE(tracer, 8) << "no tracer on the fire frames";

    // The hole: darker pixels at the view's centre, the same ones from a second after the shot to the run's end.
    const PictureRegion centre{108, 68, 136, 96};
    const std::vector<std::pair<int, int>> hole = changed(FrameOf(run, 140), centre, -1);
    EXPECT_GE(hole.size(), 2u) << "no bullet hole";
    EXPECT_LE(hole.size(), 60u) << "more than a hole changed";
    for (const int frame : {160, 199}) {
        EXPECT_EQ(changed(FrameOf(run, frame), centre, -1), hole) << "frame " << frame;
    }
}

// What the program shows follows the player from the level's first frame, and a run writes every frame it
// presents under the number of the frames run before it: a step scripted at frame 60 first shows in
// frame-00060.png, the picture of frame 145 is frame-00145.png, walking changes the view and a two-second look
// moves it along the landscape's horizontal. The output paths are taken from the caller's folder.
TEST_F(ProgramRunTest, TheViewFollowsThePlayerAndEveryFrameIsWrittenUnderItsFrameNumber) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const std::filesystem::path script = sandbox.Write("temp/view.input", "60 control move 0 -1\n"
                                                                          "66 control move-release\n"
                                                                          "70 control look 0.25 0\n"
                                                                          "190 control look-release\n");
    const std::filesystem::path here = std::filesystem::current_path();
    const std::filesystem::path frames = sandbox.Temp() / "frames";
    const std::filesystem::path picture = sandbox.Temp() / "picture.png";
    const ProgramRun run = Run({"--level", "sample", "--input", script.string(), "--frames", "200", "--virtual-time",
                                "--frame-output", std::filesystem::relative(frames, here).string(), "--picture",
                                std::filesystem::relative(picture, here).string() + "@145"});
    ASSERT_EQ(run.status, 0) << run.output;
    const auto file = [&](int number) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%05d.png", number);
        return frames / name;
    };
    const auto frame = [&](int number) { return tests::ReadPngPicture(file(number)); };
    // From the level's start (after the loading screen's eleven steps) every frame presents, up to the last one
    // the run ran.
    for (int number = 50; number < 200; ++number) {
        ASSERT_TRUE(std::filesystem::is_regular_file(file(number))) << number;
    }
    EXPECT_FALSE(std::filesystem::exists(file(200)));
    EXPECT_EQ(tests::ReadPngPicture(picture).rgba, frame(145).rgba);

    // The player stands still until the walk at frame 60, which shows in that frame's file first: the view's top
    // part (the walls and the sky, above the humanoid, who breathes, and the pistol, which sways) stays as it is, but
    // for the courtyard's particle effects, which play on (their boxes are left out).
    const auto top = [](const tests::PngPicture& picture) {
        const int rows = picture.height * 2 / 5;
        std::vector<uint8_t> part(picture.rgba.begin(), picture.rgba.begin() + rows * picture.width * 4);
        for (const auto& [effect, box] : CourtyardEffectsFromStart(picture.width, picture.height)) {
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < picture.width; ++x) {
                    if (box.Holds(x, y, 2.0f)) {
                        std::fill_n(part.begin() + (y * picture.width + x) * 4, 4, uint8_t{0});
                    }
                }
            }
        }
        return part;
    };
    EXPECT_EQ(top(frame(50)), top(frame(59)));
    EXPECT_NE(top(frame(59)), top(frame(60)));
    const tests::PngPicture beforeLook = frame(69);
    EXPECT_NE(frame(59).rgba, beforeLook.rgba) << "the walk changed the view";

    // The look turns the view: the picture after it is the one before moved along the long side, far better
    // matched so than where it stood.
    const std::vector<double> before = LongSideProfile(beforeLook);
    const std::vector<double> after = LongSideProfile(frame(195));
    const int range = static_cast<int>(before.size()) / 3;
    int best = 0;
    for (int shift = -range; shift <= range; ++shift) {
        if (ProfileDifference(before, after, shift) < ProfileDifference(before, after, best)) {
            best = shift;
        }
    }
    EXPECT_GE(std::abs(best), 100) << "the look moved the picture by " << best << " pixels";
    EXPECT_LT(ProfileDifference(before, after, best) * 3, ProfileDifference(before, after, 0)) << best;
}

// The level's controls are drawn in its frame and its thumb stick takes real touches: a finger pushing the
// floating move stick forward walks the player into the trigger ahead, the stick shows under the thumb (its held
// knob, lit amber) while held and not before, and the scheme's buttons stand at their places: the rush button (white
// chevrons on its plate) at the lower left, the second fire button (its white guide ring) above the lower right
// corner.
TEST_F(ProgramRunTest, ThePaintedMoveStickWalksThePlayerByTouch) {
    const RecordedRun run = RecordRun(
        {"--level", "sample", "--input", SAMPLE_WALK_BY_STICK_INPUT, "--frames", "170", "--virtual-time"}, "stick");
    EXPECT_NE(run.log.find(tools::kSampleTriggerLine), std::string::npos) << run.log;
    const uint32_t lit = tools::SampleControlFrame(12).rgba;
    const auto heldKnob = [lit](int r, int g, int b) {
        const auto near = [](int value, uint32_t channel) {
            return std::abs(value - static_cast<int>(channel & 0xFF)) <= 12;
        };
        return near(r, lit >> 24) && near(g, lit >> 16) && near(b, lit >> 8);
    };
    const auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    // Below the HUD's pause button in the upper left corner, above its health bar.
    const PictureRegion left{0, 30, 120, 135};
    const tests::PngPicture before = FrameOf(run, 99);
    const tests::PngPicture held = FrameOf(run, 150);
    ASSERT_EQ(held.width, 240);
    EXPECT_EQ(BoxOf(before, left, heldKnob).count, 0);
    const PixelBox stick = BoxOf(held, left, heldKnob);
    EXPECT_GT(stick.count, 10);
    EXPECT_LT(stick.x1, 80) << "under the thumb, in the left part";
    EXPECT_GT(BoxOf(held, {0, 110, 80, 160}, white).count, 5) << "the rush button at the lower left";
    EXPECT_GT(BoxOf(held, {180, 80, 240, 125}, white).count, 10) << "the second fire button";
}

// A tutorial level's trigger starts the move lesson and waits for its end. The lesson stops the player that walked
// into the trigger; its hint blinks by the move stick under the resting thumb, goes as soon as the thumb moves the
// stick again, and the walk on, past the lesson's distance, ends the wait.
TEST_F(ProgramRunTest, TheMoveLessonPointsAtTheStickAndTheWalkOnEndsItsWait) {
    StartFromAFreshSandbox();
    tools::SampleBundle bundle(sandbox.Root());
    ASSERT_TRUE(
        tools::WriteSampleLocation(bundle, tools::WriteSampleTutorialLevel("function Obj300_OnEnter(id)\n"
                                                                           "  print('lesson: move')\n"
                                                                           "  StartMoveTutorial()\n"
                                                                           "  WaitForEvent('TutorialStepEnded')\n"
                                                                           "  print('lesson: moved')\n"
                                                                           "end\n")));
    const RecordedRun run = RecordPreparedRun(
        {"--level", "sample", "--input", SAMPLE_MOVE_LESSON_INPUT, "--frames", "210", "--virtual-time"}, "lesson");
    const size_t started = run.log.find("lesson: move\n");
    ASSERT_NE(started, std::string::npos) << run.log;
    EXPECT_NE(run.log.find("lesson: moved\n", started), std::string::npos) << run.log;

    // The hint's yellow-green (frames 2 and 3 of "tutorial.bsprite") by the stick's base, in the left part of the
    // view, below where the pushed stick's knob of a like colour stands.
    const auto hint = [](int r, int g, int b) { return g > 200 && g > r + 15 && b < 200; };
    const PictureRegion left{20, 88, 110, 135};
    EXPECT_EQ(BoxOf(FrameOf(run, 99), left, hint).count, 0) << "before the lesson";
    EXPECT_GT(BoxOf(FrameOf(run, 139), left, hint).count, 50) << "the thumb rests: the hint shows";
    EXPECT_EQ(BoxOf(FrameOf(run, 150), left, hint).count, 0) << "the thumb moved the stick: the hint went";
}

// The sample mech level: the trigger ahead of the start puts the player into the mech in the back yard, whose
// cockpit then walks towards the courtyard and fires twice. The log tells the entering; the frames show the walk
// (the view from the cockpit changes) and the range label under the crosshair, white within the pistol's range.
TEST_F(ProgramRunTest, ThePlayerClimbsIntoTheMechAndWalksIt) {
    const std::filesystem::path folder = sandbox.Temp() / "mech";
    EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    std::vector<std::string> arguments = tests::FindSampleRun("mech-walk-fire").ProgramArguments();
    arguments.insert(arguments.end(), {"--screen", "160x240@1"});
    const ProgramRun run = Run(WithPictures(arguments, {200, 300}, folder));
    ASSERT_EQ(run.status, 0) << run.output;
    size_t from = 0;
    for (const std::string& line :
         {std::string(tools::kSampleMechEnteredLine), "[mech] entered mech " + std::to_string(tools::kSampleMechId),
          std::string("GAME END")}) {
        const size_t at = run.output.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
        from = at;
    }
    EXPECT_EQ(run.output.find("[engine error]"), std::string::npos) << run.output;

    const tests::PngPicture standing = tests::ReadPngPicture(FrameFile(folder, 200));
    const tests::PngPicture walked = tests::ReadPngPicture(FrameFile(folder, 300));
    ASSERT_EQ(standing.width, 240);
    ASSERT_EQ(walked.width, 240);
    long changed = 0;
    for (int y = 20; y < 120; ++y) {
        for (int x = 0; x < standing.width; ++x) {
            changed += std::abs(standing.At(x, y, 0) - walked.At(x, y, 0)) > 40 ? 1 : 0;
        }
    }
    EXPECT_GT(changed, 500) << "the view moved with the mech";
    // The label's white digits (the distance in whole units), low in the middle of the view.
    const auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    EXPECT_GT(ShareOf(walked, {80, 140, 160, 160}, white), 0.006) << "the range label";
}

// The sample gun level: the player takes the mounted gun ahead of the start as play begins; under the gun's
// crosshair its range label tells the distance to what the barrel points at (the dummy down the corridor, within
// the pistol's range), in white.
TEST_F(ProgramRunTest, ThePlayerMansTheMountedGunAndItsRangeLabelShows) {
    const std::filesystem::path folder = sandbox.Temp() / "gun";
    EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    std::vector<std::string> arguments = tests::FindSampleRun("sample_gun").ProgramArguments();
    arguments.insert(arguments.end(), {"--screen", "160x240@1"});
    const ProgramRun run = Run(WithPictures(arguments, {85}, folder));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("[engine error]"), std::string::npos) << run.output;
    const tests::PngPicture manned = tests::ReadPngPicture(FrameFile(folder, 85));
    ASSERT_EQ(manned.width, 240);
    const auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    EXPECT_GT(ShareOf(manned, {80, 140, 160, 160}, white), 0.006) << "the range label";
}

// The sample sentinel level: the trigger ahead of the start hands the player the sentinel in the back yard. The
// view goes over to the camera behind the creature, whose figure then stands tall in the middle of the view; two
// taps within its idle give one attack, which raises its arm (the figure grows wider), and a later tap a second.
// Seven seconds on the level hands the player back on foot and the view is the player's again.
TEST_F(ProgramRunTest, ThePlayerTakesOverTheSentinelAndTapsItsAttacks) {
    const std::filesystem::path folder = sandbox.Temp() / "sentinel";
    EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    std::vector<std::string> arguments = tests::FindSampleRun("sentinel-taps").ProgramArguments();
    arguments.insert(arguments.end(), {"--screen", "160x240@1"});
    const ProgramRun run = Run(WithPictures(arguments, {100, 270, 298, 590}, folder));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string id = std::to_string(tools::kSampleSentinelId);
    const std::string attack = "[sentinel] " + id + " attacks (MC_Attack)";
    size_t from = 0;
    for (const std::string& line : {std::string(tools::kSampleSentinelTakenLine), "[sentinel] taken over " + id, attack,
                                    attack, "[sentinel] let go " + id, std::string("GAME END")}) {
        const size_t at = run.output.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
        from = at + line.size();
    }
    EXPECT_EQ(run.output.find(attack, run.output.find("[sentinel] let go")), std::string::npos)
        << "three taps, two attacks\n"
        << run.output;
    EXPECT_EQ(run.output.find("[engine error]"), std::string::npos) << run.output;

    // The creature's suit, in its own shadow as the camera behind it sees it (the dummy's red, darker).
    const auto suit = [](int r, int g, int b) { return r > 25 && r > 2 * g && r > 2 * b; };
    const PictureRegion middle{90, 60, 180, 160};
    const PixelBox before = BoxOf(tests::ReadPngPicture(FrameFile(folder, 100)), middle, suit);
    const PixelBox idle = BoxOf(tests::ReadPngPicture(FrameFile(folder, 270)), middle, suit);
    const PixelBox attacking = BoxOf(tests::ReadPngPicture(FrameFile(folder, 298)), middle, suit);
    // Before and after the takeover the only red in the middle is the dummy far off in the courtyard.
    EXPECT_LT(before.Height(), 35) << "before: the player's own view";
    EXPECT_GT(idle.count, 400) << "taken over: the creature right in front of its camera";
    EXPECT_GT(idle.Height(), 50);
    EXPECT_GE(attacking.Width(), idle.Width() + 5) << "the first attack raises its arm";
    const PixelBox back = BoxOf(tests::ReadPngPicture(FrameFile(folder, 590)), middle, suit);
    EXPECT_LT(back.Height(), 35) << "handed back: the player's own view";
}

// The sample level's jeep: the player shoots the dummy down as in walk-aim-shoot.input and the dummy falls; the
// player then steps to the jeep's door, the door's trigger seats the player at the wheel, and the player drives the
// jeep out through the courtyard's back gate, 20 units and more from where it stood. The frames show it: the dummy's
// top comes down by at least half its standing height, and while driving the jeep fills at least 2% of the view, low
// in it, as the world around it moves past. A second run gives the same log and frames; a run with the physics
// world on its worker thread prints the same lines.
TEST_F(ProgramRunTest, TheShotDummyFallsAndThePlayerDrivesTheJeepAway) {
    const std::vector<std::string> arguments = tests::FindSampleRun("drive-ragdoll").ProgramArguments();
    const RecordedRun first = RecordRun(arguments, "first");
    size_t from = 0;
    const std::string restLine = "[physics] ragdoll " + std::to_string(tools::kSampleDummyId) + " at rest";
    for (const char* line : {tools::kSampleTargetDownLine, restLine.c_str(), tools::kSampleJeepMovedLine, "GAME END"}) {
        const size_t at = first.log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << first.log;
        from = at;
    }
    EXPECT_EQ(first.log.find("[engine error]"), std::string::npos) << first.log;
    EXPECT_EQ(first.log.find("[vehicle]"), std::string::npos) << first.log;

    // The dummy's red suit (its texture's colour, as the walk-aim-shoot check reads it) and the jeep's khaki paint,
    // lit: red a little above green, both well above blue (the floor's terracotta has far more red than green).
    const auto suit = [](int r, int g, int b) { return r > 60 && r > 2 * g && r > 2 * b; };
    const std::array<float, 3> paint = tools::kSampleJeepPaint;
    ASSERT_TRUE(paint[0] >= paint[1] && paint[1] > paint[2] + 0.2f);
    const auto jeep = [](int r, int g, int b) { return r > 40 && r >= g && r - g < 40 && g > b + 20; };
    EXPECT_EQ(FramesWithPureMagenta(first), std::vector<std::string>{}) << "no frame shows a missing texture";
    const PictureRegion centre{60, 40, 180, 160};
    const PixelBox standing = BoxOf(FrameOf(first, 235), centre, suit);
    ASSERT_GT(standing.count, 0) << "the dummy before the third shot";
    const PixelBox resting = BoxOf(FrameOf(first, 470), centre, suit);
    ASSERT_GT(resting.count, 0) << "the dummy lying";
    EXPECT_GE(resting.y0 - standing.y0, standing.Height() / 2)
        << "its top from row " << standing.y0 << " to " << resting.y0 << ", standing " << standing.Height() << " high";

    const tests::PngPicture driving = FrameOf(first, 720);
    const tests::PngPicture later = FrameOf(first, 780);
    ASSERT_EQ(driving.width, 240);
    ASSERT_EQ(later.width, 240);
    for (const tests::PngPicture* frame : {&driving, &later}) {
        const PictureRegion whole{0, 0, frame->width, frame->height};
        EXPECT_GE(ShareOf(*frame, whole, jeep), 0.02) << "the jeep in view";
        double rows = 0.0;
        int count = 0;
        for (int y = 0; y < frame->height; ++y) {
            for (int x = 0; x < frame->width; ++x) {
                if (jeep(frame->At(x, y, 0), frame->At(x, y, 1), frame->At(x, y, 2))) {
                    rows += y;
                    ++count;
                }
            }
        }
        ASSERT_GT(count, 0);
        EXPECT_GT(rows / count, frame->height / 2.0) << "the jeep low in the view";
    }
    int others = 0;
    int moved = 0;
    for (int y = 0; y < driving.height; ++y) {
        for (int x = 0; x < driving.width; ++x) {
            const auto at = [&](const tests::PngPicture& p, int c) { return p.At(x, y, c); };
            if (jeep(at(driving, 0), at(driving, 1), at(driving, 2)) ||
                jeep(at(later, 0), at(later, 1), at(later, 2))) {
                continue;
            }
            ++others;
            int difference = 0;
            for (int c = 0; c < 3; ++c) {
                difference = std::max(difference, std::abs(at(driving, c) - at(later, c)));
            }
            moved += difference > 8 ? 1 : 0;
        }
    }
    EXPECT_GT(moved * 10, others) << moved << " of " << others << " pixels changed: the world moves past";
    ExpectTheSameRun(first, RecordRun(arguments, "second"));

    // The physics world on its worker thread: the same lines.
    const auto keyLines = [](const std::string& log) {
        std::string lines;
        for (const char* mark : {"[script]", "[physics] ragdoll"}) {
            for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
                lines += log.substr(at, log.find('\n', at) - at) + "\n";
            }
        }
        return lines;
    };
    StartFromAFreshSandbox();
    for (const char* profile : {"CPU_S_u800.xml", "CPU_S.xml", "CPU_M.xml"}) {
        ASSERT_TRUE(
            tools::SampleBundle(sandbox.Root())
                .Write(profile, "<attributes><setting name=\"Use physics thread\" value=\"true\"/></attributes>"));
    }
    std::vector<std::string> onWorker = {"--screen", "160x240@1"};
    onWorker.insert(onWorker.end(), arguments.begin(), arguments.end());
    const ProgramRun worker = Run(onWorker);
    ASSERT_EQ(worker.status, 0) << worker.output;
    EXPECT_NE(worker.output.find("[physics] the world steps on its worker thread"), std::string::npos);
    EXPECT_EQ(keyLines(worker.output), keyLines(first.log));
}

// The sample level's fire button takes real touches: taps on it, through the touch road and the level's
// control scheme, fire the three shots that down the dummy.
TEST_F(ProgramRunTest, TapsOnTheFireButtonShootTheDummyDown) {
    StartFromAFreshSandbox();
    const ProgramRun run =
        Run({"--level", "sample", "--input", SAMPLE_FIRE_BY_TOUCH_INPUT, "--frames", "300", "--virtual-time"});
    ASSERT_EQ(run.status, 0) << run.output;
    size_t from = 0;
    for (const char* line : {tools::kSampleDummyHearsLine, tools::kSampleTargetDownLine, "GAME END"}) {
        const size_t at = run.output.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
        from = at;
    }
}

// The sample player, placed at the start whose script saves the checkpoint there, walks into the trigger (its
// hook waits for the dummy's death), turns back into the hazard and dies: the mission-failed screen comes up, a
// tap on its restart button reads the checkpoint back and brings the player back alive at the level's start
// spawn point with nothing of the first life running, and the player walks into the trigger again and shoots
// the dummy down. The trigger's hook runs again, and "target down" comes once, from it. A second run repeats it
// exactly.
TEST_F(ProgramRunTest, TheSamplePlayerWhoDiesRestartsAtTheCheckpointWithNothingOfTheFirstLifeRunning) {
    const std::filesystem::path picture = sandbox.Temp() / "mission-failed.png";
    std::vector<std::string> arguments = tests::FindSampleRun("die-and-restart").ProgramArguments();
    arguments.insert(arguments.end(), {"--picture", picture.string() + "@430"});
    const RecordedRun played = RecordRun(arguments, "first");
    size_t from = 0;
    for (const char* line :
         {tools::kSampleTriggerLine, tools::kSampleHazardLine, "[level] the player died",
          "[level] mission failed: restart from the checkpoint or quit", "[level] checkpoint 200 read back",
          "[level] the player restarts at spawn point 200 (100.0, 0.0, -10.0)", tools::kSampleTriggerLine,
          tools::kSampleTargetDownLine, "GAME END"}) {
        const size_t at = played.log.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << played.log;
        from = at + 1;
    }
    const auto count = [&](const std::string& line) {
        int found = 0;
        for (size_t at = played.log.find(line); at != std::string::npos; at = played.log.find(line, at + 1)) {
            ++found;
        }
        return found;
    };
    // One death, one menu, one restart from the tap on its button; the first life's hook never finishes, the
    // second life's does.
    EXPECT_EQ(count("[level] the player died"), 1) << played.log;
    EXPECT_EQ(count("[level] the player restarts at spawn point"), 1) << played.log;
    EXPECT_EQ(count("[level] checkpoint "), 1) << "the checkpoint saved at the start is read once\n" << played.log;
    EXPECT_EQ(count(tools::kSampleTriggerLine), 2) << played.log;
    EXPECT_EQ(count(tools::kSampleTargetDownLine), 1) << played.log;
    EXPECT_EQ(played.log.find("[engine error]"), std::string::npos) << played.log;
    EXPECT_EQ(played.log.find("-> alerted"), std::string::npos) << played.log;

    // Before the restart the mission-failed screen darkens the whole frame with its overlay (20, 20, 20 at
    // alpha 200): not one pixel keeps the black of the clear colour, but for its two buttons and their labels
    // in the middle (landscape pixels), whose colours are their own.
    const tests::PngPicture image = tests::ReadPngPicture(picture);
    ASSERT_FALSE(image.rgba.empty());
    const PictureRegion buttons{60, 58, 180, 116};
    int uncovered = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (x >= buttons.x0 && x < buttons.x1 && y >= buttons.y0 && y < buttons.y1) {
                continue;
            }
            uncovered += image.At(x, y, 0) < 15 || image.At(x, y, 1) < 15 || image.At(x, y, 2) < 15 ? 1 : 0;
        }
    }
    EXPECT_EQ(uncovered, 0) << "of " << image.width * image.height << " pixels";
    ExpectTheSameRun(played, RecordRun(arguments, "second"));
}

// A level whose player start ends it as won 1.5 s into play: the mission results come over the dimmed level with
// their title, the first rows flying in and the total's row at rest on its panel (0 credits: nothing was killed).
// Played from the command line, outside the campaign, only the menu button leads on, to the menus' loading.
TEST_F(ProgramRunTest, AWonLevelShowsItsScoreSheetAndItsMenuButtonLoadsTheMenus) {
    StartFromAFreshSandbox();
    tools::SampleBundle bundle(sandbox.Root());
    ASSERT_TRUE(tools::WriteSampleLocation(bundle, tools::WriteSampleLevel(tools::SampleLevelScript(false), nullptr,
                                                                           false, "sample_music", "sample_music", false,
                                                                           "  Wait(1500)\n  EndLevel()\n")));
    // The menu button's middle, (105, 221) of the 360 x 240 view.
    const std::filesystem::path script = sandbox.Temp() / "results.input";
    std::ofstream(script) << "200 touch-began 1 19 105\n202 touch-ended 1 19 105\n";
    const std::filesystem::path picture = sandbox.Temp() / "results.png";
    const ProgramRun run = Run({"--level", "sample", "--input", script.string(), "--frames", "215", "--virtual-time",
                                "--picture", picture.string() + "@195"},
                               RunScreen::kSmallMenus);
    const size_t results = run.output.find("[states] top 5\n");
    ASSERT_NE(results, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[states] top 44\n", results), std::string::npos) << run.output;

    const tests::PngPicture sheet = tests::ReadPngPicture(picture);
    ASSERT_EQ(sheet.width, 360);
    // The total's panel right of the button: the sample panel's dark blue face, not the dimmed floor.
    const auto panelFace = [](int r, int g, int b) { return b > r + 20 && b > g + 10 && r < 80; };
    EXPECT_GT(ShareOf(sheet, {175, 211, 280, 218}, panelFace), 0.9);
    // The total's "0" in the total's gold, left of the credits icon.
    const PixelBox digits =
        BoxOf(sheet, {280, 204, 305, 224}, [](int r, int g, int b) { return r > 150 && g > 110 && b < 110; });
    EXPECT_GT(digits.count, 5);
    EXPECT_LT(digits.x1, 305);
}

// A new game whose first campaign level ends as won 1.5 s into play: the mission results come over the dimmed
// level with the total's row at rest on its panel; with a second campaign level to come, the next button leads
// on to its loading.
TEST_F(ProgramRunTest, AWonCampaignLevelShowsItsScoreSheetAndItsNextButtonLoadsTheNextLevel) {
    StartFromAFreshSandbox();
    tools::SampleBundle bundle(sandbox.Root());
    ASSERT_TRUE(bundle.WriteAll());
    ASSERT_TRUE(tools::WriteSampleObjectLibrary(bundle, 2));
    ASSERT_TRUE(tools::WriteSampleLocation(bundle, tools::WriteSampleLevel(tools::SampleLevelScript(false), nullptr,
                                                                           false, "sample_music", "sample_music", false,
                                                                           "  Wait(1500)\n  EndLevel()\n")));
    // The title splash, NEW GAME, the loading screen's prompt (as tools/bundle/start-campaign.input and
    // front-end.input), then the next button's middle: landscape pixel (252, 294) of the default screen.
    const std::filesystem::path script = sandbox.Temp() / "next.input";
    std::ofstream(script) << "100 touch-began 1 200 150\n102 touch-ended 1 200 150\n"
                             "160 touch-began 1 222 240\n162 touch-ended 1 222 240\n"
                             "260 touch-began 1 160 240\n262 touch-ended 1 160 240\n"
                             "480 touch-began 1 25 252\n482 touch-ended 1 25 252\n";
    const std::filesystem::path picture = sandbox.Temp() / "sheet.png";
    const ProgramRun run = Run({"--input", ForSmallMenus(script.string().c_str()).string(), "--frames", "490",
                                "--virtual-time", "--picture", picture.string() + "@470"},
                               RunScreen::kSmallMenus);
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t results = run.output.find("[states] top 5\n");
    ASSERT_NE(results, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[states] top 8\n", results), std::string::npos) << run.output;

    const tests::PngPicture sheet = tests::ReadPngPicture(picture);
    ASSERT_EQ(sheet.width, 360);
    // The results' header panel under the title, and the next button's face: the sample panel's dark blue, not
    // the dimmed floor. (At this screen the button covers the total's digits, which the menu button's run
    // checks.)
    const auto panelFace = [](int r, int g, int b) { return b > r + 20 && b > g + 10 && r < 80; };
    EXPECT_GT(ShareOf(sheet, {60, 44, 300, 52}, panelFace), 0.9);
    EXPECT_GT(ShareOf(sheet, {200, 228, 300, 232}, panelFace), 0.9);
}

// The pause screen over the sample level: its options page leads to the controls page and the controls editor,
// whose done button writes the controls layout, and back and resume return to the game. The pages place their rows
// for the default screen, so the run keeps it, drawing none of its frames.
TEST_F(ProgramRunTest, ThePauseScreensControlsEditorWritesTheLayoutAndTheGameResumes) {
    StartFromAFreshSandbox();
    std::vector<std::string> arguments = tests::FindSampleRun("pause-menu").ProgramArguments();
    arguments.insert(arguments.end(), {"--skip-unseen-frames"});
    const ProgramRun run = Run(arguments, RunScreen::kDefault);
    ASSERT_EQ(run.status, 0) << run.output;
    size_t from = run.output.find("[states] top 2\n");
    ASSERT_NE(from, std::string::npos) << run.output;
    // The pause screen, the controls editor over it, the pause screen again and the game.
    for (const char* top : {"[states] top 3\n", "[states] top 18\n", "[states] top 3\n", "[states] top 2\n"}) {
        const size_t at = run.output.find(top, from + 1);
        ASSERT_NE(at, std::string::npos) << top << "\n" << run.output;
        from = at;
    }
    EXPECT_TRUE(DocumentExists("a2.dat")) << "the editor's done button wrote the controls layout";
}

// The pause screen's mission page: opened on its objectives tab, whose label is lit, a tap on the messages tab
// (landscape pixel 720, 82) lights that one's label instead.
TEST_F(ProgramRunTest, ThePauseScreensMissionPageSwapsToItsMessagesTab) {
    StartFromAFreshSandbox();
    const std::filesystem::path folder = sandbox.Temp() / "mission";
    std::vector<std::string> arguments = tests::FindSampleRun("pause-mission").ProgramArguments();
    arguments.insert(arguments.end(), {"--skip-unseen-frames"});
    const ProgramRun run = Run(WithPictures(arguments, {78, 89}, folder), RunScreen::kDefault);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[states] top 3\n"), std::string::npos) << run.output;
    const tests::PngPicture objectives = tests::ReadPngPicture(FrameFile(folder, 78));
    const tests::PngPicture messages = tests::ReadPngPicture(FrameFile(folder, 89));
    ASSERT_EQ(objectives.width, 960);
    ASSERT_EQ(messages.width, 960);
    const auto white = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    const PictureRegion missionLabel{440, 72, 526, 98};
    const PictureRegion messagesLabel{668, 72, 778, 98};
    EXPECT_GT(ShareOf(objectives, missionLabel, white), 0.05);
    EXPECT_EQ(ShareOf(objectives, messagesLabel, white), 0.0);
    EXPECT_EQ(ShareOf(messages, missionLabel, white), 0.0);
    EXPECT_GT(ShareOf(messages, messagesLabel, white), 0.05) << "the messages tab is chosen";
}

// A shot from the hip at the loose crate on the courtyard's crate behind the start knocks it off: the dark wood
// that filled the view's centre before the shot shows the wall and the sky beyond once it has fallen.
TEST_F(ProgramRunTest, AShotKnocksTheLooseCrateOff) {
    StartFromAFreshSandbox();
    const std::filesystem::path folder = sandbox.Temp() / "crate";
    std::vector<std::string> arguments = tests::FindSampleRun("shoot-the-crate").ProgramArguments();
    arguments.insert(arguments.end(), {"--screen", "320x480@1", "--skip-unseen-frames"});
    const int last = tests::FindSampleRun("shoot-the-crate").Frames() - 1;
    const ProgramRun run = Run(WithPictures(arguments, {261, last}, folder));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto wood = [](int r, int /*g*/, int b) { return r > b + 3 && r < 90; };
    const PictureRegion crate{252, 128, 296, 170};
    const tests::PngPicture before = tests::ReadPngPicture(FrameFile(folder, 261));
    ASSERT_EQ(before.width, 480);
    EXPECT_GE(ShareOf(before, crate, wood), 0.5) << "the crate before the shot";
    EXPECT_LE(ShareOf(tests::ReadPngPicture(FrameFile(folder, last)), crate, wood), 0.05) << "and gone after it";
}

// The mission-failed screen's quit asks first; taken back, the screen offers both buttons again, and the quit
// tapped once more and confirmed loads the menus.
TEST_F(ProgramRunTest, AMissionFailedQuitTakenBackCanBeTappedAgainAndConfirmed) {
    const RecordedRun run = RecordRun(tests::FindSampleRun("die-and-quit").ProgramArguments(), "quit");
    size_t from = run.log.find("[level] mission failed: restart from the checkpoint or quit");
    ASSERT_NE(from, std::string::npos) << run.log;
    // Mission failed, the confirmation, back, the confirmation again, the menus loading and the main menu.
    for (const char* top : {"[states] top 36\n", "[states] top 14\n", "[states] top 36\n", "[states] top 14\n",
                            "[states] top 44\n", "[states] top 60\n"}) {
        const size_t at = run.log.find(top, from);
        ASSERT_NE(at, std::string::npos) << top << "\n" << run.log;
        from = at + 1;
    }
    EXPECT_EQ(run.log.find("[engine error]"), std::string::npos) << run.log;
}

// Over the level on the default screen: the HUD's fire control is a reticle (white, red and dark strokes with the
// world showing through the clear ring inside its guide ring); the pause screen opened over the level (the
// application resigns and comes back) lays its veil, black at alpha 180, over the whole frame, so that in the still
// scenery away from the HUD and from the pause screen's own controls, and in the fire control's clear ring, each
// channel of the paused frame is the one of the last frame before the pause times 75 / 255; the pause screen's
// command rows show their labels whole ("RESTART CHECKPOINT" inside its row); a tap on the quit row asks first, in a
// dialog with two labelled buttons.
TEST_F(ProgramRunTest, ThePausedLevelShowsItsVeilWholeRowLabelsAndTheQuitDialogsTwoButtons) {
    StartFromAFreshSandbox();
    // The quit row's middle, landscape pixel (730, 448), is touched at portrait point (320 - 448 / 2, 730 / 2).
    const std::filesystem::path script =
        sandbox.Write("pause.input", "60 resign\n62 active\n66 touch-began 1 96 365\n68 touch-ended 1 96 365\n");
    const std::filesystem::path frames = sandbox.Temp() / "pause-frames";
    const ProgramRun run = Run({"--level", "sample", "--input", script.string(), "--frames", "72", "--virtual-time",
                                "--frame-output", frames.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("[states] top 3\n"), std::string::npos) << run.output;
    ASSERT_NE(run.output.find("[states] top 14\n"), std::string::npos) << run.output;
    const auto frame = [&](int number) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%05d.png", number);
        return tests::ReadPngPicture(frames / name);
    };
    const tests::PngPicture before = frame(59);
    const tests::PngPicture paused = frame(63);
    const tests::PngPicture dialog = frame(71);
    ASSERT_EQ(before.width, 960) << run.output;
    ASSERT_EQ(paused.width, 960);
    ASSERT_EQ(dialog.width, 960);

    // The fire control, centred at (810, 500), 64 pixels square.
    const PictureRegion fire{778, 468, 842, 532};
    const auto white = [](int r, int g, int b) { return r > 220 && g > 220 && b > 220; };
    const auto red = [](int r, int g, int b) { return r > 180 && g < 110 && b < 110; };
    const auto dark = [](int r, int g, int b) { return r + g + b < 90; };
    EXPECT_GT(BoxOf(before, fire, white).count, 20) << "its white guide ring and ticks";
    EXPECT_GT(BoxOf(before, fire, red).count, 20) << "its red reticle";
    EXPECT_GT(BoxOf(before, fire, dark).count, 5) << "its dark edges";
    // The clear ring between the reticle and the guide ring, off the ticks' lines and above the pause screen's
    // separator under its rows.
    int ring = 0;
    int ringOff = 0;
    for (int y = 477; y < 510; ++y) {
        for (int x = 786; x < 834; ++x) {
            const int dx = x - 810;
            const int dy = y - 500;
            const int squared = dx * dx + dy * dy;
            if (squared < 19 * 19 || squared > 22 * 22 || std::abs(dx) <= 4 || std::abs(dy) <= 4 ||
                (y >= 488 && y < 497)) {
                continue;
            }
            ++ring;
            ringOff += ChannelsOffScaled(paused, before, {x, y, x + 1, y + 1}, 75.0 / 255.0);
        }
    }
    EXPECT_GT(ring, 100);
    EXPECT_EQ(ringOff, 0) << "channels of the clear ring that are not the world's";

    // Still scenery: the sky over the passage (left of the HUD's ammunition count), the wall's left edge and the
    // floor at the bottom left.
    const PictureRegion stillScenery[] = {{440, 10, 700, 80}, {0, 150, 36, 450}, {0, 600, 560, 640}};
    for (const PictureRegion& region : stillScenery) {
        EXPECT_GT(MeanBrightness(before, region), 150.0) << region.x0 << "," << region.y0 << ": a lit region";
        EXPECT_EQ(ChannelsOffScaled(paused, before, region, 75.0 / 255.0), 0)
            << "channels off the veiled colour in the region at " << region.x0 << "," << region.y0;
    }

    // The second command row, "RESTART CHECKPOINT", from (520, 204) to (940, 260): its rim at its ends, its label's
    // light pixels well inside it and none beside it in its band.
    const auto rim = [](uint32_t rgba) {
        return [rgba](int r, int g, int b) {
            return std::abs(r - static_cast<int>(rgba >> 24)) < 24 &&
                   std::abs(g - static_cast<int>((rgba >> 16) & 0xFF)) < 24 &&
                   std::abs(b - static_cast<int>((rgba >> 8) & 0xFF)) < 24;
        };
    };
    const auto rowRim = rim(0x6A8AC0FF);
    EXPECT_GT(BoxOf(paused, {520, 214, 524, 250}, rowRim).count, 20) << "the row's left end";
    EXPECT_GT(BoxOf(paused, {936, 214, 940, 250}, rowRim).count, 20) << "the row's right end";
    const auto light = [](int r, int g, int b) { return r > 180 && g > 180 && b > 120; };
    const PixelBox label = BoxOf(paused, {450, 212, 960, 252}, light);
    EXPECT_GT(label.count, 200) << "the label";
    EXPECT_GE(label.x0, 530) << "the label starts inside its row";
    EXPECT_LE(label.x1, 930) << "the label ends inside its row";
    EXPECT_GT(label.Width(), 240) << "the whole label, not a cut piece of it";

    // The quit dialog's two buttons, each a framed bar of at least 80 x 40 pixels with its label inside it.
    const auto buttonRim = rim(0x6A8AC0FF);
    for (const PictureRegion half : {PictureRegion{0, 470, 480, 630}, PictureRegion{480, 470, 960, 630}}) {
        const PixelBox button = BoxOf(dialog, half, buttonRim);
        EXPECT_GE(button.Width(), 80) << "the button at " << half.x0;
        EXPECT_GE(button.Height(), 40) << "the button at " << half.x0;
        const PixelBox text = BoxOf(dialog, {button.x0 + 4, button.y0 + 4, button.x1 - 3, button.y1 - 3}, white);
        EXPECT_GT(text.count, 100) << "the label of the button at " << half.x0;
    }
}

// An output asked for that cannot be written ends the run with a message and status 1: before the start when
// that is known then, else when the frame comes, or at the end when its frame never came.
TEST_F(ProgramRunTest, AnOutputThatCannotBeWrittenEndsTheRunWithAMessageAndStatusOne) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const std::string file = sandbox.Write("temp/a-file", "not a folder").string();
    const std::filesystem::path folder = sandbox.Temp() / "a-folder.png";
    std::filesystem::create_directories(folder / "inside");
    const std::string missing = (sandbox.Temp() / "missing" / "x.png").string();
    const std::string late = (sandbox.Temp() / "late.png").string();
    const struct {
        std::vector<std::string> arguments;
        std::string message;
        bool ran;
    } cases[] = {
        {{"--frame-output", file}, "the frame folder " + file + " cannot be made: a file is in the way", false},
        {{"--picture", missing + "@5"}, "the picture " + missing + " cannot be written: its folder", false},
        {{"--picture", late + "@50", "--frames", "10"},
         "the picture " + late + " was not written: the run ended before frame 50",
         true},
        // Frames 2 and 3 hand the logo and the start-up data over and present nothing: frame 4 is the first due.
        {{"--picture", folder.string() + "@2"}, "the frame 4 cannot be written to " + folder.string() + ": ", true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        if (std::find(arguments.begin(), arguments.end(), "--frames") == arguments.end()) {
            arguments.insert(arguments.end(), {"--frames", "30"});
        }
        arguments.push_back("--virtual-time");
        const ProgramRun run = Run(arguments);
        EXPECT_EQ(run.status, 1) << c.arguments[1] << "\n" << run.output;
        EXPECT_NE(run.output.find("[app] " + c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("GAME END") != std::string::npos, c.ran) << run.output;
    }
    EXPECT_FALSE(std::filesystem::exists(late));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
}

TEST_F(ProgramRunTest, TheConsumablesAreKeptAcrossRunsAndADamagedLevelProgressIsRefusedAndKeptAside) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const ProgramRun first = Run({"--virtual-time", "--lifecycle", "10:terminate"});
    ASSERT_EQ(first.status, 0) << first.output;
    {
        CConsumableInventory consumables;
        ASSERT_TRUE(consumables.Load()) << "the first run wrote them";
        EXPECT_EQ(consumables.GetCount(4), 1);
        consumables.SetCount(4, 7);
        ASSERT_TRUE(consumables.Save());
    }
    // Format 2, a length of 8 and bytes that are no sealed stream.
    const std::string damaged = std::string("\x02\0\0\0\x08\0\0\0", 8) + "not a sealed stream";
    sandbox.Write("Documents/a3.dat", damaged);

    const ProgramRun second = Run({"--virtual-time", "--lifecycle", "10:terminate"});
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("Save ../Documents/a3.dat is damaged (its seal does not match its content): kept "
                                 "aside as ../Documents/a3.dat.damaged-1"),
              std::string::npos)
        << second.output;
    EXPECT_EQ(ReadDocument("a3.dat.damaged-1"), damaged);
    CConsumableInventory consumables;
    ASSERT_TRUE(consumables.Load());
    EXPECT_EQ(consumables.GetCount(4), 7);
}

// The sample armory has 3 + 2 primary and secondary weapons, 2 add-ons, 4 perks, 2 items, 4 killchains, 2 kill
// signatures and 2 presets; a profile of them is read at every start and stays as it was.
TEST_F(ProgramRunTest, TheMultiplayerProfileIsReadAtEveryStart) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    tools::MpProfileContent content;
    content.counts = {3, 2, 2, 4, 2, 4, 2, 2};
    content.coins = 130;
    content.experience = 700;
    content.purchased.assign(21, false);
    content.purchased[1] = true;
    const std::string payload = tools::MpProfilePayload(content);
    CDataStream stream(1024);
    stream.WriteBytes(payload.data(), static_cast<int>(payload.size()));
    ASSERT_TRUE(WriteSaveFile("../Documents/a7.dat", 5, stream));
    const std::string saved = ReadDocument("a7.dat");
    for (int run = 0; run < 2; ++run) {
        const ProgramRun started = Run({"--virtual-time", "--lifecycle", "10:terminate"});
        ASSERT_EQ(started.status, 0) << started.output;
        EXPECT_NE(started.output.find("Multiplayer profile read: 130 coins, 700 XP, level 2"), std::string::npos)
            << started.output;
        EXPECT_EQ(ReadDocument("a7.dat"), saved);
    }
}

TEST_F(ProgramRunTest, DamagedSavesAreLoggedAndKeptAsideAndTheRunGoesOnFromTheirPreviousGoodCopies) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    // Two good generations of the statistics and the settings, the newest of each then damaged.
    CGameSettings& settings = game->GetSettings();
    game->SetCoinsCount(98765);
    settings.controlSensitivity = 0.625f;
    for (int generation = 0; generation < 2; ++generation) {
        ASSERT_TRUE(game->SaveStatistics());
        ASSERT_TRUE(settings.Save());
    }
    std::string statistics = ReadDocument("a5.dat");
    statistics[20] ^= 0x01;
    sandbox.Write("Documents/a5.dat", statistics);
    const std::string foreign = std::string("\x09\0\0\0", 4) + ReadDocument("a4.dat").substr(4); // another format
    sandbox.Write("Documents/a4.dat", foreign);

    // Paused, resumed and ended: each of these writes the statistics and the settings again.
    const ProgramRun run = Run({"--virtual-time", "--lifecycle",
                                "100:resign,101:background,110:foreground,"
                                "111:active,120:terminate"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"Save ../Documents/a5.dat is damaged (its seal does not match its content): kept aside "
                             "as ../Documents/a5.dat.damaged-1",
                             "Save ../Documents/a5.dat: its previous good copy is used",
                             "Save ../Documents/a4.dat is damaged (it holds another format): kept aside as "
                             "../Documents/a4.dat.damaged-1",
                             "Save ../Documents/a4.dat: its previous good copy is used"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
    // The same run starts the audio engine on its output driver and suspends and resumes it with the application.
    size_t after = 0;
    for (const char* line : {"[SONQ W2] Suspend\n", "[SONQ W2] Resume\n", "GAME END"}) {
        const size_t found = run.output.find(line, after);
        ASSERT_NE(found, std::string::npos) << line << "\n" << run.output;
        after = found;
    }
    EXPECT_EQ(run.output.find("[SONQ W1]"), std::string::npos) << "the engine reports no error";
    EXPECT_EQ(ReadDocument("a5.dat.damaged-1"), statistics);
    EXPECT_EQ(ReadDocument("a4.dat.damaged-1"), foreign);
    EXPECT_TRUE(IsValidSaveContainer(ReadDocument("a5.dat.previous")));
    EXPECT_TRUE(IsValidSaveContainer(ReadDocument("a4.dat.previous")));
    game->SetCoinsCount(0);
    settings.controlSensitivity = 1.0f;
    ASSERT_TRUE(game->LoadStatistics());
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(game->GetCoinsCount(), 98765) << "the balance came through the run";
    EXPECT_FLOAT_EQ(settings.controlSensitivity, 0.625f);
}

TEST_F(ProgramRunTest, TheLogoMoviePlaysToItsEndOrFailsAtOnceAndTheGameDataLoadsAfterIt) {
    // The default screen (960 x 640 pixels) plays the 640 x 960 logo; real time, as a person sees it.
    const std::string logo = "LOGO_Brenmark_640x960.mp4";
    // A real-time run starts the generator from the wall clock and logs the seed, so that it can be replayed:
    // two runs log different seeds.
    std::vector<std::string> seeds;
    for (const bool damaged : {false, true}) {
        ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
        std::filesystem::remove(sandbox.Documents() / "a5.dat");
        if (damaged) {
            sandbox.Write("Vesk3.app/" + logo, "not a movie");
        } else {
            std::string error;
            ASSERT_TRUE(tools::WriteMovie((sandbox.Bundle() / logo).string(), 64, 96, 6, 30, error)) << error;
        }
        // Frames come at the screen's 60 Hz: 1.5 s, the movie's 0.2 s and the loading after it.
        const ProgramRun run = Run({"--frames", "90"}, RunScreen::kDefault);
        ASSERT_EQ(run.status, 0) << run.output;
        const char* expected = damaged ? "the movie cannot be opened" : "played to its end (0.200 s)";
        EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
        EXPECT_TRUE(DocumentExists("a5.dat")) << "the statistics were read after the logo, so the end wrote them";
        const size_t seed = run.output.find("[game] random seed ");
        ASSERT_NE(seed, std::string::npos) << run.output;
        seeds.push_back(run.output.substr(seed, run.output.find('\n', seed) - seed));
    }
    EXPECT_NE(seeds[0], seeds[1]);
}

// Without a level named, the run goes from the logo through the menu loading into the front end: each new top
// state is logged by its type id, the title splash stands over the main menu until a finger goes down, and the
// main menu that the menu script opened shows underneath (its red rule under the title bar, its two button
// frames).
TEST_F(ProgramRunTest, ARunGoesFromTheLogoThroughTheMenuLoadingIntoTheMainMenu) {
    const std::filesystem::path frames = sandbox.Temp() / "frames";
    const ProgramRun run = RunOnSmallMenusTakingPictures("open-main-menu", {90, 139}, frames);
    ASSERT_EQ(run.status, 0) << run.output;
    size_t from = 0;
    for (const char* line : {"[states] top 1\n", "[states] top 42\n", "[states] top 44\n", "[states] top 60\n",
                             "[states] top 37\n", "[states] top 60\n"}) {
        const size_t at = run.output.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << "\n" << run.output;
        from = at + 1;
    }
    EXPECT_EQ(run.output.find("menus.lvc is"), std::string::npos) << run.output;
    const auto red = [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; };
    const tests::PngPicture splash = tests::ReadPngPicture(frames / "frame-00090.png");
    // On the 360 x 240 screen (RunScreen::kSmallMenus).
    ASSERT_EQ(splash.width, 360);
    // The splash's red rule (y 113 to 116) and its light title letters above it.
    EXPECT_GE(ShareOf(splash, {0, 113, 360, 117}, red), 0.9);
    EXPECT_GE(ShareOf(splash, {15, 34, 345, 101}, [](int r, int g, int b) { return r + g + b > 600; }), 0.2);
    const tests::PngPicture menu = tests::ReadPngPicture(frames / "frame-00139.png");
    ASSERT_EQ(menu.width, 360);
    EXPECT_GE(ShareOf(menu, {0, 45, 360, 47}, red), 0.9) << "the rule under the title bar";
    for (const int top : {54, 102}) {
        // The left edge of each button's frame (two pixels wide), lighter than the panel.
        EXPECT_GE(ShareOf(menu, {82, top + 4, 84, top + 34}, [](int r, int /*g*/, int b) { return b > 130 && r > 70; }),
                  0.9)
            << top;
    }
}

// The main menu's buttons draw their labels from the string table, light up under a finger, and the
// NEW GAME button's click starts a new game on the first campaign level, whose loading screen follows.
TEST_F(ProgramRunTest, ATapOnTheMainMenusNewGameButtonStartsTheSampleLevel) {
    // The settings the run starts from hold another difficulty than the one the button chooses.
    game->GetSettings().difficulty = 2;
    ASSERT_TRUE(game->GetSettings().Save());
    ASSERT_TRUE(DocumentExists("a4.dat"));
    const std::filesystem::path frames = sandbox.Temp() / "frames";
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const ProgramRun run = Run(WithPictures(ForSmallMenus(tests::FindSampleRun("start-campaign")), {150, 161}, frames),
                               RunScreen::kSmallMenus);
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t menu = run.output.find("[states] top 60\n");
    ASSERT_NE(menu, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[level] loading sample.lvc", menu), std::string::npos) << run.output;
    // On the 360 x 240 screen the buttons reach from (82, 54) to (277, 93) and 48 pixels lower.
    const auto light = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    const tests::PngPicture idle = tests::ReadPngPicture(frames / "frame-00150.png");
    ASSERT_EQ(idle.width, 360);
    for (const int top : {54, 102}) {
        // Each label's white letters in the middle of its button; none near the button's left end.
        EXPECT_GE(ShareOf(idle, {150, top + 15, 210, top + 24}, light), 0.05) << top;
        EXPECT_EQ(ShareOf(idle, {87, top + 8, 112, top + 31}, light), 0.0) << top;
    }
    const auto gold = [](int r, int g, int b) { return r > 180 && g > 140 && b < 100; };
    const tests::PngPicture pressed = tests::ReadPngPicture(frames / "frame-00161.png");
    EXPECT_GE(ShareOf(pressed, {82, 58, 84, 88}, gold), 0.9) << "the touched button is lit";
    EXPECT_EQ(ShareOf(pressed, {82, 106, 84, 136}, gold), 0.0) << "the others are not";
    // The button's script chose the easy difficulty, which the level's start saved with the settings.
    game->GetSettings().difficulty = 2;
    ASSERT_TRUE(game->GetSettings().Load());
    EXPECT_EQ(game->GetSettings().difficulty, 0);
}

// The front end's round trip: from the logo through the title splash into the main menu, a new game from its first
// button into the sample level, the dummy shot down, the pause screen opened by the application's return, its
// quit confirmed, and the menus loaded again with the main menu in front; then the options screen, its music
// slider dragged up (the settings keep the new volume), and back. Two runs log the same lines; the main menu
// after the round trip looks as on the first visit (away from its animated buttons). The first run's frames also
// show the screens on the way into the level and the menus' backdrop around the moving card, so one run of the
// front end serves those checks too. Both runs draw the small menu screen, their touches scaled to it.
TEST_F(ProgramRunTest, TheFrontEndGoesFromTheSplashIntoTheSampleLevelAndBackToTheMainMenu) {
    const std::filesystem::path frames = sandbox.Root() / "frames";
    const auto runTo = [&](const std::vector<int>& pictures) {
        StartFromAFreshSandbox();
        return Run(WithPictures(ForSmallMenus(tests::FindSampleRun("front-end")), pictures, frames),
                   RunScreen::kSmallMenus);
    };
    const auto frame = [&](int number) { return tests::ReadPngPicture(FrameFile(frames, number)); };
    const ProgramRun first = runTo({28, 60, 90, 150, 240, 400, 666});
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string mainInFront = "[menu] screen " + std::to_string(tools::kSampleMainMenuScreen) + " in front\n";
    const std::string optionsInFront = "[menu] screen " + std::to_string(tools::kSampleOptionsScreen) + " in front\n";
    size_t from = 0;
    for (const std::string line :
         {"[states] top 1\n", "[states] top 42\n", "[states] top 44\n", "[menu] menus.lvc: ", "[states] top 60\n",
          "[states] top 37\n", "[states] top 60\n", mainInFront.c_str(), "[states] top 8\n", "[states] top 2\n",
          tools::kSampleTargetDownLine, "[states] top 3\n", "[states] top 14\n", "[states] top 44\n",
          "[states] top 60\n", mainInFront.c_str(), optionsInFront.c_str(), mainInFront.c_str(), "GAME END"}) {
        const size_t at = first.output.find(line, from);
        ASSERT_NE(at, std::string::npos) << line << " after " << from << "\n" << first.output;
        from = at + 1;
    }
    EXPECT_EQ(first.output.find("[states] top", first.output.find("[states] top 14\n") + 1),
              first.output.find("[states] top 44\n", first.output.find("[states] top 14\n")))
        << "the confirmed quit goes straight to the menu loading";
    EXPECT_EQ(first.output.find("error]"), std::string::npos) << first.output;
    // A clean run warns of nothing: the scenes' buffers are on the device before their file lets its bytes go,
    // and the optional shader files, the movie and the web service the sample lacks are told as information.
    EXPECT_EQ(first.output.find("warning]"), std::string::npos) << first.output;
    {
        SCOPED_TRACE("the screens on the way into the level");
        CheckTheScreensOnTheWayIntoTheLevel(frame);
    }
    {
        // The level picture scripts/run writes: the player's view down the corridor while the dummy is shot, the
        // courtyard's orange floor tiles low on the left and the dummy's red body in the middle.
        const tests::PngPicture level = frame(400);
        EXPECT_GE(ShareOf(level, {0, 195, 40, 205}, [](int r, int g, int b) { return r > 120 && r > g + 30 && g > b; }),
                  0.9);
        EXPECT_GE(ShareOf(level, {170, 120, 190, 150}, [](int r, int g, int b) { return r > 120 && g < 70 && b < 70; }),
                  0.2);
    }
    {
        SCOPED_TRACE("the menus' backdrop around the main menu's card as it moves back");
        CheckTheMenusBackdropAroundTheMovingCard(frame(666));
    }
    const tests::PngPicture before = frame(150);

    const ProgramRun second = runTo({799});
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(WithoutFrameCosts(first.output), WithoutFrameCosts(second.output));
    // The new game's profile names the sample level's file, to be started as a new level (mode 1).
    vantor::core::stringc level;
    int32_t mode = 0;
    ASSERT_TRUE(ReadProfileHeader(level, mode));
    EXPECT_EQ(std::string(level.c_str()).rfind("sample", 0), 0u) << level.c_str();
    EXPECT_EQ(mode, 1);
    // The knob's centre followed the finger to menu pixel 330 on the bar from 110 (its free length 244 pixels,
    // the knob 16 wide); the stored volume was 0.45.
    ASSERT_TRUE(game->GetSettings().Load());
    EXPECT_NEAR(game->GetSettings().musicVolume, (330.0f - 8.0f - 110.0f) / 244.0f, 0.01f);

    const tests::PngPicture after = frame(799);
    ASSERT_EQ(before.width, 360);
    ASSERT_EQ(after.width, 360);
    // The main menu's buttons (from (82, 54) to (277, 93) and 48 pixels lower) show their labels whole inside them.
    for (const int top : {54, 102}) {
        const PixelBox label = BoxOf(before, {75, top + 4, 285, top + 35},
                                     [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; });
        EXPECT_GT(label.count, 30) << "the label of the button at " << top;
        EXPECT_GT(label.x0, 85) << "the label of the button at " << top;
        EXPECT_LT(label.x1, 275) << "the label of the button at " << top;
    }
    // The slide strip's three slides (from x 288 to 347, the first from y 96 to 125, each next 31 pixels lower) each
    // hold a picture inside their rim: its sky and its hills.
    const auto sky = [](int r, int g, int b) { return b > r + 60 && b > g + 30; };
    const auto hills = [](int r, int g, int b) { return g > r + 40 && g > b + 15; };
    for (const int top : {96, 127, 158}) {
        const PictureRegion inside{292, top + 3, 344, top + 27};
        EXPECT_GE(ShareOf(before, inside, sky), 0.3) << "the sky of the slide at " << top;
        EXPECT_GE(ShareOf(before, inside, hills), 0.1) << "the hills of the slide at " << top;
    }
    // The title bar, the panel under the third button with the last button (MULTIPLAYER, which no finger touched), and
    // the slide strip. The third button, SOCIAL, stands where the options screen's BACK button was tapped, and a few
    // of its pixels differ after the round trip.
    for (const PictureRegion region :
         {PictureRegion{0, 0, 360, 48}, PictureRegion{75, 190, 285, 240}, PictureRegion{285, 94, 352, 191}}) {
        EXPECT_EQ(ChannelsOffScaled(after, before, region, 1.0), 0)
            << "channels that differ in the region at " << region.x0 << "," << region.y0;
    }
}

// Taps the front end must not take: taps beside every button start nothing; a tap on NEW GAME while the main
// menu's card still moves in is ignored and the next one is taken; a lift on the loading screen before the level
// is ready does not start the level.
TEST_F(ProgramRunTest, TheFrontEndIgnoresMissedEarlyAndUntimelyTaps) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    // Touches at the default screen's points, scaled to the small screen's.
    const auto at = [](int x, int y) {
        return " 1 " + std::to_string(std::lround(x * kSmallMenusScale)) + " " +
               std::to_string(std::lround(y * kSmallMenusScale)) + "\n";
    };
    const std::string splash = "100 touch-began" + at(200, 150) + "102 touch-ended" + at(200, 150);
    const auto tap = [&](int frame, int x, int y) {
        const std::string point = at(x, y);
        return std::to_string(frame) + " touch-began" + point + std::to_string(frame + 1) + " touch-ended" + point;
    };
    const std::filesystem::path missed = sandbox.Write("missed.input", splash + tap(140, 120, 50) + tap(150, 62, 240) +
                                                                           tap(170, 290, 240) + tap(180, 20, 420));
    const ProgramRun beside =
        Run({"--input", missed.string(), "--frames", "200", "--virtual-time"}, RunScreen::kSmallMenus);
    ASSERT_EQ(beside.status, 0) << beside.output;
    ASSERT_NE(beside.output.find("[menu] screen " + std::to_string(tools::kSampleMainMenuScreen) + " in front"),
              std::string::npos)
        << beside.output;
    EXPECT_EQ(beside.output.find("[states] top 8\n"), std::string::npos) << beside.output;

    // The card moves in from frame 101 to 108.
    const std::filesystem::path early =
        sandbox.Write("early.input", splash + tap(104, 222, 240) + tap(160, 222, 240) + tap(170, 160, 240));
    const std::filesystem::path picture = sandbox.Temp() / "menu.png";
    const ProgramRun timed =
        Run({"--input", early.string(), "--frames", "320", "--virtual-time", "--picture", picture.string() + "@150"},
            RunScreen::kSmallMenus);
    ASSERT_EQ(timed.status, 0) << timed.output;
    const size_t loading = timed.output.find("[states] top 8\n");
    ASSERT_NE(loading, std::string::npos) << timed.output;
    EXPECT_EQ(timed.output.find("[states] top 8\n", loading + 1), std::string::npos) << timed.output;
    EXPECT_EQ(timed.output.find("[states] top 2\n"), std::string::npos) << "the level started:\n" << timed.output;
    const tests::PngPicture menu = tests::ReadPngPicture(picture);
    ASSERT_EQ(menu.width, 360);
    // The title bar's red line (rows 121 to 124 on the default screen).
    EXPECT_GE(ShareOf(menu, {0, 45, 360, 47}, [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; }), 0.9)
        << "the main menu still shows at frame 150";
}

// The main menu's slide strip: its first slide is lit at start, a tap lights the second instead, and a drag
// pulls the strip up while the finger holds it; released, it springs back to the middle.
TEST_F(ProgramRunTest, TheMainMenusSlideStripSelectsATappedSlideAndSpringsBackAfterADrag) {
    const std::filesystem::path frames = sandbox.Temp() / "frames";
    const ProgramRun run = RunOnSmallMenusTakingPictures("slide-strip", {119, 129, 135, 169}, frames);
    ASSERT_EQ(run.status, 0) << run.output;
    const auto gold = [](int r, int g, int b) { return r > 180 && g > 140 && b < 100; };
    const auto slide = [](int /*r*/, int /*g*/, int b) { return b > 80; };
    // On the 360 x 240 screen the slides at rest reach from x 288 to 347, the first from y 96 to 125 and the second
    // 31 pixels lower: the left rims of the first and second slides (two pixels wide), away from their corners.
    const PictureRegion firstRim{288, 101, 290, 122};
    const PictureRegion secondRim{288, 132, 290, 153};
    // Just above the strip's top at rest (row 97).
    const PictureRegion aboveStrip{292, 88, 345, 94};
    const tests::PngPicture before = tests::ReadPngPicture(frames / "frame-00119.png");
    ASSERT_EQ(before.width, 360);
    EXPECT_GE(ShareOf(before, firstRim, gold), 0.9) << "the first slide is selected at start";
    EXPECT_EQ(ShareOf(before, secondRim, gold), 0.0);
    const tests::PngPicture tapped = tests::ReadPngPicture(frames / "frame-00129.png");
    EXPECT_EQ(ShareOf(tapped, firstRim, gold), 0.0);
    EXPECT_GE(ShareOf(tapped, secondRim, gold), 0.9) << "the tapped slide is selected";
    EXPECT_EQ(ShareOf(tapped, aboveStrip, slide), 0.0);
    const tests::PngPicture held = tests::ReadPngPicture(frames / "frame-00135.png");
    EXPECT_GE(ShareOf(held, aboveStrip, slide), 0.9) << "the held strip is pulled up";
    const tests::PngPicture released = tests::ReadPngPicture(frames / "frame-00169.png");
    EXPECT_EQ(ShareOf(released, aboveStrip, slide), 0.0) << "and springs back";
    EXPECT_GE(ShareOf(released, secondRim, gold), 0.9) << "a drag selects nothing";
}

// The sound of a run under virtual time is written as a WAV file: a valid 44100 Hz 16-bit stereo header with
// its sizes, and as many frames as the run's time since the output started (the log gives its frame; frames
// come at 60 Hz), to within one 1024-frame buffer. (That the file is the same in every run is heard over the
// sample level's sound run, SampleSoundRunTest: this start-up plays nothing.)
TEST_F(ProgramRunTest, TheSoundOfAVirtualTimeRunIsAWavFileAsLongAsTheRun) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const std::filesystem::path wav = sandbox.Temp() / "run.wav";
    const ProgramRun run = Run({"--frames", "120", "--virtual-time", "--audio-output", wav.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t started = run.output.find("[audio] output started at frame ");
    ASSERT_NE(started, std::string::npos) << run.output;
    const long startFrame = std::strtol(run.output.c_str() + started + 32, nullptr, 10);
    std::ifstream in(wav, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GE(file.size(), 44u);
    auto word = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(file[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(file[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(file[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(file[at + 3])) << 24;
    };
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(word(4), file.size() - 8);
    EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(word(20), 0x00020001u); // PCM, two channels
    EXPECT_EQ(word(24), 44100u);
    EXPECT_EQ(word(32), 0x00100004u); // 4-byte frames of 16-bit samples
    EXPECT_EQ(file.substr(36, 4), "data");
    EXPECT_EQ(word(40), file.size() - 44);
    const double expectedFrames = (120 - startFrame) / 60.0 * 44100.0;
    EXPECT_NEAR(static_cast<double>(word(40) / 4), expectedFrames, 1024.0) << startFrame;
}

// The first frame a run presents is the logo state's: cleared and presented through the driver, opaque, and
// holding nothing of the bundle's start-up scene (its red, green and blue checkered panels), which start-up loads
// (its animation compiled and bound) but draws under no frame of the logo.
TEST_F(ProgramRunTest, TheFirstFrameIsTheLogoStatesWithoutTheStartUpScenesPanels) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const std::filesystem::path frames = sandbox.Temp() / "first-frames";
    // The buffer as the driver holds it, portrait.
    const ProgramRun run = Run({"--frames", "2", "--virtual-time", "--raw-frames", "--frame-output", frames.string()});
    ASSERT_EQ(run.status, 0) << run.output;
    // Under virtual time the limit is exact: the game thread runs no frame past it.
    EXPECT_NE(run.output.find("[app] ended after 2 frames"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[states] top 1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[scene] sample_meshes.bdae: 3 meshes, 1 lights, 1 cameras, 3 animation tracks, 3 of 3 "
                              "channels bound"),
              std::string::npos)
        << run.output;

    const tests::PngPicture image = tests::ReadPngPicture(frames / "frame-00000.png");
    ASSERT_EQ(image.width, 640) << run.output;
    ASSERT_EQ(image.height, 960);
    std::size_t transparent = 0;
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        transparent += image.rgba[i] != 255 ? 1 : 0;
    }
    EXPECT_EQ(transparent, 0u) << "of " << image.rgba.size() / 4 << " pixels";
    // A panel's pixel, lit or in a dark checker cell: one channel well above black and twice each of the others.
    const auto panelColour = [](int r, int g, int b) {
        return std::max({r, g, b}) > 12 && (r > 2 * std::max(g, b) || g > 2 * std::max(r, b) || b > 2 * std::max(r, g));
    };
    EXPECT_EQ(BoxOf(image, {0, 0, 640, 960}, panelColour).count, 0);
}

// The engine's messages reach the program's log from its start, each with its level: a damaged data file
// of each kind is named there with the reason.
TEST_F(ProgramRunTest, DamagedDataFilesAreNamedInTheLogWithTheirReason) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const std::string library = sandbox.Read("Vesk3.app/gol.bin");
    sandbox.Write("Vesk3.app/gol.bin", library.substr(0, 3));
    const std::string shader = sandbox.Read("Vesk3.app/MeshLit.frag");
    sandbox.Write("Vesk3.app/MeshLit.frag", shader.substr(0, shader.size() / 2));
    // The effects pack as a scrambled ZIP archive whose effects library is no deflate stream.
    tools::ScrambledZipWriter::Member effects;
    effects.name = "effects.bin";
    effects.content = "the effects library";
    effects.data = std::string(19, '\xff');
    sandbox.Write("Vesk3.app/effects.bka", tools::ScrambledZipWriter().add(effects).write("effects.bka"));

    const ProgramRun run = Run({"--virtual-time", "--frames", "30"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"[engine info] Vantor Engine version 0.1.0.2",
                             "[engine error] CGameObjectManager: gol.bin is not an object library (magic 0x4449)",
                             "[engine error] compiling GLSL fragment shader \"MeshLit.frag",
                             "[engine error] Could not find shader, using pink wireframe...",
                             "[engine error] Error decompressing: effects.bin"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }

    // An empty texture is told apart from a missing one.
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    sandbox.Write("Vesk3.app/panel.png", "");
    const ProgramRun texture = Run({"--virtual-time", "--frames", "30"});
    ASSERT_EQ(texture.status, 0) << texture.output;
    EXPECT_NE(texture.output.find("[engine error] Could not open texture file (empty or unreadable): ./panel.png"),
              std::string::npos)
        << texture.output;
}

// Where the data of a "DICT" file ends: its string table's offset, the 32 bits after the magic.
uint32_t MenuDataEnd(const std::string& file) {
    uint32_t offset = 0;
    for (size_t i = 4; i < 8 && i < file.size(); ++i) {
        offset = offset << 8 | static_cast<uint8_t>(file[i]);
    }
    return offset;
}

// The sample menus with their data end cut short, so that the record of the widget before the closing menu
// script runs on into the string table: the program logs the damaged menus, leaves the widget out and ends its
// run as any other, with status 0 and "GAME END", the menus unloaded at its end.
TEST_F(ProgramRunTest, MenusCutShortAreLoggedAndTheRunEndsCleanly) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const auto dataEnd = [](bool withScript) {
        CMenusWriter writer;
        if (withScript) {
            writer.AddMenuScript(1, "");
        }
        return MenuDataEnd(writer.Build(false));
    };
    // The script record, the end marker and 8 bytes of the widget before them.
    const int cut = static_cast<int>(dataEnd(true) - dataEnd(false)) + 4 + 8;
    tools::SampleBundle bundle(sandbox.Root());
    ASSERT_TRUE(tools::WriteMenuPacks(bundle, CMenusWriter::CutDataEnd(tools::WriteSampleMainMenu(), cut)));

    const ProgramRun run = Run({"--virtual-time", "--frames", "300", "--screen", "160x240@1"});
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* line : {"menus: a record runs past the data at record ", "[menu] menus.lvc: ", "GAME END"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
    for (const char* report : {"runtime error", "AddressSanitizer"}) {
        EXPECT_EQ(run.output.find(report), std::string::npos) << run.output;
    }
}

TEST_F(ProgramRunTest, BadOptionsAndSandboxesEndTheRunWithAClearMessage) {
    const std::string file = sandbox.Write("temp/a-file", "not a folder").string();
    const std::string folder = sandbox.Temp().string();
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* message;
    } cases[] = {
        {{"--frame", "10"}, 2, "unknown option --frame"},
        {{"10"}, 2, "unexpected argument 10"},
        {{"--frames", "99999999999999999999"}, 2, "bad value for --frames"},
        {{"--frames", " 10"}, 2, "bad value for --frames"},
        {{"--frames", "+5"}, 2, "bad value for --frames"},
        {{"--system-version", "banana"}, 2, "bad value for --system-version"},
        {{"--system-version", ""}, 2, "bad value for --system-version"},
        {{"--lifecycle", "40:resign,30:active"}, 2, "bad value for --lifecycle"},
        {{"--frames", "5", "--frames", "6"}, 2, "--frames is given more than once"},
        {{"--input", folder}, 2, "is a folder, not a file"},
        {{"--frames", "1", "--sandbox", file}, 1, "cannot be made: a file is in the way"},
        {{"--help"}, 0, "usage: vesk3 [OPTION]..."},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunProgram(c.arguments, sandbox.Temp() / "run.log");
        EXPECT_EQ(run.status, c.status) << c.arguments[0] << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("GAME END"), std::string::npos) << "nothing ran";
    }
}

// A level script that works long in C (a loop in a pattern, a collector tuned to run a whole cycle at every
// allocation), stopped only by a limit of the sandbox, does not keep the run from ending at SIGTERM: the run
// ends with its saves and its last line.
TEST_F(ProgramRunTest, ASignalWhileALevelScriptWorksInCEndsTheRunWithItsSaves) {
    const struct {
        const char* what;
        const char* loop;
    } cases[] = {
        {"pattern", "while true do string.find(('a'):rep(40), ('a*'):rep(40) .. 'b') end"},
        {"collector", "collectgarbage('setpause', 0) collectgarbage('setstepmul', 0)\n"
                      "local t = {} for i = 1, 2e5 do t[i] = {} end while true do local x = {} end"},
    };
    StartFromAFreshSandbox();
    tools::SampleBundle bundle(sandbox.Root());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(sandbox.Documents());
        std::filesystem::create_directories(sandbox.Documents());
        const std::string looping = std::string("level script: looping, ") + c.what;
        ASSERT_TRUE(
            tools::WriteSampleLocation(bundle, tools::WriteSampleLevel("print('" + looping + "')\n" + c.loop + "\n")));
        const ProgramRun run = tests::RunProgramUntilOutput(
            VESK3_PROGRAM, {"--sandbox", sandbox.Root().string(), "--level", "sample", "--virtual-time"},
            sandbox.Temp() / "run.log", looping);
        ASSERT_GE(run.signalToExitMs, 0) << run.output;
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("[app] SIGTERM received: terminating"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("GAME END"), std::string::npos) << run.output;
        // The loop ends by a stop of the sandbox: the ending program's, or the call's time limit when a loaded
        // machine delivers the signal after it. How long the exit took is recorded, not checked: a wall-clock
        // bound fails under load; the sandbox's own tests pin the stop at the ending.
        EXPECT_NE(run.output.find("script stopped: "), std::string::npos) << run.output;
        RecordProperty(std::string(c.what) + "_signal_to_exit_ms", run.signalToExitMs);
        EXPECT_FALSE(ReadDocument("a5.dat").empty()) << "the statistics were saved";
        EXPECT_FALSE(ReadDocument("a4.dat").empty()) << "the settings were saved";
    }
}

TEST_F(ProgramRunTest, ASignalBeforeTheStartUpEndsTheRunCleanly) {
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const ProgramRun run = RunProgram({"--sandbox", sandbox.Root().string(), "--virtual-time", "--frames", "600"},
                                      sandbox.Temp() / "run.log", true);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("[app] SIGTERM received: terminating"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("600 frames run"), std::string::npos) << run.output;
}

} // namespace
} // namespace gametest
