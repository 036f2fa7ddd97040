/*
 * Checks how match events become achievements, from single counters up to volleys of shots.
 * Counting, distance and trigger calls pass a gate that asks the session whether a match counts;
 * behind it a counter may reach a tier's threshold, which sets the award flag, adds experience and
 * reports to the host. The fixture supplies definitions with computable thresholds and an open
 * session, so expected values can be worked out by hand. The remaining tests cover the text form
 * of the statistics, its exchange with the back end's storage, and the hit rate that a hosting
 * device keeps for each player.
 */
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentAchievementData.h"
#include "Player/CProjectileComponent.h"
#include "Progress/CPlayerStats.h"
#include "ProgressFixture.h"

#include <gmock/gmock.h>

namespace progresstest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Definitions of all 96 achievements: tier t of statistic k at threshold k + 10 t (statistic 8: t
// thousand units), reward 100 t + k; tracking value k, category k % 4, notice key "K<1000 + k>".
CComponentAchievementData AchievementDefinitions() {
    CComponentAchievementData record;
    // Position in the list and id run in opposite directions, so a lookup by position would return
    // the wrong definition.
    for (int32_t k = CPlayerStats::kAchievementCount - 1; k >= 0; --k) { // in reverse: found through the map
        CContainerAchievements definition;
        definition.id = k;
        definition.values[0] = k;
        definition.values[1] = k % 4;
        for (int32_t tier = 1; tier <= 5; ++tier) {
            // Thresholds lie at the even places from 2 to 10 and rewards at the odd places from 3
            // to 11. For statistic 5, tier 2, values[4] is 25 and values[5] is 205.
            definition.values[static_cast<std::size_t>(2 * tier)] = k == 8 ? tier : k + 10 * tier;
            definition.values[static_cast<std::size_t>(2 * tier + 1)] = 100 * tier + k;
        }
        definition.texts = {"first", "second", vantor::core::stringc("K") + std::to_string(1000 + k).c_str()};
        record.achievements.push_back(definition);
    }
    return record;
}

// Leaves each test with the definitions set, fresh statistics and a session in which counting is
// allowed. Player 0 is the local player, in team 1.
class CPlayerStatsTest : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        // The record is gone when SetUp returns, yet the tests go on using its thresholds, so the
        // statistics must keep what they need from it.
        const CComponentAchievementData definitions = AchievementDefinitions();
        stats.SetDefinitions(&definitions);
        stats.Reset();
        // Neither hosting nor on a local network. The second matters most here: with a
        // local-network session nothing would be counted.
        session.Start(false, false, 0);
        session.GetPlayer(0).active = true;
        session.GetPlayer(0).team = 1;
    }

    // Statistic k counted n times.
    void Count(int32_t k, int n) {
        // Steps one at a time, because a tier is awarded at the step that reaches its threshold
        // exactly.
        for (int i = 0; i < n; ++i) {
            stats.IncrementStat(k);
        }
    }
    std::vector<int32_t> Awarded() const {
        std::vector<int32_t> achievements;
        for (int32_t i = 0; i < CPlayerStats::kAchievementCount; ++i) {
            if (stats.IsAchieved(i)) {
                achievements.push_back(i);
            }
        }
        return achievements;
    }
    static std::string FreshText() {
        // The text form has 70 numbers, each followed by a separator, and then 96 award flags
        // without separators: 140 + 96 = 236 characters.
        std::string text;
        for (int i = 0; i < 70; ++i) {
            text += "0|";
        }
        return text + std::string(96, '0');
    }

    CPlayerStats stats;
};

// Three ways to close the gate, each tried with calls that would award something if it were open.
// As nothing may be counted, one object serves all three cases without a reset.
TEST_F(CPlayerStatsTest, NothingIsCountedWhileTheMatchGateIsClosed) {
    const struct {
        const char* what;
        bool session;
        bool local;
        bool running;
    } cases[] = {
        {"no session", false, false, true},
        {"a local-network session", true, true, true},
        {"a match not running yet", true, false, false},
    };
    for (const auto& c : cases) {
        session.End();
        if (c.session) {
            session.Start(false, c.local);
        }
        session.SetMatchRunning(c.running);
        // Statistic 20 has its first tier at 30, so these 30 steps would be enough for an award.
        Count(20, 30);
        stats.AddDistance(5000.0f);
        stats.TriggerAchievement77();
        EXPECT_EQ(stats.GetStat(20), 0u) << c.what;
        EXPECT_EQ(stats.GetDistance(), 0.0f) << c.what;
        EXPECT_THAT(Awarded(), IsEmpty()) << c.what;
    }
}

