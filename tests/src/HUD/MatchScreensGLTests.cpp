// The match's score screen on Mesa at 960 x 640 over a state that fills the screen with one colour, in a faked
// session of three players: it stripes the ranking's rows inside its panel; and the results of an online match
// show the local player's XP bar on their first tab. Without a game object the screens' layout scale is 0.5: the
// panel spans (41, 64) to (435, 246).
#include "Device/ScreenSize.h"
#include "Game/GameFonts.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentMPLevelXPTable.h"
#include "Screens/CMatchResultsState.h"
#include "Screens/CMpScoreState.h"
#include "Screens/CStateStack.h"

#include "HudTestSupport.h"
#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace match_screens_gl {

using namespace vantor;
using namespace vantor::video;
using vantor::testing::GLDrawTest;
using vantor::testing::rgb;

constexpr int32_t kWidth = 960;
constexpr int32_t kHeight = 640;
constexpr uint32_t kBelow = rgb(200, 120, 40);
constexpr uint32_t kEvenRow = rgb(40, 160, 80);
constexpr uint32_t kOddRow = rgb(30, 60, 200);
constexpr uint32_t kXpBar = rgb(230, 220, 30);

// A state that fills the whole screen with one colour: the match.
class MatchBelow : public gxGameState {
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

// Three players over a local link (or an online one), the local one in slot 0.
struct FakedSession : GameMpManager {
    explicit FakedSession(bool local = true) {
        m_transport = std::make_unique<Comms>(true, local);
        m_myPlayerId = 0;
        for (const int32_t score : {9, 5, 1}) {
            MpPlayer& player = GetPlayer(static_cast<int32_t>(GetPlayers().size()));
            player.active = true;
            player.score = score;
        }
    }
};

class MatchScreensGLTest : public GLDrawTest {
protected:
    MatchScreensGLTest() {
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
        screen = std::make_unique<ScreenSizeScope>(kWidth, kHeight);
        AdoptChatboard();
        for (const int kind : {1, 2}) {
            sprites.AdoptSprite(GetFontName(kind, false), std::make_unique<CFont>());
        }
        session = std::make_unique<FakedSession>();
    }
    void TearDown() override {
        if (!IsSkipped()) {
            stack.Clear();
            session.reset();
            sprites.UnloadSprite("Chatboard.bsprite");
            screen.reset();
            SetEngineDevice(nullptr);
        }
        GLDrawTest::TearDown();
    }

    // Frame 61 an even row's stripe (700 x 39), 34 an odd row's (700 x 26); the XP bar's start and end (51, 52:
    // 20 x 16) and segment (87: 10 x 16), and the bar's frame 50 of ten transparent modules (eight segments at
    // most); every other frame one transparent texel.
    void AdoptChatboard() {
        tools::SpriteSheet source;
        source.images = {"board.png"};
        source.modules = {{0, 0, 700, 39}, {0, 40, 700, 26}, {1000, 0, 1, 1}, {0, 100, 20, 16}, {0, 100, 10, 16}};
        for (int frame = 0; frame <= 250; ++frame) {
            if (frame == 50) {
                source.AddFrame(std::vector<tools::SpriteSheet::FrameModule>(10, {2, 0, 0, 0}));
                continue;
            }
            const uint16_t module = frame == 61                  ? 0
                                    : frame == 34                ? 1
                                    : frame == 51 || frame == 52 ? 3
                                    : frame == 87                ? 4
                                                                 : 2;
            source.AddFrame({{module, 0, 0, 0}});
        }
        auto sheet = std::make_unique<CSprite>();
        ASSERT_TRUE(sheet->Load(ReadBytes(tools::WriteSpriteSheet(source)).get()));
        sheet->SetTextures({BoardTexture()});
        sprites.AdoptSprite("Chatboard.bsprite", std::move(sheet));
    }
    Ptr<ITexture> BoardTexture() {
        STextureDesc description;
        description.format = EPF_R8G8B8A8;
        description.width = 1024;
        description.height = 512;
        Ptr<ITexture> texture = driver->createTexture("board", description);
        auto* texels = static_cast<uint32_t*>(texture->lock(ITexture::kLockClientOnly, 0, 0));
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 1024; ++x) {
                uint32_t texel = 0;
                if (x < 700 && y < 39) {
                    texel = kEvenRow;
                } else if (x < 700 && y >= 40 && y < 66) {
                    texel = kOddRow;
                } else if (x < 20 && y >= 100 && y < 116) {
                    texel = kXpBar;
                }
                texels[y * 1024 + x] = texel;
            }
        }
        texture->unlock();
        texture->setMinFilter(ETFT_NEAREST);
        texture->setMagFilter(ETFT_NEAREST);
        return texture;
    }

    // The pixel at (x, y) from the top-left corner.
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[static_cast<size_t>((kHeight - 1 - y) * kWidth + x)];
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
    std::unique_ptr<ScreenSizeScope> screen;
    CSpriteManager sprites;
    CStateStack stack;
    std::unique_ptr<FakedSession> session;
};

