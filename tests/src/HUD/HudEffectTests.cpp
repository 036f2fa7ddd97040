// The HUD's flashback picture and frost overlay, directly and through the level-script commands.
#include "Anim/CAnimationComponent.h"
#include "Data/CDataStream.h"
#include "HUD/CHud.h"
#include "HUD/CHudFlashback.h"
#include "HUD/CHudFrost.h"
#include "HUD/CLevelInterface.h"
#include "HUD/CLevelUi.h"
#include "HudTestSupport.h"
#include "Level/CLevel.h"
#include "Objects/CGameObjectManager.h"
#include "Script/CScriptManager.h"

#include "tests/src/Anim/AnimatedObjectData.h"
#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Moves the picture's clock to the time and computes the values there.
void FlashbackAt(CHudFlashback& flashback, int32_t elapsed) {
    // Update computes the zooms for the clock as it stands and only then adds the step, so the
    // first call sets the clock and the second, with a step of 0, computes the values at that
    // time. The step is negative when the wanted time lies behind the clock.
    flashback.Update(elapsed - flashback.GetElapsed());
    flashback.Update(0);
}

// ShowPicture counts only between Start and Stop, and it puts the clock at a tenth of the fade-in
// rather than at 0. The Update(16) that follows therefore yields the values for 100 ms, not 116:
// zoom 1 - 100/1000 = 0.9 and second zoom 1.1 - 0.1 x 100/10000 = 1.099.
TEST(HudFlashbackTest, ZoomFollowsTheDurationFadeInAndFadeOut) {
    CHudFlashback flashback;
    flashback.ShowPicture("flash.png", 10000, 1000, 2000);
    EXPECT_EQ(flashback.GetElapsed(), 0) << "ignored while stopped";
    flashback.Start(nullptr);
    flashback.ShowPicture("flash.png", 10000, 1000, 2000);
    EXPECT_EQ(flashback.GetElapsed(), 100) << "a tenth into the fade-in";
    flashback.Update(16);
    EXPECT_FLOAT_EQ(flashback.GetUseZoom(), 1.0f);
    EXPECT_FLOAT_EQ(flashback.GetZoom(), 0.9f);
    EXPECT_FLOAT_EQ(flashback.GetZoom2(), 1.099f);
    // The picture lasts 10000 ms with a fade-in of 1000 and a fade-out of 2000, which starts at
    // 8000. Halfway through the fade-out, at 9000, the zoom is 0.9 x 1000/2000 = 0.45; in between
    // it rests at a tiny value above zero. The second zoom falls evenly from 1.1 to 1.0 and stays
    // there past the end. The last row steps back from 15000 to 500, so the values must depend on
    // the clock alone and not on earlier frames.
    const struct {
        int32_t elapsed;
        float useZoom;
        float zoom;
        float zoom2;
    } cases[] = {{1000, 0.0f, 0.0001f, 1.09f},  {8000, 0.0f, 0.0001f, 1.02f}, {9000, 0.0f, 0.45f, 1.01f},
                 {10000, 0.0f, 0.9f, 1.0f},      {15000, 0.0f, 0.9f, 1.0f},    {500, 1.0f, 0.5f, 1.095f}};
    for (const auto& c : cases) {
        FlashbackAt(flashback, c.elapsed);
        EXPECT_FLOAT_EQ(flashback.GetUseZoom(), c.useZoom) << c.elapsed;
        EXPECT_NEAR(flashback.GetZoom(), c.zoom, 1e-5f) << c.elapsed;
        EXPECT_NEAR(flashback.GetZoom2(), c.zoom2, 1e-5f) << c.elapsed;
    }
    // Stopped, the values stay as they were.
    flashback.Stop(nullptr);
    // The 500 expected below is the time of the last table row, so any part of this step that got
    // through would show.
    flashback.Update(5000);
    EXPECT_EQ(flashback.GetElapsed(), 500);
}