TEST_F(CPlayerStatsTest, ATierIsAwardedWhenTheCounterPassesItsThresholdOnly) {
    Count(0, 9); // tier 1 of statistic 0 at 10
    EXPECT_FALSE(stats.IsAchieved(0));
    stats.IncrementStat(0);
    EXPECT_TRUE(stats.IsAchieved(0));
    EXPECT_EQ(stats.GetAchievementTier(0), 1);
    // The reward of tier 1 of statistic 0 is 100 + 0. Tier 2 later adds 200, so the total grows by
    // each tier's own reward.
    EXPECT_EQ(stats.GetExperienceTotal(), 100);
    EXPECT_TRUE(stats.IsChanged());
    EXPECT_THAT(host.trophies, ElementsAre(0));
    EXPECT_THAT(TrackedEvents(CPlayerStats::kTrackAward, 2), ElementsAre(ElementsAre(0 + 28458, 100)));
    EXPECT_THAT(host.notices, IsEmpty()) << "no level runs";

    // From here on a level exists, and the next award also shows a notice on screen.
    CLevel level;
    // Static because a lambda without captures cannot reach a local vector. Cleared below, since a
    // static keeps its content if the test is run again in the same process.
    static std::vector<int32_t> s_called;
    s_called.clear();
    stats.SetAwardCallback([](int32_t achievement) { s_called.push_back(achievement); });
    Count(0, 11); // 21: past 20 (tier 2) once
    EXPECT_EQ(stats.GetAchievementTier(0), 2);
    EXPECT_EQ(stats.GetExperienceTotal(), 100 + 200);
    EXPECT_THAT(s_called, ElementsAre(0));
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].stringId, 1000);
    EXPECT_EQ(host.notices[0].number, 20) << "the threshold of the tier reached";

    // A counter the profile set beyond a threshold awards nothing on its way up.
    ASSERT_TRUE(stats.ParseText("0|0|0|35|" + FreshText().substr(8)));
    // The first four fields were replaced by 0, 0, 0 and 35. The step to 36 meets neither 33 nor
    // 43, so no award follows although three thresholds already lie below the counter.
    stats.IncrementStat(3); // 36: tier 3 of statistic 3 is 33
    EXPECT_FALSE(stats.IsAchieved(3));
    EXPECT_EQ(stats.GetAchievementTier(3), 3) << "the tier is read, never awarded";
}

// Unlike a counter, the distance can jump over several thresholds in one call, so each tier passed
// must be awarded and none twice.
TEST_F(CPlayerStatsTest, TheDistanceAwardsItsTiersAsItReachesThem) {
    stats.AddDistance(999.0f);
    EXPECT_FALSE(stats.IsAchieved(8));
    stats.AddDistance(1.0f); // tier 1 at 1,000
    EXPECT_TRUE(stats.IsAchieved(8));
    stats.AddDistance(4999.0f); // 5,999: tiers 2 to 5 at once
    // Statistic 8 counts whole thousands: 1,000 + 4,999 is 5,999, which gives 5. The tiers at 2,
    // 3, 4 and 5 are all passed in that one call.
    EXPECT_EQ(stats.GetStat(8), 5u);
    EXPECT_EQ(stats.GetAchievementTier(8), 5);
    EXPECT_EQ(TrackedEvents(CPlayerStats::kTrackAward, 1).size(), 5u);
    stats.AddDistance(10000.0f);
    EXPECT_EQ(TrackedEvents(CPlayerStats::kTrackAward, 1).size(), 5u) << "each tier once";

    EXPECT_EQ(stats.GetAchievementTier(70), 1) << "single awards have tier 1, set or not";
    stats.Award(70);
    EXPECT_EQ(stats.GetAchievementTier(70), 1);
    // Tiers run from 1 to 5, so 0 and 6 are the nearest values outside and both give -1.
    EXPECT_EQ(stats.GetTierThreshold(0, 0), -1);
    EXPECT_EQ(stats.GetTierThreshold(0, 6), -1);
    EXPECT_EQ(stats.GetTierReward(5, 2), 205);
    EXPECT_EQ(stats.GetAchievementCategory(7), 3);
    // Texts are numbered from 1 and a definition has three, so 2 is the second one and 4 gives an
    // empty string.
    EXPECT_EQ(stats.GetAchievementText(7, 2), "second");
    EXPECT_TRUE(stats.GetAchievementText(7, 4).empty());
}

