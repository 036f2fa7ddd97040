// The sweep selectors: sweeps change the item (wrapping), released sweeps slide back or carry on, taps reach the
// owner, and a selection outside the list shows and reports nothing.
#include "HUD/CFont.h"
#include "HUD/CHudSweepSelector.h"
#include "HUD/CSweepSelector.h"
#include "HudTestSupport.h"
#include "Objects/CGameObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A font noting the texts drawn.
class ItemTextFont : public CFont {
public:
    uint32_t DrawStringScrolling(const vantor::core::stringc& text, int x, int /*y*/, int /*anchor*/,
                                 int64_t /*timeMs*/, int /*left*/, int /*right*/, int /*alpha*/, int /*first*/,
                                 int /*end*/, const char* /*caret*/) override {
        drawn.push_back({text.c_str(), x});
        return 0;
    }
    struct SDrawn {
        std::string text;
        int x;
    };
    std::vector<SDrawn> drawn;
};

// A selector whose frames take 16 ms.
class SteadySelector : public CSweepSelector {
public:
    using CSweepSelector::CSweepSelector;
    int32_t GetFrameTime() const override { return 16; }
};

class SweepSelectorTest : public ::testing::Test {
protected:
    // Background frame 0 is 100 x 40, frame 1 120 x 40; item frames 2, 3 and 4 are 10 x 10.
    SweepSelectorTest() : sheet({{100, 40}, {120, 40}, {10, 10}, {10, 10}, {10, 10}}) {}

    // Selects the first of three items (ids 0, 1, 2) and notes the changes and taps.
    void Fill(CSweepSelector& selector, int32_t count = 3) {
        for (int32_t item = 0; item < count; ++item) {
            selector.AddItem(&sheet, 2 + item, 2 + item, -1, -1, nullptr, -1);
        }
        selector.SelectById(0);
        selector.onChange = [this](CSweepSelector&, int32_t id) { changes.push_back(id); };
        selector.onTap = [this](CSweepSelector&) { ++taps; };
    }
    // Presses at the touch rectangle's left edge (right edge for a drag to the left) and drags by dx, one Update
    // after each.
    static void PressAndDrag(CSweepSelector& selector, int32_t dx) {
        const CTouchZone::Rect& rect = selector.GetTouchRect();
        const CTouchZone::Point start{dx < 0 ? rect.x1 : rect.x0, static_cast<int16_t>(rect.y0 + 5)};
        selector.OnTouchBegan(start, &kFinger);
        selector.Update();
        selector.OnTouchMoved(CTouchZone::Point{static_cast<int16_t>(start.x + dx), start.y}, &kFinger);
        selector.Update();
    }
    static void Release(CSweepSelector& selector) {
        const CTouchZone::Point at{selector.GetTouchRect().x0, static_cast<int16_t>(selector.GetTouchRect().y0 + 5)};
        selector.OnTouchEnded(at, &kFinger);
    }
    // The offsets of the next frames.
    static std::vector<int32_t> Offsets(CSweepSelector& selector, int frames) {
        std::vector<int32_t> offsets;
        for (int frame = 0; frame < frames; ++frame) {
            selector.Update();
            offsets.push_back(selector.GetSweepOffset());
        }
        return offsets;
    }

    static inline const int kFinger = 0;
    ScreenSizeScope screen{480, 320};
    LevelTextHost texts;
    RecordingSprite sheet;
    std::vector<int32_t> changes;
    int taps = 0;
};

// W 100, threshold 25, 16 ms frames: a release at 20 slides back (20 -> 10 -> 0) and taps; one at 30 carries on
// (39, 48 ...) and brings in the previous item, wrapping to the last, once it passes 100. A release at -30 runs
// the other way to the next item.
TEST_F(SweepSelectorTest, ReleasedSweepsSlideBackBelowTheThresholdAndCarryOnAboveIt) {
    SteadySelector selector(100, 100, &sheet, 0, 0, 0);
    Fill(selector);
    ASSERT_EQ(selector.GetThreshold(), 25);

    PressAndDrag(selector, 20);
    EXPECT_EQ(selector.GetSweepOffset(), 20);
    Release(selector);
    EXPECT_EQ(Offsets(selector, 2), (std::vector<int32_t>{10, 0}));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(changes.empty());

    PressAndDrag(selector, 30);
    Release(selector);
    EXPECT_EQ(Offsets(selector, 8), (std::vector<int32_t>{39, 48, 57, 66, 75, 84, 93, 0}));
    EXPECT_EQ(changes, (std::vector<int32_t>{2}));
    EXPECT_EQ(selector.GetSelectedId(), 2);
    EXPECT_EQ(taps, 1);

    PressAndDrag(selector, -30);
    Release(selector);
    Offsets(selector, 8);
    EXPECT_EQ(changes, (std::vector<int32_t>{2, 0}));
    EXPECT_EQ(taps, 1);
}