// All three times serve as divisors, and a NaN from 0/0 would fail both bounds since it compares
// false. The frames compute at 0, 16 and 32 ms, covering the clock exactly at the zero duration as
// well as past it.
TEST(HudFlashbackTest, ZeroTimesGiveBoundedValues) {
    CHudFlashback flashback;
    flashback.Start(nullptr);
    flashback.ShowPicture("flash.png", 0, 0, 0);
    for (int frame = 0; frame < 3; ++frame) {
        flashback.Update(16);
        EXPECT_FLOAT_EQ(flashback.GetZoom2(), 1.0f);
        EXPECT_GE(flashback.GetZoom(), CHudFlashback::kMinZoom);
        EXPECT_LE(flashback.GetZoom(), 1.0f);
    }
}

// The commands against a level with its interface: the flashback hides the interface view's controls and
// gives them back; frost commands without a frost object do nothing.
class HudEffectCommandTest : public ::testing::Test {
protected:
    // The factory has to be in place before CreateInterfaces, because Ui() relies on the level's
    // interface being a CLevelUi. The level exists before any script command runs against it.
    HudEffectCommandTest() {
        SetLevelUiFactory(&CLevelUi::Create);
        level = std::make_unique<CLevel>();
        level->CreateInterfaces();
        CScriptManager::CreateInstance();
    }
    // Teardown runs backwards: scripts go before the level their commands act on, and the global
    // factory is cleared so that later tests don't inherit it.
    ~HudEffectCommandTest() override {
        CScriptManager::DestroyInstance();
        level.reset();
        SetLevelUiFactory(nullptr);
    }
    CLevelUi& Ui() { return *dynamic_cast<CLevelUi*>(level->GetUi()); }
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on with its next line.
    void Run(const std::string& text) {
        ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }

    // Declared before the level so that the screen size is set before the level is built and
    // restored only after it is gone.
    ScreenSizeScope screen{480, 320};
    std::unique_ptr<CLevel> level;
};

TEST_F(HudEffectCommandTest, FlashbackHidesTheViewOnceAndStopsAgain) {
    CLevelInterface* view = Ui().GetCurrentView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsActive());
    CHudFlashback& flashback = Ui().GetHud().GetFlashback();
    Run("Hud_FlashbackStart(0)");
    EXPECT_TRUE(flashback.IsShown());
    EXPECT_FALSE(flashback.IsStopped());
    EXPECT_FALSE(view->IsActive());
    Run("Hud_FlashbackShowPicture('flash.png', 10000, 1000, 2000)");
    EXPECT_EQ(flashback.GetTextureFile(), "flash.png");
    EXPECT_EQ(flashback.GetElapsed(), 100);
    // One interface frame of 50 ms moves the clock from the 100 set by ShowPicture to 150.
    level->GetUi()->Update(50);
    EXPECT_EQ(flashback.GetElapsed(), 150) << "the interface's frame runs the picture";
    // The second stop in the same chunk checks that stopping an already stopped flashback is
    // harmless.
    Run("Hud_FlashbackStop(0) Hud_FlashbackStop(0)");
    EXPECT_FALSE(flashback.IsShown());
    EXPECT_TRUE(flashback.IsStopped());
    Run("Hud_FlashbackShowPicture('other.png', 1, 1, 1)");
    EXPECT_EQ(flashback.GetTextureFile(), "flash.png") << "ignored while stopped";
}

// No frost object was built for this level's HUD. The factor is plain state and is kept for later,
// while starting and stopping need the object and leave the frost not running.
TEST_F(HudEffectCommandTest, FrostWithoutItsObjectOnlyKeepsTheFactor) {
    Run("HUD_SetFrostMaxFactor(0.5) HUD_StartFrost(1000)");
    const CHudFrost& frost = Ui().GetHud().GetFrost();
    EXPECT_FLOAT_EQ(frost.GetMaxFactor(), 0.5f);
    EXPECT_EQ(frost.GetObject(), nullptr);
    EXPECT_FALSE(frost.IsRunning());
    Run("HUD_StopFrost(1000)");
    EXPECT_FALSE(frost.IsRunning());
}

