// The quick-time events the level scripts start: the gestures by name, one at a time, the slow motion eased
// through the scripts' segments and back to normal on success, the press test, the control's enabled state,
// and the control and its hint drawn centred in the viewport.
#include "HUD/CControlScheme.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelUi.h"
#include "HUD/CQTEFire.h"
#include "HUD/CQTEManager.h"
#include "HUD/CQTEMove.h"
#include "HUD/CQTERepel.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "HUD/CSpriteManager.h"
#include "HudTestSupport.h"
#include "Level/CLevel.h"
#include "Screens/CGameSettings.h"
#include "Script/CScriptManager.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The game's time scale as the level host keeps it.
class TimeScaleHost : public LevelTextHost {
public:
    STimeScale GetTimeScale() const override { return scale; }
    void SetTimeScale(const STimeScale& value) override { scale = value; }
    STimeScale scale;
};

class QuickTimeEventTest : public ::testing::Test {
protected:
    QuickTimeEventTest() {
        SetLevelUiFactory(&CLevelUi::Create);
        level = std::make_unique<CLevel>();
        level->CreateInterfaces();
        CScriptManager::CreateInstance();
    }
    ~QuickTimeEventTest() override {
        CScriptManager::DestroyInstance();
        level.reset();
        SetLevelUiFactory(nullptr);
    }

    CLevelUi& Ui() { return *dynamic_cast<CLevelUi*>(level->GetUi()); }
    CQTEManager& Qte() { return Ui().GetQte(); }
    CControlScheme& Scheme() { return *Ui().GetNormalView()->GetControlScheme(); }
    void Run(const std::string& text) {
        ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }
    // The hints' sheet, every animation showing its one frame.
    RecordingSprite& LoadTutorialSheet() {
        return *CacheNew<RecordingSprite>(sprites, "tutorial.bsprite", std::vector<std::pair<int32_t, int32_t>>{{8, 8}},
                                          true, 20);
    }
    static void Press(CButton& control) {
        static const int finger = 0;
        control.OnTouchBegan({static_cast<int16_t>(control.GetX()), static_cast<int16_t>(control.GetY())}, &finger);
    }

    ScreenSizeScope screen{960, 640};
    CGameSettings settings;
    CSpriteManager sprites;
    TimeScaleHost host;
    std::unique_ptr<CLevel> level;
};

// "FIRE" starts the fire gesture as "fire" does; an unknown or over-long name starts nothing and answers 0;
// without the tutorial sheet, or while an event waits (which it keeps), Start answers -1.
TEST_F(QuickTimeEventTest, EventsStartByNameOneAtATime) {
    EXPECT_EQ(Qte().Start("fire"), -1) << "no tutorial sheet";
    EXPECT_EQ(Qte().GetCurrentEvent(), nullptr);
    LoadTutorialSheet();

    Run("QTEStart('FIRE')");
    auto* fire = dynamic_cast<CQTEFire*>(Qte().GetCurrentEvent());
    ASSERT_NE(fire, nullptr);
    EXPECT_TRUE(fire->IsActive());
    EXPECT_EQ(fire->GetControl(), Scheme().GetShootControl());
    ASSERT_NE(fire->GetHint(), nullptr);
    EXPECT_EQ(fire->GetHint()->GetAnim(), CQTEFire::kHintAnimation);
    EXPECT_EQ(Qte().Start("move"), -1);
    EXPECT_EQ(Qte().GetCurrentEvent(), fire) << "the waiting event stays";

    Run("QTEStop()");
    EXPECT_FALSE(fire->IsActive());
    EXPECT_EQ(Qte().GetCurrentEvent(), fire) << "a stopped event stays until the next start";
    EXPECT_EQ(Qte().Start("jump"), 0);
    EXPECT_EQ(Qte().GetCurrentEvent(), nullptr) << "an unknown name deletes the stopped event and makes none";

    EXPECT_EQ(Qte().Start("Repel"), 0);
    EXPECT_NE(dynamic_cast<CQTERepel*>(Qte().GetCurrentEvent()), nullptr);
    Qte().Stop();
    EXPECT_EQ(Qte().Start("move" + std::string(28, ' ')), 0) << "32 characters";
    EXPECT_EQ(Qte().GetCurrentEvent(), nullptr);
    EXPECT_EQ(Qte().Start("MOVE"), 0);
    EXPECT_NE(dynamic_cast<CQTEMove*>(Qte().GetCurrentEvent()), nullptr);
}

// Segments {0.2, 500} and {0.5, 300}: the time scale eases to 0.2 over 500 ms of frames, then to 0.5 over the
// next 300, the slow-motion timer held up all the while.
TEST_F(QuickTimeEventTest, SlowTimeSegmentsEaseInTurn) {
    Run("QTEAddSlowTime(0.2, 500) QTEAddSlowTime(0.5, 300)");
    Qte().Update(100.0f);
    EXPECT_FLOAT_EQ(host.scale.current, 0.84f) << "a fifth of the way";
    EXPECT_EQ(host.scale.bulletTimeLeftMs, CQTEManager::kHeldSlowMotionMs);
    for (int frame = 1; frame < 5; ++frame) {
        Qte().Update(100.0f);
    }
    EXPECT_NEAR(host.scale.current, 0.2f, 1e-5f);
    Qte().Update(100.0f);
    EXPECT_NEAR(host.scale.current, 0.3f, 1e-5f) << "a third of the way to 0.5";
    Qte().Update(100.0f);
    Qte().Update(100.0f);
    EXPECT_NEAR(host.scale.current, 0.5f, 1e-5f);
    host.scale.bulletTimeLeftMs = 0;
    Qte().Update(100.0f);
    EXPECT_NEAR(host.scale.current, 0.5f, 1e-5f);
    EXPECT_EQ(host.scale.bulletTimeLeftMs, 0) << "nothing left to ease";
}