// Text that is parsed and written again must be the same text. The distance loses its fraction on
// the way, so comparing texts is exact where comparing the two objects would not be.
TEST_F(CPlayerStatsTest, TheTextFormRoundTripsAndAFreshOneIsAllZeros) {
    EXPECT_EQ(stats.ToText(), FreshText());
    Count(1, 51); // every tier of statistic 1 (11 to 51)
    Count(4, 3);
    Count(66, 12);
    stats.AddDistance(2500.5f);
    stats.TriggerAchievement84();
    stats.Award(95);
    const std::string text = stats.ToText();
    EXPECT_EQ(text.substr(0, 10), "0|51|0|0|3");
    // The fields run from statistic 0 to 66, followed by the distance without its fraction, the
    // count kept for achievement 84 and the win streak. These are 12, 2500, 1 and 3 here, the
    // streak coming from three steps of statistic 4.
    EXPECT_NE(text.find("|12|2500|1|3|"), std::string::npos) << text;

    // This object gets no definitions; parsing needs none, since the text carries counters and
    // flags and no thresholds.
    CPlayerStats copy;
    ASSERT_TRUE(copy.ParseText(text));
    EXPECT_EQ(copy.ToText(), text);
    EXPECT_TRUE(copy.IsAchieved(95));
    EXPECT_EQ(copy.GetWinStreak(), 3);

    // Every statistic goes to one short of its next tier; past tier 5 that is -2, which travels too.
    stats.RaiseToNextTiers();
    // The first tier of statistic 0 is at 10, hence 9. Statistic 66 stands at 12 with its first
    // tier at 76, hence 75.
    EXPECT_EQ(stats.GetStat(0), 9u);
    EXPECT_EQ(stats.GetStat(66), 75u);
    // Statistic 1 is past its last tier. The missing threshold reads as -1, and one less is -2,
    // stored in an unsigned counter but written to the text with its sign.
    EXPECT_EQ(stats.GetStat(1), static_cast<uint32_t>(-2));
    EXPECT_EQ(stats.GetAchievementTier(1), 5);
    // The distance goes to 10 short of its next tier: from 2,500 that tier is at 3,000.
    EXPECT_FLOAT_EQ(stats.GetDistance(), 2990.0f);
    EXPECT_EQ(stats.ToText().substr(0, 6), "9|-2|1");
    ASSERT_TRUE(copy.ParseText(stats.ToText()));
    EXPECT_EQ(copy.ToText(), stats.ToText());
}

// Each text breaks one rule of the form. All of them must be refused before anything is stored, so
// the state is compared with its text from before.
TEST_F(CPlayerStatsTest, ADamagedStatisticsTextIsRefusedWhole) {
    // Gives statistic 1 a value that a partly applied text would reset to 0.
    Count(1, 2);
    const std::string before = stats.ToText();
    std::string longNumber = FreshText();
    // Eleven digits, more than a 32-bit number can need. The next text has ten digits but is one
    // above the largest signed value, 2147483647.
    longNumber.replace(0, 1, "12345678901");
    std::string outOfRange = FreshText();
    outOfRange.replace(0, 1, "2147483648");
    std::string letters = FreshText();
    // Position 2 is the digit of the second field and position 1 the separator before it, so the
    // two texts break a number and a separator in turn.
    letters[2] = 'x';
    std::string noSeparator = FreshText();
    noSeparator[1] = ',';
    // The last three cases are a text that ends after 50 of the 70 numbers, an empty field, and a
    // minus sign with no digits.
    for (const std::string& text : {longNumber, outOfRange, letters, noSeparator, FreshText().substr(0, 100),
                                    std::string("|"), std::string("-|")}) {
        const std::string log = gametest::LogOf([&] { EXPECT_FALSE(stats.ParseText(text)) << text; });
        EXPECT_NE(log.find("statistics text is damaged"), std::string::npos);
        EXPECT_EQ(stats.ToText(), before);
    }
    EXPECT_FALSE(stats.ParseText(""));
    EXPECT_EQ(stats.ToText(), before) << "an empty text changes nothing";

    // Flags beyond the text's end read as clear; characters other than "1" too.
    std::string shortFlags = FreshText().substr(0, 140) + "1x1";
    ASSERT_TRUE(stats.ParseText(shortFlags));
    // The first 140 characters are the 70 numbers. Of the three flags after them the first and
    // third are "1", and the "x" reads as clear.
    EXPECT_THAT(Awarded(), ElementsAre(0, 2));
    EXPECT_EQ(stats.GetStat(1), 0u);
}

