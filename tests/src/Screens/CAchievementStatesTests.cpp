// The achievement screens: what a category screen counts and lists, the counters a details screen shows per
// tier, the filling done once, and "PopState".
#include "Screens/CAchievementStates.h"

#include "Device/ScreenSize.h"
#include "Game/GameLanguages.h"
#include "IO/Network/WLan/Reachability.h"
#include "Menu/CMenuList.h"
#include "Menu/CMenuProgressBar.h"
#include "Menu/CMenuSlide.h"
#include "Objects/Records/CComponentAchievementData.h"
#include "Progress/CPlayerStats.h"
#include "tests/src/Screens/MenuCommandsFixture.h"
#include "tools/menus/MenuRowLists.h"

#include "platform/net/NetworkReachability.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Achievements 0 to 5: categories 1, 1, 1, 2, 7 and 7; tier t of each at threshold 10 t, reward 100 t + k, title
// key "K<100 + k>" (text "S<100 + k>"), description key "K200". The counters: 0 at 50 (every tier), 1 at 25, the
// others at 0; achievement 4 is unlocked.
class CAchievementStatesTest : public menucommandstest::MenuCommandsTest {
protected:
    // The network flags, definitions and counters are set before the menus load, and the lists are
    // resolved last because their widgets exist only after LoadMenus.
    void SetUp() override {
        MenuCommandsTest::SetUp();
        // The shared object is dropped before the flags are scripted, and TearDown drops it again
        // after clearing the script, so this test's flags are not carried into the next one.
        Reachability::resetSharedReachability();
        platform::net::ScriptReachabilityFlags("169.254.0.0", platform::net::kReachabilityFlagReachable |
                                                                  platform::net::kReachabilityFlagIsDirect);
        CComponentAchievementData definitions;
        for (int32_t k = 0; k < 6; ++k) {
            CContainerAchievements definition;
            definition.id = k;
            definition.values[1] = k < 3 ? 1 : (k == 3 ? 2 : 7);
            // values[1] holds the category and each tier takes the next two places: the threshold
            // at 2 * tier, the reward at 2 * tier + 1. For achievement 1, tier 3 puts 30 in
            // values[6] and 301 in values[7].
            for (int32_t tier = 1; tier <= 5; ++tier) {
                definition.values[static_cast<size_t>(2 * tier)] = 10 * tier;
                definition.values[static_cast<size_t>(2 * tier + 1)] = 100 * tier + k;
            }
            const std::string title = "K" + std::to_string(100 + k);
            definition.texts = {title.c_str(), "K200", "K300"};
            definitions.achievements.push_back(definition);
        }
        stats.SetDefinitions(&definitions);
        // The text has 70 counters, each closed by a bar: two written here and 68 zeros from the
        // loop, which is why it starts at 2. The 96 flag digits follow without separators, and the
        // 1 in fifth place, index 4, unlocks achievement 4.
        std::string text = "50|25|";
        for (int i = 2; i < 70; ++i) {
            text += "0|";
        }
        ASSERT_TRUE(stats.ParseText(text + "00001" + std::string(91, '0')));

        CMenusWriter writer;
        writer.AddScreen(kScreenId).AddWidget(CMenuText::kKind, TextWidget(CAchievementCategoryState::kCountWidget));
        writer.AddWidget(CMenuText::kKind, TextWidget(CAchievementDetailsState::kTitleWidget));
        // Widget ids are a base plus a slot from 0 to 4, so slot s stands for tier s + 1; the
        // details test reads them back by the same sum.
        for (int32_t slot = 0; slot < 5; ++slot) {
            writer.AddWidget(CMenuText::kKind, TextWidget(CAchievementDetailsState::kTierRewardWidget + slot));
            writer.AddWidget(CMenuText::kKind, TextWidget(CAchievementDetailsState::kTierCountWidget + slot));
            CTemplateMenuProgressBar bar;
            bar.id = CAchievementDetailsState::kTierBarWidget + slot;
            bar.parentId = kScreenId;
            writer.AddWidget(CMenuProgressBar::kKind, bar);
        }
        tools::AddRowList(writer, CAchievementCategoryState::kListWidget, kScreenId);
        // The last argument is the number of texts in a row: none for a separator, two for an item
        // here (title and tier) and three in the special list (title, description, reward).
        tools::AddRowTemplate(writer, CAchievementCategoryState::kSeparatorRowTemplate,
                              CAchievementCategoryState::kListWidget, 0);
        tools::AddRowTemplate(writer, CAchievementCategoryState::kItemRowTemplate,
                              CAchievementCategoryState::kListWidget, 2);
        tools::AddRowList(writer, CAchievementSpecialState::kListWidget, kScreenId);
        tools::AddRowTemplate(writer, CAchievementSpecialState::kSeparatorRowTemplate,
                              CAchievementSpecialState::kListWidget, 0);
        tools::AddRowTemplate(writer, CAchievementSpecialState::kItemRowTemplate, CAchievementSpecialState::kListWidget,
                              3);
        // The check belongs to the item template and not to the list, so each item row has its own
        // to show or hide and separator rows have none.
        tools::AddRowText(writer, CAchievementSpecialState::kCheckWidget, CAchievementSpecialState::kItemRowTemplate);
        LoadMenus(writer);
        ResolveLists();
    }
    // The lists' row templates take their columns when their screen is shown.
    void ResolveLists() {
        for (const int32_t id : {CAchievementCategoryState::kListWidget, CAchievementSpecialState::kListWidget}) {
            if (auto* list = dynamic_cast<CMenuList*>(menus->FindWidget(id))) {
                list->PostLoad();
            }
        }
    }
    CMenuList& List(int32_t id) { return Get<CMenuList>(id); }
    void TearDown() override {
        platform::net::ClearReachabilityScript();
        Reachability::resetSharedReachability();
        MenuCommandsTest::TearDown();
    }
    std::string Shown(int32_t widget) { return Get<CMenuText>(widget).GetCustomText(); }

