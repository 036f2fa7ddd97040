// The headless scene anchor's drawing of the bundle's start-up scene: three checker-textured panels (red, green and
// blue), each lit by the scene's point light through the game's lit effect. The program no longer presents this
// scene on a frame of its own (a run's first frames are the logo state's, and the front end covers the scene after
// it), so the anchor's picture is held to what the scene shows.
#include "HeadlessScene.h"

#include "tests/support/GLTestContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using vesk::bench::HeadlessScene;

constexpr int kWidth = 640;
constexpr int kHeight = 960;

// The anchor's frame at the animation's time, read back and turned top row first (the portrait buffer as the
// program's --raw-frames pictures hold it).
std::vector<uint8_t> AnchorPixels(const HeadlessScene& scene, double animationMs) {
    scene.Draw(animationMs, 0);
    std::vector<uint8_t> bottomFirst(static_cast<std::size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomFirst.data());
    std::vector<uint8_t> pixels(bottomFirst.size());
    const std::size_t row = static_cast<std::size_t>(kWidth) * 4;
    for (int y = 0; y < kHeight; ++y) {
        std::copy_n(bottomFirst.begin() + static_cast<std::ptrdiff_t>((kHeight - 1 - y) * row), row,
                    pixels.begin() + static_cast<std::ptrdiff_t>(y * row));
    }
    return pixels;
}

// The start-up scene at the start of its animation, on the portrait screen (the landscape projection turns the
// scene a quarter): the backdrop covers x 174-466, y 334-626, the red tile x 174-349, y 532-708 and the green one
// x 291-466, y 252-427; around them the clear colour. The checker's light and dark cells differ by the texture's
// 150 / 255, and the key light, close before one corner of the backdrop, lights that corner and the red tile's
// side toward it more than the far ones.
TEST(HeadlessSceneAnchorTest, DrawsTheStartUpScenesLitCheckeredPanels) {
    const auto gl = tests::GLTestContext::create(platform::gl::EAGLRenderingAPI::OpenGLES2, kWidth, kHeight);
    if (gl == nullptr) {
        GTEST_SKIP() << "no OpenGL ES context on this machine";
    }
    HeadlessScene scene;
    ASSERT_TRUE(scene.Create(kWidth, kHeight));
    const std::vector<uint8_t> image = AnchorPixels(scene, 0.0);
    const auto channel = [&](int x, int y, int c) {
        return static_cast<int>(image[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4 +
                                      static_cast<std::size_t>(c)]);
    };
    const auto sum = [&](int x0, int y0, int c) {
        int total = 0;
        for (int y = y0; y < y0 + 40; ++y) {
            for (int x = x0; x < x0 + 40; ++x) {
                total += channel(x, y, c);
            }
        }
        return total;
    };
    const struct {
        const char* what;
        int x, y, channel;
    } panels[] = {{"red tile", 210, 630, 0}, {"green tile", 400, 280, 1}, {"blue backdrop", 410, 430, 2}};
    for (const auto& panel : panels) {
        const int own = sum(panel.x, panel.y, panel.channel);
        for (int other = 0; other < 3; ++other) {
            if (other != panel.channel) {
                EXPECT_GT(own, 2 * sum(panel.x, panel.y, other)) << panel.what << ", channel " << other;
            }
        }
    }
    EXPECT_EQ(channel(20, 20, 0) + channel(20, 20, 1) + channel(20, 20, 2), 0);
    int darkest = 255;
    int lightest = 0;
    for (int x = 360; x < 460; ++x) {
        darkest = std::min(darkest, channel(x, 450, 2));
        lightest = std::max(lightest, channel(x, 450, 2));
    }
    EXPECT_NEAR(static_cast<double>(darkest) / lightest, 150.0 / 255.0, 0.12) << darkest << " / " << lightest;
    const auto lightestIn = [&](int x0, int y0, int c) {
        int value = 0;
        for (int y = y0; y < y0 + 60; ++y) {
            for (int x = x0; x < x0 + 60; ++x) {
                value = std::max(value, channel(x, y, c));
            }
        }
        return value;
    };
    EXPECT_GT(lightestIn(400, 560, 2), lightestIn(180, 340, 2) * 3 / 2);
    EXPECT_GT(lightestIn(285, 540, 0), lightestIn(178, 645, 0) * 5 / 4);
}

} // namespace
