#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"
#include "BKOnline/BKonlineLib/src/QuorraComponent.h"
#include "BKOnline/BKonlineLib/src/TollanComponent.h"
#include "BackEndLogCapture.h"
#include "HeardEvents.h"
#include "tests/support/BackEndServicesFixture.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using BKBaseLib::BKXEvent;
using BKBaseLib::Delegate;
using BKBaseLib::EventDispatcher;
using BKonlineLib::APIBase;
using BKonlineLib::APIBaseEvent;
using BKonlineLib::AuthorizeParam;
using BKonlineLib::QuorraComponent;
using BKonlineLib::TollanComponent;
using bkonline_tests::Heard;
using bkonline_tests::UpdateUntilEvents;
using vesk::testing::BackEndServicesStandIn;

// The first four values, joined by colons, form the client_id 1224:25828:1.0:ios, which appears in
// queries with each colon as %3A. The password is a distinctive word so that a search of the log
// cannot match it by chance.
const AuthorizeParam kSignIn(1224, 25828, "1.0", "ios", "bob", "s3cret-pass", "password", "kelvo");

// Captures the back-end log for every test, so that a test can end by searching it for the
// passwords and tokens it used.
class AccountClientTest : public vesk::testing::BackEndServicesTest {
protected:
    void SetUp() override {
        bkonline_tests::BackEndLogCapture::Install();
        BackEndServicesTest::SetUp();
        BKBaseLib::Log::SetLogLevel(BKBaseLib::Log::BKONLINE_LOG_TRACE_ALL);
    }

    // Looks for each secret as a plain substring of each captured message. A test calls it last,
    // when the lines of all its requests are there to search; a failure prints the offending line.
    void ExpectNoSecretLogged(const std::vector<std::string>& secrets) const {
        for (const BKBaseLib::LogEvent& line : bkonline_tests::BackEndLogCapture::Lines()) {
            for (const std::string& secret : secrets) {
                EXPECT_EQ(line.GetErrorMsg().find(secret), std::string::npos) << line.GetErrorMsg();
            }
        }
    }
    // An authentication client, located and ready (op 2 heard).
    void Locate(TollanComponent& client, Heard& heard) {
        // A fatal assertion leaves only this helper, not the test that called it, and requires the
        // helper to return void.
        ASSERT_TRUE(client.Initialize(kSignIn, 8));
        EXPECT_EQ(client.GetState(), APIBase::kStateInitializing);
        // The total of 1 supposes a Heard with no events yet. Callers go on counting from here, so
        // their first reply is event 2.
        ASSERT_TRUE(UpdateUntilEvents(client, heard, 1));
        ASSERT_EQ(heard.events.back().GetOpCode(), APIBaseEvent::OpServiceReady);
        EXPECT_TRUE(client.IsReady());
    }
};

