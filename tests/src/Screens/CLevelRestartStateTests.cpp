// The level restart screen: done on its third update, when it pops every screen above the level's state with
// itself; its paint: a black screen, then, once the medium font is loaded, the loading text at the bottom right
// with one more dot every paint (none again after three).
#include "Screens/CLevelRestartState.h"

#include "Device/ScreenSize.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"
#include "HUD/CPainter2D.h"
#include "Game/GameFonts.h"
#include "HUD/CSpriteManager.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Screens/CGameplayState.h"
#include "Sound/CSoundManager.h"
#include "tests/src/Level/QuietLevelHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class RecordingPainter : public CPainter2D {
public:
    void FillRect2D(uint32_t color, const SClipRect& rect) override {
        fills.push_back({color, rect.left, rect.top, rect.right, rect.bottom});
    }
    void DrawText(int fontKind, const char* text, int32_t x, int32_t y, int32_t anchor) override {
        texts.push_back({fontKind, text, x, y, anchor});
    }
    // Ten pixels a character.
    int32_t GetTextWidth(int /*fontKind*/, const char* text) override {
        return static_cast<int32_t>(std::strlen(text)) * 10;
    }
    struct SText {
        int font;
        std::string text;
        int32_t x;
        int32_t y;
        int32_t anchor;
    };
    std::vector<std::vector<int64_t>> fills;
    std::vector<SText> texts;
};

// The music stops and the theme's restart, in order; the theme noted with the stack's top at that moment.
class RestartSounds : public CSoundManager {
public:
    void StopMusicGroup() override { calls.emplace_back("stop music"); }
    void StopAllSounds() override { calls.emplace_back("stop all"); }
    int64_t RestartThemeSound() override {
        CGame* game = GetGameIfCreated();
        const gxGameState* top = game != nullptr ? game->GetStateStack().GetTop() : nullptr;
        calls.emplace_back(top != nullptr && top->IsType(StateTypeId::kGameplay) ? "theme over the level" : "theme");
        return kNoEmitter;
    }
    std::vector<std::string> calls;
};

class CLevelRestartStateTest : public testing::Test {
protected:
    void SetUp() override {
        savedWidth = ScreenWidth;
        savedHeight = ScreenHeight;
        ScreenWidth = 480;
        ScreenHeight = 320;
        CPainter2D::Install(&painter);
    }
    void TearDown() override {
        CPainter2D::Install(nullptr);
        ScreenWidth = savedWidth;
        ScreenHeight = savedHeight;
    }
    RecordingPainter painter;
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
};

TEST_F(CLevelRestartStateTest, TheLoadingTextWaitsForTheFontAndItsDotsGrowEveryPaint) {
    CSpriteManager sprites;
    CLevelRestartState state(5);
    state.Paint();
    ASSERT_EQ(painter.fills.size(), 1u);
    EXPECT_EQ(painter.fills[0], (std::vector<int64_t>{0, 0, 0, 480, 320})) << "all channels 0 over the screen";
    EXPECT_TRUE(painter.texts.empty()) << "no medium font yet";
    EXPECT_EQ(state.GetDots(), 0);

    sprites.AdoptSprite(GetFontName(CLevelRestartState::kLoadingFont, false), std::make_unique<CFont>());
    const std::vector<std::string> dots = {"", ".", "..", "...", ""};
    for (size_t paint = 0; paint < dots.size(); ++paint) {
        state.Paint();
    }
    ASSERT_EQ(painter.texts.size(), dots.size());
    for (size_t paint = 0; paint < dots.size(); ++paint) {
        const RecordingPainter::SText& text = painter.texts[paint];
        // Without a string table the text is the dots alone; the plain text's width (0) places it, so the
        // dots never shift it. The vertical scale is 1 without a render target.
        EXPECT_EQ(text.text, dots[paint]) << paint;
        EXPECT_EQ(text.font, 1);
        EXPECT_EQ(text.x, 480 - 15) << paint;
        EXPECT_EQ(text.y, 320 - 20);
        EXPECT_EQ(text.anchor, 0x21);
    }
    EXPECT_EQ(state.GetDots(), 1);
}

