// The quick-chat board on Mesa over a level in a session, on a 480 x 320 screen (layout scale 0.5): slid in, its
// board frame covers its rectangle; sent away by the right arrow it slides toward the chat tab's new side, and
// once the slide's time has passed the match shows again where it was.
#include "Device/ScreenSize.h"
#include "Events/GlobalEventManager.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CLevelUi.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Level/CLevel.h"
#include "Menu/CSideTabButton.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Screens/CChatBoardState.h"
#include "Screens/CStateStack.h"

#include "HudTestSupport.h"
#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace chat_board_gl {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::GLDrawTest;
using vantor::testing::rgb;

constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 320;
constexpr uint32_t kMatch = rgb(200, 120, 40);
constexpr uint32_t kBoard = rgb(40, 180, 220);
// Frame 12, the board: 880 x 600 in the 960 x 640 design, 440 x 300 on this screen.
constexpr int32_t kBoardWidth = 440;
constexpr int32_t kBoardHeight = 300;
constexpr int32_t kFrameMs = 20;
// 7 x 0.5 pixels a millisecond.
constexpr float kSlidePixelsPerMs = 3.5f;

// The match: the screen filled with one colour under the level's HUD.
class MatchBelow : public gxGameState {
public:
    void Update() override { ++updates; }
    void Paint() override {
        int32_t width = 0;
        int32_t height = 0;
        IVideoDriver* driver = GetPaintDriver(width, height);
        driver->beginScene2D();
        const SClipRect screen{0, 0, width, height};
        SetClipRectFrom(screen);
        FillRect2D(kMatch, screen);
        if (CLevel* level = GetLevel()) {
            dynamic_cast<CLevelUi*>(level->GetUi())->GetInGameInterface().DrawHud(255);
        }
        driver->endScene2D();
    }
    int updates = 0;
};

// The board stepped by a fixed frame time; the chat tab's side is the level's.
class SteppedBoard : public CChatBoardState {
protected:
    int32_t FrameTimeMs() const override { return kFrameMs; }
};

struct Session : GameMpManager {
    Session() { m_transport = std::make_unique<Comms>(true, true); }
};

class ChatBoardGLTest : public GLDrawTest {
protected:
    ChatBoardGLTest() {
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
        SetClipRect(0, 0, kWidth, kHeight);
        screen = std::make_unique<ScreenSizeScope>(kWidth, kHeight);
        game = GetGame();
        // The game is the application now: its files are the bundle's too.
        game->GetFs().SetDataPath((sandbox.Bundle().string() + "/").c_str());
        AdoptChatboard();
        SetLevelUiFactory(&CLevelUi::Create);
        level = std::make_unique<CLevel>();
        MpPlayer& me = session.GetPlayer(0);
        me.active = true;
        match = new MatchBelow;
        game->GetStateStack().PushState(match);
    }
    void TearDown() override {
        if (!IsSkipped()) {
            game->GetStateStack().Clear();
            level.reset();
            SetLevelUiFactory(nullptr);
            sprites.UnloadSprite("Chatboard.bsprite");
            screen.reset();
            SetEngineDevice(nullptr);
        }
        // The driver's last deletions run through the game's application: the game goes after it.
        GLDrawTest::TearDown();
        DestroyGame();
    }