// Sends each kind of authentication request in turn and compares the whole request line, so a
// change in parameter order, escaping or method shows up as a mismatch.
TEST_F(AccountClientTest, EachAuthenticationRequestTravelsWithItsPathAndSortedQuery) {
    TollanComponent client;
    Heard heard(client);
    // A request made before the client is located must be refused without entering the queue; a
    // leftover entry would be matched with a later reply.
    EXPECT_FALSE(client.SendAuthorize(kSignIn, "auth", "", "")) << "not located yet";
    EXPECT_TRUE(client.GetPendingOps().empty());
    Locate(client, heard);

    ASSERT_TRUE(client.SendAuthorize(kSignIn, "auth", "", ""));
    ASSERT_TRUE(UpdateUntilEvents(client, heard, 2));
    // Parameters stand in alphabetical order whatever the order of the arguments, which lets the
    // test compare one fixed string.
    EXPECT_EQ(LastRequest(), "GET /authorize?client_id=1224%3A25828%3A1.0%3Aios&credential_type=kelvo"
                             "&grant_type=password&password=s3cret-pass&scope=auth&username=bob");
    EXPECT_EQ(heard.events[1].GetOpCode(), APIBaseEvent::OpAuthorize);
    EXPECT_EQ(client.GetAccessToken(), "token-1");

    // One request to send and what must come of it. The call is kept as a function so that it runs
    // only when the loop reaches its row, after the previous request has finished.
    struct Case {
        std::function<bool()> send;
        std::string request;
        int32_t opCode;
    };
    // Account names travel as one path segment, credential type first: a/b under kelvo becomes
    // kelvo%3Aa%2Fb, the escaped slash keeping the name from splitting the path. The order of the
    // rows matters, because a check after the loop picks a reply by its index.
    const std::vector<Case> cases = {
        {[&] { return client.SendAuthorize(kSignIn, "storage", "al", "kelvo"); },
         "GET /authorize?client_id=1224%3A25828%3A1.0%3Aios&credential_type=kelvo&for_credential_type=kelvo"
         "&for_username=al&grant_type=password&password=s3cret-pass&scope=storage&username=bob",
         APIBaseEvent::OpAuthorize},
        {[&] { return client.SendCheckAccountExists("a/b", "kelvo"); }, "GET /kelvo%3Aa%2Fb",
         APIBaseEvent::OpCheckAccountExists},
        {[&] { return client.SendAuthenticate("bob", "pw", "kelvo"); }, "POST /kelvo%3Abob/authenticate?password=pw",
         APIBaseEvent::OpAuthenticate},
        {[&] { return client.SendEncyptToken("t", ""); }, "POST /encrypt_token?access_token=t",
         APIBaseEvent::OpEncryptToken},
        {[&] { return client.SendVerifyToken("token-1", ""); }, "GET /verify?access_token=token-1&nonce=",
         APIBaseEvent::OpVerifyToken},
        {[&] { return client.SendCreateAccount("bob", "pw", "kelvo", "", "", "en"); },
         "POST /kelvo%3Abob?contact_address=&contact_address_type=&language=en&password=pw",
         APIBaseEvent::OpCreateAccount},
        {[&] { return client.SendChangeCredential("bob", "kelvo", "t", "", "", ""); },
         "POST /me/credentials/kelvo%3Abob?access_token=t", APIBaseEvent::OpChangeCredential},
        {[&] { return client.SendChangeCredential("bob", "kelvo", "t", "n", "m@x", "email"); },
         "POST /me/credentials/kelvo%3Abob?access_token=t&new_contact_address=m%40x&new_contact_address_type=email"
         "&new_password=n",
         APIBaseEvent::OpChangeCredential},
        {[&] { return client.SendRetrievePassword("bob", "kelvo"); }, "POST /kelvo%3Abob/password",
         APIBaseEvent::OpRetrievePassword},
    };
    for (const Case& c : cases) {
        // Totals are cumulative, so the wait is for one more event than were heard before this
        // row.
        const size_t before = heard.events.size();
        ASSERT_TRUE(c.send()) << c.request;
        // The refused call must also leave no trace: were it sent, the last request below would
        // differ, and were it queued, the pending list would not be empty.
        EXPECT_FALSE(client.SendRetrievePassword("x", "y")) << "one request at a time";
        ASSERT_TRUE(UpdateUntilEvents(client, heard, before + 1)) << c.request;
        EXPECT_EQ(LastRequest(), c.request);
        EXPECT_EQ(heard.events.back().GetType(), APIBaseEvent::EventSuccess) << c.request;
        EXPECT_EQ(heard.events.back().GetOpCode(), c.opCode) << c.request;
        EXPECT_TRUE(client.GetPendingOps().empty()) << c.request;
    }
    // Index 5 is the encrypt row: 0 is the ready event, 1 the authorize before the table, and 2 to
    // 5 are the table's first four rows. A row inserted before it shifts this index.
    EXPECT_EQ(heard.extras[5], "sealed:t:") << "the encrypted token is the body";
    // token-1 came from the authorize before the table and token-2 from the table's storage row.
    ExpectNoSecretLogged({"s3cret-pass", "token-1", "token-2"});
}

