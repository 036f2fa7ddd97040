// The match's chat tab on Mesa: the level interface of a level in a session draws it half off the left edge of
// a 240 x 160 screen (layout scale 0.5), and after it moves to the right edge, there, mirrored.
#include "Device/ScreenSize.h"
#include "HUD/CLevelUi.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Level/CLevel.h"
#include "Menu/CSideTabButton.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"

#include "HudTestSupport.h"
#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::GLDrawTest;
using vantor::testing::rgb;

constexpr int32_t kViewWidth = 240;
constexpr int32_t kViewHeight = 160;
// Frame 16, the tab: 20 x 30, its left half red and its right half blue.
constexpr int32_t kTabWidth = 20;
constexpr int32_t kTabHeight = 30;

// A running match: the level makes its chat tab.
struct Session : GameMpManager {
    Session() { m_transport = std::make_unique<Comms>(true, true); }
};

class ChatTabGLTest : public GLDrawTest {
protected:
    ChatTabGLTest() {
        contextWidth = kViewWidth;
        contextHeight = kViewHeight;
    }
    void SetUp() override {
        GLDrawTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        startDeviceOverBundle(sandbox.Bundle(), vantor::testing::writeDefaultEffectsBundle);
        SetEngineDevice(device);
        SetClipRect(0, 0, kViewWidth, kViewHeight); // the frame's clip: the whole screen
        screen = std::make_unique<ScreenSizeScope>(kViewWidth, kViewHeight);
        AdoptChatboard();
        SetLevelUiFactory(&CLevelUi::Create);
        level = std::make_unique<CLevel>();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            level.reset();
            SetLevelUiFactory(nullptr);
            sprites.UnloadSprite("Chatboard.bsprite");
            screen.reset();
            SetEngineDevice(nullptr);
        }
        GLDrawTest::TearDown();
    }

    // Frames 0 to 17: 16 the two-coloured tab, the others a small green square (17 the pressed tab).
    void AdoptChatboard() {
        tools::SpriteSheet source;
        source.images = {"chatboard.png"};
        source.modules = {{0, 0, kTabWidth, kTabHeight}, {kTabWidth, 0, 4, 4}};
        for (int frame = 0; frame <= 17; ++frame) {
            source.AddFrame({{frame == 16 ? uint16_t{0} : uint16_t{1}, 0, 0, 0}});
        }
        auto sheet = std::make_unique<CSprite>();
        ASSERT_TRUE(sheet->Load(ReadBytes(tools::WriteSpriteSheet(source)).get()));
        STextureDesc description;
        description.format = EPF_R8G8B8A8;
        description.width = 32;
        description.height = 32;
        Ptr<ITexture> texture = driver->createTexture("chatboard", description);
        auto* texels = static_cast<uint32_t*>(texture->lock(ITexture::kLockClientOnly, 0, 0));
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                texels[y * 32 + x] = x < kTabWidth / 2 ? kRed : x < kTabWidth ? kBlue : kGreen;
            }
        }
        texture->unlock();
        texture->setMinFilter(ETFT_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
        sheet->SetTextures({texture});
        sprites.AdoptSprite("Chatboard.bsprite", std::move(sheet));
    }

    // The level's HUD, with its buttons, drawn on a cleared screen.
    void DrawHud() {
        clear();
        driver->beginScene2D();
        Ui().GetInGameInterface().DrawHud(255);
        driver->endScene2D();
        driver->flushBatch();
    }
    CLevelUi& Ui() { return *dynamic_cast<CLevelUi*>(level->GetUi()); }
    bool Is(int x, int y, uint32_t colour) {
        const uint32_t pixel = pixelAt(x, y);
        for (int c = 0; c < 3; ++c) {
            if (std::abs(channel(pixel, c) - channel(colour, c)) > 2) {
                return false;
            }
        }
        return true;
    }

    tests::TempSandbox sandbox;
    std::unique_ptr<ScreenSizeScope> screen;
    CSpriteManager sprites;
    Session session;
    std::unique_ptr<CLevel> level;
};

TEST_P(ChatTabGLTest, TheTabShowsHalfOffTheLeftEdgeAndMirroredOnTheRight) {
    CSideTabButton* tab = Ui().GetChatTab();
    ASSERT_NE(tab, nullptr);
    // At int(0.5 x -4.5) = -2 across and int(0.5 x 148.5) = 74 down: red from the edge to 8, blue to 18.
    DrawHud();
    EXPECT_TRUE(Is(0, 74, kRed));
    EXPECT_TRUE(Is(7, 103, kRed));
    EXPECT_TRUE(Is(8, 80, kBlue));
    EXPECT_TRUE(Is(17, 80, kBlue));
    EXPECT_TRUE(Is(18, 80, kBlack));
    EXPECT_TRUE(Is(0, 73, kBlack));
    EXPECT_TRUE(Is(0, 104, kBlack));

    // At 240 + 9, mirrored: its blue half from 229 to 239 and the red one past the edge but a column.
    tab->SetSide(CSideTabButton::kRight);
    DrawHud();
    EXPECT_TRUE(Is(0, 80, kBlack)) << "gone from the left";
    EXPECT_TRUE(Is(228, 80, kBlack));
    EXPECT_TRUE(Is(229, 74, kBlue));
    EXPECT_TRUE(Is(238, 103, kBlue));
    EXPECT_TRUE(Is(239, 80, kRed));
    EXPECT_EQ(tab->GetTouchRect().x0, 229);
    EXPECT_EQ(tab->GetTouchRect().x1, 249);
}

INSTANTIATE_TEST_SUITE_P(ES2, ChatTabGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace
