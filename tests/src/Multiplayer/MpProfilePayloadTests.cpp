// The multiplayer profile's payload: its byte layout, tables that grew or shrank since it was written, a
// payload whose counts overstate it, and the price list's walk over the rows.

#include "ArmoryFixture.h"
#include "Data/CDataStream.h"
#include "Progress/CConsumableInventory.h"

#include <gtest/gtest.h>

#include <string>

namespace armorytest {
namespace {

std::string Word(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string PayloadOf(const GameMpManager& session) {
    CDataStream stream(GameMpManager::kProfileCapacity);
    session.WriteMpProfile(stream);
    return {stream.GetData(), static_cast<size_t>(stream.GetSize())};
}

bool ReadPayload(GameMpManager& session, const std::string& payload) {
    CDataStream stream(GameMpManager::kProfileCapacity);
    stream.WriteBytes(payload.data(), static_cast<int>(payload.size()));
    return session.ReadMpProfile(stream, static_cast<int>(payload.size()));
}

class ProfilePayloadTest : public ArmoryTest {};

// Eight rows in all: one bits byte, least significant bit first, in the tables' file order.
TEST_F(ProfilePayloadTest, ThePayloadIsTheCountsCoinsExperienceAndOneBitPerRow) {
    GameMpManager session;
    LoadTables(session, {2, 1, 0, 3, 0, 1, 1, 0});
    for (const auto& [category, row] : {std::pair{0, 1}, {1, 0}, {4, 0}, {4, 2}, {11, 0}}) {
        session.SetSelectionPurchased(category, row);
    }
    host.coins = 1234;
    session.SetExperience(70000);
    const std::string expected = Word(2) + Word(1) + Word(0) + Word(3) + Word(0) + Word(1) + Word(1) + Word(0) +
                                 Word(1234) + Word(70000) + std::string(1, static_cast<char>(0xAE));
    EXPECT_EQ(PayloadOf(session), expected);
    EXPECT_EQ(PayloadOf(session), expected) << "a second save without changes is the same";

    GameMpManager restarted;
    LoadTables(restarted, {2, 1, 0, 3, 0, 1, 1, 0});
    host.coins = 0;
    ASSERT_TRUE(ReadPayload(restarted, expected));
    EXPECT_EQ(host.coins, 1234);
    EXPECT_EQ(restarted.GetExperience(), 70000);
    EXPECT_EQ(PayloadOf(restarted), expected);
}

TEST_F(ProfilePayloadTest, TablesThatGrewOrShrankKeepTheirOtherBitsInPlace) {
    GameMpManager tenItems;
    LoadTables(tenItems, {0, 0, 0, 0, 10, 2, 0, 0});
    tenItems.SetSelectionPurchased(10, 9);
    tenItems.SetSelectionPurchased(12, 1);
    GameMpManager twelveItems;
    LoadTables(twelveItems, {0, 0, 0, 0, 12, 2, 0, 0});
    twelveItems.SetSelectionPurchased(10, 11);
    twelveItems.SetSelectionPurchased(10, 10);

    // Written with 10 rows, read with 12: rows 11 and 12 keep the data's flags.
    GameMpManager grown;
    LoadTables(grown, {0, 0, 0, 0, 12, 2, 0, 0});
    grown.SetSelectionPurchased(10, 11);
    ASSERT_TRUE(ReadPayload(grown, PayloadOf(tenItems)));
    EXPECT_TRUE(grown.IsSelectionPurchased(10, 9));
    EXPECT_FALSE(grown.IsSelectionPurchased(10, 10));
    EXPECT_TRUE(grown.IsSelectionPurchased(10, 11));
    EXPECT_FALSE(grown.IsSelectionPurchased(12, 0));
    EXPECT_TRUE(grown.IsSelectionPurchased(12, 1));

    // Written with 12, read with 10: the last two item bits are skipped.
    GameMpManager shrunk;
    LoadTables(shrunk, {0, 0, 0, 0, 10, 2, 0, 0});
    twelveItems.SetSelectionPurchased(12, 0);
    ASSERT_TRUE(ReadPayload(shrunk, PayloadOf(twelveItems)));
    EXPECT_EQ(shrunk.CountUnownedItems(), 10);
    EXPECT_TRUE(shrunk.IsSelectionPurchased(12, 0));
    EXPECT_FALSE(shrunk.IsSelectionPurchased(12, 1));
}

// Counts that overstate the payload read no further than its end; a negative count reads as none; a
// payload shorter than its header changes nothing.
TEST_F(ProfilePayloadTest, TheBitsAreReadOnlyAsFarAsThePayloadGoes) {
    GameMpManager session;
    LoadTables(session, {9, 0, 0, 0, 0, 0, 0, 2});
    session.SetSelectionPurchased(0, 8);
    session.SetSelectionPurchased(14, 1);
    const std::string payload = Word(1000000) + Word(0xFFFFFFFF) + Word(0) + Word(0) + Word(0) + Word(0) + Word(0) +
                                Word(2) + Word(5) + Word(40) + std::string(1, static_cast<char>(0x01));
    ASSERT_TRUE(ReadPayload(session, payload));
    EXPECT_TRUE(session.IsSelectionPurchased(0, 0));
    EXPECT_FALSE(session.IsSelectionPurchased(0, 1));
    EXPECT_TRUE(session.IsSelectionPurchased(0, 8)) << "past the payload's one byte";
    EXPECT_TRUE(session.IsSelectionPurchased(14, 1));
    EXPECT_EQ(host.coins, 5);

    host.coins = 77;
    EXPECT_FALSE(ReadPayload(session, payload.substr(0, GameMpManager::kProfileHeaderBytes - 1)));
    EXPECT_EQ(host.coins, 77);
}

TEST_F(ProfilePayloadTest, ThePriceListSetsPricesAndLevelsAndAResetBuysWhatIsFree) {
    CConsumableInventory consumables;
    GameMpManager session;
    LoadTables(session, {2, 1, 0, 0, 0, 0, 2, 1});
    session.SetSelectionPurchased(0, 1);
    session.SetSelectionPurchased(14, 0);
    // Weapons 0, 1, the secondary, nine consumables, the preset, then the signatures' two positions.
    session.GetPriceList() = {0, 50, 7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 60};
    session.GetPreviousPriceList() = {3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 6};
    session.ApplyPriceList();
    EXPECT_EQ(session.GetSelectionPrice(0, 1), 50);
    EXPECT_EQ(session.GetSelectionUnlockLevel(0, 1), 4);
    EXPECT_EQ(session.GetSelectionPrice(1, 0), 7);
    EXPECT_EQ(session.GetSelectionPrice(14, 0), 0);
    EXPECT_EQ(session.GetSelectionUnlockLevel(11, 0), 6);
    EXPECT_EQ(session.GetSelectionPrice(11, 1), 60);
    EXPECT_EQ(session.GetSelectionUnlockLevel(11, 1), 1) << "no second value there";

    host.coins = 99;
    session.ResetMpProfileToDefaults();
    EXPECT_TRUE(session.IsSelectionPurchased(0, 0));
    EXPECT_FALSE(session.IsSelectionPurchased(0, 1)) << "price 50: unpurchased though it was bought";
    EXPECT_TRUE(session.IsSelectionPurchased(14, 0));
    EXPECT_TRUE(session.IsSelectionPurchased(11, 0));
    EXPECT_FALSE(session.IsSelectionPurchased(11, 1));
    EXPECT_EQ(consumables.GetCount(8), 18);
    EXPECT_EQ(host.coins, 0);

    // A short list leaves the later rows as they are.
    session.GetPriceList() = {1};
    session.ApplyPriceList();
    EXPECT_EQ(session.GetSelectionPrice(0, 0), 1);
    EXPECT_EQ(session.GetSelectionPrice(0, 1), 50);
}

} // namespace
} // namespace armorytest
