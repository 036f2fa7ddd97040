#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/String2Blob.h"
#include "Multiplayer/CMatchWebComponent.h"
#include "Multiplayer/MatchWebReplies.h"
#include "platform/app/NSBundle.h"
#include "platform/net/TrustAnchors.h"
#include "tests/support/Eventually.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using vesk::testing::WebServiceStandIn;

// Appears as "i|18154" in the expected records, so a change here has to be made in those strings
// too.
constexpr int32_t kMatchWebGameId = 18154;

// The match web services over verified TLS: the script answers each function with the reply the test set
// for it ("e" replies when none was set).
class MatchWebComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because caPath, used two lines below, is filled in by this call. A failure
        // here is fatal, so googletest skips the test body but still runs TearDown.
        ASSERT_TRUE(vesk::testing::TestCertificates::Make(m_sandbox.Temp() / "certificates", m_certificates));
        platform::app::NSBundle::setSandboxDirectory(m_sandbox.Root().string());
        platform::net::SetTrustAnchorFile(m_certificates.caPath);
        ServerConfigStore::Instance().Clear();
    }
    // These settings outlive the fixture object, so each is put back here; otherwise the next test
    // in the process would start with this one's address, trust anchor and sandbox.
    void TearDown() override {
        ServerConfigStore::Instance().Clear();
        platform::net::SetTrustAnchorFile("");
        platform::app::NSBundle::setSandboxDirectory("");
    }

    // The caller picks the certificate: m_certificates.server for a connection that should
    // succeed, m_certificates.rogue for one that should be refused.
    void StartService(const vesk::testing::CertificateFiles& certificate) {
        const vesk::testing::LocalHttpServer::TlsFiles tls{certificate.certificatePath, certificate.keyPath};
        m_service = std::make_unique<WebServiceStandIn>(
            std::string(kDefaultBlobAlphabet),
            [this](const std::string& record) -> std::string {
                // Fields count from 0, so in "g|112|i|18154|" field 1 is "112", the key that Reply
                // stores under.
                const std::string function = WebServiceStandIn::Field(record, 1);
                std::lock_guard<std::mutex> hold(m_lock);
                const auto reply = m_replies.find(function);
                return reply != m_replies.end() ? reply->second : "g|" + function + "|r|e|3|";
            },
            &tls);
        // Has to follow the construction above, since the address is asked from the running
        // service.
        ServerConfigStore::Instance().SetValue("XplayerURL", m_service->serviceUrl());
        ServerConfigStore::Instance().SetValue("XPPHPVerNo", "3");
        ServerConfigStore::Instance().setGameId(kMatchWebGameId);
    }
    // Replaces an earlier reply for the same function, which lets a test change the answer between
    // two requests. The lock is the one the script takes while it looks the reply up.
    void Reply(const std::string& function, const std::string& text) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_replies[function] = text;
    }
    std::unique_ptr<CMatchWebComponent> MakeComponent(const char* user = "bob") {
        auto component = std::make_unique<CMatchWebComponent>(true);
        component->SetUser(user);
        return component;
    }
    // Pumps the component until its request is answered.
    static bool Settle(CMatchWebComponent& component) {
        // Update runs before the check, so the predicate sees the state after this pass. The tests
        // assert the result, because a request still in flight would make the later expectations
        // meaningless.
        return vesk::testing::eventually([&] {
            component.Update();
            return !component.IsInFlight();
        });
    }

    tests::TempSandbox m_sandbox;
    vesk::testing::TestCertificates m_certificates;
    std::unique_ptr<WebServiceStandIn> m_service;
    std::mutex m_lock;
    std::map<std::string, std::string> m_replies;
};

