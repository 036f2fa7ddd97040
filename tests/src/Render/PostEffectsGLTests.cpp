// The post-processing chain on a Mesa context with the generated "PostEffect.bdae": the game's frame draws the
// scene into the off-screen targets and the effects bring it to the screen, which is read back.
#include "Render/CPostEffectManager.h"
#include "Render/PostEffects/CPostEffectColorLevels.h"
#include "Render/PostEffects/CPostEffectDepthOfField.h"
#include "Render/PostEffects/CPostEffectGray.h"

#include "tests/src/Render/PostEffectsBundle.h"
#include "tests/src/Render/PostEffectsHost.h"
#include "tests/src/Render/SceneGLTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Manager = CPostEffectManager;

class PostEffectsGLTest : public vesk::test::SceneGLTest {
protected:
    void SetUp() override {
        setUpScene(vesk::test::writePostEffectsBundle);
        if (IsSkipped()) {
            return;
        }
        if (fixedFunction()) {
            GTEST_SKIP() << "the post effects are GLSL programs";
        }
        setUpEffects(64, 64);
    }
    void setUpEffects(int32_t width, int32_t height) {
        host.postEffects = nullptr;
        postEffects = std::make_unique<Manager>();
        postEffects->Setup(manager.get(), width, height);
        host.postEffects = postEffects.get();
    }
    void TearDown() override {
        host.postEffects = nullptr;
        postEffects.reset();
        SceneGLTest::TearDown();
    }

    // The red upper half and blue lower half of a wall in front of the camera (each seen from both sides).
    void addTwoColourWall() {
        const auto band = [](float bottom, float top) {
            std::vector<float> positions = square(20, 5);
            for (std::size_t y = 1; y < positions.size(); y += 3) {
                positions[y] = positions[y] < 0 ? bottom : top;
            }
            return positions;
        };
        addMesh(band(0, 20), kRed);
        addMesh(band(-20, 0), kBlue);
    }
    void drawFrameWith(std::initializer_list<int32_t> effects) {
        for (const int32_t id : effects) {
            postEffects->EnableEffect(id);
        }
        drawFrame();
    }
    // The warnings and errors logged so far, one a line.
    std::string complaints() const {
        std::string text;
        for (const auto& message : sink->messages) {
            if (message.level >= vantor::ELL_WARNING) {
                text += message.text + "\n";
            }
        }
        return text;
    }
    static bool near(uint32_t pixel, int red, int green, int blue, int tolerance) {
        return std::abs(channel(pixel, 0) - red) <= tolerance && std::abs(channel(pixel, 1) - green) <= tolerance &&
               std::abs(channel(pixel, 2) - blue) <= tolerance;
    }

    vesk::test::PostEffectsHost host;
    std::unique_ptr<Manager> postEffects;
};

TEST_P(PostEffectsGLTest, TheScreenCopyChainLeavesThePictureAsItIs) {
    addTwoColourWall();
    for (const bool chain : {false, true}) {
        if (chain) {
            drawFrameWith({Manager::EPE_COPY, Manager::EPE_SCREEN_COPY});
        } else {
            drawFrame();
        }
        EXPECT_EQ(pixelAt(32, 8), kRed) << (chain ? "through the chain" : "straight") << ": the top stays on top";
        EXPECT_EQ(pixelAt(32, 56), kBlue) << (chain ? "through the chain" : "straight");
        EXPECT_EQ(pixelAt(2, 2), kRed);
        EXPECT_EQ(pixelAt(61, 61), kBlue);
    }
    EXPECT_FALSE(postEffects->IsEffectEnabled(Manager::EPE_COPY)) << "the frame switches the copies off after it";
    EXPECT_EQ(complaints(), "");
}

TEST_P(PostEffectsGLTest, GrayTurnsARedSceneGreyAndEffectsRunInIdOrder) {
    addMesh(square(20, 5), kRed);
    static_cast<CPostEffectGray*>(postEffects->GetEffect(13))->timeFactor = 1.0f;
    postEffects->EnableEffect(13);
    drawFrame();
    EXPECT_TRUE(near(pixelAt(32, 32), 76, 76, 76, 4)) << std::hex << pixelAt(32, 32);

    // Grey first, then the levels stretch 0.25 to 0.5: about 0.2 (the other order would give the grey of red).
    auto* levels = static_cast<CPostEffectColorLevels*>(postEffects->GetEffect(16));
    levels->blackColor = 0.25f;
    levels->whiteColor = 0.5f;
    postEffects->EnableEffect(16);
    drawFrame();
    EXPECT_TRUE(near(pixelAt(32, 32), 48, 48, 48, 14)) << std::hex << pixelAt(32, 32);
    EXPECT_EQ(complaints(), "");
}

