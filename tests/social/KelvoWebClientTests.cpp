/*
 * Runs the web client against servers on the local machine and checks both ends: what a server
 * received and what the client reported. A test writes a settings file, creates a user component
 * from it and sends a request; repeated Update calls then carry the request to its end, and the
 * observer notes the outcome. A send call returns 1 when the request is taken and 0 when it is
 * refused, and just one can run at a time. Most tests run in real time; the timeout test steps the
 * run-loop clock instead.
 */
#include "social/BKXPlayerUser.h"
#include "social/KelvoTransferTexts.h"
#include "bkf/DebugOutput.h"
#include "tests/social/KelvoServiceTls.h"
#include "tests/support/KelvoWebServiceStandIn.h"
#include "tests/support/LocalHttpServer.h"

#include "platform/app/NSBundle.h"
#include "platform/app/RunLoopClock.h"
#include "tests/support/ScriptedReplyServer.h"
#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what the client reports.
struct RecordingObserver : kelvo::BKXPlayerObserver {
    // One shape for the four callbacks. Whatever a callback is not told stays at 0 or empty, so a
    // timeout has a function but no code.
    struct Outcome {
        std::string kind;
        int function = 0;
        std::string text;
        int code = 0;
    };
    // Kept in the order of the calls, so an index here matches the order in which the requests
    // ended.
    std::vector<Outcome> outcomes;

    void OnNetworkError() override { outcomes.push_back({"network", 0, "", 0}); }
    void OnRequestTimeout(int function) override { outcomes.push_back({"timeout", function, "", 0}); }
    // Takes exactly length bytes, so the text need not end in a zero and is still there after the
    // callback returns.
    void OnRequestSuccess(int function, const char* text, int length) override {
        outcomes.push_back({"success", function, std::string(text, static_cast<std::size_t>(length)), 0});
    }
    void OnRequestFailure(int function, int code) override { outcomes.push_back({"failure", function, "", code}); }
};

// The observer is a member, while the user components are locals of the tests. A component is
// therefore gone before the observer it points to.
class KelvoWebClientTest : public ::testing::Test {
protected:
    void SetUp() override { platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string()); }
    void TearDown() override {
        // Done here instead of in the one test that steps the clock, so that a failed ASSERT there
        // cannot leave later tests on virtual time.
        platform::app::RunLoopClock::useSystemTime();
        platform::app::NSBundle::setSandboxDirectory("");
    }

    // A user component of the build whose resource folder holds these settings.
    std::unique_ptr<kelvo::BKXPlayerUser> User(const std::string& settings, bool ipad = false) {
        // The file is written before the component is created, into the resource folder of the
        // chosen build.
        sandbox.Write(std::string("Vesk3.app/") + (ipad ? "KELVO_RES_IPAD" : "KELVO_RES") + "/oconf.bar", settings);
        std::unique_ptr<kelvo::BKXPlayerUser> user =
            ipad ? std::make_unique<kelvo::BKXPlayerUserIPad>() : std::make_unique<kelvo::BKXPlayerUser>();
        user->SetObserver(&observer);
        user->SetUser("uid-1");
        return user;
    }

    // Updates until the request ends (a few real seconds at most).
    void Finish(kelvo::BKXPlayerUser& user) {
        // The limit uses the steady clock because the run-loop clock may be stepped, and would
        // then stand still in this loop. The short sleep leaves the server time to answer between
        // updates.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (user.IsBusy() && std::chrono::steady_clock::now() < deadline) {
            user.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(user.IsBusy());
    }

    tests::TempSandbox sandbox;
    RecordingObserver observer;
};