// All four requests go through one component in turn, so this also shows that it can be used again
// after each reply.
TEST_F(MatchWebComponentTest, RequestTextsReachTheServiceExactly) {
    StartService(m_certificates.server);
    auto component = MakeComponent();
    CMatchWebComponent::MatchStats stats;
    stats.point = 10, stats.tournament = 4, stats.mp = 1, stats.kills = 7, stats.deaths = 3, stats.experience = 900;
    stats.wins = 1, stats.headshots = 2, stats.flags = 5, stats.tu = 6, stats.shotBullets = 80, stats.hitBullets = 40;
    // The expected record has "reset|1|" for true, and "extra|0|" although extra is 9 here.
    stats.extra = 9, stats.reset = true;
    struct Case {
        // Held as a callable so that building the table sends nothing; each request starts only in
        // the loop, after the previous one has settled.
        std::function<bool()> send;
        int32_t stateAfterReply;
        std::string record;
    };
    // The differing arguments pin their order: RequestRanking(0, 2, 1) must give "tid|0|p|2|x|1|".
    // Function 114 is the one record here without a closing separator.
    const std::vector<Case> cases = {
        {[&] { return component->RequestRanking(0, 2, 1); }, CMatchWebComponent::kStateRankingReceived,
         "g|112|i|18154|u|bob|tid|0|p|2|x|1|"},
        {[&] { return component->RequestLeaderboard(3, 0); }, CMatchWebComponent::kStateLeaderboardReceived,
         "g|113|i|18154|u|bob|tid|3|p|0|"},
        {[&] { return component->RequestUserStats("ann", 3); }, CMatchWebComponent::kStateUserStatsReceived,
         "g|114|i|18154|u|bob|un|ann|tid|3"},
        {[&] { return component->UploadMatchStats(stats); }, CMatchWebComponent::kStateUploadReceived,
         "g|101|i|18154|u|bob|point|10|tid|4|mp|1|kill|7|death|3|xp|900|wins|1|hs|2|flag|5|tu|6|sbul|80|hbul|40|"
         "reset|1|extra|0|"},
    };
    Reply("112", "g|112|r|s|n|");
    Reply("113", "g|113|r|s|n|");
    Reply("114", "g|114|r|s|n|");
    Reply("101", "g|101|r|s|");
    for (const Case& c : cases) {
        ASSERT_TRUE(c.send()) << c.record;
        ASSERT_TRUE(Settle(*component)) << c.record;
        EXPECT_EQ(component->GetRequestState(), c.stateAfterReply) << c.record;
        EXPECT_EQ(m_service->records().back(), c.record);
    }
    // One record per case: a repeated or additional send would raise the count above four.
    EXPECT_EQ(m_service->records().size(), cases.size());
}

// A '|' or '^' in a name would be read as a separator. The request call itself must refuse it: it
// returns false and leaves the error state without any pumping.
TEST_F(MatchWebComponentTest, NamesThatWouldBreakTheRecordSendNothing) {
    StartService(m_certificates.server);
    auto piped = MakeComponent("a|b");
    EXPECT_FALSE(piped->RequestRanking(0, 0, 0));
    EXPECT_EQ(piped->GetRequestState(), CMatchWebComponent::kStateError);
    EXPECT_FALSE(piped->UploadExperience(5));
    auto component = MakeComponent();
    EXPECT_FALSE(component->RequestUserStats("x^y", 0));
    EXPECT_EQ(component->GetRequestState(), CMatchWebComponent::kStateError);
    EXPECT_EQ(m_service->requestCount(), 0);
}

TEST_F(MatchWebComponentTest, AnUntrustedCertificateEndsInTheErrorState) {
    StartService(m_certificates.rogue);
    auto component = MakeComponent();
    // Starting the request still succeeds; the refusal only shows once the component has been
    // pumped.
    ASSERT_TRUE(component->RequestLeaderboard(0, 0));
    ASSERT_TRUE(Settle(*component));
    EXPECT_EQ(component->GetRequestState(), CMatchWebComponent::kStateError);
    EXPECT_TRUE(m_service->records().empty());
}

TEST_F(MatchWebComponentTest, ANegativeRankClearsTheOwnStatistics) {
    StartService(m_certificates.server);
    auto component = MakeComponent();
    std::vector<std::pair<int32_t, int32_t>> published;
    component->SetProfileListener([&](int32_t xp, int32_t evolve) { published.emplace_back(xp, evolve); });
    // Rank 5 with statistics 3..20 (field 15 skipped), then one leaderboard entry.
    Reply("112", "g|112|r|s|y|5|0|1|22|11|4000|7|8|9|10|30|60|1|2|skip|txt|17|txt2|19|20|"
                 "9|ann|1|2|3|4|5|6|");
    ASSERT_TRUE(component->RequestRanking(0, 0, 0));
    ASSERT_TRUE(Settle(*component));
    EXPECT_EQ(component->GetRank(), 5);
    EXPECT_EQ(component->GetOwnStat(match_web::OwnRanking::kKills), 22);
    EXPECT_EQ(component->GetOwnStat(match_web::OwnRanking::kExperience), 4000);
    EXPECT_EQ(component->GetOwnStat(match_web::OwnRanking::kEvolveCount), 2);
    // Counting from the "y" as field 0, fields 3 to 14 fill numbers 0 to 11, field 15 is skipped
    // and field 16 is the first text, so number 12 is field 17.
    EXPECT_EQ(component->GetOwnStat(12), 17);
    EXPECT_EQ(component->GetOwnText(0), "txt");
    EXPECT_FLOAT_EQ(component->GetOwnRatio(), 0.5f);
    ASSERT_EQ(component->GetLeaderboard().size(), 1u);
    EXPECT_EQ(component->GetLeaderboardEntry(0)->name, "ann");
    EXPECT_EQ(component->GetLeaderboardEntry(1), nullptr);

    Reply("112", "g|112|r|s|y|-1|");
    ASSERT_TRUE(component->RequestRanking(0, 0, 0));
    ASSERT_TRUE(Settle(*component));
    for (const int32_t number : component->ownRanking().numbers) {
        EXPECT_EQ(number, match_web::kUnknown);
    }
    // The stored number is kUnknown, as the loop above checks, but the getter reports it as 0.
    EXPECT_EQ(component->GetOwnStat(match_web::OwnRanking::kKills), 0);
    EXPECT_EQ(component->GetRank(), -1);
    EXPECT_FLOAT_EQ(component->GetOwnRatio(), 0.0f);
    EXPECT_TRUE(component->GetLeaderboard().empty());
    // One call per ranking reply, with experience and evolve count. The cleared statistics are
    // published as zeros, not as kUnknown.
    EXPECT_EQ(published, (std::vector<std::pair<int32_t, int32_t>>{{4000, 2}, {0, 0}}));
}

