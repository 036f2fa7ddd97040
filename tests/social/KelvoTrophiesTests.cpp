#include "social/KelvoBridge.h"
#include "social/TrophyList.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kelvo::ParseTrophyList;
using kelvo::TrophyAwards;

class KelvoTrophiesTest : public ::testing::Test {
protected:
    void SetUp() override { platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string()); }
    void TearDown() override { platform::app::NSBundle::setSandboxDirectory(""); }
    KelvoBridge& Bridge() { return KelvoStateKELVO::Obtain(); }

    // A trophy record as the game writes it: header, account (little-endian), flags.
    std::string Record(int32_t account, std::initializer_list<int> earned) const {
        std::string record(1024, '\0');
        record.replace(0, 15, "_Trophy_Header_");
        const auto bits = static_cast<uint32_t>(account);
        for (int i = 0; i < 4; ++i) {
            record[15 + i] = static_cast<char>(bits >> (8 * i) & 0xFF);
        }
        for (int trophy : earned) {
            record[19 + trophy] = 1;
        }
        return record;
    }

    tests::TempSandbox sandbox;
};

TEST(TrophyList, RecordsSplitOnBarsAndTheirFieldsOnCarets) {
    const auto list = ParseTrophyList("7^Sharpshooter^Ten heads^10^pic7.png|9^Medic^Heal^20^pic9.png");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, 7);
    EXPECT_EQ(list[0].name, "Sharpshooter");
    EXPECT_EQ(list[0].description, "Ten heads");
    EXPECT_EQ(list[0].points, 10);
    EXPECT_EQ(list[0].picture, "pic7.png");
    EXPECT_EQ(list[1].id, 9);
    EXPECT_EQ(list[1].points, 20);

    EXPECT_TRUE(ParseTrophyList("").empty());
    // The count follows the separators; a record short of fields keeps zeros and empty texts.
    const auto sparse = ParseTrophyList("3|");
    ASSERT_EQ(sparse.size(), 2u);
    EXPECT_EQ(sparse[0].id, 3);
    EXPECT_EQ(sparse[0].points, 0);
    EXPECT_EQ(sparse[1].id, 0);
    // Texts stop at 127 characters, records at 255, numbers beyond the int range are clamped.
    const auto bounded = ParseTrophyList("99999999999999^" + std::string(300, 'n'));
    ASSERT_EQ(bounded.size(), 1u);
    EXPECT_EQ(bounded[0].id, 2147483647);
    EXPECT_EQ(bounded[0].name, std::string(127, 'n'));
}

TEST(TrophyList, AwardsFollowTheFlagsInListOrderUpToTheFlagCount) {
    const auto list = ParseTrophyList("7^a^b^10^c|9^a^b^20^c");
    const uint8_t onlySecond[2] = {0, 1};
    TrophyAwards awards = kelvo::SelectTrophyAwards(list, onlySecond, 2);
    EXPECT_EQ(awards.ids, std::vector<int32_t>{9});
    EXPECT_EQ(awards.points, 20);
    // A list longer than the flags compares only as many entries as there are flags.
    const uint8_t first[1] = {1};
    awards = kelvo::SelectTrophyAwards(list, first, 1);
    EXPECT_EQ(awards.ids, std::vector<int32_t>{7});
    EXPECT_TRUE(kelvo::SelectTrophyAwards(list, nullptr, 0).ids.empty());
}

// The check of the bridge: ids 7 and 9, points 10 and 20, flag 1 set: id 9 alone, 20 points.
TEST_F(KelvoTrophiesTest, TheBoundAccountAwardsItsEarnedTrophiesFromTheList) {
    ASSERT_TRUE(Bridge().NotifyTrophy(1));
    ASSERT_TRUE(Bridge().BindTrophyAccount(4711));
    TrophyAwards awards;
    EXPECT_EQ(Bridge().UploadTrophyData(ParseTrophyList("7^a^b^10^c|9^a^b^20^c"), 4711, awards), 20);
    EXPECT_EQ(awards.ids, std::vector<int32_t>{9});
    // Nothing earned among the listed trophies: no awards.
    EXPECT_EQ(Bridge().UploadTrophyData(ParseTrophyList("7^a^b^10^c"), 4711, awards), -1);
    EXPECT_TRUE(awards.ids.empty());
}

TEST_F(KelvoTrophiesTest, ARecordOfAnotherAccountAwardsNothingUntilReboundWithItsFlagsKept) {
    sandbox.Write("Documents/trophy.sav", Record(1000, {0, 1004}));
    const auto list = ParseTrophyList("7^a^b^10^c|9^a^b^20^c");
    TrophyAwards awards;
    EXPECT_EQ(Bridge().UploadTrophyData(list, 2000, awards), -1);
    EXPECT_TRUE(awards.ids.empty());
    std::vector<uint8_t> flags;
    EXPECT_FALSE(Bridge().LoadTrophyFlags(2000, flags));

    ASSERT_TRUE(Bridge().BindTrophyAccount(2000));
    EXPECT_EQ(sandbox.Read("Documents/trophy.sav"), Record(2000, {0, 1004}));
    ASSERT_TRUE(Bridge().LoadTrophyFlags(2000, flags));
    ASSERT_EQ(flags.size(), 1005u);
    EXPECT_EQ(Bridge().UploadTrophyData(list, 2000, awards), 10);
    EXPECT_EQ(awards.ids, std::vector<int32_t>{7});

    // A new record made by NotifyTrophy belongs to no account (-1) until bound; a missing file binds
    // to an empty record.
    std::filesystem::remove(sandbox.Documents() / "trophy.sav");
    ASSERT_TRUE(Bridge().NotifyTrophy(3));
    EXPECT_EQ(sandbox.Read("Documents/trophy.sav"), Record(-1, {3}));
    EXPECT_FALSE(Bridge().LoadTrophyFlags(2000, flags));
    std::filesystem::remove(sandbox.Documents() / "trophy.sav");
    ASSERT_TRUE(Bridge().BindTrophyAccount(-5));
    EXPECT_EQ(sandbox.Read("Documents/trophy.sav"), Record(-5, {}));
}

} // namespace
