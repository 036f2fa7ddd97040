/*
 * Runs the account sign-in, the server configuration and the storage of player records against the
 * fixture's test server, m_standIn. Requests are queued on the storage or the manager, and the
 * tests then pump Update() inside eventually() until the wanted state shows. Results are checked
 * on both sides: what the objects report, and what the server stored and was asked for. The
 * configuration has to be fetched before a storage is initialized, and requests queued earlier
 * wait for the storage's sign-in. Log lines gather in one list shared by the whole process, which
 * is also searched for credentials.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKonlineLib/src/TollanComponent.h"
#include "IO/Network/ConclaveManager/CQuorra.h"
#include "IO/Network/ConclaveManager/CTollan.h"
#include "IO/Network/ConclaveManager/CYsolde.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/GameMpManager.h"
#include "Progress/CPlayerStats.h"
#include "tests/support/BackEndServicesFixture.h"
#include "tests/support/Eventually.h"

#include "bkf/DebugOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vesk::testing::eventually;

// The type and user name make up the account id "kelvo:bob" that records are stored under; in
// request paths its colon appears as %3A.
const BKonlineLib::AuthorizeParam kSignIn(1224, 25828, "1.0", "ios", "bob", "s3cret-pass", "password", "kelvo");

// The log lines of the back-end library, kept while a test runs (the manager registers its own sink
// first in a process that has one; these tests make their managers after this listener is in).
std::vector<std::string>& LogLines() {
    // A local static is built on first use and lives until the process ends, so lines outlast a
    // test and SetUp() has to clear them.
    static std::vector<std::string> lines;
    return lines;
}
void KeepLine(BKBaseLib::EventDispatcher&, BKBaseLib::BKXEvent& event) {
    // The cast is unchecked: it holds because this function is registered only as a log listener,
    // whose events are LogEvents.
    LogLines().push_back(static_cast<BKBaseLib::LogEvent&>(event).GetErrorMsg());
}

class ConclaveManagerTest : public vesk::testing::BackEndServicesTest {
protected:
    // The listener goes in before the base SetUp() so that lines logged there are kept too. The
    // level is raised last, so full tracing is in force when the test body starts.
    void SetUp() override {
        BKBaseLib::Log::AddLogListener(&KeepLine);
        LogLines().clear();
        BackEndServicesTest::SetUp();
        BKBaseLib::Log::SetLogLevel(BKBaseLib::Log::BKONLINE_LOG_TRACE_ALL);
    }
    // Matches part of a line, so a caller can give just the fixed start of a message whose end
    // varies.
    bool LoggedAnywhere(const std::string& text) const {
        for (const std::string& line : LogLines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(ConclaveManagerTest, TheAccountSequenceEndsVerifiedWithANonceDrawnPerSignIn) {
    std::vector<std::string> nonces;
    for (int run = 0; run < 2; ++run) {
        // Each run makes a new account object, so the second nonce comes from a sign-in of its
        // own.
        CTollan account(kSignIn);
        account.Initialize();
        ASSERT_TRUE(eventually([&] {
            // The component is fetched again on every poll and checked, because it is null once a
            // sequence has failed.
            if (account.GetComponent() != nullptr) {
                account.GetComponent()->Update();
            }
            return account.IsDone();
        }));
        EXPECT_FALSE(account.IsFailed());
        EXPECT_TRUE(account.IsLocated());
        ASSERT_EQ(account.GetNonce().size(), 6u);
        nonces.push_back(account.GetNonce());
    }
    EXPECT_TRUE(LoggedAnywhere("Verify Token Success"));
    EXPECT_TRUE(LoggedAnywhere("The Account Is Exist"));
    // The server must have verified the same nonces the clients hold, in sign-in order.
    EXPECT_EQ(m_standIn->verifiedNonces(), nonces);
    // Two draws of six digits agree once in a million runs.
    EXPECT_NE(nonces[0], nonces[1]);
    // Tracing is at its fullest here, so this covers the detailed lines as well: neither password,
    // token nor nonce may show up in them.
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find("s3cret-pass"), std::string::npos) << line;
        EXPECT_EQ(line.find("token-1"), std::string::npos) << line;
        EXPECT_EQ(line.find(nonces[0]), std::string::npos) << line;
    }

    // A failed step ends the sequence: done, failed, the client gone.
    m_standIn->failPathsStartingWith("/kelvo%3Abob/authenticate");
    CTollan failing(kSignIn);
    failing.Initialize();
    ASSERT_TRUE(eventually([&] {
        if (failing.GetComponent() != nullptr) {
            failing.GetComponent()->Update();
        }
        return failing.IsDone();
    }));
    EXPECT_TRUE(failing.IsFailed());
    EXPECT_EQ(failing.GetComponent(), nullptr);
    EXPECT_TRUE(LoggedAnywhere("There happened a ERROR: [opcode:25, errorcode:404"));
}

TEST_F(ConclaveManagerTest, TheManagerSignsInWithTheLobbyAccountAndTheStatisticsTravel) {
    COnlineHub hub;
    hub.LoadLoginInfo("bob", "s3cret-pass");
    ConclaveManager manager(hub.GetUserName(), hub.GetPassword());
    EXPECT_EQ(manager.GetParameters().username, "bob");
    EXPECT_EQ(manager.GetParameters().password, "s3cret-pass");
    EXPECT_EQ(manager.GetParameters().credentialType, "kelvo");
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with"; the
    // same idiom is used further down.
    EXPECT_EQ(BKonlineLib::MakeClientId(manager.GetParameters()).rfind("1224:25828:", 0), 0u);

    CYsolde& configuration = manager.CreateConfiguration();
    configuration.Initialize();
    ASSERT_TRUE(eventually([&] {
        manager.Update();
        // Failure ends the wait too, so a refused sign-in shows at once in the check below instead
        // of using up the whole wait.
        return configuration.IsReady() || configuration.IsFailed();
    }));
    EXPECT_TRUE(configuration.IsReady());

    // Statistics of the own account and of another player, stored beforehand.
    CPlayerStats stats;
    std::string stored = stats.ToText();
    // Only one character changes, so the text keeps the layout ToText() gives while carrying a
    // value set by the server side.
    stored[0] = '7';
    m_standIn->store("kelvo:bob", "key3_01", stored);
    // The slash in the name tests the encoding: it must travel as %2F, or it would split the path
    // into another segment.
    m_standIn->store("kelvo:al/x", "key3_01", "other");
    CQuorra& storage = manager.CreateStorage();
    // A null name asks for the own account. Its text arrives in GetStatisticsText(), a named
    // player's in GetOtherStatisticsText(), so the two reads do not overwrite each other.
    storage.QueueReadStatistics(nullptr);
    storage.QueueReadStatistics("al/x");
    EXPECT_EQ(storage.GetQueue().size(), 2u) << "waiting for the sign-in";
    storage.Initialize();
    ASSERT_TRUE(eventually([&] {
        manager.Update();
        // The empty queue is part of the condition because both reads were still waiting in it
        // when the sign-in began.
        return storage.IsStorageReady() && storage.IsIdle() && storage.GetQueue().empty();
    }));
    EXPECT_FALSE(storage.IsLastFailed());
    EXPECT_EQ(storage.GetStatisticsText(), stored);
    EXPECT_EQ(storage.GetOtherStatisticsText(), "other");
    EXPECT_EQ(LastRequest(), "GET /data/kelvo%3Aal%2Fx/key3_01?access_token=token-1");
    stats.Reset();
    EXPECT_EQ(stats.ToText(), stored) << "the statistics object shows the received text";

    // A missing record: 404, kept as the last error, the handler idle again.
    storage.QueueReadStatistics("nobody");
    ASSERT_TRUE(eventually([&] {
        manager.Update();
        return storage.IsIdle();
    }));
    EXPECT_TRUE(storage.IsLastFailed());
    EXPECT_EQ(storage.GetLastError(), 404);

    // Writing: the own text, public, then the profile (private) with the current coin balance.
    RecordContext coinsOnly;
    // Only the coin source is set; the profile's other fields are then written empty, with their
    // separators kept.
    coinsOnly.getCoins = [] { return 120; };
    storage.SetRecordContext(coinsOnly);
    storage.SetStatisticsText("written");
    // One call leads to two writes, statistics and then profile. With -1 the profile's coins come
    // from getCoins, here 120.
    storage.QueueScoreRequest(-1);
    ASSERT_TRUE(eventually([&] {
        manager.Update();
        return storage.IsIdle();
    }));
    EXPECT_FALSE(storage.IsLastFailed());
    ASSERT_NE(m_standIn->stored("kelvo:bob", "key3_01"), nullptr);
    EXPECT_EQ(*m_standIn->stored("kelvo:bob", "key3_01"), "written");
    // The statistics write is the last request but one, since the profile follows it.
    EXPECT_NE(m_standIn->requests().at(m_standIn->requests().size() - 2).find(" /data/kelvo%3Abob/key3_01?"),
              std::string::npos);
    ASSERT_NE(m_standIn->stored("kelvo:bob", "key2_01"), nullptr);
    EXPECT_EQ(*m_standIn->stored("kelvo:bob", "key2_01"), "120|||||||||||");
    // The profile is addressed through "me" and the statistics through the account id, yet the
    // server files both under "kelvo:bob".
    EXPECT_NE(LastRequest().find(" /data/me/key2_01?"), std::string::npos);
    EXPECT_EQ(m_standIn->lastVisibility(), "private");

    // A given coin value goes into the profile as it stands.
    storage.QueueWriteProfile(35);
    ASSERT_TRUE(eventually([&] {
        manager.Update();
        return storage.IsIdle();
    }));
    EXPECT_EQ(*m_standIn->stored("kelvo:bob", "key2_01"), "35|||||||||||");
}

// The path of every write from the request numbered first on, in order.
std::vector<std::string> WrittenPaths(const std::vector<std::string>& requests, size_t first) {
    std::vector<std::string> paths;
    for (size_t i = first; i < requests.size(); ++i) {
        const std::string& request = requests[i];
        // Whatever is not a GET counts as a write, whether or not the server accepted it.
        if (request.rfind("GET ", 0) != 0) {
            // The path runs from behind the first space to the question mark. With a three-letter
            // method before "/data/me/key2_01?", it starts at 4, the mark is at 20 and the length
            // is 16.
            const size_t path = request.find(' ') + 1;
            paths.push_back(request.substr(path, request.find('?') - path));
        }
    }
    return paths;
}

TEST_F(ConclaveManagerTest, AFinishedMatchWritesMatchCardStatisticsAndProfileInThatOrder) {
    ConclaveManager manager("bob", "s3cret-pass");
    ASSERT_TRUE(eventually([&] {
        // Creating the configuration inside the poll is guarded by the null check, so it is made
        // and initialized once.
        if (manager.GetConfiguration() == nullptr) {
            manager.CreateConfiguration().Initialize();
        }
        manager.Update();
        return BKonlineLib::ServerConfig::Instance().GetMerrowUrl().size() > 0;
    }));

    // A team match of two players; the own card holds 4 matches, another player's card is hostile.
    GameMpManager session;
    session.SetGameMode(1);
    session.SetCurrentMap(1);
    session.SetTimeLimitMinutes(10);
    session.SetScoreLimit(50);
    const uint8_t details[16] = {};
    for (int32_t id : {0, 1}) {
        // The bar in the second name is also the separator between record fields; the stored match
        // must show it as "b_o".
        ASSERT_TRUE(session.AddPlayerDetails(id == 0 ? "al" : "b|o", id, id, details));
        session.SetPlayerStatusActive(id);
        session.GetPlayer(id).active = true;
        session.GetPlayer(id).score = id == 0 ? 30 : 10;
    }
    // The fourth field is the number of matches played. It also names the next match record: 4
    // leads to match_4.
    m_standIn->store("kelvo:bob", "key1_01", "1|2|30|4|0|0^0|0^0^0^0^0^0^0^0||");
    // The first field would split into 10001 list items and the second is a number of 1048576
    // digits.
    m_standIn->store("kelvo:mallory", "key1_01", std::string(10000, '^') + "|" + std::string(1 << 20, '7'));

    CQuorra& storage = manager.CreateStorage();
    CPlayerStats playerStats;
    RecordContext context;
    context.manager = &session;
    context.stats = &playerStats;
    context.getCoins = [] { return 900; };
    storage.SetRecordContext(context);
    // Returns the outcome instead of asserting, because an ASSERT inside a lambda would leave only
    // the lambda and the test would go on. It is bound to this storage and cannot serve the one
    // created later.
    auto settle = [&] {
        return eventually([&] {
            manager.Update();
            return storage.IsIdle() && storage.GetQueue().empty();
        });
    };
    storage.Initialize();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(storage.IsStorageReady());
    EXPECT_EQ(storage.GetOwnCard().matchesPlayed, 4) << "the sign-in reads the own card";

    storage.SetMatchReward(40);
    // This text must not reach the server: the match chain writes what the context's statistics
    // object gives.
    storage.SetStatisticsText("stale");
    // Remembers where the new requests begin, so that earlier ones stay out of the comparison.
    size_t mark = m_standIn->requests().size();
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    ::testing::internal::CaptureStdout();
    storage.QueueWriteMatch(1);
    storage.QueueReadMatch(4);
    storage.QueueReadCard("mallory");
    // The result is kept and asserted only after the capture has ended and the debug setting is
    // back; an ASSERT here would return with both still switched.
    const bool settled = settle();
    const std::string output = ::testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    ASSERT_TRUE(settled);
    EXPECT_FALSE(storage.IsLastFailed());
    EXPECT_NE(output.find("[backend] match 4 stored\n"), std::string::npos) << output;
    EXPECT_EQ(WrittenPaths(m_standIn->requests(), mark),
              (std::vector<std::string>{"/data/me/match_4", "/data/kelvo%3Abob/key1_01", "/data/kelvo%3Abob/key3_01",
                                        "/data/me/key2_01"}));
    ASSERT_NE(m_standIn->stored("kelvo:bob", "match_4"), nullptr);
    const std::string match = *m_standIn->stored("kelvo:bob", "match_4");
    EXPECT_EQ(match, "1|1|10|50|1|40|900|al|0|0|0|0|0|0|0|0|0|0|0|al^0^0^30^0^0|b_o^0^0^10^0^0");
    // Twenty separators make 21 fields: seven numbers, the best player's name, eleven zeros and
    // two players. An unreplaced bar in "b|o" would add one more.
    EXPECT_EQ(std::count(match.begin(), match.end(), '|'), 20);
    ASSERT_NE(m_standIn->stored("kelvo:bob", "key1_01"), nullptr);
    // The card went from 4 to 5, so the next match is stored as match_5.
    EXPECT_EQ(card_record::Read(*m_standIn->stored("kelvo:bob", "key1_01"), {}).matchesPlayed, 5);
    EXPECT_EQ(*m_standIn->stored("kelvo:bob", "key3_01"), playerStats.ToText()) << "the statistics as they stand";
    EXPECT_EQ(m_standIn->stored("kelvo:bob", "key2_01")->rfind("900|", 0), 0u);
    EXPECT_EQ(m_standIn->lastVisibility(), "private");

    // Read back: the match, and the other player's card, bounded.
    ASSERT_EQ(storage.GetLastMatch().players.size(), 2u);
    EXPECT_EQ(storage.GetLastMatch().players[1].name, "b_o");
    EXPECT_EQ(storage.GetLastMatch().players[0].value3, 30) << "the score follows the two details values";
    EXPECT_LE(storage.GetOtherCard().levelCounts.size(), card_record::kMaxListItems);
    // The card received has only two fields, so the count of 16 does not come from its text.
    EXPECT_EQ(storage.GetOtherCard().perkTotals.size(), 16u);

    // A failed step ends the chain: no statistics or profile after a card that was not stored.
    mark = m_standIn->requests().size();
    m_standIn->failPathsStartingWith("/data/kelvo%3Abob/key1_01");
    storage.QueueWriteMatch(0);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(storage.IsLastFailed());
    EXPECT_EQ(storage.GetLastError(), 404);
    // The refused card write is listed because paths are taken from requests, not from stored
    // records.
    EXPECT_EQ(WrittenPaths(m_standIn->requests(), mark),
              (std::vector<std::string>{"/data/me/match_5", "/data/kelvo%3Abob/key1_01"}));

    // A new account: nothing stored, the own card starts empty.
    m_standIn->reset();
    CQuorra& fresh = manager.CreateStorage();
    fresh.SetRecordContext(context);
    fresh.Initialize();
    ASSERT_TRUE(eventually([&] {
        manager.Update();
        return fresh.IsStorageReady() && fresh.IsIdle();
    }));
    // The 404 belongs to the read of a card that does not exist; the storage still becomes ready,
    // so a missing card does not fail the sign-in.
    EXPECT_EQ(fresh.GetLastError(), 404);
    EXPECT_EQ(fresh.GetOwnCard().matchesPlayed, 0);
    EXPECT_EQ(fresh.GetOwnCard().modeCounts, std::vector<int32_t>(8, 0));

    // Level 5 logged every step: no password or token in any line.
    ASSERT_FALSE(LogLines().empty());
    for (const std::string& line : LogLines()) {
        EXPECT_EQ(line.find("s3cret-pass"), std::string::npos) << line;
        EXPECT_EQ(line.find("token-"), std::string::npos) << line;
    }
}

// The history the screens poll: the own card's match count, one record read per request with its reply and
// error flags, and another player's statistics. A request made before the storage signed in waits for it.
TEST_F(ConclaveManagerTest, TheMatchHistoryIsReadOneRecordAtATime) {
    ConclaveManager manager("bob", "s3cret-pass");
    EXPECT_FALSE(manager.IsMatchHistoryReplied()) << "nothing asked yet";

    ASSERT_TRUE(eventually([&] {
        if (manager.GetConfiguration() == nullptr) {
            manager.CreateConfiguration().Initialize();
        }
        manager.Update();
        return BKonlineLib::ServerConfig::Instance().GetMerrowUrl().size() > 0;
    }));
    // The fourth field, 2, is the match count expected below. Only match_1 is stored, so a request
    // for record 0 has to fail.
    m_standIn->store("kelvo:bob", "key1_01", "1|2|30|2|0|0^0|0^0^0^0^0^0^0^0||");
    m_standIn->store("kelvo:bob", "match_1", "3|1|10|50|1|40|900|al|1|3|4|2|5|6|7|8|9|12|8|al^2^7^30^4^1");
    m_standIn->store("kelvo:al", "key3_01", "al's statistics");
    CQuorra& storage = manager.CreateStorage();
    manager.RequestMatchHistory(0);
    EXPECT_FALSE(manager.IsMatchHistoryReplied()) << "queued until the sign-in";
    storage.Initialize();
    ASSERT_TRUE(eventually([&] {
        manager.Update();
        return storage.IsStorageReady() && storage.IsIdle() && storage.GetQueue().empty();
    }));
    EXPECT_TRUE(manager.IsMatchHistoryReplied());
    // An error counts as a reply, so a caller must look at both flags. The count is unaffected, as
    // it comes from the own card.
    EXPECT_TRUE(manager.IsMatchHistoryError()) << "no record 0 stored";
    EXPECT_EQ(manager.GetMatchHistoryCount(), 2);

    manager.RequestMatchHistory(1);
    // A new request clears the replied flag, which makes it fit to poll for this record.
    EXPECT_FALSE(manager.IsMatchHistoryReplied());
    ASSERT_TRUE(eventually([&] {
        manager.Update();
        return manager.IsMatchHistoryReplied();
    }));
    EXPECT_FALSE(manager.IsMatchHistoryError());
    EXPECT_EQ(manager.GetMatchHistoryRecord().bestPlayerName, "al");
    ASSERT_EQ(manager.GetMatchHistoryRecord().players.size(), 1u);
    // The score is the third value after the name in "al^2^7^30^4^1".
    EXPECT_EQ(manager.GetMatchHistoryRecord().players[0].score(), 30);

    manager.RequestPlayerStatistics("al");
    ASSERT_TRUE(eventually([&] {
        manager.Update();
        // This waits on the storage itself, since the replied flag speaks for the match history
        // and not for a statistics request.
        return storage.IsIdle() && storage.GetQueue().empty();
    }));
    EXPECT_EQ(manager.GetPlayerStatisticsText(), "al's statistics");
}

} // namespace