    CPlayerStats stats;
};

TEST_F(CAchievementStatesTest, ACategoryListsItsAchievementsAndCountsTheCompleteOnes) {
    // Counter 50 reaches all five thresholds of achievement 0, 10 to 50, so it is complete;
    // counter 25 passes only 10 and 20, giving 2/5 for achievement 1. Hence one complete out of
    // three in category 1. Category 5 has no achievement and must still show "0 / 0" with an empty
    // list.
    const struct {
        int32_t category;
        std::vector<int32_t> shown;
        const char* count;
        std::vector<std::string> tiers;
    } cases[] = {{1, {0, 1, 2}, "1 / 3", {"5/5", "2/5", "0/5"}}, {2, {3}, "0 / 1", {"0/5"}}, {5, {}, "0 / 0", {}}};
    CStateStack& stack = game->GetStateStack();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        auto* screen = new CAchievementCategoryState(c.category);
        // Pushing alone must not fill the screen: the ids stay empty until the first UpdateTop, so
        // code that reads them right after a push gets nothing.
        stack.PushState(screen);
        EXPECT_TRUE(screen->GetShownAchievementIds().empty()) << "filled at the first update";
        stack.UpdateTop();
        EXPECT_EQ(screen->GetShownAchievementIds(), c.shown);
        EXPECT_EQ(Shown(CAchievementCategoryState::kCountWidget), c.count);
        // A separator and an item row per achievement: the title, then "tier/5".
        CMenuList& list = List(CAchievementCategoryState::kListWidget);
        ASSERT_EQ(list.GetRowCount(), static_cast<int32_t>(2 * c.shown.size()));
        for (size_t item = 0; item < c.shown.size(); ++item) {
            const CMenuSlide* separator = list.GetRow(static_cast<int32_t>(2 * item));
            const CMenuSlide* row = list.GetRow(static_cast<int32_t>(2 * item + 1));
            EXPECT_EQ(separator->GetTemplateId(), CAchievementCategoryState::kSeparatorRowTemplate);
            EXPECT_EQ(row->GetTemplateId(), CAchievementCategoryState::kItemRowTemplate);
            EXPECT_EQ(row->GetTextCustom(0), "S" + std::to_string(100 + c.shown[item]));
            EXPECT_EQ(row->GetTextCustom(1), c.tiers[item]);
        }
        // The selection counts from 1, so 2 asks for the second achievement shown: id 1 in
        // category 1. With fewer than two shown, as in categories 2 and 5, the answer is -1.
        Run("second = Menu_GetAchievementIdFromSelection(2)");
        EXPECT_EQ(Number("second"), c.shown.size() >= 2 ? c.shown[1] : -1);

        // Filled once: the screen keeps what it showed while it stays on top.
        Get<CMenuText>(CAchievementCategoryState::kCountWidget).SetText("changed");
        screen->OnCommand("PopState ");
        stack.UpdateTop();
        ASSERT_EQ(stack.GetTop(), screen) << "only the exact name pops";
        EXPECT_EQ(Shown(CAchievementCategoryState::kCountWidget), "changed");
        screen->OnCommand("PopState");
        stack.UpdateTop();
        EXPECT_EQ(stack.GetTop(), nullptr);
    }
}

// The special list: title, the description (its string id, the box having no size here), the first tier's
// reward, and the check widget of item k (row 1 + 2 k) shown exactly when it is unlocked.
TEST_F(CAchievementStatesTest, TheSpecialListShowsEachAwardWithItsUnlockedCheck) {
    CMenuList& list = List(CAchievementSpecialState::kListWidget);
    // A stale row is put in first. Category 7 has two achievements, hence 2 * 2 = 4 rows; a fifth
    // would mean that filling appends to the list without clearing it.
    list.AddRowFromTemplate(CAchievementSpecialState::kItemRowTemplate);
    game->GetStateStack().PushState(new CAchievementSpecialState(7));
    game->GetStateStack().UpdateTop();
    ASSERT_EQ(list.GetRowCount(), 4) << "the rows of before went";
    const struct {
        int32_t achievement;
        bool unlocked;
    } items[] = {{4, true}, {5, false}};
    for (int32_t item = 0; item < 2; ++item) {
        SCOPED_TRACE(item);
        const int32_t rowIndex = 1 + 2 * item;
        const CMenuSlide* row = list.GetRow(rowIndex);
        EXPECT_EQ(row->GetTextCustom(0), "S" + std::to_string(100 + items[item].achievement));
        EXPECT_EQ(row->GetTextStringId(1), 200);
        // The reward of tier 1 is 100 * 1 + k, so achievement 4 shows 104 and achievement 5 shows
        // 105, the same digits as in their titles but without the S.
        EXPECT_EQ(row->GetTextCustom(2), std::to_string(100 + items[item].achievement));
        IMenuObject* check = list.FindRowWidget(rowIndex, CAchievementSpecialState::kCheckWidget);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->IsVisible(), items[item].unlocked);
        EXPECT_EQ(list.FindRowWidget(rowIndex - 1, CAchievementSpecialState::kCheckWidget), nullptr)
            << "separators have none";
    }
}