TEST_F(MatchWebComponentTest, AnExperienceUploadWithUnknownTotalSendsTheGain) {
    StartService(m_certificates.server);
    auto component = MakeComponent();
    int32_t published = -1;
    component->SetProfileListener([&](int32_t xp, int32_t) { published = xp; });
    Reply("101", "g|101|r|s|");
    // No ranking was read before, so there is no total to add to and the record carries the bare
    // 250.
    ASSERT_TRUE(component->UploadExperience(250));
    // Checked before pumping, as the reply moves the state on to kStateUploadReceived.
    EXPECT_EQ(component->GetRequestState(), CMatchWebComponent::kStateExperienceSent);
    ASSERT_TRUE(Settle(*component));
    EXPECT_EQ(m_service->records().back(), "g|101|i|18154|u|bob|point|0|tid|0|mp|0|kill|0|death|0|xp|250|wins|0|hs|"
                                           "0|flag|0|tu|0|sbul|0|hbul|0|reset|0|extra|0|");
    EXPECT_EQ(component->GetRequestState(), CMatchWebComponent::kStateUploadReceived);
    EXPECT_EQ(component->GetOwnStat(match_web::OwnRanking::kExperience), 250);
    EXPECT_EQ(published, 250);

    // A known total goes up by the gain; the reply adds it once.
    ASSERT_TRUE(component->UploadExperience(50));
    ASSERT_TRUE(Settle(*component));
    // The record carries the new total, 250 + 50 = 300, not the gain.
    EXPECT_NE(m_service->records().back().find("|xp|300|"), std::string::npos);
    EXPECT_EQ(component->GetOwnStat(match_web::OwnRanking::kExperience), 300);
}

TEST_F(MatchWebComponentTest, AServerErrorKeepsTheResults) {
    StartService(m_certificates.server);
    auto component = MakeComponent();
    Reply("113", "g|113|r|s|1|ann|1|2|3|4|5|6|");
    ASSERT_TRUE(component->RequestLeaderboard(0, 0));
    ASSERT_TRUE(Settle(*component));
    Reply("113", "g|113|r|e|9|");
    ASSERT_TRUE(component->RequestLeaderboard(0, 1));
    ASSERT_TRUE(Settle(*component));
    // The error state is the only sign of failure here: the list still holds the entry from the
    // first request, so a caller can't tell from the list alone.
    EXPECT_EQ(component->GetRequestState(), CMatchWebComponent::kStateError);
    EXPECT_EQ(component->GetLeaderboard().size(), 1u);
}

TEST_F(MatchWebComponentTest, MatchDetailsListTheFirstNumberOfEveryMatch) {
    StartService(m_certificates.server);
    auto component = MakeComponent();
    Reply("171", "g|171|r|s|11^2^3^a^4|12^0^0^b^0|13^0^0^c^0|");
    Reply("172", "g|172|r|s|");
    ASSERT_TRUE(component->RequestTournamentMatches());
    ASSERT_TRUE(Settle(*component));
    ASSERT_EQ(component->GetTournamentMatches().size(), 3u);
    EXPECT_EQ(component->GetTournamentMatches()[0].text, "a");
    // Takes no ids as arguments: they come from the matches received just before, joined by commas
    // as "11,12,13". The order of the two requests therefore matters.
    ASSERT_TRUE(component->RequestTournamentMatchDetails());
    ASSERT_TRUE(Settle(*component));
    EXPECT_EQ(m_service->records().back(), "g|172|i|18154|u|bob|p|11,12,13");
    EXPECT_EQ(component->GetRequestState(), CMatchWebComponent::kStateMatchDetailsReceived);
}

