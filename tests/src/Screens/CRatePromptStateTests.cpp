// The rate prompt: its design scale and centring, the one event it takes, and each answer reported, recorded
// and followed by the next screen on a real stack that the prompt clears (under AddressSanitizer nothing of the
// prompt may be touched after the clear).
#include "Screens/CRatePromptState.h"

#include "Device/ScreenSize.h"
#include "HUD/CButton.h"
#include "HUD/CRootTouchZone.h"
#include "HUD/TouchEventRing.h"
#include "HUD/CSpriteManager.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/Records/CComponentGameLevels.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/CLoadingState.h"
#include "Screens/CMenuLoadingState.h"
#include "Screens/StateTypeIds.h"
#include "tests/src/HUD/HudTestSupport.h"
#include "tests/src/Progress/ProgressFixture.h"
#include "tests/src/Screens/CountingState.h"
#include "tests/src/Screens/ScreensTestGame.h"
#include "tests/src/Screens/WrittenSheet.h"

#include "bkf/DebugOutput.h"
#include "bkot/TrackingManager.h"
#include "platform/app/NSUserDefaults.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The chat board with the panel (frame 255, 400 x 500), its glow and the three button animations, each of one
// frame, so an activation has played out as soon as it starts.
class CRatePromptStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedWidth = ScreenWidth;
        savedHeight = ScreenHeight;
        SetScreen(960, 640);
        source.images = {"a.png"};
        source.modules = {{0, 0, 200, 50}, {0, 0, 400, 500}};
        uint16_t button = 0;
        for (int frame = 0; frame <= CRatePromptState::kGlowFrame; ++frame) {
            const uint16_t added = source.AddFrame({{frame == CRatePromptState::kPanelFrame ? uint16_t{1} : uint16_t{0},
                                                     0, 0, 0}});
            button = frame == 0 ? added : button;
        }
        for (int animation = 0; animation < 3; ++animation) {
            source.AddAnimation({{button, 1}});
        }
        AdoptSheet();
        defaults.removeObjectForKey("GameRatedMP");
        defaults.removeObjectForKey("GameRatedSP");
    }
    void TearDown() override {
        defaults.removeObjectForKey("GameRatedMP");
        defaults.removeObjectForKey("GameRatedSP");
        ScreenWidth = savedWidth;
        ScreenHeight = savedHeight;
    }
    // The prompt from a match unloads the sheet as it leaves.
    void AdoptSheet() { ASSERT_TRUE(AdoptWrittenSheet(sprites, CRatePromptState::kSheet, source)); }
    static void SetScreen(int32_t width, int32_t height) {
        ScreenWidth = width;
        ScreenHeight = height;
    }
    // A campaign of two listed levels, level file n being "level<n>", with the second one current.
    std::unique_ptr<CLevelCatalogue> CatalogueAtLevel1() {
        campaign.levels.resize(2);
        for (int32_t index : {0, 1}) {
            campaign.levels[static_cast<size_t>(index)].levelFileIndex = index;
            campaign.levels[static_cast<size_t>(index)].listed = true;
        }
        auto catalogue = std::make_unique<CLevelCatalogue>();
        progresstest::RecordingHost names;
        IProgressHost* const gameHost = GetProgressHost();
        SetProgressHost(&names);
        catalogue->Build(&campaign, nullptr);
        SetProgressHost(gameHost);
        catalogue->SetCurrentCampaignLevel(1);
        return catalogue;
    }
    // The middle of the control's touch rectangle.
    static CTouchZone::Point Middle(const CButton& button) {
        const CTouchZone::Rect& rect = button.GetTouchRect();
        return {static_cast<int16_t>((rect.x0 + rect.x1) / 2), static_cast<int16_t>((rect.y0 + rect.y1) / 2)};
    }
    // A finger taps the button in the middle of its touch rectangle.
    static void Tap(CButton& button) {
        const CTouchZone::Point middle = Middle(button);
        const int finger = 0;
        button.OnTouchBegan(middle, &finger);
        button.OnTouchEnded(middle, &finger);
    }

    tools::SpriteSheet source;
    CComponentGameLevels campaign;
    CSpriteManager sprites;
    platform::app::NSUserDefaults& defaults = platform::app::NSUserDefaults::standardUserDefaults();
    int32_t savedWidth = 0;
    int32_t savedHeight = 0;
};

