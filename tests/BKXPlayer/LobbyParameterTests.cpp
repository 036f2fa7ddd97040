/*
 * Checks how lobby parameters follow the settings file and turn into query bytes. Each test writes
 * oconf.bar into a temporary sandbox first and creates the query object after that, then compares
 * the bytes it builds with ones worked out by hand.
 */
#include "BKXPlayer/src/Online/CLobbyParameterAndQuery.h"
#include "OnlineTestSupport.h"
#include "platform/app/NSBundle.h"
#include "tests/support/TempSandbox.h"

namespace {

using online_tests::CapturedLog;
using online_tests::OnlineTest;

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

class LobbyParameterTest : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        platform::app::NSBundle::setSandboxDirectory(m_sandbox.Root().string());
    }
    void TearDown() override {
        platform::app::NSBundle::setSandboxDirectory("");
        OnlineTest::TearDown();
    }
    void UseSettings(const std::string& text) { m_sandbox.Write("Vesk3.app/oconf.bar", text); }

    tests::TempSandbox m_sandbox;
};

TEST_F(LobbyParameterTest, RecordsAndQueriesCarryTheConfiguredTypes) {
    UseSettings("PRX: 18154\nGAME_PARAM_COUNT: 3\nGAME_PARAM_TYPE: 2|5|9\n");
    CLobbyParameterAndQuery query;
    ASSERT_EQ(query.count(), 3);
    EXPECT_TRUE(query.buildQuery().empty()) << "nothing set";
    query.setParameter(1, "ab");
    // Index 1, type 5 (the second of 2|5|9), a 16-bit length of 2, then the text.
    EXPECT_EQ(Bytes(query.record(1)), (std::vector<uint8_t>{0x01, 0x05, 0x00, 0x02, 0x61, 0x62}));
    // A query is the number of records in one byte, then the records themselves.
    EXPECT_EQ(Bytes(query.buildQuery()), (std::vector<uint8_t>{0x01, 0x01, 0x05, 0x00, 0x02, 0x61, 0x62}));
    // Type 4 replaces the configured 2 for index 0, and the number 12 is written as the text "12".
    // The null value and index 3, past the last index of 2, add nothing, so the query holds two
    // records.
    query.setParameter(0, 4, 12);
    query.setParameter(2, nullptr);
    query.setParameter(3, "past the count");
    EXPECT_EQ(Bytes(query.buildQuery()),
              (std::vector<uint8_t>{0x02, 0x00, 0x04, 0x00, 0x02, '1', '2', 0x01, 0x05, 0x00, 0x02, 0x61, 0x62}));
}

TEST_F(LobbyParameterTest, TheExtraEntryGoesLastWhenAboveZero) {
    UseSettings("GAME_PARAM_COUNT: 3\nGAME_PARAM_TYPE: 2|5|9\n");
    CLobbyParameterAndQuery query;
    query.setExtraParameter(7, 250);
    // One record: index 11 (0B), type 7, length 3, and 250 as text.
    EXPECT_EQ(Bytes(query.buildQuery()), (std::vector<uint8_t>{0x01, 0x0B, 0x07, 0x00, 0x03, '2', '5', '0'}));
    query.setExtraParameter(7, 0);
    EXPECT_TRUE(query.buildQuery().empty());
}

TEST_F(LobbyParameterTest, TheSettingsBoundTheParameters) {
    struct Case {
        const char* settings;
        int32_t count;
        int32_t firstType;
    };
    // A count of 25 is cut to 10. Types listed before the count, or after a blank line, are not
    // taken, so type(0) stays 0.
    const Case cases[] = {
        {"GAME_PARAM_COUNT: 25\nGAME_PARAM_TYPE: 3\n", 10, 3},
        {"GAME_PARAM_TYPE: 2|5|9\nGAME_PARAM_COUNT: 3\n", 3, 0},
        {"GAME_PARAM_COUNT: 2\n\nGAME_PARAM_TYPE: 2|5\n", 2, 0},
    };
    for (const Case& c : cases) {
        UseSettings(c.settings);
        CLobbyParameterAndQuery query;
        EXPECT_EQ(query.count(), c.count) << c.settings;
        EXPECT_EQ(query.type(0), c.firstType) << c.settings;
        // Index 10 is out of range even at the largest count, where the last index is 9.
        query.setParameter(10, "x");
        EXPECT_EQ(query.GetParameter(10), nullptr) << c.settings;
    }
    // Without a settings file the count is 0, so even index 0 is refused.
    std::filesystem::remove(m_sandbox.Bundle() / "oconf.bar");
    CLobbyParameterAndQuery without;
    EXPECT_EQ(without.count(), 0);
    EXPECT_FALSE(without.SetParameter(0, CLobbyParameterAndQuery::kKindText, "5"));
    EXPECT_EQ(CapturedLog::Containing("[CLobbyParameterAndQuery] not found").size(), 1u);
}

} // namespace