// A drag past the item area switches at once and ends the press: lifting the finger then is no tap. With one item
// nothing moves and a tap still reaches the owner; with sweeping off nothing moves either.
TEST_F(SweepSelectorTest, AWholeSweepSwitchesAtOnceAndOneItemOnlyTaps) {
    SteadySelector selector(100, 100, &sheet, 1, 1, 0);
    selector.leftMargin = 10;
    selector.rightMargin = 10;
    Fill(selector);
    PressAndDrag(selector, 101);
    EXPECT_EQ(changes, (std::vector<int32_t>{2}));
    EXPECT_FALSE(selector.IsPressed());
    EXPECT_EQ(selector.GetSweepOffset(), 0);
    Release(selector);
    selector.Update();
    EXPECT_EQ(taps, 0);

    SteadySelector single(100, 200, &sheet, 0, 0, 0);
    Fill(single, 1);
    PressAndDrag(single, 60);
    EXPECT_EQ(single.GetSweepOffset(), 0);
    EXPECT_EQ(single.GetDrag().x, 0);
    Release(single);
    single.Update();
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(changes.size() == 1);

    SteadySelector still(100, 300, &sheet, 0, 0, 0);
    Fill(still);
    still.SetSweepEnabled(false);
    PressAndDrag(still, 60);
    EXPECT_EQ(still.GetSweepOffset(), 0);
}

// Items added with id -1 take their index; an unknown id selects the first item; a selection outside the list
// (after Clear, or selecting in an empty list) reports -1 and paints only the background.
TEST_F(SweepSelectorTest, SelectionsOutsideTheListShowAndReportNothing) {
    const RecordingSprite::PaintScope scope;
    SteadySelector selector(100, 100, &sheet, 0, 0, 0);
    Fill(selector);
    for (int32_t index = 0; index < 3; ++index) {
        EXPECT_EQ(selector.GetItem(index).id, index);
    }
    selector.SelectById(2);
    EXPECT_EQ(selector.GetSelectedId(), 2);
    selector.SelectById(7);
    EXPECT_EQ(selector.GetSelectedId(), 0);

    selector.SelectById(2);
    selector.Clear();
    sheet.ClearPaints();
    selector.Paint(255);
    ASSERT_EQ(sheet.Paints().size(), 1u);
    EXPECT_EQ(sheet.Paints()[0].frame, 0);
    EXPECT_EQ(selector.GetSelectedId(), -1);

    selector.SelectById(5);
    EXPECT_EQ(selector.GetSelectedId(), -1);
    selector.SetItemAlternate(0, true); // ignored: nothing to mark
}

// While dragged, the selected item follows the finger and its neighbour comes in from the side it leaves;
// numbered item texts are filled through the checked formatter.
TEST_F(SweepSelectorTest, TheDraggedItemAndItsNeighbourArePaintedWithTheirTexts) {
    const RecordingSprite::PaintScope scope;
    texts.texts[{ILevelHost::kMainTextTable, 40}] = "x%d";
    texts.texts[{ILevelHost::kMainTextTable, 41}] = "%n%s";
    ItemTextFont font;
    SteadySelector selector(100, 100, &sheet, 0, 0, 0);
    selector.AddItem(&sheet, 2, 3, -1, 40, &font, 5);
    selector.AddItem(&sheet, 4, 4, -1, 41, &font, 6);
    selector.SetItemAlternate(0, true);
    selector.SelectById(0);
    PressAndDrag(selector, 20);
    sheet.ClearPaints();
    selector.Paint(255);
    const std::vector<RecordingSprite::SPaint> paints = sheet.Paints();
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[1].frame, 3); // the current item's alternate look
    EXPECT_EQ(paints[1].x, 120);
    EXPECT_EQ(paints[2].frame, 4); // the previous item, wrapping, a whole width to the left
    EXPECT_EQ(paints[2].x, 20);
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].text, "x5");
    EXPECT_EQ(font.drawn[1].text, "%n%s");
}

// A HUD selector over a 100 x 40 rectangle whose frames take 50 ms, holding the keys 10, 11 and 12.
class SteadyHudSelector : public CHudSweepSelector {
public:
    SteadyHudSelector() : CHudSweepSelector(0) {
        SetTouchRect(Rect{0, 0, 100, 40});
        Bind(nullptr, nullptr, 0, 0, -1);
        for (int32_t key = 10; key <= 12; ++key) {
            AddItem(nullptr, 0, key);
        }
        SelectByKey(10);
    }
    int32_t GetFrameTime() const override { return 50; }
};