TEST_F(CAchievementStatesTest, TheDetailsShowEachTiersRewardAndTheCounterUpToItsThreshold) {
    game->GetStateStack().PushState(new CAchievementDetailsState(1));
    game->GetStateStack().UpdateTop();
    EXPECT_EQ(Shown(CAchievementDetailsState::kTitleWidget), "S101");
    // The counter is cut to each tier's threshold: 25 against 10 shows "10 / 10", while against 30
    // it stays 25.
    const char* counts[] = {"10 / 10", "20 / 20", "25 / 30", "25 / 40", "25 / 50"};
    for (int32_t slot = 0; slot < 5; ++slot) {
        EXPECT_EQ(Shown(CAchievementDetailsState::kTierCountWidget + slot), counts[slot]) << slot;
        EXPECT_EQ(Shown(CAchievementDetailsState::kTierRewardWidget + slot), std::to_string(100 * (slot + 1) + 1));
        // Tiers 1 and 2 are reached with the counter past their thresholds: full bars.
        const float progress[] = {1.0f, 1.0f, 25.0f / 30.0f, 25.0f / 40.0f, 0.5f};
        EXPECT_FLOAT_EQ(Get<CMenuProgressBar>(CAchievementDetailsState::kTierBarWidget + slot).GetProgress(),
                        progress[slot]);
    }
}

// A small screen in Korean has no room for the title line: the subtitle line carries both.
TEST_F(CAchievementStatesTest, OnASmallKoreanScreenTheSubtitleLineCarriesTheTitle) {
    CMenusWriter writer;
    writer.AddScreen(kScreenId).AddWidget(CMenuText::kKind, TextWidget(CAchievementDetailsState::kTitleWidget));
    writer.AddWidget(CMenuText::kKind, TextWidget(CAchievementDetailsState::kSubtitleWidget));
    LoadMenus(writer);
    // ScreenHeight is a global that the TearDown above does not restore itself, so it is saved
    // here and put back at the end. The checks in the loop are EXPECT ones, which go on after a
    // failure, so the restore is still reached.
    const int32_t screenHeight = ScreenHeight;
    // Both conditions are needed: each of the last two cases changes just one of them, the height
    // to 640 or the language to 0, and the title line keeps its text. When the title moves, its
    // own line gets a single space and not an empty text.
    const struct {
        int32_t height;
        int32_t language;
        const char* title;
        const char* subtitle;
    } cases[] = {
        {320, kLanguageKorean, " ", "S101## S14"},
        {640, kLanguageKorean, "S101", "S14"},
        {320, 0, "S101", "S14"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.language);
        ScreenHeight = c.height;
        game->SetLanguage(c.language);
        game->GetStateStack().PushState(new CAchievementDetailsState(1));
        game->GetStateStack().UpdateTop();
        EXPECT_EQ(Shown(CAchievementDetailsState::kTitleWidget), c.title);
        EXPECT_EQ(Shown(CAchievementDetailsState::kSubtitleWidget), c.subtitle);
        game->GetStateStack().PopState();
    }
    ScreenHeight = screenHeight;
    game->SetLanguage(0);
}

TEST(CAchievementDetailsBar, AReachedTierIsFullAndTheOthersShowTheCountersShare) {
    // A reached tier gives 1 whatever the quotient: 70 / 20 would be 3.5. For the others 15 / 30
    // gives 0.5, and a threshold of 0 or -1 gives an empty bar, with no division by zero and no
    // negative share.
    const struct {
        int32_t tierReached;
        int32_t tier;
        uint32_t counter;
        int32_t threshold;
        float progress;
    } cases[] = {
        {2, 2, 70, 20, 1.0f}, // reached, even with the counter past the threshold
        {2, 3, 15, 30, 0.5f}, {0, 1, 0, 10, 0.0f}, {0, 1, 5, 0, 0.0f}, // no threshold to measure against
        {0, 1, 5, -1, 0.0f},                                           // an achievement without definition
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(CAchievementDetailsState::TierProgress(c.tierReached, c.tier, c.counter, c.threshold),
                        c.progress)
            << c.tier << " " << c.counter << "/" << c.threshold;
    }
}

} // namespace
