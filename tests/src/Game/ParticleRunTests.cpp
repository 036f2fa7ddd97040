// The sample level's particle effects in the program's own frame: the courtyard's scene database holds a GNPS column
// of orange quads and P sparks that turn from cyan to violet (tools/level/SampleCourtyardEffects.h). A run of 90
// frames from a fresh sandbox pictures its last frame; each effect's box, projected from the start camera, must
// hold its colours, and nothing orange may lie outside the column's box.

#include "tests/src/Game/CourtyardEffectsView.h"
#include "tests/src/Game/RunFramePixels.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/level/SampleCourtyardEffects.h"
#include "tools/level/SampleLevelFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace gametest::particles {
namespace {

// The default screen, landscape: 480 x 320 points at scale 2.
constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kRunFrames = 90;
// The last frame of the run: frame files count the frames run before them.
constexpr int kPictureFrame = kRunFrames - 1;
// How far a pixel of an effect may lie outside its projected box: the quads' edges are rasterised.
constexpr float kEdgePixels = 2.0f;

// The effect's box as the start view shows it.
SScreenBox Projected(const std::string& uid) {
    for (const auto& [effect, box] : CourtyardEffectsFromStart(kWidth, kHeight)) {
        if (effect == uid) {
            EXPECT_GT(box.right, box.left);
            EXPECT_TRUE(box.left >= 0 && box.right <= kWidth && box.top >= 0 && box.bottom <= kHeight)
                << effect << " lies in the view";
            return box;
        }
    }
    ADD_FAILURE() << "no effect " << uid;
    return {};
}

using PixelKind = std::function<bool(int r, int g, int b)>;

// The column's plain orange (no other surface of the view has so little blue under so much red), and the sparks'
// ends: cyan and violet.
bool Orange(int r, int g, int b) {
    return r >= 200 && g >= 90 && g <= 170 && b <= 60;
}
bool Cyan(int r, int g, int b) {
    return r <= 100 && g >= 180 && b >= 180;
}
bool Violet(int r, int g, int b) {
    return r >= 120 && r <= b - 30 && g <= 100 && b >= 180;
}

struct SPixelCount {
    int inside = 0;
    int outside = 0; // beyond the box's edge pixels
};

SPixelCount CountPixels(const tests::PngPicture& picture, const SScreenBox& box, const PixelKind& kind) {
    SPixelCount count;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!kind(picture.At(x, y, 0), picture.At(x, y, 1), picture.At(x, y, 2))) {
                continue;
            }
            if (box.Holds(x, y)) {
                ++count.inside;
            } else if (!box.Holds(x, y, kEdgePixels)) {
                ++count.outside;
            }
        }
    }
    return count;
}

class ParticleRunTest : public ::testing::Test {
protected:
    // A run of the sample level from a fresh sandbox (the sample bundle, no saves), the courtyard's database
    // written without its effects when asked; the picture of its last frame.
    tests::PngPicture RunStart(bool withEffects) {
        const tests::TempSandbox sandbox;
        EXPECT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
        if (!withEffects) {
            const auto& zones = tools::SampleZoneScenes();
            const auto courtyard = std::find_if(zones.begin(), zones.end(), [](const tools::SSampleZoneScene& zone) {
                return zone.name == tools::kSampleCourtyardZone;
            });
            EXPECT_NE(courtyard, zones.end());
            tools::SampleBundle bundle(sandbox.Root());
            EXPECT_TRUE(bundle.Write(std::string(tools::kSampleCourtyardZone) + ".bdae",
                                     tools::WriteSampleZoneDatabase(*courtyard, false)));
        }
        const std::filesystem::path picture = m_outputs.Temp() / (withEffects ? "start.png" : "plain.png");
        const std::vector<std::string> arguments = {"--sandbox",
                                                    sandbox.Root().string(),
                                                    "--level",
                                                    "sample",
                                                    "--frames",
                                                    std::to_string(kRunFrames),
                                                    "--virtual-time",
                                                    "--picture",
                                                    picture.string() + "@" + std::to_string(kPictureFrame),
                                                    "--skip-unseen-frames"};
        const tests::ProgramRun run = tests::RunProgram(VESK3_PROGRAM, arguments, sandbox.Temp() / "run.log");
        EXPECT_EQ(run.status, 0) << run.output;
        for (const char* report : {"runtime error", "AddressSanitizer", "LeakSanitizer"}) {
            EXPECT_EQ(run.output.find(report), std::string::npos) << run.output;
        }
        tests::PngPicture read = tests::ReadPngPicture(picture);
        EXPECT_EQ(read.width, kWidth);
        EXPECT_EQ(read.height, kHeight);
        return read;
    }

    const tests::TempSandbox m_outputs;
};

// Orange quads fill part of the column's box and none lies outside it; cyan and violet sparks both show inside the
// sparks' box; a second run gives the same picture, pixel for pixel.
TEST_F(ParticleRunTest, BothEffectsOfTheCourtyardShowInTheirBoxesTheSameInEveryRun) {
    const tests::PngPicture picture = RunStart(true);
    ASSERT_FALSE(picture.rgba.empty());

    const SScreenBox column = Projected(tools::kSampleColumnParticles);
    const SPixelCount orange = CountPixels(picture, column, Orange);
    EXPECT_GT(orange.inside, static_cast<int>(column.Area() * 0.05f))
        << "box " << column.left << ".." << column.right << " x " << column.top << ".." << column.bottom;
    EXPECT_EQ(orange.outside, 0);

    const SScreenBox sparks = Projected(tools::kSampleSparksParticles);
    const SPixelCount cyan = CountPixels(picture, sparks, Cyan);
    const SPixelCount violet = CountPixels(picture, sparks, Violet);
    EXPECT_GT(cyan.inside, 20) << "box " << sparks.left << ".." << sparks.right << " x " << sparks.top << ".."
                               << sparks.bottom;
    EXPECT_GT(violet.inside, 20);

    const tests::PngPicture again = RunStart(true);
    EXPECT_TRUE(again.rgba == picture.rgba) << "a second run draws another picture";
}

// The same bundle with the courtyard's database written without the effects: nothing orange in the view.
TEST_F(ParticleRunTest, WithoutTheEffectsNothingOrangeShows) {
    const tests::PngPicture picture = RunStart(false);
    ASSERT_FALSE(picture.rgba.empty());
    const SScreenBox everywhere{0, kWidth, 0, kHeight};
    const SPixelCount orange = CountPixels(picture, everywhere, Orange);
    EXPECT_EQ(orange.inside + orange.outside, 0);
}

} // namespace
} // namespace gametest::particles