TEST_P(MatchScreensGLTest, TheScoreScreenStripesTheRankedRowsInsideItsPanel) {
    stack.PushState(new MatchBelow);
    auto* score = new CMpScoreState;
    stack.PushState(score);
    clear();
    score->Paint();
    driver->flushBatch();
    const std::vector<uint32_t> pixels = readPixels();
    // Rows from y 68 (the panel's top 64 and 8 at half scale): 19, 13 and 19 pixels high, the stripes 350 wide
    // from x 44.
    EXPECT_TRUE(Near(At(pixels, 200, 75), kEvenRow)) << std::hex << At(pixels, 200, 75);
    EXPECT_TRUE(Near(At(pixels, 200, 93), kOddRow)) << std::hex << At(pixels, 200, 93);
    EXPECT_TRUE(Near(At(pixels, 200, 108), kEvenRow)) << std::hex << At(pixels, 200, 108);
    EXPECT_FALSE(Near(At(pixels, 200, 125), kEvenRow)) << "three players, three rows";
    EXPECT_FALSE(Near(At(pixels, 420, 75), kEvenRow)) << "the stripes end inside the panel";
    stack.Clear();
}

TEST_P(MatchScreensGLTest, OnlineResultsShowTheLocalPlayersXpBarOnTheFirstTab) {
    session.reset();
    session = std::make_unique<FakedSession>(false);
    // Levels from 100, 200 and 400 XP: 100 before the match and 50 earned is level 1, 150 of 0 to 200: 75%, six
    // of the eight segments.
    CComponentMPLevelXPTable levels;
    levels.levels = {{100}, {200}, {400}};
    session->LoadLevelXpTable(&levels);
    session->SetPlayerProgress(0, 100, 0);
    session->GetPlayer(0).matchPoints = 50;
    stack.PushState(new MatchBelow);
    auto* results = new CMatchResultsState;
    stack.PushState(results);
    ASSERT_NE(results->GetProgressPanel(), nullptr);
    clear();
    results->Paint();
    driver->flushBatch();
    const std::vector<uint32_t> pixels = readPixels();
    // From (141, 436) at half scale: the start 10 pixels, six segments of 5, the end 10: x 70 to 120, y 218 to 226.
    for (const int x : {71, 95, 118}) {
        EXPECT_TRUE(Near(At(pixels, x, 222), kXpBar)) << x << " " << std::hex << At(pixels, x, 222);
    }
    EXPECT_FALSE(Near(At(pixels, 125, 222), kXpBar)) << "three quarters of the bar, not all of it";
    EXPECT_FALSE(Near(At(pixels, 95, 230), kXpBar));
    stack.Clear();
}

INSTANTIATE_TEST_SUITE_P(ES2, MatchScreensGLTest, ::testing::Values(platform::gl::EAGLRenderingAPI::OpenGLES2),
                         vantor::testing::apiName);

} // namespace match_screens_gl