// The closing '|' adds no field. Entries are the field count divided by eight, rounded down: 15
// fields give one entry and leave seven unread, 16 give two.
TEST(MatchWebRepliesTest, LeaderboardEntriesAreWholeRecordsOfEightFields) {
    const struct {
        const char* text;
        size_t entries;
    } cases[] = {
        {"1|ann|1|2|3|4|5|6|7|x|x|x|x|x|x|", 1},    // 15 fields
        {"1|ann|1|2|3|4|5|6|7|x|x|x|x|x|", 1},      // 14 fields
        {"1|ann|1|2|3|4|5|", 0},                    // 7 fields
        {"1|ann|1|2|3|4|5|6|2|bo|1|1|1|1|1|1|", 2}, // 16 fields
        {"", 0},
    };
    for (const auto& c : cases) {
        const auto entries = match_web::ReadLeaderboard(match_web::SplitFields(c.text, '|'), 0);
        EXPECT_EQ(entries.size(), c.entries) << c.text;
    }
    const auto entries = match_web::ReadLeaderboard(match_web::SplitFields("7|ann|1|2|3|4|5|6|", '|'), 0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, 7);
    // Fields 2 to 5 go to values and fields 6 and 7 to extra, after the id and the name.
    EXPECT_EQ(entries[0].values, (std::array<int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(entries[0].extra, (std::array<int32_t, 2>{5, 6}));
}

TEST(MatchWebRepliesTest, TournamentsKeepOnlyTheirRoomSettings) {
    // '|' ends a tournament and '^' splits its fields. Field 3 is the end time and field 7 the
    // prizes, with '#' between prizes and ';' between the four numbers of each.
    const auto bare = match_web::ReadTournaments("5^Cup^x^3600^t^1^2^1;2;3;4#5;6;7;8|");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].id, 5);
    EXPECT_EQ(bare[0].endTime, 3600);
    EXPECT_EQ(bare[0].settings, (std::array<int32_t, 8>{}));
    EXPECT_EQ(bare[0].prizes, (std::vector<std::array<int32_t, 4>>{{1, 2, 3, 4}, {5, 6, 7, 8}}));

    const auto set = match_web::ReadTournaments(
        "6^B^x^10^t^0^0^^map^3^color^9^team_auto_balance^1^score_limit|7^C^x^0^t^0^0^^weapons_stay^1");
    ASSERT_EQ(set.size(), 2u);
    // Name and value pairs follow the empty prizes field: map sets slot 0 to 3 and
    // team_auto_balance sets slot 7 to 1. The 9 of color is stored nowhere, and score_limit, which
    // has no value, changes nothing.
    EXPECT_EQ(set[0].settings, (std::array<int32_t, 8>{3, 0, 0, 0, 0, 0, 0, 1}));
    // The map value 3 of the tournament before does not carry over.
    EXPECT_EQ(set[1].settings, (std::array<int32_t, 8>{0, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_TRUE(match_web::ReadTournaments("n|").empty());
}

TEST(MatchWebRepliesTest, RankingRepliesOfOtherShapes) {
    match_web::OwnRanking ranking;
    ranking.Reset();
    std::vector<match_web::LeaderboardEntry> entries;
    EXPECT_FALSE(match_web::ReadOwnRanking("maybe|1|", false, ranking, entries));
    // Set so that the next reply has something to erase: "y|n|" means no own rank, yet its
    // leaderboard entry is still read.
    ranking.rank = 3;
    ASSERT_TRUE(match_web::ReadOwnRanking("y|n|1|ann|1|2|3|4|5|6|", false, ranking, entries));
    EXPECT_EQ(ranking.rank, match_web::kUnknown);
    EXPECT_EQ(entries.size(), 1u);
    // With the flag true the number goes to tournamentRank, and the entry left by the previous
    // call is removed.
    ASSERT_TRUE(match_web::ReadOwnRanking("y|4|", true, ranking, entries));
    EXPECT_EQ(ranking.tournamentRank, 4);
    EXPECT_TRUE(entries.empty());
    // A rank with too few statistics fields reads none of them.
    ASSERT_TRUE(match_web::ReadOwnRanking("y|2|0|1|2|", false, ranking, entries));
    EXPECT_EQ(ranking.numbers[0], match_web::kUnknown);

    match_web::PlayerStats stats;
    stats.Reset();
    match_web::ReadPlayerStats("1|2|3|4|5|6|7|4|10|", stats);
    EXPECT_EQ(stats.values[8], 10);
    // Too large for 32 bits, whose maximum is 2147483647, and read as 0 instead of being clamped
    // or wrapped.
    EXPECT_EQ(match_web::ReadNumber("99999999999"), 0);
    // Reading stops at the first character that is not a digit and keeps what came before it.
    EXPECT_EQ(match_web::ReadNumber("-12ab"), -12);
}

} // namespace
