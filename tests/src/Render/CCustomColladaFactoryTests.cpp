// The LOD parameters the game's collada factory shares with every LOD node.
#include "Render/CCustomColladaFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();

std::vector<float> DefaultTable(const CCustomColladaFactory& factory) {
    return {factory.GetDefaultDistanceTable(), factory.GetDefaultDistanceTable() + kLodTableSize};
}

// Before any level the multiplier is 1 (LOD scenes of menus keep their levels) and the table holds no bound;
// afterwards the multiplier is the ratio squared.
TEST(CustomColladaFactory, StartsWithMultiplierOneAndAnOpenTable) {
    CCustomColladaFactory factory;
    EXPECT_EQ(factory.GetDistanceMultiplier(), 1.0f);
    EXPECT_EQ(factory.GetLodHysteresis(), 0.0f);
    std::vector<float> open(kLodTableSize, kLargest);
    open[0] = 0.0f;
    EXPECT_EQ(DefaultTable(factory), open);
    EXPECT_TRUE(factory.GetSceneFlag());
    EXPECT_FALSE(factory.GetSkinFlag());
    factory.SetDistanceMultiplier(1.5f);
    EXPECT_EQ(factory.GetDistanceMultiplier(), 2.25f);
}

// One level's distance writes only that level's two bounds (level 9 only its upper bound, entry 19); a margin
// wider than the distance puts the lower bound at 0 rather than mirroring it.
TEST(CustomColladaFactory, SetLodDistanceWritesOnlyThatLevelsBounds) {
    CCustomColladaFactory factory;
    factory.SetLodHysteresis(1.0f);
    std::vector<float> expected = DefaultTable(factory);
    factory.SetLodDistance(9, 4.0f);
    expected[19] = 25.0f;
    EXPECT_EQ(DefaultTable(factory), expected);
    factory.SetLodDistance(2, 4.0f);
    expected[3] = 9.0f;
    expected[12] = 25.0f;
    EXPECT_EQ(DefaultTable(factory), expected);
    factory.SetLodDistance(10, 4.0f);
    EXPECT_EQ(DefaultTable(factory), expected);

    factory.SetLodHysteresis(5.0f);
    EXPECT_EQ(factory.GetDefaultDistanceTable()[3], 0.0f);
    EXPECT_EQ(factory.GetDefaultDistanceTable()[12], 81.0f);
}

// The ten distances and the margin rebuild the whole table, not made monotonic.
TEST(CustomColladaFactory, SetLodParametersRebuildsTheTable) {
    CCustomColladaFactory factory;
    const float distances[kLodLevelCount] = {10, 5, 30, 40, 50, 60, 70, 80, 90, 100};
    factory.SetLodParameters(2.0f, distances);
    const float* table = factory.GetDefaultDistanceTable();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[1], 64.0f);
    EXPECT_EQ(table[2], 9.0f);
    EXPECT_EQ(table[10], 144.0f);
    EXPECT_EQ(table[11], 49.0f);
    EXPECT_EQ(table[19], 102.0f * 102.0f);
}

} // namespace