// The frost object of an object library whose template plays a 2000 ms clip.
class HudFrostTest : public tests::ComponentWorldTest {
protected:
    // The chain is data file, template, library, then the frost's object. The clip length is
    // asserted at the end because every speed and time in the tests below is worked out from 2000
    // ms.
    void SetUp() override {
        ComponentWorldTest::SetUp();
        tests::SClipBounds clip{"frost", 0, 2000};
        WriteData("frost.bdae", tools::WriteAnimationDatabase(tests::ClipAnimation({clip})));
        CObjectLibraryWriter writer;
        writer.AddTemplate(CHudFrost::kTemplateId).Add(tests::AnimatedData("frost.bdae", "frost"), true);
        library = writer.BuildManager();
        frost.Build(library.get());
        ASSERT_NE(frost.GetObject(), nullptr);
        animation = static_cast<CAnimationComponent*>(frost.GetObject()->GetComponent(COMPONENT_ANIMATED));
        ASSERT_NE(animation, nullptr);
        ASSERT_EQ(animation->GetLayerLength(0), 2000);
    }
    // The frost goes before the library that made its object, and both go before the base
    // fixture's world. From the first reset on, the frost reference and the animation pointer must
    // not be used.
    void TearDown() override {
        owned.reset();
        library.reset();
        ComponentWorldTest::TearDown();
    }

    std::unique_ptr<CGameObjectManager> library;
    std::unique_ptr<CHudFrost> owned = std::make_unique<CHudFrost>();
    // Bound to the object owned above, so the two members must stay in this order.
    CHudFrost& frost = *owned;
    CAnimationComponent* animation = nullptr;
};

// Speed is factor x clip length / time: 0.5 x 2000 / 1000 = 1. Growing stops at factor x length =
// 1000 ms. Stopping negates the speed and mirrors the time to 2000 - 1000 - 1 = 999, from where
// the time counts up again towards the clip's end.
TEST_F(HudFrostTest, HalfTheFactorShowsHalfTheClipAndStoppingPlaysItBackOut) {
    EXPECT_FALSE(frost.GetObject()->IsVisible()) << "built hidden";
    frost.SetMaxFactor(0.5f);
    frost.Start(1000);
    EXPECT_TRUE(frost.IsRunning());
    EXPECT_TRUE(frost.GetObject()->IsVisible());
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(0), 1.0f);
    frost.Update(1000);
    EXPECT_EQ(animation->GetLayerTime(0), 1000) << "half the frost after one second";
    frost.Update(500);
    EXPECT_EQ(animation->GetLayerTime(0), 1000) << "held at the factor";

    frost.Stop(1000);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(0), -1.0f);
    EXPECT_EQ(animation->GetLayerTime(0), 999) << "mirrored: the same point of the clip, counted from its end";
    // From 999 this reaches 1499, beyond the 1000 ms hold point, which applies only while the
    // frost grows. The next 600 ms pass the end of the clip, and that ends the run and hides the
    // object.
    frost.Update(500);
    EXPECT_TRUE(frost.IsRunning()) << "below the factor backwards is not held";
    frost.Update(600);
    EXPECT_FALSE(frost.IsRunning());
    EXPECT_FALSE(frost.GetObject()->IsVisible());
}

// With the factor left at 1, 500 ms give 2000 / 500 = 4, so a step of 100 ms reaches 400. Stopping
// over 1000 ms gives -2 and mirrors 400 to 1599; starting again mirrors it back, 2000 - 1599 - 1 =
// 400, so the picture does not jump at either turn.
TEST_F(HudFrostTest, SpeedsScaleTheClipByTheFactorOverTheTime) {
    frost.Start(500);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(0), 4.0f);
    frost.Update(100);
    frost.Stop(1000);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(0), -2.0f);
    EXPECT_EQ(animation->GetLayerTime(0), 2000 - 400 - 1);
    // Started again while receding: it grows from where it stands.
    frost.Start(1000);
    EXPECT_EQ(animation->GetLayerTime(0), 400);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(0), 2.0f);
}

