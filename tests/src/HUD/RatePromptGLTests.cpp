// The rate prompt on Mesa at 960 x 640, over a state that fills the screen with one colour: outside the panel the
// screen below shows darkened by the dim's alpha of 180, and the panel frame covers its whole rectangle, the
// buttons and the additive glow drawn over it.
#include "Device/ScreenSize.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Screens/CRatePromptState.h"
#include "Screens/CStateStack.h"

#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include "HudTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::GLDrawTest;
using vantor::testing::rgb;

constexpr int32_t kWidth = 960;
constexpr int32_t kHeight = 640;
// The sheet's picture: the panel (440 x 500) at its top left, a button face and the glow beside it.
constexpr int32_t kPanelWidth = 440;
constexpr int32_t kPanelHeight = 500;
constexpr int32_t kGlowSize = 8;
constexpr uint32_t kPanel = rgb(40, 160, 80);
constexpr uint32_t kButton = rgb(30, 60, 200);
constexpr uint32_t kGlow = rgb(60, 0, 0);
// The screen below, and the same darkened: each channel times (255 - 180) / 255.
constexpr uint32_t kBelow = rgb(200, 120, 40);
constexpr uint32_t kDimmedBelow = rgb(59, 35, 12);

// A state that fills the whole screen with one colour.
class FilledState : public gxGameState {
public:
    void Update() override {}
    void Paint() override {
        int32_t width = 0;
        int32_t height = 0;
        IVideoDriver* driver = GetPaintDriver(width, height);
        driver->beginScene2D();
        const SClipRect screen{0, 0, width, height};
        SetClipRectFrom(screen);
        FillRect2D(kBelow, screen);
        driver->endScene2D();
    }
};

class RatePromptGLTest : public GLDrawTest {
protected:
    RatePromptGLTest() {
        contextWidth = kWidth;
        contextHeight = kHeight;
    }
    void SetUp() override {
        GLDrawTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        startDeviceOverBundle(sandbox.Bundle(), vantor::testing::writeDefaultEffectsBundle);
        SetEngineDevice(device);
        savedWidth = ScreenWidth;
        savedHeight = ScreenHeight;
        ScreenWidth = kWidth;
        ScreenHeight = kHeight;
        AdoptPromptSheet();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            stack.Clear();
            sprites.UnloadSprite(CRatePromptState::kSheet);
            ScreenWidth = savedWidth;
            ScreenHeight = savedHeight;
            SetEngineDevice(nullptr);
        }
        GLDrawTest::TearDown();
    }

    // The chat board: frame 255 the panel, 256 the glow, every other frame (and the buttons' three one-frame
    // animations) the button face; one texture, sampled nearest.
    void AdoptPromptSheet() {
        tools::SpriteSheet source;
        source.images = {"board.png"};
        source.modules = {{kPanelWidth + 8, 0, 64, 16},
                          {0, 0, kPanelWidth, kPanelHeight},
                          {kPanelWidth + 8, 32, kGlowSize, kGlowSize}};
        for (int frame = 0; frame <= CRatePromptState::kGlowFrame; ++frame) {
            const uint16_t module = frame == CRatePromptState::kPanelFrame ? 1
                                    : frame == CRatePromptState::kGlowFrame ? 2
                                                                            : 0;
            source.AddFrame({{module, 0, 0, 0}});
        }
        for (int animation = 0; animation < 3; ++animation) {
            source.AddAnimation({{0, 1}});
        }
        auto sheet = std::make_unique<CSprite>();
        ASSERT_TRUE(sheet->Load(ReadBytes(tools::WriteSpriteSheet(source)).get()));
        sheet->SetTextures({BoardTexture()});
        sprites.AdoptSprite(CRatePromptState::kSheet, std::move(sheet));
    }

    // 512 x 512: the panel's colour at the top left, the button's and the glow's beside it.
    Ptr<ITexture> BoardTexture() {
        STextureDesc description;
        description.format = EPF_R8G8B8A8;
        description.width = 512;
        description.height = 512;
        Ptr<ITexture> texture = driver->createTexture("board", description);
        auto* texels = static_cast<uint32_t*>(texture->lock(ITexture::kLockClientOnly, 0, 0));
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 512; ++x) {
                uint32_t texel = 0;
                if (x < kPanelWidth && y < kPanelHeight) {
                    texel = kPanel;
                } else if (x >= kPanelWidth + 8 && y < 16) {
                    texel = kButton;
                } else if (x >= kPanelWidth + 8 && y >= 32 && y < 32 + kGlowSize) {
                    texel = kGlow;
                }
                texels[y * 512 + x] = texel;
            }
        }
        texture->unlock();
        texture->setMinFilter(ETFT_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
        return texture;
    }

    static bool Near(uint32_t pixel, uint32_t expected) {
        for (int c = 0; c < 3; ++c) {
            if (std::abs(channel(pixel, c) - channel(expected, c)) > 2) {
                return false;
            }
        }
        return true;
    }

    tests::TempSandbox sandbox;
    CSpriteManager sprites;
    CStateStack stack;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
};

