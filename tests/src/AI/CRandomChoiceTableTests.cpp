// Weighted random choices with the recency penalty.
#include "AI/CRandomChoiceTable.h"

#include "Math/GameRandom.h"

#include <gtest/gtest.h>

namespace {

// The draw RandomInt(100) gives next under the seed.
int NextDraw(uint32_t seed) {
    // Drawing uses up the seeded value, so a caller that wants the table to meet the same draw
    // must seed again before Pick.
    SetRandomSeed(seed);
    return RandomInt(100);
}

TEST(CRandomChoiceTableTest, WeightsThirtyAndTenSplitTheDrawsAtSeventyFive) {
    bool sawFirst = false;
    bool sawSecond = false;
    for (uint32_t seed = 1; seed < 400; ++seed) {
        CRandomChoiceTable table;
        table.Init(6, false);
        table.Add(4);
        table.Add(9);
        // The weights total 40 and 30 / 40 is 75 percent, so draws 0 to 74 fall to key 4 and 75 to
        // 99 to key 9.
        table.SetWeight(4, 30.0f);
        table.SetWeight(9, 10.0f);
        const int draw = NextDraw(seed);
        SetRandomSeed(seed);
        const int32_t expected = draw < 75 ? 4 : 9;
        ASSERT_EQ(table.Pick(), expected) << "draw " << draw;
        sawFirst = sawFirst || expected == 4;
        sawSecond = sawSecond || expected == 9;
    }
    // Without these two checks the loop could pass with every seed landing on the same side of the
    // split.
    EXPECT_TRUE(sawFirst);
    EXPECT_TRUE(sawSecond);
}

TEST(CRandomChoiceTableTest, NoWeightPicksNothingAndAFullTableTakesNoMoreKeys) {
    CRandomChoiceTable table;
    table.Init(6, true);
    for (int32_t key = 0; key < 7; ++key) {
        table.Add(key);
    }
    EXPECT_EQ(table.GetCount(), 6);
    table.SetWeight(6, 50.0f); // the seventh key was never added
    SetRandomSeed(7);
    // All six keys still weigh zero, so there is nothing to choose between and the result is -1.
    EXPECT_EQ(table.Pick(), -1);
    table.SetWeight(2, 0.5f);
    EXPECT_EQ(table.GetEntry(2).weight, 0.5f);
    table.ResetWeights();
    EXPECT_EQ(table.GetEntry(2).weight, 0.0f);
}

TEST(CRandomChoiceTableTest, ARecentPickWeighsAQuarterThenFourFifthsThenInFull) {
    CRandomChoiceTable table;
    table.Init(2, true);
    table.Add(0);
    table.Add(1);
    table.SetWeight(0, 100.0f);
    SetRandomSeed(3);
    ASSERT_EQ(table.Pick(), 0);
    EXPECT_EQ(table.GetEntry(0).recency, 2);
    // The penalty is applied as the weight is set, not at the pick: with recency 2, 40 is stored
    // as 40 / 4 = 10.
    table.SetWeight(0, 40.0f);
    EXPECT_FLOAT_EQ(table.GetEntry(0).weight, 10.0f);
    table.SetWeight(1, 40.0f);
    EXPECT_FLOAT_EQ(table.GetEntry(1).weight, 40.0f);
    // This clears the weights but keeps the recency, which is why key 0 is still reduced below, to
    // 40 * 0.8 = 32.
    table.ResetWeights();
    table.SetWeight(1, 100.0f);
    ASSERT_EQ(table.Pick(), 1); // one pick later
    table.SetWeight(0, 40.0f);
    EXPECT_FLOAT_EQ(table.GetEntry(0).weight, 32.0f);
    table.ResetWeights();
    table.SetWeight(1, 100.0f);
    // Key 1 is penalised too, but it is the only key with weight, so it wins whatever the draw.
    table.Pick();
    table.SetWeight(0, 40.0f);
    EXPECT_FLOAT_EQ(table.GetEntry(0).weight, 40.0f);
    table.ResetRecency();
    EXPECT_EQ(table.GetEntry(1).recency, 0);
}

TEST(CRandomChoiceTableTest, ClearFreesTheTableAndInitMakesItAgain) {
    CRandomChoiceTable table;
    table.Init(2, false);
    table.Add(5);
    table.Clear();
    EXPECT_EQ(table.GetCount(), 0);
    table.Add(6); // no room: ignored, nothing written
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.Pick(), -1);
    // Clear gave up the old capacity, so keys are accepted again only after a new Init.
    table.Init(1, false);
    table.Add(6);
    table.SetWeight(6, 1.0f);
    EXPECT_EQ(table.Pick(), 6);
}

} // namespace