TEST_F(CRatePromptStateTest, TheDesignIsScaledEvenlyAndThePanelCentred) {
    const struct {
        int32_t width;
        int32_t height;
        float scale;
        int32_t offsetX;
        int32_t offsetY;
    } cases[] = {
        {960, 640, 1.0f, 0, 0},
        {1024, 768, 1024.0f / 480.0f * 0.5f, 0, 42},
        {1136, 640, 1.0f, 88, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SetScreen(c.width, c.height);
        CRatePromptState prompt(false, false, false);
        ASSERT_EQ(prompt.Enter(), 1);
        EXPECT_NEAR(prompt.GetScale(), c.scale, 1e-4f);
        EXPECT_EQ(prompt.GetOffsetX(), c.offsetX);
        EXPECT_EQ(prompt.GetOffsetY(), c.offsetY);
        const auto scaled = [&](float design) { return static_cast<int32_t>(design * c.scale); };
        EXPECT_EQ(prompt.GetPanelX(), (c.width - scaled(400)) / 2 + c.offsetX / 2);
        EXPECT_EQ(prompt.GetPanelY(), (c.height - scaled(500)) / 2 + c.offsetY / 2);
        ASSERT_EQ(prompt.GetButtons().GetCount(), 3);
        EXPECT_EQ(prompt.GetButtons().Get(2)->GetX(), static_cast<int32_t>(prompt.GetPanelX() + 68 * c.scale));
        EXPECT_EQ(prompt.GetButtons().Get(2)->GetY(), static_cast<int32_t>(prompt.GetPanelY() + 448 * c.scale));
        prompt.Exit();
    }
}

TEST_F(CRatePromptStateTest, OnlyEvent77IsTaken) {
    CRatePromptState prompt(false, false, false);
    EXPECT_EQ(prompt.HandleEvent(77), 1);
    for (const int other : {2, 8, 76, 78}) {
        EXPECT_EQ(prompt.HandleEvent(other), 0) << other;
    }
}

// The paint: the panel frame at the panel, the title centred in its box, the buttons, and the panel's glow last
// through the additive frames, all following the centring of the screen inside the viewport.
TEST_F(CRatePromptStateTest, ThePanelItsTitleAndItsGlowFollowTheCentring) {
    std::vector<std::pair<int32_t, int32_t>> frames(CRatePromptState::kGlowFrame + 1, {20, 20});
    frames[CRatePromptState::kPanelFrame] = {100, 120};
    auto* sheet = CacheNew<RecordingSprite>(sprites, CRatePromptState::kSheet, frames, true, 3);
    RecordingFont* font = CacheNew<RecordingFont>(sprites, "font_medium");
    LevelTextHost texts;
    texts.texts[{ILevelHost::kMainTextTable, CRatePromptState::kTitleTextId}] = "Rate the game";
    CRatePromptState prompt(false, false, false);
    ASSERT_EQ(prompt.Enter(), 1);
    {
        RecordingSprite::PaintScope scope;
        int32_t width = 0;
        int32_t height = 0;
        gxGameState::GetPaintDriver(width, height);
        const int32_t dx = (width - ScreenWidth) / 2;
        const int32_t dy = (height - ScreenHeight) / 2;
        prompt.Paint();
        const std::vector<RecordingSprite::SPaint> paints = sheet->Paints();
        ASSERT_GE(paints.size(), 2u);
        EXPECT_EQ(paints.front().frame, CRatePromptState::kPanelFrame);
        EXPECT_EQ(paints.front().x, prompt.GetPanelX() + dx);
        EXPECT_EQ(paints.front().y, prompt.GetPanelY() + dy);
        EXPECT_EQ(paints.back().frame, CRatePromptState::kGlowFrame) << "the glow comes last";
        EXPECT_EQ(paints.back().x, prompt.GetPanelX() + dx);
        ASSERT_EQ(font->draws.size(), 1u);
        EXPECT_EQ(font->draws[0].text, "Rate the game");
        EXPECT_EQ(font->draws[0].x, prompt.GetPanelX() + (76 + 376) / 2 + dx);
        EXPECT_EQ(font->draws[0].anchor, 0x22);
        EXPECT_EQ(prompt.GetButtons().Get(0)->GetX(), prompt.GetPanelX() + 68 + dx);
        prompt.Paint();
        EXPECT_EQ(prompt.GetButtons().Get(0)->GetX(), prompt.GetPanelX() + 68 + dx) << "moved once, not per paint";
    }
    prompt.Exit();
}

// During a match the match goes on under the prompt; a level ended alone waits.
TEST_F(CRatePromptStateTest, TheStateBelowIsUpdatedOnlyDuringAMatch) {
    ScreensTestGame game;
    CStateStack& stack = game.Stack();
    auto* below = new CountingState(nullptr, StateTypeId::kGameplay);
    stack.PushState(below);
    auto* prompt = new CRatePromptState(true, true, false);
    stack.PushState(prompt);
    prompt->Update();
    EXPECT_EQ(below->updates, 0);
    progresstest::TestSession session;
    session.Start(true, true);
    prompt->Update();
    prompt->Update();
    EXPECT_EQ(below->updates, 2);
    EXPECT_EQ(stack.GetTop(), prompt) << "no answer yet";
}

// Each answer reports its value, records the rating flags and replaces the whole stack with the next screen.
TEST_F(CRatePromptStateTest, EachAnswerIsReportedRecordedAndLeavesToTheNextScreen) {
    const struct {
        const char* name;
        int button;
        bool multiplayer;
        bool toMenus;
        int32_t value;
        bool ratedMP;
        bool ratedSP;
        int32_t nextType;
    } cases[] = {
        {"rate, to the level", CRatePromptState::BUTTON_RATE, false, false, 28455, false, false, StateTypeId::kLoading},
        {"never, to the level", CRatePromptState::BUTTON_NEVER, false, false, 28456, true, true, StateTypeId::kLoading},
        {"later, to the menus", CRatePromptState::BUTTON_LATER, false, true, 28457, false, false,
         StateTypeId::kMenuLoading},
        // From a match the multiplayer flag is recorded whatever the answer.
        {"later, from a match", CRatePromptState::BUTTON_LATER, true, true, 28457, true, false,
         StateTypeId::kMenuLoading},
        {"never, from a match", CRatePromptState::BUTTON_NEVER, true, false, 28456, true, true,
         StateTypeId::kMenuLoading},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults.removeObjectForKey("GameRatedMP");
        defaults.removeObjectForKey("GameRatedSP");
        AdoptSheet();
        ScreensTestGame game;
        const std::unique_ptr<CLevelCatalogue> catalogue = CatalogueAtLevel1();
        bkot::TrackingManager tracker;
        CStateStack& stack = game.Stack();
        int exits = 0;
        stack.PushState(new CountingState(&exits, StateTypeId::kGameplay));
        auto* prompt = new CRatePromptState(c.multiplayer, c.toMenus, false);
        stack.PushState(prompt);
        CButton& button = *prompt->GetButtons().Get(c.button);
        Tap(button);
        for (int update = 0; update < 4 && stack.GetTop() == prompt; ++update) {
            prompt->Update();
        }
        ASSERT_EQ(stack.GetTopIndex(), 0) << "the stack was cleared";
        ASSERT_NE(stack.GetTop(), nullptr);
        EXPECT_TRUE(stack.GetTop()->IsType(c.nextType));
        EXPECT_EQ(exits, 1) << "the state below left with the prompt";
        if (const auto* loading = dynamic_cast<const CLoadingState*>(stack.GetTop())) {
            EXPECT_EQ(loading->GetLevelFile(), "level1.lvc") << "the catalogue's current level";
        }
        ASSERT_EQ(tracker.GetQueuedEvents().size(), 1u);
        EXPECT_EQ(tracker.GetQueuedEvents().front().type, CRatePromptState::kTrackingEvent);
        EXPECT_EQ(tracker.GetQueuedEvents().front().values[0], c.value);
        EXPECT_EQ(defaults.boolForKey("GameRatedMP"), c.ratedMP);
        EXPECT_EQ(defaults.boolForKey("GameRatedSP"), c.ratedSP);
    }
}

// The whole way of a tap as the program takes it: the view's touches through the ring, the root zone handing
// them to the prompt's buttons, and the stack's frame update. The second button leaves to the current level.
TEST_F(CRatePromptStateTest, ATapThroughTheTouchRingLeavesToTheCurrentLevel) {
    ScreensTestGame game;
    const std::unique_ptr<CLevelCatalogue> catalogue = CatalogueAtLevel1();
    bkot::TrackingManager tracker;
    CRootTouchZone root;
    CStateStack& stack = game.Stack();
    stack.PushState(new CountingState(nullptr, StateTypeId::kGameplay));
    auto* prompt = new CRatePromptState(false, false, false);
    stack.PushState(prompt);
    const CTouchZone::Point middle = Middle(*prompt->GetButtons().Get(CRatePromptState::BUTTON_NEVER));
    const int finger = 0;
    PushTouchEvent(0, middle.x, middle.y, &finger);
    PushTouchEvent(2, middle.x, middle.y, &finger);
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 8 && stack.GetTop() == prompt; ++frame) {
        DispatchTouchEvents(root);
        stack.UpdateTop();
    }
    const std::string output = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    ASSERT_EQ(tracker.GetQueuedEvents().size(), 1u);
    EXPECT_EQ(tracker.GetQueuedEvents().front().values[0], 28456);
    ASSERT_EQ(stack.GetTopIndex(), 0) << "the stack was cleared";
    const auto* loading = dynamic_cast<const CLoadingState*>(stack.GetTop());
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->GetLevelFile(), "level1.lvc");
    EXPECT_NE(output.find("[states] top 8\n"), std::string::npos) << output;
}

} // namespace