// Statistic 4 counts a win and statistic 5 a loss. Three wins in a row award 89 and five award 90;
// without the new start after the loss, 89 would already come with the third win in total.
TEST_F(CPlayerStatsTest, WinsInARowAwardTheStreaksAndALossStartsAgain) {
    Count(4, 2);
    Count(5, 1);
    Count(4, 2);
    EXPECT_FALSE(stats.IsAchieved(89));
    Count(4, 1);
    EXPECT_TRUE(stats.IsAchieved(89));
    Count(4, 1);
    EXPECT_FALSE(stats.IsAchieved(90));
    Count(4, 1);
    EXPECT_TRUE(stats.IsAchieved(90));
    EXPECT_EQ(stats.GetWinStreak(), 5);
}

// Counting a win looks at the session's players at that moment, so teams and scores have to be set
// before statistic 4 is stepped.
TEST_F(CPlayerStatsTest, AWonMatchAwardsTheMatchAchievements) {
    // Team mode 1: two of team 1 (the local player and player 1) against three; player 3 scored best.
    session.SetGameMode(1);
    for (int32_t id = 1; id <= 4; ++id) {
        session.GetPlayer(id).active = true;
        session.GetPlayer(id).team = id == 1 ? 1 : 2;
    }
    // Player 3 is ahead of the local player in score, so the first win cannot award 91.
    session.GetPlayer(3).score = 50;
    Count(4, 1);
    EXPECT_TRUE(stats.IsAchieved(67)) << "no death in the match";
    EXPECT_TRUE(stats.IsAchieved(88)) << "won with the smaller team";
    EXPECT_FALSE(stats.IsAchieved(91));

    // Clears the awards of the first win, which leaves the second win to decide on 67 and 91
    // afresh.
    stats.Reset();
    session.GetPlayer(0).score = 60;
    // Statistic 2 is the death counter; one step of it is enough to rule out award 67 for this
    // match.
    Count(2, 1); // a death
    Count(4, 1);
    EXPECT_FALSE(stats.IsAchieved(67));
    EXPECT_TRUE(stats.IsAchieved(91)) << "the best-ranked player";
}

TEST_F(CPlayerStatsTest, ResetReadsTheBackEndsTextAndRaisingWritesIt) {
    // With a back end in existence, Reset starts from the text in its storage instead of from
    // zeros.
    ConclaveManager backEnd;
    backEnd.GetStorage()->SetStatisticsText("7|" + FreshText().substr(2));
    // These steps and the award below must disappear: the stored text replaces the whole state and
    // is not added to it.
    Count(1, 3);
    stats.Award(80);
    stats.Reset();
    EXPECT_EQ(stats.GetStat(0), 7u);
    EXPECT_EQ(stats.GetStat(1), 0u);
    EXPECT_FALSE(stats.IsAchieved(80));
    // Loading is not a change, so nothing waits to be saved after a reset.
    EXPECT_FALSE(stats.IsChanged());
    stats.RaiseToNextTiers();
    EXPECT_EQ(backEnd.GetStorage()->GetStatisticsText(), stats.ToText());
    EXPECT_EQ(backEnd.GetStorage()->GetStatisticsText().substr(0, 2), "9|") << "tier 1 of statistic 0 is at 10";
}