TEST_F(AccountClientTest, ChainedRequestsCarryTheFreshTokenAndFailuresLeaveTheQueue) {
    TollanComponent client;
    Heard heard(client);
    // The call is refused, yet its arguments are already stored, as the checks below show; the
    // queue is what must stay untouched.
    EXPECT_FALSE(client.AddPermission("al", "kelvo", kSignIn, "storage"));
    EXPECT_TRUE(client.GetPendingOps().empty()) << "nothing queued while not ready";
    EXPECT_EQ(client.GetAddPermissionParam().username, "al") << "the record holds the arguments";
    EXPECT_EQ(client.GetAddPermissionParam().scope, "storage");
    Locate(client, heard);

    ASSERT_TRUE(client.AddPermission("al", "kelvo", kSignIn, "storage"));
    // The two entries are the authorize and the permission request that waits for its token.
    EXPECT_EQ(client.GetPendingOps().size(), 2u);
    // Two events in total, one of them the ready event: a successful authorize inside a chain is
    // not reported by itself.
    ASSERT_TRUE(UpdateUntilEvents(client, heard, 2));
    EXPECT_EQ(heard.events[1].GetOpCode(), APIBaseEvent::OpAddPermission) << "no op-19 event before it";
    // The token in the query is the one the chain's own authorize has just fetched, since this
    // client held none before.
    EXPECT_EQ(LastRequest(), "POST /me/permissions?access_token=token-1&credential_type=kelvo&scope=storage"
                             "&username=al");

    // A null token keeps the previous one; the event still comes.
    m_standIn->setAuthorizeReply("{\"access_token\": null}");
    ASSERT_TRUE(client.SendAuthorize(kSignIn, "auth", "", ""));
    ASSERT_TRUE(UpdateUntilEvents(client, heard, 3));
    EXPECT_EQ(heard.events[2].GetOpCode(), APIBaseEvent::OpAuthorize);
    EXPECT_EQ(client.GetAccessToken(), "token-1");
    // An array, a fractional token and an integer token all still raise the authorize event. The
    // integer comes last, so the check after the loop sees it kept as its decimal text.
    for (const char* reply : {"[1]", "{\"access_token\": 1.5}", "{\"access_token\": 77}"}) {
        m_standIn->setAuthorizeReply(reply);
        ASSERT_TRUE(client.SendAuthorize(kSignIn, "auth", "", ""));
        ASSERT_TRUE(UpdateUntilEvents(client, heard, heard.events.size() + 1)) << reply;
        EXPECT_EQ(heard.events.back().GetOpCode(), APIBaseEvent::OpAuthorize) << reply;
    }
    EXPECT_EQ(client.GetAccessToken(), "77");
    m_standIn->setAuthorizeReply("");

    // A failed authenticate leaves the queue, so the next authorize is matched with its own reply.
    m_standIn->failPathsStartingWith("/kelvo%3Abob/authenticate");
    ASSERT_TRUE(client.SendAuthenticate("bob", "pw", "kelvo"));
    // Base for the three waits below: one more event for the failed authenticate, two for the
    // authorize after it, three for the failed chain.
    const size_t before = heard.events.size();
    ASSERT_TRUE(UpdateUntilEvents(client, heard, before + 1));
    EXPECT_EQ(heard.events.back().GetType(), APIBaseEvent::EventFailure);
    EXPECT_EQ(heard.events.back().GetOpCode(), APIBaseEvent::OpAuthenticate);
    EXPECT_EQ(heard.events.back().GetErrorCode(), 404);
    // Replies are matched with the queue, so a failed entry left here would be taken for the next
    // request's.
    EXPECT_TRUE(client.GetPendingOps().empty());
    ASSERT_TRUE(client.SendAuthorize(kSignIn, "auth", "", ""));
    ASSERT_TRUE(UpdateUntilEvents(client, heard, before + 2));
    EXPECT_EQ(heard.events.back().GetType(), APIBaseEvent::EventSuccess);
    EXPECT_EQ(heard.events.back().GetOpCode(), APIBaseEvent::OpAuthorize);
    // Sixth authorize of this test: one in the permission chain, one with the null token, three in
    // the loop, then this one. Requests answered with a set reply advance the numbering too.
    EXPECT_EQ(client.GetAccessToken(), "token-6");

    // A failed authorize takes its chained request with it.
    m_standIn->failPathsStartingWith("/authorize");
    ASSERT_TRUE(client.ChangeCredential("bob", "kelvo", kSignIn, "n", "", ""));
    // A single event ends the whole chain, and it names the authorize, not the credential change
    // that was never sent.
    ASSERT_TRUE(UpdateUntilEvents(client, heard, before + 3));
    EXPECT_EQ(heard.events.back().GetOpCode(), APIBaseEvent::OpAuthorize);
    EXPECT_TRUE(client.GetPendingOps().empty());
    ExpectNoSecretLogged({"s3cret-pass", "token-1", "token-6"});
}