    // Frame 12 the board in one colour; every other frame one transparent texel.
    void AdoptChatboard() {
        tools::SpriteSheet source;
        source.images = {"board.png"};
        source.modules = {{0, 0, 2 * kBoardWidth, 2 * kBoardHeight}, {1000, 1000, 1, 1}};
        for (int frame = 0; frame <= 250; ++frame) {
            source.AddFrame({{frame == 12 ? uint16_t{0} : uint16_t{1}, 0, 0, 0}});
        }
        auto sheet = std::make_unique<CSprite>();
        ASSERT_TRUE(sheet->Load(ReadBytes(tools::WriteSpriteSheet(source)).get()));
        STextureDesc description;
        description.format = EPF_R8G8B8A8;
        description.width = 1024;
        description.height = 1024;
        Ptr<ITexture> texture = driver->createTexture("board", description);
        auto* texels = static_cast<uint32_t*>(texture->lock(ITexture::kLockClientOnly, 0, 0));
        for (int y = 0; y < 1024; ++y) {
            for (int x = 0; x < 1024; ++x) {
                texels[y * 1024 + x] = x < 2 * kBoardWidth && y < 2 * kBoardHeight ? kBoard : 0;
            }
        }
        texture->unlock();
        texture->setMinFilter(ETFT_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
        sheet->SetTextures({texture});
        sprites.AdoptSprite("Chatboard.bsprite", std::move(sheet));
    }

    // One frame: the stack's update, then its top painted on a cleared screen.
    void Frame() {
        game->GetStateStack().UpdateTop();
        Draw();
    }
    void Draw() {
        clear();
        game->GetStateStack().GetTop()->Paint();
        driver->flushBatch();
    }
    bool Is(int x, int y, uint32_t colour) {
        const uint32_t pixel = pixelAt(x, y);
        for (int c = 0; c < 3; ++c) {
            if (std::abs(channel(pixel, c) - channel(colour, c)) > 2) {
                return false;
            }
        }
        return true;
    }
    // Every probe of the rectangle (0, 0)-(w, h) in the colour.
    bool Covers(int32_t left, int32_t right, uint32_t colour) {
        for (const int x : {left, (left + right) / 2, right - 1}) {
            for (const int y : {1, kBoardHeight / 2, kBoardHeight - 2}) {
                if (!Is(x, y, colour)) {
                    return false;
                }
            }
        }
        return true;
    }

    tests::TempSandbox sandbox;
    GlobalEventManager events;
    std::unique_ptr<ScreenSizeScope> screen;
    CSpriteManager sprites;
    Session session;
    CGame* game = nullptr;
    std::unique_ptr<CLevel> level;
    MatchBelow* match = nullptr;
};

TEST_P(ChatBoardGLTest, SlidInItCoversItsRectangleAndSentRightItUncoversItTowardTheTab) {
    CSideTabButton& tab = *dynamic_cast<CLevelUi*>(level->GetUi())->GetChatTab();
    ASSERT_EQ(tab.GetSide(), CSideTabButton::kLeft);
    auto* board = new SteppedBoard;
    game->GetStateStack().PushState(board);
    for (int frame = 0; frame < 20 && (board->IsEntering() || board->GetBoardX() != 0); ++frame) {
        Frame();
    }
    ASSERT_EQ(board->GetBoardX(), 0);
    Draw();
    EXPECT_TRUE(Covers(0, kBoardWidth, kBoard)) << std::hex << pixelAt(kBoardWidth / 2, kBoardHeight / 2);
    EXPECT_FALSE(Is(kBoardWidth + 10, kBoardHeight / 2, kMatch)) << "the veil dims the match beside the board";
    EXPECT_FALSE(Is(kBoardWidth + 10, kBoardHeight / 2, kBoard));

    // Three frames after the right arrow, the board has moved 3 x 70 pixels right: the match shows at its left.
    board->GetRightArrow()->SetActivationForced(true);
    Frame();
    ASSERT_TRUE(board->IsLeaving());
    EXPECT_EQ(tab.GetSide(), CSideTabButton::kRight) << "the level's chat tab moved right";
    Frame();
    Frame();
    Frame();
    ASSERT_EQ(game->GetStateStack().GetTop(), board);
    EXPECT_EQ(board->GetBoardX(), 210);
    EXPECT_FALSE(Is(100, kBoardHeight / 2, kBoard)) << "uncovered from the left";
    EXPECT_TRUE(Is(300, kBoardHeight / 2, kBoard)) << "still covered toward the right";

    // Once the slide's time has passed (440 / 3.5 ms), the board's rectangle shows the match again.
    const auto slideFrames = static_cast<int>(kBoardWidth / kSlidePixelsPerMs / kFrameMs) + 1;
    for (int frame = 4; frame < slideFrames + 2 && game->GetStateStack().GetTop() == board; ++frame) {
        Frame();
    }
    Draw();
    EXPECT_TRUE(Covers(0, kBoardWidth, kMatch)) << std::hex << pixelAt(kBoardWidth / 2, kBoardHeight / 2);
    EXPECT_EQ(game->GetStateStack().GetTop(), match) << "gone";
    EXPECT_GT(match->updates, slideFrames) << "the match ran on under the board";
}

INSTANTIATE_TEST_SUITE_P(ES2, ChatBoardGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace chat_board_gl