// Each trigger awards on a fixed call. The loop stops one call short, checks that nothing is
// awarded, and then makes the deciding call.
TEST_F(CPlayerStatsTest, CountedTriggersAwardOnTheirCall) {
    const struct {
        int32_t achievement;
        void (CPlayerStats::*trigger)();
        int calls;
    } cases[] = {
        {75, &CPlayerStats::TriggerAchievement75, 5},  {81, &CPlayerStats::TriggerAchievement81, 5},
        {87, &CPlayerStats::TriggerAchievement87, 5},  {84, &CPlayerStats::TriggerAchievement84, 10},
        {69, &CPlayerStats::TriggerAchievement69, 10},
    };
    for (const auto& c : cases) {
        for (int call = 1; call < c.calls; ++call) {
            (stats.*c.trigger)();
        }
        EXPECT_FALSE(stats.IsAchieved(c.achievement)) << c.achievement;
        (stats.*c.trigger)();
        EXPECT_TRUE(stats.IsAchieved(c.achievement)) << c.achievement;
    }
    stats.Reset();
    // Four calls are one short of the five needed. If the count from the table above had lived
    // through the reset, they would be enough.
    for (int call = 0; call < 4; ++call) {
        stats.TriggerAchievement75();
    }
    EXPECT_FALSE(stats.IsAchieved(75)) << "a reset starts the count again";

    // Repeated values do not count: three calls bring only 5 and 7, and the 9 that follows makes
    // three different values.
    for (const int32_t value : {5, 5, 7}) {
        stats.TriggerAchievement73(value);
    }
    EXPECT_FALSE(stats.IsAchieved(73));
    stats.TriggerAchievement73(9);
    EXPECT_TRUE(stats.IsAchieved(73)) << "three distinct values at the fourth call";

    for (int call = 0; call < 10; ++call) {
        stats.TriggerAchievement68(); // not armed: nothing
    }
    // The ten unarmed calls above must not have counted. The check at the top of each pass sees no
    // award after nine armed calls, and the tenth brings it.
    for (int call = 0; call < 10; ++call) {
        EXPECT_FALSE(stats.IsAchieved(68));
        stats.ArmAchievement68();
        stats.TriggerAchievement68();
    }
    EXPECT_TRUE(stats.IsAchieved(68));
}

// Kills are counted for each name separately: eighteen in total award nothing, since both names
// stand at nine. The tenth for the first name comes in other capitals and still completes it.
TEST_F(CPlayerStatsTest, KillsOfOneNameCountWhateverItsCapitals) {
    for (int kill = 0; kill < 9; ++kill) {
        stats.TriggerAchievement76("Raven");
        stats.TriggerAchievement76("crow");
    }
    // A null or an empty name is accepted and awards nothing.
    stats.TriggerAchievement76(nullptr);
    stats.TriggerAchievement76("");
    EXPECT_FALSE(stats.IsAchieved(76));
    stats.TriggerAchievement76("rAVEN");
    EXPECT_TRUE(stats.IsAchieved(76));
}

TEST_F(CPlayerStatsTest, TheMarkedVehicleAwardsWithinFifteenSecondsOfMatchTime) {
    CGameObject vehicle(1);
    CGameObject other(1);
    // The limit is exclusive: 14.999 seconds still awards and 15.0 does not.
    for (const double seconds : {14.999, 15.0}) {
        // Removes the award of the first pass, which would otherwise make the second look
        // successful.
        stats.Reset();
        stats.MarkObject(&vehicle);
        // Moves the clock by hand, so the test needs no real waiting.
        platform::app::RunLoopClock::advance(seconds);
        stats.TriggerAchievement71(&vehicle);
        EXPECT_EQ(stats.IsAchieved(71), seconds < 15.0) << seconds;
    }
    stats.Reset();
    stats.MarkObject(&vehicle);
    stats.TriggerAchievement71(&other); // forgets the mark
    stats.TriggerAchievement71(&vehicle);
    EXPECT_FALSE(stats.IsAchieved(71));
}

// The award takes two steps of statistic 18: one while just two of the team are alive, which
// starts a run, and one when all of them are alive again.
TEST_F(CPlayerStatsTest, TheLastTwoOfTheTeamStandingAwardEighty) {
    for (int32_t id = 1; id <= 3; ++id) {
        session.GetPlayer(id).active = true;
        session.GetPlayer(id).team = 1;
    }
    session.GetPlayer(4).active = true;
    session.GetPlayer(4).team = 2;
    session.GetPlayer(4).dead = true; // the other team does not count
    session.GetPlayer(1).dead = true;
    session.GetPlayer(2).dead = true;
    stats.IncrementStat(18); // two of four alive: the run starts
    EXPECT_FALSE(stats.IsAchieved(80));
    stats.ClearLastTwoStanding(0, 3); // the local player as the first: nothing
    session.GetPlayer(1).dead = false;
    session.GetPlayer(2).dead = false;
    stats.IncrementStat(18);
    EXPECT_TRUE(stats.IsAchieved(80)) << "the run held until nobody was dead";

    // The same course once more, but with the run ended by a team mate's event in between.
    // Everybody being alive is therefore not enough without a run.
    stats.Reset();
    session.GetPlayer(1).dead = true;
    session.GetPlayer(2).dead = true;
    stats.IncrementStat(18);
    stats.ClearLastTwoStanding(1, 3); // a team mate's event: the run ends
    session.GetPlayer(1).dead = false;
    session.GetPlayer(2).dead = false;
    stats.IncrementStat(18); // four alive, no run: nothing
    EXPECT_FALSE(stats.IsAchieved(80));
}