const int kHudFinger = 0;

// A finger held 500 ms without sweeping is one long press per press, and lifting it then is no tap; a short press
// is a tap.
TEST(HudSweepSelector, AHeldFingerIsOneLongPressAndNoTap) {
    ScreenSizeScope screen{480, 320};
    SteadyHudSelector selector;
    int taps = 0;
    int longPresses = 0;
    selector.onTap = [&taps](CHudSweepSelector&) { ++taps; };
    selector.onLongPress = [&longPresses](CHudSweepSelector&) { ++longPresses; };
    selector.OnTouchBegan(CTouchZone::Point{50, 20}, &kHudFinger);
    for (int frame = 0; frame < 30; ++frame) {
        selector.Process(true);
    }
    EXPECT_EQ(longPresses, 1);
    EXPECT_TRUE(selector.IsExclusive());
    selector.OnTouchEnded(CTouchZone::Point{50, 20}, &kHudFinger);
    selector.Process(true);
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(selector.IsExclusive());

    selector.OnTouchBegan(CTouchZone::Point{50, 20}, &kHudFinger);
    selector.Process(true);
    selector.OnTouchEnded(CTouchZone::Point{50, 20}, &kHudFinger);
    selector.Process(true);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(longPresses, 1);
}

// A mostly vertical drag never sweeps, nor does any drag while sweeping is not allowed; a finger that sweeps the
// whole width and slips off leaves the sweep to carry on to the previous key, wrapping to the last.
TEST(HudSweepSelector, OnlySidewaysDragsSweep) {
    ScreenSizeScope screen{480, 320};
    SteadyHudSelector selector;
    std::vector<int32_t> keys;
    selector.onChange = [&keys](CHudSweepSelector&, int32_t key) { keys.push_back(key); };
    selector.OnTouchBegan(CTouchZone::Point{0, 0}, &kHudFinger);
    selector.OnTouchMoved(CTouchZone::Point{30, 35}, &kHudFinger);
    selector.Process(true);
    EXPECT_EQ(selector.GetSweepOffset(), 0);
    selector.OnTouchMoved(CTouchZone::Point{40, 5}, &kHudFinger);
    selector.Process(false);
    EXPECT_EQ(selector.GetSweepOffset(), 0);
    selector.OnTouchMoved(CTouchZone::Point{40, 5}, &kHudFinger);
    selector.Process(true);
    EXPECT_EQ(selector.GetSweepOffset(), 40);
    EXPECT_TRUE(keys.empty());

    selector.Reset();
    selector.OnTouchBegan(CTouchZone::Point{0, 0}, &kHudFinger);
    selector.OnTouchMoved(CTouchZone::Point{100, 0}, &kHudFinger);
    selector.Process(true);
    selector.OnTouchMoved(CTouchZone::Point{101, 0}, &kHudFinger); // past the rectangle: a silent release
    selector.Process(true);
    EXPECT_FALSE(selector.IsPressed());
    EXPECT_EQ(keys, (std::vector<int32_t>{12}));
    EXPECT_EQ(selector.GetSelectedKey(), 12);
    selector.Clear();
    EXPECT_EQ(selector.GetSelectedKey(), -1);
}

// The highlight rises to full over 250 ms of holding, stays 1000 ms after the release, then falls over 250 ms.
TEST(HudSweepSelector, TheHighlightRisesHoldsAndFalls) {
    ScreenSizeScope screen{480, 320};
    SteadyHudSelector selector;
    CGameObject icon{1};
    selector.SetIconObject(&icon);
    selector.OnTouchBegan(CTouchZone::Point{50, 20}, &kHudFinger);
    std::vector<int32_t> levels;
    const auto run = [&selector, &levels](int frames) {
        levels.clear();
        for (int frame = 0; frame < frames; ++frame) {
            selector.Process(true);
            levels.push_back(selector.GetHighlightLevel());
        }
    };
    run(6);
    EXPECT_EQ(levels, (std::vector<int32_t>{50, 100, 150, 200, 250, 250}));
    EXPECT_FLOAT_EQ(selector.expansion, 1.0f);
    selector.OnTouchEnded(CTouchZone::Point{50, 20}, &kHudFinger);
    run(20);
    EXPECT_EQ(levels, std::vector<int32_t>(20, 250));
    run(6);
    EXPECT_EQ(levels, (std::vector<int32_t>{200, 150, 100, 50, 0, 0}));
    EXPECT_FLOAT_EQ(selector.expansion, 0.0f);
}

} // namespace