TEST_P(PostEffectsGLTest, TheFlashOverlaysTheFrameItFrozeUntilSwitchedAgain) {
    const auto red = addMesh(square(20, 5), kRed);
    postEffects->EnableEffect(Manager::EPE_FLASH);
    drawFrame();
    EXPECT_EQ(pixelAt(32, 32), kRed);
    red->setVisible(false);
    addMesh(square(20, 6), kGreen);
    drawFrame();
    EXPECT_EQ(pixelAt(32, 32), kRed) << "the frozen frame over the live one";
    postEffects->DisableEffect(Manager::EPE_FLASH);
    drawFrame();
    EXPECT_EQ(pixelAt(32, 32), kGreen);
    postEffects->EnableEffect(Manager::EPE_FLASH);
    drawFrame();
    EXPECT_EQ(pixelAt(32, 32), kGreen) << "a fresh capture";
    EXPECT_EQ(complaints(), "");
}

TEST_P(PostEffectsGLTest, TargetsResizedToTheScreenCoverItWhole) {
    setUpEffects(32, 32);
    postEffects->Resize(64, 64);
    addTwoColourWall();
    drawFrameWith({Manager::EPE_COPY, Manager::EPE_SCREEN_COPY});
    EXPECT_EQ(pixelAt(61, 2), kRed);
    EXPECT_EQ(pixelAt(2, 61), kBlue);
    EXPECT_EQ(complaints(), "");
}

// The depth of field as the iron sight sets it (its linear depth constants of a far-to-near ratio of 1000, the focus
// at the far plane, so that all in front of it blurs where the radial mask lets it): each pixel blurs with its own
// neighbours, so the wall's halves keep their colours to the picture's corners, where the mask is strongest.
TEST_P(PostEffectsGLTest, TheAimedDepthOfFieldBlursEachPixelWithItsNeighbours) {
    addTwoColourWall();
    auto* focus = static_cast<CPostEffectDepthOfField*>(postEffects->GetEffect(Manager::EPE_DEPTH_OF_FIELD));
    constexpr float kRatio = 1000.0f;
    focus->depthFactor = {1.0f, (1.0f - kRatio) * 0.5f, (1.0f + kRatio) * 0.5f};
    focus->focus1 = 1.0f;
    drawFrameWith({Manager::EPE_DEPTH_OF_FIELD});
    EXPECT_TRUE(near(pixelAt(2, 2), 255, 0, 0, 8)) << std::hex << pixelAt(2, 2);
    EXPECT_TRUE(near(pixelAt(61, 2), 255, 0, 0, 8)) << std::hex << pixelAt(61, 2);
    EXPECT_TRUE(near(pixelAt(2, 61), 0, 0, 255, 8)) << std::hex << pixelAt(2, 61);
    EXPECT_TRUE(near(pixelAt(61, 61), 0, 0, 255, 8)) << std::hex << pixelAt(61, 61);
    EXPECT_EQ(complaints(), "");
}

// Every effect's programs compile and draw without a complaint; a flat picture keeps its colour through the
// copies and the depth of field's blur.
TEST_P(PostEffectsGLTest, EveryEffectDrawsWithoutErrors) {
    addMesh(square(20, 5), kRed);
    for (int32_t id = 0; id < Manager::kEffectCount; ++id) {
        postEffects->DisableAll();
        postEffects->EnableEffect(id);
        drawFrame();
        EXPECT_EQ(complaints(), "") << "effect " << id;
        sink->messages.clear();
    }
    for (const int32_t id : {Manager::EPE_COPY, Manager::EPE_SCREEN_COPY, Manager::EPE_DOF}) {
        postEffects->DisableAll();
        drawFrameWith({id});
        EXPECT_EQ(pixelAt(32, 32), kRed) << "effect " << id;
    }
}

INSTANTIATE_TEST_SUITE_P(ES, PostEffectsGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