TEST_F(KelvoWebClientTest, EachRequestReachesTheServiceWithTheWholeAddressAndItsReplyComesBack) {
    const kelvo_tests::KelvoServiceTls tls;
    ASSERT_TRUE(tls.made);
    vesk::testing::KelvoWebServiceStandIn service(tls.files);
    auto user = User(service.settings(417));
    EXPECT_EQ(user->GetGameId(), 417);

    ASSERT_EQ(user->sendGetGameTrophyList(-1), 1);
    // Refused because the trophy list request is still running. This refusal reports nothing to
    // the observer, which is why six outcomes are expected below and not seven.
    EXPECT_EQ(user->sendAwardTrophy({9}), 0) << "one request at a time";
    Finish(*user);
    ASSERT_EQ(user->sendAwardTrophy({9}), 1);
    Finish(*user);
    // Four bytes, 0x89 followed by PNG. The encoded text is kept so that it can be compared with
    // the d field the service received.
    const std::string photo = kelvo::EncodePhoto(reinterpret_cast<const uint8_t*>("\x89PNG"), 4);
    ASSERT_EQ(user->sendUploadUserPhoto(photo), 1);
    Finish(*user);
    // The order matters: the value is stored first and then read back under the same key. The last
    // request asks for otherKey, which was not stored, and so gives the failure with code 64.
    ASSERT_EQ(user->sendSetUserStoreData("saveFile", "AAEC"), 1);
    Finish(*user);
    ASSERT_EQ(user->sendGetUserStoreData("saveFile", ""), 1);
    Finish(*user);
    ASSERT_EQ(user->sendGetUserStoreData("otherKey", ""), 1);
    Finish(*user);

    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].fields.at("f"), "86");
    EXPECT_EQ(requests[0].fields.at("i"), "417");
    EXPECT_EQ(requests[0].fields.at("u"), "uid-1");
    // A trophy list asked for with -1 carries no p field at all.
    EXPECT_EQ(requests[0].fields.count("p"), 0u);
    EXPECT_EQ(requests[1].fields.at("t"), "9");
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(requests[2].fields.at("d"), photo);
    EXPECT_EQ(requests[3].method, "POST");
    EXPECT_EQ(requests[4].fields.at("k"), "saveFile");
    EXPECT_EQ(service.storeValue("saveFile"), "AAEC");

    ASSERT_EQ(observer.outcomes.size(), 6u);
    EXPECT_EQ(observer.outcomes[0].kind, "success");
    EXPECT_EQ(observer.outcomes[0].function, 86);
    EXPECT_EQ(observer.outcomes[0].text, service.trophyList);
    EXPECT_EQ(observer.outcomes[1].function, 85);
    EXPECT_EQ(observer.outcomes[2].function, 71);
    EXPECT_EQ(observer.outcomes[3].function, 66);
    EXPECT_EQ(observer.outcomes[4].function, 65);
    // Still the value of saveFile, although the later request for otherKey failed: a failure
    // leaves the data fetched before it.
    EXPECT_EQ(user->storeData(), "AAEC");
    EXPECT_EQ(user->storeOwner(), "uid-1");
    EXPECT_EQ(observer.outcomes[5].kind, "failure");
    EXPECT_EQ(observer.outcomes[5].function, 65);
    EXPECT_EQ(observer.outcomes[5].code, 64);
}