// The checkpoint's frost record: running, F, the layer's speed and time, big-endian; a record cut short
// changes nothing.
TEST_F(HudFrostTest, TheCheckpointRecordRoundTrips) {
    frost.SetMaxFactor(0.5f);
    frost.Start(500);
    frost.Update(100);
    CDataStream saved(16);
    frost.SaveCheckpoint(saved);
    ASSERT_EQ(saved.GetSize(), 13);
    // The length is passed here and for the expected bytes because the record contains zero bytes,
    // at which a plain C string would end.
    const std::string bytes(saved.GetData(), 13);
    // 1, 0.5f, 2.0f (0.5 x 2000 / 500), 200 ms.
    EXPECT_EQ(bytes, std::string("\x01\x3F\x00\x00\x00\x40\x00\x00\x00\x00\x00\x00\xC8", 13));

    // Reset puts the frost in a state that differs from the record, so the loads below can be told
    // apart from values left over.
    frost.Reset();
    EXPECT_FALSE(frost.IsRunning());
    EXPECT_EQ(frost.GetMaxFactor(), 1.0f);
    // Nine bytes hold the running flag, the factor and the speed but not the time. The factor
    // staying at 1 shows that nothing is applied until the whole record has been read.
    CDataStream shortRecord(const_cast<char*>(bytes.data()), 9, false);
    frost.LoadCheckpoint(shortRecord);
    EXPECT_FALSE(frost.IsRunning()) << "a cut record is refused";
    EXPECT_EQ(frost.GetMaxFactor(), 1.0f);

    CDataStream record(const_cast<char*>(bytes.data()), 13, false);
    frost.LoadCheckpoint(record);
    EXPECT_TRUE(frost.IsRunning());
    EXPECT_EQ(frost.GetMaxFactor(), 0.5f);
    EXPECT_FLOAT_EQ(animation->GetLayerSpeed(0), 2.0f);
    EXPECT_EQ(animation->GetLayerTime(0), 200);
}

// Saving writes no bytes and loading consumes none, yet both report success, so the two sides stay
// in step within a larger stream. The spare byte is 1, which would read as a running flag if it
// were taken.
TEST(HudFrostRecordTest, WithoutAFrostObjectNothingIsWrittenOrRead) {
    CHud hud;
    CDataStream stream(16);
    EXPECT_TRUE(hud.SaveCheckpoint(stream));
    EXPECT_EQ(stream.GetSize(), 0);
    char byte = 1;
    CDataStream one(&byte, 1, false);
    EXPECT_TRUE(hud.LoadCheckpoint(one));
    EXPECT_EQ(one.GetPosition(), 0);
    float x = 0.0f;
    float z = 0.0f;
    // The overlay is measured against 4:3. A wider screen stretches x by the difference, 1 + 1.5 -
    // 4/3 = 1.167, and a narrower one stretches z, 1 + 4/3 - 1.25 = 1.083; the other axis stays at
    // 1.
    CHudFrost::AspectScale(1.5f, x, z);
    EXPECT_FLOAT_EQ(x, 1.5f + 1.0f - 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(z, 1.0f);
    CHudFrost::AspectScale(1.25f, x, z);
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(z, 7.0f / 3.0f - 1.25f);
}

// A reset while a flashback runs hides the picture and gives the view its controls back once.
TEST_F(HudEffectCommandTest, AResetEndsARunningFlashbackWithOnePop) {
    CLevelInterface* view = Ui().GetCurrentView();
    ASSERT_NE(view, nullptr);
    // Starting pushes one saved state on the view and ending pops it. The second reset finds no
    // flashback running and must not pop again, or it would take a state that someone else saved.
    const size_t before = view->GetSavedStateCount();
    Run("Hud_FlashbackStart(0)");
    EXPECT_EQ(view->GetSavedStateCount(), before + 1);
    level->GetUi()->ResetHud();
    EXPECT_EQ(view->GetSavedStateCount(), before);
    EXPECT_FALSE(Ui().GetHud().GetFlashback().IsShown());
    EXPECT_TRUE(Ui().GetHud().IsFlashbackStopped());
    level->GetUi()->ResetHud();
    EXPECT_EQ(view->GetSavedStateCount(), before);
}

} // namespace