// Adds what volleys need: a hosted session, player 2 as the shooter, and a bullet whose projectile
// component carries the volley's id.
class VolleyTest : public CPlayerStatsTest {
protected:
    void SetUp() override {
        CPlayerStatsTest::SetUp();
        // Replaces the session started by the base fixture, in which this device had only joined
        // and would count no volleys.
        session.Start(true, false, 0);
        session.GetPlayer(2).active = true;
        bullet.AddComponent(projectile);
    }
    // A hit by the shot of the volley.
    void Hit(int32_t volleyId) {
        // The damage names the bullet as its source, and the volley is known through that bullet's
        // projectile, so the id has to be set before the hit is recorded.
        projectile->SetVolleyId(volleyId);
        TDamageInfo damage;
        damage.amount = 10.0f;
        damage.source = &bullet;
        stats.RecordHit(damage);
    }

    CGameObject bullet{1};
    // Declared after the bullet because its initialiser takes the bullet's address, and members
    // are initialised in the order of their declaration.
    CProjectileComponent* projectile = new CProjectileComponent(&bullet);
};

// A volley stays pending until each of its shots has ended. It then counts as one hit at most,
// however many of its shots struck.
TEST_F(VolleyTest, AVolleyCountsAsAHitWhenItsLastShotEnds) {
    stats.BeginVolley(2);
    const int32_t volley = stats.AddShot(1);
    // Shots added between begin and end share one volley id, which later ties hits and ended shots
    // to the volley.
    EXPECT_EQ(stats.AddShot(2), volley);
    stats.AddShot(3);
    stats.EndVolley();
    EXPECT_EQ(stats.AddShot(4), -1) << "no volley is recorded";
    EXPECT_EQ(session.GetPlayer(2).volleyCount, 1);

    stats.EndShot(volley, 1);
    // Recorded after the first shot has ended without a hit: one hit by any shot is enough for the
    // volley.
    Hit(volley); // the second shot hits
    stats.EndShot(volley, 2);
    EXPECT_EQ(session.GetPlayer(2).hitCount, 0) << "not before the last shot ends";
    platform::app::RunLoopClock::advance(6.0); // the first report comes after 5 seconds of match
    stats.EndShot(volley, 3);
    EXPECT_EQ(session.GetPlayer(2).hitCount, 1);
    EXPECT_EQ(stats.GetPendingVolleyCount(), 0u);
    // One volley fired and one that hit gives 100 percent. The packet checked next ends with the
    // player's id 2 and that percentage.
    EXPECT_FLOAT_EQ(session.GetPlayer(2).accuracy, 100.0f);
    EXPECT_EQ(session.GetBroadcastPacket(), (std::vector<uint8_t>{110, 2, 100})) << "the accuracy report";

    stats.BeginVolley(2);
    const int32_t missed = stats.AddShot(5);
    EXPECT_NE(missed, volley);
    stats.EndVolley();
    // The only shot ends without a hit, so the volley is closed at once: no hit is added and it is
    // no longer pending.
    stats.EndShot(missed, 5);
    EXPECT_EQ(session.GetPlayer(2).hitCount, 1) << "a volley whose shots all missed";
    EXPECT_EQ(stats.GetPendingVolleyCount(), 0u);
}

TEST_F(VolleyTest, AJoinedDeviceCountsNoVolleys) {
    // Back to a joined session. The same calls are accepted, but no volley is opened: AddShot
    // answers -1 and both counts stay at 0.
    session.Start(false, false, 0);
    stats.BeginVolley(2);
    EXPECT_EQ(stats.AddShot(1), -1);
    stats.EndVolley();
    EXPECT_EQ(session.GetPlayer(2).volleyCount, 0);
    EXPECT_EQ(stats.GetPendingVolleyCount(), 0u);
}

} // namespace
} // namespace progresstest