TEST_P(RatePromptGLTest, TheScreenBelowIsDimmedAroundThePanelThatCoversItsRectangle) {
    stack.PushState(new FilledState);
    auto* prompt = new CRatePromptState(false, false, false);
    stack.PushState(prompt);
    ASSERT_EQ(prompt->GetScale(), 1.0f);
    const int32_t left = prompt->GetPanelX();
    const int32_t top = prompt->GetPanelY();
    ASSERT_EQ(left, (kWidth - kPanelWidth) / 2);
    ASSERT_EQ(top, (kHeight - kPanelHeight) / 2);

    clear();
    prompt->Paint();
    driver->flushBatch();
    ASSERT_EQ(functions().getError(), static_cast<GLenum>(GL_NO_ERROR));
    const std::vector<uint32_t> pixels = readPixels();
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>((kHeight - 1 - y) * kWidth + x)]; };

    // Outside the panel: the screen's corners and a band one pixel wide round the panel's rectangle.
    int outsideDiffering = 0;
    for (int x = left - 1; x <= left + kPanelWidth; ++x) {
        outsideDiffering += Near(at(x, top - 1), kDimmedBelow) ? 0 : 1;
        outsideDiffering += Near(at(x, top + kPanelHeight), kDimmedBelow) ? 0 : 1;
    }
    for (int y = top; y < top + kPanelHeight; ++y) {
        outsideDiffering += Near(at(left - 1, y), kDimmedBelow) ? 0 : 1;
        outsideDiffering += Near(at(left + kPanelWidth, y), kDimmedBelow) ? 0 : 1;
    }
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kWidth - 1, 0}, std::pair{0, kHeight - 1},
                               std::pair{kWidth - 1, kHeight - 1}}) {
        outsideDiffering += Near(at(x, y), kDimmedBelow) ? 0 : 1;
    }
    EXPECT_EQ(outsideDiffering, 0) << "the screen below, darkened to alpha 180";

    // Inside: the panel's colour everywhere but under the buttons and the glow at its top-left corner, which
    // adds its colour.
    const uint32_t glowed = rgb(40 + 60, 160, 80);
    int panel = 0;
    int button = 0;
    int glow = 0;
    int other = 0;
    for (int y = top; y < top + kPanelHeight; ++y) {
        for (int x = left; x < left + kPanelWidth; ++x) {
            const uint32_t pixel = at(x, y);
            const bool inGlow = x < left + kGlowSize && y < top + kGlowSize;
            panel += !inGlow && Near(pixel, kPanel) ? 1 : 0;
            button += !inGlow && Near(pixel, kButton) ? 1 : 0;
            glow += inGlow && Near(pixel, glowed) ? 1 : 0;
            other += Near(pixel, kPanel) || Near(pixel, kButton) || Near(pixel, glowed) ? 0 : 1;
        }
    }
    EXPECT_EQ(other, 0) << "nothing of the screen below shows through the panel";
    EXPECT_EQ(glow, kGlowSize * kGlowSize) << "the glow adds to the panel";
    EXPECT_EQ(button, 3 * 64 * 16) << "the three buttons over the panel";
    EXPECT_EQ(panel, kPanelWidth * kPanelHeight - button - glow);
    EXPECT_TRUE(Near(at(left + 68, top + 378), kButton)) << "the second button at its design place";
}

INSTANTIATE_TEST_SUITE_P(ES2, RatePromptGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
