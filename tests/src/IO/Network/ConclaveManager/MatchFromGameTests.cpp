// The match record and the card's totals as the running multiplayer manager gives them.
#include "IO/Network/ConclaveManager/MatchFromGame.h"
#include "IO/Network/ConclaveManager/RecordContext.h"

#include "Multiplayer/GameMpManager.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// A manager whose players carry the numbers of their online lobby entries.
class OnlineSession : public GameMpManager {
public:
    // Details come first, because the status, the record and the player are then looked up by the
    // same id. ASSERT_TRUE needs a void function and on failure leaves only this helper, so the
    // calling test runs on.
    void AddActive(int32_t id, const char* name, int32_t first, int32_t second) {
        const uint8_t details[16] = {};
        ASSERT_TRUE(AddPlayerDetails(name, id, id, details));
        SetPlayerStatusActive(id);
        PlayerRecord* record = MpManager::FindPlayer(id);
        record->onlineNumber1 = first;
        record->onlineNumber2 = second;
        GetPlayer(id).active = true;
    }
};

TEST(MatchFromGameTest, PlayersCarryTheirDetailsNumbersAndTheCountersOfTheMode) {
    struct Case {
        int32_t mode;
        std::vector<int32_t> values; // value1 .. value7 of the first player
    };
    // The fourth value is the kills, 5, in modes 0 and 7, but the mode 2 counter, 9, in mode 2. Of
    // these modes only 7 fills the last two values; the others give 0 although the player holds
    // numbers for them. The damage 250.75 is cut to 250.
    for (const Case& c : {Case{0, {3, 1200, 30, 5, 2, 0, 0}}, Case{2, {3, 1200, 30, 9, 2, 0, 0}},
                          Case{7, {3, 1200, 30, 5, 2, 250, 4}}}) {
        SCOPED_TRACE(c.mode);
        OnlineSession session;
        session.SetGameMode(c.mode);
        session.AddActive(0, "al", 1200, 3);
        MpPlayer& player = session.GetPlayer(0);
        player.score = 30;
        player.kills = 5;
        player.mode2Counters[0] = 9;
        player.deaths = 2;
        player.mode7Damage = 250.75f;
        player.mode7Revives = 4;

        session.SetTimeLimitMinutes(15);
        // The limit differs per mode, 40, 42 and 47, so a fixed or leftover value could not pass.
        session.SetScoreLimit(c.mode + 40);
        const MH_Match written = BuildMatchRecord(&session, 1, 0, 0);
        EXPECT_EQ(written.timeLimit, 15) << "the match settings: time limit";
        EXPECT_EQ(written.scoreLimit, c.mode + 40) << "and score limit";
        ASSERT_EQ(written.players.size(), 1u);
        // Through the text, as the storage service keeps it.
        const MH_Match read = match_record::Read(match_record::Write(written));
        ASSERT_EQ(read.players.size(), 1u);
        const MH_Player& entry = read.players[0];
        EXPECT_EQ((std::vector<int32_t>{entry.value1, entry.value2, entry.value3, entry.value4, entry.value5,
                                        entry.value6, entry.value7}),
                  c.values);
    }
}

TEST(MatchFromGameTest, RealCountersAreStoredAsWholePointsWithinRange) {
    OnlineSession session;
    session.SetGameMode(7);
    session.AddActive(0, "al", 0, 0);
    // Converting NaN or a float beyond the int32 range is undefined in C++, so the limits must be
    // applied before the cast: negative and NaN give 0, and 1e20 gives the int32 maximum.
    for (const auto& [damage, points] : std::vector<std::pair<float, int32_t>>{
             {-5.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}, {1e20f, std::numeric_limits<int32_t>::max()}}) {
        session.GetPlayer(0).mode7Damage = damage;
        EXPECT_EQ(BuildMatchRecord(&session, 0, 0, 0).players.at(0).value6, points) << damage;
    }
}

TEST(MatchFromGameTest, AnUnknownPlayerHasABlankDetailsRecordAndOneLogLine) {
    OnlineSession session;
    session.AddActive(2, "cy", 7, 8);
    const MpManager::PlayerRecord known = session.GetPlayerDetailsForPlayerId(2);
    EXPECT_TRUE(known.used);
    EXPECT_STREQ(known.name, "cy");
    EXPECT_EQ(known.onlineNumber1, 7);
    EXPECT_EQ(known.onlineNumber2, 8);

    // The sink starts after the successful lookup, so what it holds comes from the failed one for
    // id 5.
    vantor::testing::ScopedCapturingLogSink log;
    const MpManager::PlayerRecord missing = session.GetPlayerDetailsForPlayerId(5);
    EXPECT_EQ(missing.used, GameMpManager::kUnknownPlayerInUse);
    EXPECT_EQ(missing.onlineNumber1, 0);
    EXPECT_TRUE(log->contains("MpManager: GetPlayerDetailsForPlayerId no playerDetails for playerId 5!\n"));
}

TEST(MatchFromGameTest, TheCardTakesTheManagersMatchTotals) {
    // FromGame takes no argument, yet its context must point at this local manager, so the manager
    // has to exist before that call.
    GameMpManager session;
    MpMatchTotals& totals = session.GetMatchTotals();
    totals.AddWeapon(2, 3);
    totals.AddWeapon(-1, 9);
    // Weapon ids run from 0 to kMaxWeapons - 1, so both -1 and the maximum itself are dropped. The
    // one kept, id 2, makes the list three long: 0, 0, 3.
    totals.AddWeapon(static_cast<int32_t>(MpMatchTotals::kMaxWeapons), 9);
    totals.AddPerk(15, 2);
    totals.AddPerk(0, 9);
    totals.AddPerk(16, 9);
    // Perk 15 already holds 2, so a plain sum would overflow int32; it stops at the maximum
    // instead.
    totals.AddPerk(15, std::numeric_limits<int32_t>::max());

    const RecordContext context = RecordContext::FromGame();
    EXPECT_EQ(context.manager, &session);
    EXPECT_EQ(context.matchWeaponTotals, (std::vector<int32_t>{0, 0, 3}));
    std::vector<int32_t> perks(MpMatchTotals::kPerkCount, 0);
    perks[15] = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(context.matchPerkTotals, perks) << "ids outside 1..15 ignored, the sum saturates";

    session.ResetMatchObjectives();
    // After the reset the weapon list has no entries, while the perk list keeps its fixed length
    // and holds zeros.
    EXPECT_TRUE(session.GetMatchTotals().GetWeaponTotals().empty()) << "a new match starts from 0";
    EXPECT_EQ(session.GetMatchTotals().GetPerkTotals(), std::vector<int32_t>(MpMatchTotals::kPerkCount, 0));
}

} // namespace