// A reply that cannot be read must end the request without an event and leave the client usable
// for the next one.
TEST_F(AccountClientTest, AnAuthorizeReplyNestedPastTheJsonReadersDepthIsRefusedAsOneThatDoesNotParse) {
    TollanComponent client;
    Heard heard(client);
    Locate(client, heard);
    // The brackets balance, so only the depth of 1001 levels can make the reader refuse this text.
    m_standIn->setAuthorizeReply(std::string(1001, '[') + std::string(1001, ']'));
    ASSERT_TRUE(client.SendAuthorize(kSignIn, "auth", "", ""));
    // Waits on the state, not on an event count, because this reply raises no event and such a
    // wait could not be met.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        client.Update();
        return client.GetState() == APIBase::kStateReady;
    }));
    EXPECT_TRUE(bkonline_tests::BackEndLogCapture::Contains("authorize reply refused"));
    // The one event is the ready event from locating the client.
    EXPECT_EQ(heard.events.size(), 1u) << "no event, as for any reply that does not parse";
    EXPECT_TRUE(client.GetAccessToken().empty());

    m_standIn->setAuthorizeReply("");
    ASSERT_TRUE(client.SendAuthorize(kSignIn, "auth", "", ""));
    ASSERT_TRUE(UpdateUntilEvents(client, heard, 2));
    EXPECT_EQ(heard.events.back().GetOpCode(), APIBaseEvent::OpAuthorize);
    EXPECT_FALSE(client.GetAccessToken().empty()) << "the next reply is read as usual";
}