TEST_F(KelvoWebClientTest, RefusedRequestsSendNothingAndReportTheirFunction) {
    const kelvo_tests::KelvoServiceTls tls;
    ASSERT_TRUE(tls.made);
    vesk::testing::KelvoWebServiceStandIn service(tls.files);
    auto user = User(service.settings(1));
    EXPECT_EQ(user->sendAwardTrophy({}), 0);
    EXPECT_EQ(user->sendUploadUserPhoto(""), 0);
    EXPECT_EQ(user->sendGetUserStoreData("", ""), 0);
    EXPECT_EQ(user->sendSetUserStoreData("", "x"), 0);
    // A GET whose packed query outgrows its 1023 bytes.
    EXPECT_EQ(user->sendGetUserStoreData(std::string(900, 'k'), ""), 0);
    EXPECT_FALSE(user->IsBusy());
    ASSERT_EQ(observer.outcomes.size(), 5u);
    // In the order of the five calls above. The refusals reach the observer during the calls
    // themselves, with no Update in between.
    const int functions[] = {85, 71, 65, 66, 65};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(observer.outcomes[i].kind, "failure");
        EXPECT_EQ(observer.outcomes[i].function, functions[i]);
        EXPECT_EQ(observer.outcomes[i].code, -100);
    }
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(KelvoWebClientTest, AnUnansweredPostIsCancelledJustAfterEighteenSeconds) {
    const kelvo_tests::KelvoServiceTls tls;
    ASSERT_TRUE(tls.made);
    vesk::testing::ScriptedReplyServer::Script script;
    script.neverAnswer = true;
    vesk::testing::ScriptedReplyServer silent(script);
    // Set before the request is sent, so that its start is taken from the stepped clock, which
    // moves only when advance is called.
    platform::app::RunLoopClock::useVirtualTime(10.0);
    auto user = User("PRX:1\nXPlayerURL: https://127.0.0.1:" + std::to_string(silent.port()) + "/kelvo/s.php\n");
    ASSERT_EQ(user->sendSetUserStoreData("saveFile", "AAEC"), 1);
    // Connected and sent, then waiting for the reply.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The connection is made in real time, so this loop waits on the steady clock while the
    // stepped clock stays at 10.
    while (silent.connectionCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        user->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Further updates without any time passing bring the request to the point where it waits for
    // its reply.
    for (int i = 0; i < 20; ++i) {
        user->Update();
    }
    // The limit itself is still allowed: at exactly 18 seconds the request is busy, and one
    // millisecond later it is cancelled and reported as a timeout.
    platform::app::RunLoopClock::advance(18.0);
    user->Update();
    EXPECT_TRUE(user->IsBusy());
    EXPECT_TRUE(observer.outcomes.empty());
    platform::app::RunLoopClock::advance(0.001);
    user->Update();
    EXPECT_FALSE(user->IsBusy());
    ASSERT_EQ(observer.outcomes.size(), 1u);
    EXPECT_EQ(observer.outcomes[0].kind, "timeout");
    EXPECT_EQ(observer.outcomes[0].function, 66);
}

TEST_F(KelvoWebClientTest, AReplyWhoseLengthHeaderIsSpelledOtherwiseCompletes) {
    const kelvo_tests::KelvoServiceTls tls;
    ASSERT_TRUE(tls.made);
    vesk::testing::ScriptedReplyServer::Script script;
    // The body f|85|r|s|done has 13 bytes, as the header says. The server keeps the connection
    // open, so the client can know the end of the reply only from this length, and must accept the
    // header with a small l.
    script.pieces = {"HTTP/1.1 200 OK\r\nContent-length: 13\r\n\r\nf|85|r|s|done"};
    script.closeAfter = false;
    script.certificatePath = tls.files.certificatePath;
    script.keyPath = tls.files.keyPath;
    vesk::testing::ScriptedReplyServer server(script);
    ASSERT_TRUE(server.isRunning());
    auto user = User("PRX:1\nXPlayerURL: https://127.0.0.1:" + std::to_string(server.port()) + "/kelvo/s.php\n", true);
    ASSERT_EQ(user->sendAwardTrophy({4, 9, 12}), 1);
    Finish(*user);
    ASSERT_EQ(observer.outcomes.size(), 1u);
    EXPECT_EQ(observer.outcomes[0].kind, "success");
    EXPECT_EQ(observer.outcomes[0].text, "done");
    // The request line carries the whole address; the GET's record got its final bar.
    const std::string request = server.lastRequest();
    // A search with rfind from position 0 can match only at the start, so this checks how the
    // request begins.
    EXPECT_EQ(request.rfind("GET https://127.0.0.1:" + std::to_string(server.port()) + "/kelvo/s.php?b=", 0), 0u)
        << request;
    EXPECT_NE(request.find("&v= HTTP/1.1\r\nHost: 127.0.0.1:"), std::string::npos) << request;
}

TEST_F(KelvoWebClientTest, WithoutAServiceAddressNothingIsSentAndTheRequestEndsAsANetworkError) {
    auto user = User("PRX:5\n");
    // The request is accepted even without an address; the error follows through the observer
    // while Finish updates the component.
    ASSERT_EQ(user->sendGetGameTrophyList(0), 1);
    Finish(*user);
    ASSERT_EQ(observer.outcomes.size(), 1u);
    EXPECT_EQ(observer.outcomes[0].kind, "network");
}

// Saves and the account's data never travel in the clear: a service named by a plain address is refused with a
// log line, gets nothing, and the request ends as one without a service.
TEST_F(KelvoWebClientTest, AServiceInTheClearIsRefused) {
    // This server would give a well-formed reply, so a request that did go out would show up as a
    // success and in the request count.
    vesk::testing::LocalHttpServer plain([](const std::string&) { return std::make_unique<std::string>("f|86|r|"); });
    // The refusal is visible only in the debug output, so that is switched on before stdout is
    // captured. The previous setting is put back once the log has been read.
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    auto user = User("PRX:1\r\nXPlayerURL: " + plain.base() + "/kelvo/service.php\r\nXPPHPVerNo: 3\r\n");
    ASSERT_EQ(user->sendGetGameTrophyList(0), 1);
    Finish(*user);
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    EXPECT_NE(log.find("[social] the web service is refused: its address is not https"), std::string::npos) << log;
    ASSERT_EQ(observer.outcomes.size(), 1u);
    EXPECT_EQ(observer.outcomes[0].kind, "network");
    EXPECT_EQ(plain.requestCount(), 0);
}

} // namespace
