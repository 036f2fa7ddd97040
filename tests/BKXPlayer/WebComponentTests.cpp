/*
 * Sends single records through a bare web component and checks what its observer hears, from clean
 * replies to cut, malformed and absent ones. Tests point the settings store at a loopback server,
 * build the component, send, and call Update() until the request settles. WebServiceStandIn
 * answers with a given record and keeps what it received, while ScriptedReplyServer writes raw
 * HTTP bytes or stays silent. The observer belongs to the fixture and keeps adding outcomes, so
 * tests that loop over cases clear it before each send.
 */
#include "BKXPlayer/src/Online/BKXPlayerWebComponent.h"
#include "WebTestSupport.h"
#include "tests/support/ScriptedReplyServer.h"

namespace {

using online_tests::CapturedLog;
using online_tests::Outcome;
using online_tests::RecordingWebObserver;
using online_tests::WebServiceTest;
using vesk::testing::ScriptedReplyServer;
using vesk::testing::WebServiceStandIn;

// A game-defined component: the base behaviour on the configured service.
class PlainWebComponent : public BKXPlayerWebComponent {
public:
    // The settings are read during construction, so a later change of the store's URL needs a new
    // component.
    explicit PlainWebComponent(bool secure) : BKXPlayerWebComponent(secure) {
        LoadServerConfig();
        CreateClient(secure);
    }
};

class WebComponentTest : public WebServiceTest {
protected:
    // UseService has to come first, because the constructor loads the settings. The component
    // refers to the fixture's observer and must not outlive it.
    std::unique_ptr<PlainWebComponent> MakeComponent(const std::string& url) {
        UseService(url);
        auto component = std::make_unique<PlainWebComponent>(false);
        component->SetObserver(&m_observer);
        return component;
    }
    // Pumps until the request is no longer in flight.
    static bool PumpUntilSettled(BKXPlayerWebComponent& component) {
        // Waits for the request to end and not for an outcome, because a reply such as "f|61|r|x|"
        // ends it without any observer call.
        return vesk::testing::eventually([&] {
            component.Update();
            return !component.IsInFlight();
        });
    }
    // The length is taken from the body, so a case built with this fails for its content and not
    // for its framing: "f|sixty|r|s|" goes out with length 12.
    static std::string Reply(const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    RecordingWebObserver m_observer;
};

TEST_F(WebComponentTest, EachReplyHeadReachesTheObserverAsItSays) {
    struct Case {
        const char* reply;
        std::vector<Outcome> expected;
    };
    // A head is function, r and a status. Status s hands over the rest of the text, e hands over a
    // code, and x ends the request silently. Under g the number arrives raised by 500, so 12
    // becomes 512. Anything that does not read as a head is a network error with function 0.
    const Case cases[] = {
        {"f|61|r|s|3|a|", {{Outcome::kSuccess, 61, "3|a|", 0}}},
        {"g|12|r|s|", {{Outcome::kSuccess, 512, "", 0}}},
        {"f|61|r|e|17|", {{Outcome::kFailure, 61, "", 17}}},
        {"f|61|r|x|", {}},
        {"hello", {{Outcome::kNetworkError, 0, "", 0}}},
        {"f|61|q|s|", {{Outcome::kNetworkError, 0, "", 0}}},
        {"f|6x|r|s|", {{Outcome::kNetworkError, 0, "", 0}}},
        {"", {{Outcome::kNetworkError, 0, "", 0}}},
    };
    for (const Case& c : cases) {
        WebServiceStandIn service(std::string(kDefaultBlobAlphabet), [&c](const std::string&) { return c.reply; });
        auto component = MakeComponent(service.serviceUrl());
        m_observer.outcomes.clear();
        ASSERT_EQ(component->SendByGet("f|61|i|7|u|bob|", false, true), 1) << c.reply;
        ASSERT_TRUE(PumpUntilSettled(*component)) << c.reply;
        // Equality of the whole list also catches a second call for the same reply.
        EXPECT_EQ(m_observer.outcomes, c.expected) << c.reply;
        EXPECT_EQ(service.records(), std::vector<std::string>{"f|61|i|7|u|bob|"}) << c.reply;
    }
}

// While a request is in flight, further sends by GET or POST return 0, log a line and leave the
// first one undisturbed.
TEST_F(WebComponentTest, OneRequestIsInFlightAtATime) {
    WebServiceStandIn service(std::string(kDefaultBlobAlphabet), [](const std::string&) { return "f|1|r|s|"; });
    auto component = MakeComponent(service.serviceUrl());
    EXPECT_EQ(component->SendByGet("f|1|i|7|u|a|", false, true), 1);
    EXPECT_EQ(component->SendByGet("f|2|i|7|u|a|", false, true), 0);
    EXPECT_EQ(component->SendByPost("f|3|i|7|u|a|", false), 0);
    EXPECT_EQ(CapturedLog::Containing("Can not continuously send").size(), 2u);
    ASSERT_TRUE(PumpUntilSettled(*component));
    EXPECT_EQ(service.records(), std::vector<std::string>{"f|1|i|7|u|a|"});
    // The two refused sends are not reported to the observer; only the request that went out has
    // an outcome.
    EXPECT_EQ(m_observer.outcomes.size(), 1u);
    // Settled, it sends again, by POST this time.
    EXPECT_EQ(component->SendByPost("f|4|i|7|u|a|", false), 1);
    ASSERT_TRUE(PumpUntilSettled(*component));
    EXPECT_EQ(service.records().back(), "f|4|i|7|u|a|");
    EXPECT_EQ(m_observer.outcomes.size(), 2u);
}

// No server is started here. The record is 10 + 3100 + 1 = 3111 characters long and must be turned
// down before any connection is tried, leaving the component free for another send.
TEST_F(WebComponentTest, ARecordTooLongForTheQueryIsRefusedWithoutSending) {
    auto component = MakeComponent("http://127.0.0.1:9/xp/service.php");
    const std::string record = "f|1|i|7|u|" + std::string(3100, 'a') + "|";
    EXPECT_EQ(component->SendByGet(record.c_str(), false, true), 0);
    EXPECT_FALSE(component->IsInFlight());
}

TEST_F(WebComponentTest, UnansweredRequestsTimeOutAfter180000Ms) {
    for (const bool byPost : {false, true}) {
        // A script without pieces gives the client nothing to read.
        ScriptedReplyServer silent(ScriptedReplyServer::Script{{}, false, false, false});
        auto component = MakeComponent("http://127.0.0.1:" + std::to_string(silent.port()) + "/xp/service.php");
        m_observer.outcomes.clear();
        // Read before the send, so that the limit is measured from the moment the request starts.
        const int64_t start = XP_API_GET_TIME_MS();
        ASSERT_EQ(byPost ? component->SendByPost("f|61|i|7|u|a|", false)
                         : component->SendByGet("f|61|i|7|u|a|", false, true),
                  1);
        // Waits until the client expects the reply header, so that the time-out is tested on a
        // request that has gone out and not on one still connecting.
        ASSERT_TRUE(vesk::testing::eventually([&] {
            component->Update();
            return component->client()->state() == BKXPlayerHttp::kStateReceiveHeader;
        }));
        // Moves the clock to exactly start + 180000, whatever has passed since. The limit itself
        // still counts as waiting, and one millisecond more ends the request.
        AdvanceMs(start + 180000 - XP_API_GET_TIME_MS());
        component->Update();
        EXPECT_TRUE(m_observer.outcomes.empty()) << "still waiting at 180000 ms, POST " << byPost;
        EXPECT_TRUE(component->IsInFlight());
        AdvanceMs(1);
        component->Update();
        EXPECT_EQ(m_observer.outcomes, (std::vector<Outcome>{{Outcome::kTimeout, 61, "", 0}})) << "POST " << byPost;
        EXPECT_FALSE(component->IsInFlight());
    }
}

// Each broken reply must settle the request with a single network error: no hang, no success and
// no second report.
TEST_F(WebComponentTest, HostileRepliesGiveOneFailureEach) {
    const std::string bigHeader = "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(12000, 'x') + "\r\n\r\nf|1|r|s|";
    struct Case {
        const char* name;
        std::vector<std::string> pieces;
    };
    // 99999999999 does not fit 32 bits, but 2000000000 does and needs a bound of its own. "9a"
    // starts with the true length 9, so reading only its leading digits would let it pass. The cut
    // reply promises 50 bytes and delivers 9.
    const Case cases[] = {
        {"no Content-Length", {"HTTP/1.1 200 OK\r\n\r\nf|61|r|s|"}},
        {"a huge Content-Length", {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nf|61|r|s|"}},
        {"a Content-Length beyond the bound", {"HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\nf|61|r|s|"}},
        {"a non-numeric Content-Length", {"HTTP/1.1 200 OK\r\nContent-Length: 9a\r\n\r\nf|61|r|s|"}},
        {"a non-numeric function", {Reply("f|sixty|r|s|")}},
        {"a reply cut in mid-body", {"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nf|61|r|s|"}},
        {"a header larger than the buffer", {bigHeader}},
        {"no status line", {"garbage\r\n\r\n"}},
    };
    for (const Case& c : cases) {
        ScriptedReplyServer server(ScriptedReplyServer::Script{c.pieces, false, true, false});
        auto component = MakeComponent("http://127.0.0.1:" + std::to_string(server.port()) + "/xp/service.php");
        m_observer.outcomes.clear();
        ASSERT_EQ(component->SendByGet("f|61|i|7|u|a|", false, true), 1) << c.name;
        ASSERT_TRUE(PumpUntilSettled(*component)) << c.name;
        EXPECT_EQ(m_observer.outcomes, (std::vector<Outcome>{{Outcome::kNetworkError, 0, "", 0}})) << c.name;
    }
}

// The announced 11 bytes are exactly "f|9|r|s|ok|". What follows on the connection is dropped, so
// the observer gets "ok|" without "and more".
TEST_F(WebComponentTest, ABodyPastItsAnnouncedLengthIsCutThere) {
    ScriptedReplyServer server(ScriptedReplyServer::Script{
        {"HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nf|9|r|s|ok|and more"}, false, true, false});
    auto component = MakeComponent("http://127.0.0.1:" + std::to_string(server.port()) + "/xp/service.php");
    ASSERT_EQ(component->SendByGet("f|9|i|7|u|a|", false, true), 1);
    ASSERT_TRUE(PumpUntilSettled(*component));
    EXPECT_EQ(m_observer.outcomes, (std::vector<Outcome>{{Outcome::kSuccess, 9, "ok|", 0}}));
}

} // namespace