// Covers the storage client from sign-in to reading and writing records, its own and another
// account's, including a key that does not exist.
TEST_F(AccountClientTest, StorageSignsInByItselfThenWritesAndReadsRecords) {
    QuorraComponent storage;
    Heard heard(storage);
    EXPECT_FALSE(storage.Initialize(AuthorizeParam(1, 2, "v", "ios", "bob", "", "password", "kelvo"), 8));
    EXPECT_EQ(storage.GetTollan(), nullptr) << "incomplete sign-in data changes nothing";
    ASSERT_TRUE(storage.Initialize(kSignIn, -1));
    // One event covers the whole sign-in: locating and authorizing happen inside, and only the
    // storage client's readiness is reported.
    ASSERT_TRUE(UpdateUntilEvents(storage, heard, 1));
    ASSERT_EQ(heard.events[0].GetOpCode(), APIBaseEvent::OpStorageReady);
    EXPECT_TRUE(storage.IsReady());

    m_standIn->store("kelvo:al/x", "card", "al's card");
    // Like the authentication table's rows, with the expected event type and returned data added,
    // since a row here may fail.
    struct Case {
        std::function<bool()> send;
        std::string request;
        int32_t type;
        int32_t opCode;
        std::string data;
    };
    // The write comes first because the second row reads back what it stored. The missing key
    // comes last because its error code is checked after the loop.
    const std::vector<Case> cases = {
        {[&] { return storage.SendQuorraPutData("card", "mine", "me", true); },
         "POST /data/me/card?access_token=token-1&data=mine&visibility=public", APIBaseEvent::EventSuccess,
         APIBaseEvent::OpPutData, ""},
        {[&] { return storage.SendQuorraGetData("card", "me"); }, "GET /data/me/card?access_token=token-1",
         APIBaseEvent::EventSuccess, APIBaseEvent::OpGetData, "mine"},
        {[&] { return storage.SendQuorraGetData("card", "kelvo:al/x"); },
         "GET /data/kelvo%3Aal%2Fx/card?access_token=token-1", APIBaseEvent::EventSuccess, APIBaseEvent::OpGetData,
         "al's card"},
        {[&] { return storage.SendQuorraGetData("missing", "me"); }, "GET /data/me/missing?access_token=token-1",
         APIBaseEvent::EventFailure, APIBaseEvent::OpGetData, ""},
    };
    for (const Case& c : cases) {
        const size_t before = heard.events.size();
        ASSERT_TRUE(c.send()) << c.request;
        ASSERT_TRUE(UpdateUntilEvents(storage, heard, before + 1)) << c.request;
        EXPECT_EQ(LastRequest(), c.request);
        EXPECT_EQ(heard.events.back().GetType(), c.type) << c.request;
        EXPECT_EQ(heard.events.back().GetOpCode(), c.opCode) << c.request;
        EXPECT_EQ(heard.extras.back(), c.data) << c.request;
    }
    // Belongs to the last row, the missing key; the client stays ready, so a failed read does not
    // end the sign-in.
    EXPECT_EQ(heard.events.back().GetErrorCode(), 404);
    EXPECT_TRUE(storage.IsReady()) << "idle after a missing key";
    EXPECT_EQ(m_standIn->lastVisibility(), "public");
    // Writes to the same key as the first row, so the stored value checked below must have
    // replaced the earlier one.
    ASSERT_TRUE(storage.SendQuorraPutData("card", "private one", "me", false));
    ASSERT_TRUE(UpdateUntilEvents(storage, heard, heard.events.size() + 1));
    EXPECT_EQ(m_standIn->lastVisibility(), "private");
    // The owner "me" stands for the signed-in account, so the record lies under kelvo:bob. The
    // fatal check guards the dereference that follows.
    ASSERT_NE(m_standIn->stored("kelvo:bob", "card"), nullptr);
    EXPECT_EQ(*m_standIn->stored("kelvo:bob", "card"), "private one");
    ExpectNoSecretLogged({"s3cret-pass", "token-1"});
}

// Restarts a sign-in while the first one still waits for its reply, then lets a separate client
// fail its sign-in.
TEST_F(AccountClientTest, ASecondInitializeMidSignInDropsTheOldSubClientsEvents) {
    QuorraComponent storage;
    Heard heard(storage);
    // The first sign-in is under way (the authorize is out, unanswered) when the second starts.
    m_standIn->setNeverAnswer(true);
    ASSERT_TRUE(storage.Initialize(kSignIn, 8));
    ASSERT_TRUE(vesk::testing::eventually([&] {
        storage.Update();
        return !m_standIn->requests().empty();
    }));
    // The second sign-in replaces the sub-client (comparing addresses would tell nothing: the new one may take
    // the freed one's); only its one event arrives.
    ASSERT_TRUE(storage.Initialize(kSignIn, 8));
    EXPECT_NE(storage.GetTollan(), nullptr);
    m_standIn->setNeverAnswer(false);
    ASSERT_TRUE(UpdateUntilEvents(storage, heard, 1));
    // The wait is for one event; the exact count also catches a second one delivered along with
    // it.
    ASSERT_EQ(heard.events.size(), 1u);
    EXPECT_EQ(heard.events[0].GetOpCode(), APIBaseEvent::OpStorageReady);

    // A locate failure reaches the user as the sub-client's event, and the client is idle.
    QuorraComponent failing;
    Heard failed(failing);
    m_standIn->failPathsStartingWith("/authorize");
    ASSERT_TRUE(failing.Initialize(kSignIn, 8));
    ASSERT_TRUE(UpdateUntilEvents(failing, failed, 1));
    // The inner client's successes stay hidden, but its failure is passed on with its own op code,
    // so the user hears of a failed authorize and not of a storage operation.
    EXPECT_EQ(failed.events[0].GetType(), APIBaseEvent::EventFailure);
    EXPECT_EQ(failed.events[0].GetOpCode(), APIBaseEvent::OpAuthorize);
    EXPECT_EQ(failing.GetState(), APIBase::kStateIdle);
}

} // namespace
