// The headless scene anchor's drawing against the program's own picture of its start-up scene: the anchor
// is a fair anchor for the program's frame only while both draw the same.
#include "HeadlessScene.h"

#include "tests/support/GLTestContext.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempSandbox.h"
#include "tools/bundle/SampleBundle.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using vesk::bench::HeadlessScene;

constexpr int kWidth = 640;
constexpr int kHeight = 960;

// Runs the program on the sample bundle with --virtual-time and answers its picture of the first frame as the
// buffer holds it (RGBA, top row first, portrait as the anchor draws); empty when it did not run or wrote no picture.
// Its output goes to run.log in the sandbox.
std::vector<uint8_t> ProgramPicture(const tests::TempSandbox& sandbox) {
    const std::string picture = (sandbox.Temp() / "program.png").string();
    const tests::ProgramRun run = tests::RunProgram(VESK3_PROGRAM,
                                                    {"--sandbox", sandbox.Root().string(), "--virtual-time", "--frames",
                                                     "3", "--raw-frames", "--picture", picture + "@1"},
                                                    sandbox.Temp() / "run.log");
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (run.status != 0 || png_image_begin_read_from_file(&image, picture.c_str()) == 0) {
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (image.width != kWidth || image.height != kHeight ||
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        return {};
    }
    return pixels;
}

// The anchor's frame at the animation's time, read back (bottom row first).
std::vector<uint8_t> AnchorPixels(const HeadlessScene& scene, double animationMs) {
    scene.Draw(animationMs, 0);
    std::vector<uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// The largest difference of a channel at the pixel between the anchor's frame (bottom row first) and the
// program's picture (top row first).
int PixelDifference(const std::vector<uint8_t>& anchor, const std::vector<uint8_t>& program, int x, int y) {
    const std::size_t ours = (static_cast<std::size_t>(kHeight - 1 - y) * kWidth + x) * 4;
    const std::size_t theirs = (static_cast<std::size_t>(y) * kWidth + x) * 4;
    int largest = 0;
    for (std::size_t c = 0; c < 4; ++c) {
        largest = std::max(largest, std::abs(anchor[ours + c] - program[theirs + c]));
    }
    return largest;
}

// The sum of the pixels' differences over every step-th pixel of every step-th row.
long long Distance(const std::vector<uint8_t>& anchor, const std::vector<uint8_t>& program, int step) {
    long long sum = 0;
    for (int y = 0; y < kHeight; y += step) {
        for (int x = 0; x < kWidth; x += step) {
            sum += PixelDifference(anchor, program, x, y);
        }
    }
    return sum;
}

// The program's picture matches the anchor's at one instant of the animation. The program's scene is animated
// by the engine's clock, which follows the wall clock even under --virtual-time, so the instant of its first
// picture is not known: the anchor's frame is searched for it, over the whole four-second loop in steps of
// 16 ms and then to the millisecond (the engine's clock counts whole milliseconds). Every pixel must then agree
// within the tolerance: a wrong uniform, state, shader line or texture setting shows in thousands of pixels at
// every instant (the texture sampled without its anisotropy differs in about 7,000 pixels by up to 17).
TEST(HeadlessSceneAnchorTest, DrawsTheProgramsPictureOfItsStartUpScene) {
    const tests::TempSandbox sandbox;
    ASSERT_TRUE(tools::SampleBundle(sandbox.Root()).WriteAll());
    const std::vector<uint8_t> program = ProgramPicture(sandbox);
    if (program.empty()) {
        std::ifstream log(sandbox.Temp() / "run.log");
        FAIL() << "the program wrote no picture of its first frame:\n"
               << std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }

    const auto gl = tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kWidth, kHeight);
    if (gl == nullptr) {
        GTEST_SKIP() << "no OpenGL ES context on this machine";
    }
    HeadlessScene scene;
    ASSERT_TRUE(scene.Create(kWidth, kHeight));

    const auto closestAround = [&](int from, int to, int step, int sampleStep) {
        int best = from;
        long long bestDistance = -1;
        for (int ms = from; ms <= to; ms += step) {
            const long long distance = Distance(AnchorPixels(scene, ms), program, sampleStep);
            if (bestDistance < 0 || distance < bestDistance) {
                best = ms;
                bestDistance = distance;
            }
        }
        return best;
    };
    const int coarse = closestAround(0, 3984, 16, 4);
    const int instant = closestAround(std::max(coarse - 16, 0), coarse + 16, 1, 2);
    const std::vector<uint8_t> anchor = AnchorPixels(scene, instant);

    // Both sides compute the panels' matrices and light values in float, each its own way: the lighting of a
    // pixel may round a level or two apart per channel.
    constexpr int kChannelTolerance = 2;
    // Where a pixel samples the checker's step between two texels (255 to 150), the same small difference in
    // the interpolated texture coordinates moves the filter's weights by a few levels: seen in up to 3 pixels
    // (by up to 4) in runs that agree, of about 114,000 drawn.
    constexpr std::size_t kStepPixels = 16;
    std::size_t drawn = 0;
    std::size_t beyond = 0;
    int largest = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * 4;
            drawn += program[at] + program[at + 1] + program[at + 2] != 0 ? 1 : 0;
            const int difference = PixelDifference(anchor, program, x, y);
            largest = std::max(largest, difference);
            beyond += difference > kChannelTolerance ? 1 : 0;
        }
    }
    // The three panels cover about a fifth of the surface.
    EXPECT_GT(drawn, static_cast<std::size_t>(kWidth * kHeight / 8)) << "the program's picture shows the panels";
    EXPECT_LE(beyond, kStepPixels) << "at " << instant << " ms; largest difference " << largest;
}

} // namespace
