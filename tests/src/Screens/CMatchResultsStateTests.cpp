// The results screen's unlocks: the panel comes with a list that is not empty, takes the frames until the last
// unlock is confirmed, and goes.
#include "Screens/CMatchResultsState.h"

#include "HUD/CButtonSpr.h"
#include "HUD/CUnlockPanel.h"

#include "tests/src/HUD/HudTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kFinger = 0;

// Nothing is cached on construction: each test calls CacheSheets() itself, so a screen can also be
// entered while the sheets are absent.
class CMatchResultsStateTest : public ::testing::Test {
protected:
    void CacheSheets() {
        // The sheet is sized by its highest frame used, so index kLayoutBBackground itself needs
        // one entry more than its value.
        CacheNew<RecordingSprite>(
            sprites, CUnlockPanel::kPanelSheet,
            std::vector<std::pair<int32_t, int32_t>>(CUnlockPanel::kLayoutBBackground + 1, {20, 20}));
        CacheNew<RecordingSprite>(sprites, CUnlockPanel::kIconSheet,
                                  std::vector<std::pair<int32_t, int32_t>>(22, {16, 16}));
        CacheNew<RecordingFont>(sprites, "font_sm");
    }
    // A tap on the panel's button, then the screen's frame.
    static void ConfirmAndUpdate(CMatchResultsState& results) {
        // The button is fetched again on every call because the panel can change or go after a
        // confirmation. The panel is not checked for null here, so call this only while one is up.
        CButtonSpr* button = results.GetUnlockPanel()->GetCurrentButton();
        const CButton::Rect& rect = button->GetTouchRect();
        const CButton::Point centre{static_cast<int16_t>((rect.x0 + rect.x1) / 2),
                                    static_cast<int16_t>((rect.y0 + rect.y1) / 2)};
        // Both calls pass the same address, which makes them the beginning and end of one touch.
        button->OnTouchBegan(centre, &kFinger);
        button->OnTouchEnded(centre, &kFinger);
        results.Update();
    }

    ScreenSizeScope screen{960, 640};
    LevelTextHost host;
    CSpriteManager sprites;
};

TEST_F(CMatchResultsStateTest, ThePanelShowsEachUnlockAndGoesAfterTheLast) {
    CacheSheets();
    CMatchResultsState results({{UnlockableItem::KIND_PERK, 0}, {UnlockableItem::KIND_ITEM, 0}});
    results.Enter();
    ASSERT_NE(results.GetUnlockPanel(), nullptr);
    results.Update();
    results.Update();
    EXPECT_EQ(results.GetUnlocks().size(), 2u) << "untouched frames confirm nothing";
    ConfirmAndUpdate(results);
    ASSERT_NE(results.GetUnlockPanel(), nullptr);
    EXPECT_EQ(results.GetUnlocks().size(), 1u);
    ConfirmAndUpdate(results);
    EXPECT_EQ(results.GetUnlockPanel(), nullptr);
    EXPECT_TRUE(results.GetUnlocks().empty());
    // With the panel gone, a further frame and a paint must still run without it.
    results.Update();
    results.Paint();
}

TEST_F(CMatchResultsStateTest, ThreeUnlocksKeepTheButtonsOffUntilTheThirdConfirmation) {
    CacheSheets();
    CMatchResultsState results(
        {{UnlockableItem::KIND_PERK, 0}, {UnlockableItem::KIND_ITEM, 0}, {UnlockableItem::KIND_PERK, 0}});
    results.Enter();
    ASSERT_NE(results.GetContinueButton(), nullptr);
    // The button is checked before each tap: off with 0, 1 and 2 unlocks confirmed, on only after
    // the third.
    for (int confirmed = 0; confirmed < 3; ++confirmed) {
        EXPECT_FALSE(results.GetContinueButton()->IsEnabled()) << confirmed;
        ConfirmAndUpdate(results);
    }
    EXPECT_EQ(results.GetUnlockPanel(), nullptr);
    EXPECT_TRUE(results.GetContinueButton()->IsEnabled());
}

TEST_F(CMatchResultsStateTest, NoUnlocksOrNoSheetsShowNoPanel) {
    CMatchResultsState unlocked({{UnlockableItem::KIND_PERK, 0}});
    unlocked.Enter();
    EXPECT_EQ(unlocked.GetUnlockPanel(), nullptr) << "the sheets are not loaded";
    unlocked.Update();
    unlocked.Paint();
    CacheSheets();
    // The sheets are loaded by now, so only the empty list can be what keeps the panel away.
    CMatchResultsState nothing;
    nothing.Enter();
    EXPECT_EQ(nothing.GetUnlockPanel(), nullptr);
}

} // namespace