TEST(CLevelRestartStateFlowTest, TheThirdUpdatePopsThePauseMenuAndTheDialogAboveTheLevelToo) {
    int exits = 0; // before the game, whose end exits what is left on the stack
    ScreensTestGame game;
    RestartSounds sounds;
    CStateStack& stack = game.Stack();
    auto* level = new CountingState(&exits, StateTypeId::kGameplay);
    stack.PushState(level);
    stack.PushState(new CountingState(&exits, StateTypeId::kPauseMenu));
    stack.PushState(new CountingState(&exits, StateTypeId::kMessageNotice));
    auto* restart = new CLevelRestartState(-1);
    stack.PushState(restart);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"stop music"}));
    for (int update = 1; update < 3; ++update) {
        stack.UpdateTop();
        EXPECT_EQ(stack.GetTop(), restart) << update;
    }
    EXPECT_EQ(GetGame()->GetFrameRate(), 1000) << "the reset runs at a frame of 1 ms";
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"stop music", "stop all"})) << "no theme while resetting";
    stack.UpdateTop();
    EXPECT_EQ(GetGame()->GetFrameRate(), 20) << "play goes on at the game's rate";
    EXPECT_EQ(stack.GetTop(), level);
    EXPECT_EQ(stack.GetTopIndex(), 0);
    EXPECT_EQ(exits, 2) << "the pause menu and the dialog";
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"stop music", "stop all", "theme over the level"}));
}

// The application's side of the restart: the checkpoint reads, each noted with the stack's top at that moment.
class CheckpointReadHost : public tests::QuietLevelHost {
public:
    bool ReadCheckpointInMemory() override {
        const gxGameState* top = GetGame()->GetStateStack().GetTop();
        reads.emplace_back(top != nullptr && top->IsType(StateTypeId::kGameplay) ? "read over the level" : "read");
        return false;
    }
    std::vector<std::string> reads;
};

TEST(CLevelRestartStateFlowTest, TheThirdUpdatePopsToTheLevelBeforeItRestartsFromTheCheckpoint) {
    int exits = 0;
    ScreensTestGame game;
    RestartSounds sounds;
    CheckpointReadHost host;
    SetLevelHost(&host);
    CStateStack& stack = game.Stack();
    auto* gameplay = new CGameplayState(std::make_unique<CLevel>());
    CLevel& level = *gameplay->GetLevel();
    stack.PushState(gameplay);
    stack.PushState(new CountingState(&exits, StateTypeId::kMessageNotice));
    auto* restart = new CLevelRestartState(7);
    stack.PushState(restart);
    level.SetLevelTime(65000);
    level.GetLetterbox().current = CLevel::kLetterboxClosedMs;
    level.GetLetterbox().target = CLevel::kLetterboxClosedMs;

    stack.UpdateTop();
    EXPECT_EQ(level.GetLevelTime(), 65000) << "the first update only shows the screen";
    stack.UpdateTop();
    EXPECT_EQ(stack.GetTop(), restart);
    EXPECT_EQ(level.GetLevelTime(), 0);
    EXPECT_EQ(level.GetLetterbox().target, 0) << "the bars open";
    EXPECT_TRUE(host.reads.empty()) << "no restart before the level says it is not busy";
    stack.UpdateTop();
    EXPECT_EQ(host.reads, (std::vector<std::string>{"read over the level"})) << "one read, after the pop";
    EXPECT_EQ(stack.GetTop(), gameplay);
    EXPECT_EQ(stack.GetTopIndex(), 0) << "only the game-play state is left";
    EXPECT_EQ(exits, 1) << "the confirmation";
    EXPECT_EQ(level.GetLevelTime(), 0);
    EXPECT_EQ(level.GetLetterbox().current, 0);
    SetLevelHost(nullptr);
}

} // namespace