// Towards 0.3 with 100 ms left, a frame of 16 ms goes 16 % of the way, one of 150 ms all of it.
TEST_F(QuickTimeEventTest, AFrameGoesItsShareOfTheTimeLeft) {
    for (const float frameMs : {16.0f, 150.0f}) {
        host.scale.current = 1.0f;
        Qte().Stop();
        Qte().AddSlowTime(0.3f, 100.0f);
        Qte().Update(frameMs);
        EXPECT_FLOAT_EQ(host.scale.current, frameMs < 100.0f ? 1.0f - 0.7f * 0.16f : 0.3f) << frameMs;
    }
}

// A press of the control is the success: the event ends, the control (disabled before) is left enabled, and the
// next frame brings normal speed back at once, also when it is a frame of no time. A stopped event leaves the
// control enabled too, the time scale as it is.
TEST_F(QuickTimeEventTest, SuccessRestoresNormalSpeedAndTheControl) {
    LoadTutorialSheet();
    CButton& fire = *Scheme().GetShootControl();
    fire.SetEnabled(false);
    Qte().AddSlowTime(0.25f, 100.0f);
    ASSERT_EQ(Qte().Start("fire"), 0);
    EXPECT_TRUE(fire.IsEnabled()) << "enabled while the event waits";
    Qte().Update(100.0f);
    EXPECT_FLOAT_EQ(host.scale.current, 0.25f);
    Qte().Update(16.0f);
    EXPECT_NE(Qte().GetCurrentEvent(), nullptr) << "not pressed yet";

    Press(fire);
    Qte().Update(16.0f);
    EXPECT_EQ(Qte().GetCurrentEvent(), nullptr);
    EXPECT_TRUE(fire.IsEnabled());
    EXPECT_FALSE(fire.IsPressed()) << "the disable on the way dropped the press";
    Qte().Update(0.0f);
    EXPECT_FLOAT_EQ(host.scale.current, 1.0f);

    fire.SetEnabled(false);
    Qte().AddSlowTime(0.5f, 100.0f);
    Qte().Start("fire");
    Qte().Update(50.0f);
    Run("QTEStop()");
    EXPECT_TRUE(fire.IsEnabled());
    Qte().Update(50.0f);
    EXPECT_FLOAT_EQ(host.scale.current, 0.75f) << "a stop leaves the time scale where it is";
    EXPECT_TRUE(Qte().GetSlowTimes().empty());
}

// The level's reset deletes the event and the segments and brings normal speed back in one millisecond.
TEST_F(QuickTimeEventTest, TheLevelsResetEndsEverything) {
    LoadTutorialSheet();
    Qte().AddSlowTime(0.25f, 1000.0f);
    Qte().Start("move");
    Qte().Update(500.0f);
    Qte().Reset();
    EXPECT_EQ(Qte().GetCurrentEvent(), nullptr);
    EXPECT_TRUE(Qte().GetSlowTimes().empty());
    Qte().Update(16.0f);
    EXPECT_FLOAT_EQ(host.scale.current, 1.0f);
}

// On a viewport 1024 wide over the 960-wide screen, the control, its hint and the control's touch rectangle are
// 32 pixels to the right of where they are on a 960-wide viewport; drawing again moves nothing further.
TEST_F(QuickTimeEventTest, TheEventIsDrawnCentredInTheViewport) {
    RecordingSprite& hints = LoadTutorialSheet();
    std::vector<std::pair<int32_t, int32_t>> frames(40, {8, 8});
    RecordingSprite& controls = *CacheNew<RecordingSprite>(sprites, CControlScheme::kSpriteFile, frames);
    const RecordingSprite::PaintScope scope;
    // The sheets' driver is 256 pixels square: its screen grows for the test's viewports.
    vantor::video::IRenderTarget& target = *GetEngineDevice()->getVideoDriver()->getCurrentRenderTarget();
    const vantor::core::dimension2d<int> size = target.getSize();
    target.setSize({1024, 640});
    ASSERT_EQ(Qte().Start("fire"), 0);
    CButton& fire = *Scheme().GetShootControl();

    const auto draw = [&](int32_t width) {
        target.setViewport({0, 0, width, 640});
        hints.ClearPaints();
        controls.ClearPaints();
        Qte().Draw();
        EXPECT_EQ(hints.Paints().size(), 1u) << width;
        EXPECT_FALSE(controls.Paints().empty()) << width;
        const int32_t hintX = hints.Paints().empty() ? 0 : hints.Paints().front().x;
        const int32_t controlX = controls.Paints().empty() ? 0 : controls.Paints().front().x;
        return std::array<int32_t, 3>{hintX, controlX, fire.GetTouchRect().x0};
    };
    const std::array<int32_t, 3> plain = draw(960);
    const std::array<int32_t, 3> wide = draw(1024);
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(wide[i] - plain[i], 32) << i;
    }
    EXPECT_EQ(draw(1024), wide);
    EXPECT_EQ(draw(960), plain);
    target.setSize(size);
    target.setViewport({0, 0, size.Width, size.Height});
}

} // namespace
