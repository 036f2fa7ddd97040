// The item drum: a drag past two fifths of its width picks the neighbour and snaps to rest; released inside a
// tenth it springs back; a swing from rest reaches the next item; a tap without a change calls onTap once;
// items fade and shrink towards a quarter turn.
#include "Menu/CCircularSweep.h"

#include "HUD/CSprite.h"
#include "tests/src/HUD/HudTestSupport.h"
#include "tools/bsprite/SpriteSheetWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Frames take 10 ms.
class SteadySweep : public CCircularSweep {
public:
    using CCircularSweep::CCircularSweep;
    int32_t GetFrameTime() const override { return 10; }
};

class CircularSweepTest : public ::testing::Test {
protected:
    // A background frame 100 pixels wide: drum width 100, step 40, zone 10.
    void SetUp() override {
        tools::SpriteSheet source;
        source.images = {"a.png"};
        source.modules = {{0, 0, 100, 20}};
        source.AddFrame({{0, 0, 0, 0}});
        bytes = tools::WriteSpriteSheet(source);
        ASSERT_TRUE(sheet.Load(ReadBytes(bytes).get()));
    }

    // A drum of that many items, keys 10, 11, ..., the first selected, noting the keys it reports.
    std::unique_ptr<SteadySweep> MakeSweep(int items) {
        auto sweep = std::make_unique<SteadySweep>(0, 0, &sheet, 0, 0, 0);
        for (int i = 0; i < items; ++i) {
            sweep->AddItem(nullptr, 0, 0, 10 + i, -1, nullptr, -1, -1);
        }
        sweep->SelectKey(10);
        sweep->onItemChanged = [this](CCircularSweep&, int32_t key) { changes.push_back(key); };
        sweep->onTap = [this](CCircularSweep&) { ++taps; };
        return sweep;
    }

    // A finger pressed at the drum's middle, moved by dx, one update, then lifted there.
    static void Drag(CCircularSweep& sweep, int dx, bool lift = true) {
        const int tag = 0;
        sweep.OnTouchBegan({50, 10}, &tag);
        sweep.OnTouchMoved({static_cast<int16_t>(50 + dx), 10}, &tag);
        sweep.Update();
        if (lift) {
            sweep.OnTouchEnded({static_cast<int16_t>(50 + dx), 10}, &tag);
        }
    }

    // The controls' clip rectangle is the screen.
    ScreenSizeScope screen{480, 320};
    std::string bytes;
    CSprite sheet;
    std::vector<int32_t> changes;
    int taps = 0;
};

TEST_F(CircularSweepTest, ADragPastTwoFifthsPicksTheNeighbourAndWrapsAtBothEnds) {
    auto sweep = MakeSweep(3);
    ASSERT_EQ(sweep->GetDrumWidth(), 100);
    ASSERT_EQ(sweep->GetStep(), 40);
    ASSERT_EQ(sweep->GetZone(), 10);
    const struct {
        int dx;
        int32_t key;
    } cases[] = {
        {-41, 11},            // left: the next item
        {-41, 12}, {-41, 10}, // wraps to the first
        {41, 12},             // right: the previous, wrapping to the last
        {-40, 12},            // exactly two fifths is not past it
    };
    for (const auto& entry : cases) {
        Drag(*sweep, entry.dx);
        EXPECT_EQ(sweep->GetSelectedKey(), entry.key) << entry.dx;
        sweep->Reset();
    }
    EXPECT_EQ(changes, (std::vector<int32_t>{11, 12, 10, 12}));
    EXPECT_EQ(taps, 0) << "a drag that moved the selection is no tap";
}

TEST_F(CircularSweepTest, ReleasedInsideTheZoneItSpringsBackOutsideItRunsOn) {
    auto sweep = MakeSweep(3);
    Drag(*sweep, -9);
    EXPECT_EQ(sweep->GetOffset(), -9);
    sweep->Update(); // 6 pixels a frame towards rest
    EXPECT_EQ(sweep->GetOffset(), -3);
    sweep->Update();
    EXPECT_EQ(sweep->GetOffset(), 0);
    EXPECT_TRUE(changes.empty());

    Drag(*sweep, 12);
    for (int frame = 0; frame < 10 && changes.empty(); ++frame) {
        sweep->Update();
    }
    EXPECT_EQ(changes, (std::vector<int32_t>{12}));
    EXPECT_EQ(sweep->GetOffset(), 0);
}

TEST_F(CircularSweepTest, ASwingFromRestReachesTheNextItemAndOneWhileMovingDoesNothing) {
    auto sweep = MakeSweep(2);
    sweep->Swing(true);
    EXPECT_EQ(sweep->GetOffset(), -10);
    sweep->Update();
    const int32_t moving = sweep->GetOffset();
    sweep->Swing(false);
    EXPECT_EQ(sweep->GetOffset(), moving);
    for (int frame = 0; frame < 10 && changes.empty(); ++frame) {
        sweep->Update();
    }
    EXPECT_EQ(changes, (std::vector<int32_t>{11}));
}

TEST_F(CircularSweepTest, AnUntouchedTapCallsOnTapOnce) {
    auto sweep = MakeSweep(3);
    Drag(*sweep, 0);
    sweep->Update();
    sweep->Update();
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(changes.empty());
}

TEST_F(CircularSweepTest, KeysOfAnEmptiedOrUnknownListFallBackSafely) {
    auto sweep = MakeSweep(3);
    sweep->SelectKey(99);
    EXPECT_EQ(sweep->GetSelectedKey(), 10) << "an unknown key selects the first item";
    sweep->SelectKey(12);
    sweep->RemoveAllItems();
    EXPECT_EQ(sweep->GetSelectedKey(), -1);
    EXPECT_EQ(sweep->GetCurrent(), -1) << "the stale selection is cleared";
    sweep->Paint(255); // an empty drum draws only its background
}

TEST_F(CircularSweepTest, AnItemAtAQuarterTurnFadesToAFifthAndShrinksTo0Point4) {
    auto sweep = MakeSweep(3);
    const float quarter = sweep->GetRadius() * std::numbers::pi_v<float> / 2;
    EXPECT_NEAR(sweep->ItemAlphaFactor(quarter), 0.2f, 1e-5f);
    EXPECT_NEAR(sweep->ItemScale(-quarter), 0.4f, 1e-5f);
    EXPECT_NEAR(sweep->ItemAlphaFactor(0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(sweep->ItemScale(0.0f), 1.0f, 1e-6f);
}

} // namespace
