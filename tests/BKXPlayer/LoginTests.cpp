/*
 * Drives the login component against a local web service and local proxies, and checks its
 * requests, how it takes the replies, and what it logs. A test points the client at a service
 * through MakeLogin(), sends a request, then pumps updates until the observer holds the expected
 * number of outcomes. The service keeps the records it received, so both directions can be
 * compared. Proxy settings and the captured log are global, so tests that loop over proxies reset
 * or overwrite them between rounds.
 */
#include "BKXPlayer/src/Online/BKXPlayerLogin.h"
#include "BKXPlayer/src/Online/RequestRecord.h"
#include "WebTestSupport.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ProxyStandIn.h"

namespace {

using online_tests::CapturedLog;
using online_tests::Outcome;
using online_tests::RecordingWebObserver;
using online_tests::WebServiceTest;
using vesk::testing::ProxyStandIn;
using vesk::testing::WebServiceStandIn;

constexpr const char* kPassword = "Pa55word!";
// Must equal the tk value in kLoginReply, because the test compares GetToken() with it and then
// searches the log for it.
constexpr const char* kToken = "tok-8f2c1e";
// After the function number and the success mark come name and value pairs: u is the user, t the
// session number, tke the token's lifetime in minutes and tk the token.
constexpr const char* kLoginReply = "f|15|r|s|u|bob|t|7|tke|30|tk|tok-8f2c1e|sid|s-1|";

// The service's answers to the login component's functions.
std::string ServiceReply(const std::string& record) {
    // Fields count from 0, so in "f|16|i|7|u|bob|" field 1 is the function number, 16.
    const std::string function = WebServiceStandIn::Field(record, 1);
    if (function == "15") {
        return kLoginReply;
    }
    if (function == "16") {
        // The x value is the new session number: it replaces the 7 from the login with 12.
        return "f|16|r|s|x|12|";
    }
    if (function == "107") {
        return "f|107|r|s|127.0.0.1:4000";
    }
    if (function == "11") {
        return "f|11|r|s|";
    }
    // Functions without an answer above get an error reply with code 1, so an unexpected request
    // shows up as a failure.
    return "f|" + function + "|r|e|1|";
}

class LoginTest : public WebServiceTest {
protected:
    std::unique_ptr<BKXPlayerLogin> MakeLogin(const std::string& url, bool secure = true) {
        UseService(url);
        auto login = std::make_unique<BKXPlayerLogin>(secure);
        login->SetObserver(&m_observer);
        return login;
    }
    std::unique_ptr<WebServiceStandIn> SecureService(WebServiceStandIn::Script script = ServiceReply) {
        const auto tls = ServerTls();
        auto service = std::make_unique<WebServiceStandIn>(std::string(kDefaultBlobAlphabet), std::move(script), &tls);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(service->isRunning());
        return service;
    }

    // Shared by all logins of a test. Outcomes pile up across requests, so the counts given to
    // PumpUntilOutcomes() are totals, and loops clear the list before each round.
    RecordingWebObserver m_observer;
};

TEST_F(LoginTest, SignsInKeepsAliveAndGetsTheLobbyDirectlyAndThroughEachProxy) {
    struct Case {
        const char* name;
        bool proxied;
        ProxyStandIn::Auth auth;
    };
    const Case cases[] = {
        {"direct", false, ProxyStandIn::Auth::None},
        {"proxy without credentials", true, ProxyStandIn::Auth::None},
        {"Basic proxy", true, ProxyStandIn::Auth::Basic},
        {"NTLM proxy", true, ProxyStandIn::Auth::Ntlm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyStandIn proxy(c.auth, "alex", "pr0xy-secret");
        // The settings outlast a round, so without this reset a case would start with the previous
        // case's proxy.
        ProxySettings::Reset();
        if (c.proxied) {
            ProxySettings& settings = ProxySettings::Instance();
            settings.useProxy = true;
            settings.host = "127.0.0.1";
            settings.port = static_cast<uint16_t>(proxy.port());
            settings.userName = "alex";
            settings.password = "pr0xy-secret";
        }
        // A new service for each case, so that its records start empty and can be compared by
        // position.
        const auto service = SecureService();
        auto login = MakeLogin(service->serviceUrl());
        m_observer.outcomes.clear();
        CapturedLog::Clear();

        const int64_t start = XP_API_GET_TIME_MS();
        ASSERT_EQ(login->SendLogin("bob", kPassword, nullptr, 1, nullptr, "en", 1, nullptr), 1);
        ASSERT_TRUE(PumpUntilOutcomes(*login, m_observer));
        EXPECT_EQ(m_observer.outcomes.front().kind, Outcome::kSuccess);
        EXPECT_EQ(m_observer.outcomes.front().function, 15);
        EXPECT_EQ(login->GetUser(), "bob");
        EXPECT_EQ(login->GetSessionNumber(), 7);
        // The reply's 30 minutes in seconds: 30 * 60 = 1800.
        EXPECT_EQ(login->GetTokenLifetime(), 1800);
        EXPECT_EQ(login->GetToken(), kToken);
        EXPECT_TRUE(login->IsLoggedIn());
        const int64_t loggedInAt = login->GetLastKeepAliveTime();

        // Moves the clock to exactly 90000 ms after the last keep-alive. Subtracting the current
        // time takes out what has passed since the login.
        AdvanceMs(loggedInAt + BKXPlayerLogin::kKeepAlivePeriodMs - XP_API_GET_TIME_MS());
        login->Update();
        EXPECT_FALSE(login->IsInFlight()) << "no keep-alive at T + 90000";
        AdvanceMs(1);
        login->Update();
        EXPECT_TRUE(login->IsInFlight()) << "a keep-alive at the first update after T + 90000";
        ASSERT_TRUE(PumpUntilOutcomes(*login, m_observer, 2));
        EXPECT_EQ(login->GetSessionNumber(), 12);

        ASSERT_EQ(login->SendGetLobbyServer(), 1);
        ASSERT_TRUE(PumpUntilOutcomes(*login, m_observer, 3));
        EXPECT_EQ(m_observer.outcomes[1], (Outcome{Outcome::kSuccess, 16, "", 0})) << "the keep-alive read its fields";
        EXPECT_EQ(m_observer.outcomes[2], (Outcome{Outcome::kSuccess, 107, "127.0.0.1:4000", 0}));
        // Further updates must not deliver an outcome again or start another request; the counts
        // below would show it.
        for (int frame = 0; frame < 20; ++frame) {
            login->Update();
        }
        EXPECT_EQ(m_observer.outcomes.size(), 3u) << "every outcome reaches the observer once";

        const std::vector<std::string> records = service->records();
        ASSERT_EQ(records.size(), 3u);
        // Null arguments leave their pairs out, here mac, d and sid. No t pair is sent either, as
        // there is no session number before the first login.
        EXPECT_EQ(records[0], std::string("f|15|i|7|u|bob|p|") + kPassword + "|o|1|un|1|n|1|l|en|kelvo|1|");
        EXPECT_EQ(records[1], "f|16|i|7|u|bob|");
        // The i value is still 7 although the session number is 12 by now, so the two are not the
        // same number.
        EXPECT_EQ(records[2], "f|107|i|7|u|bob|");
        if (c.proxied) {
            // Three requests need at least three tunnels; a lower bound, as authentication may
            // take further connections.
            EXPECT_GE(proxy.tunnelsOpened(), 3);
        }
        if (c.auth == ProxyStandIn::Auth::Ntlm) {
            EXPECT_EQ(proxy.negotiateLength(), 40);
            EXPECT_EQ(proxy.authenticateLength(), 128);
            EXPECT_TRUE(proxy.ntlmAccepted());
        }

        // Even at the most verbose, no line carries a secret or a packed record.
        const std::string packedLogin = String2Blob(records[0]);
        for (const std::string& line : CapturedLog::Containing("")) {
            EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
            EXPECT_EQ(line.find(kToken), std::string::npos) << line;
            EXPECT_EQ(line.find("pr0xy-secret"), std::string::npos) << line;
            // Looking for only the first 24 characters also catches a line that logs the packed
            // record cut short.
            EXPECT_EQ(line.find(packedLogin.substr(0, 24)), std::string::npos) << line;
        }
        // The login is logged once, with the password's place left empty between its separators.
        EXPECT_EQ(CapturedLog::Containing("[Login] f|15|i|7|u|bob|p||o|1|").size(), 1u);
        EXPECT_GE(XP_API_GET_TIME_MS() - start, BKXPlayerLogin::kKeepAlivePeriodMs);
    }
}

// A proxy that turns down the credentials must lead to a single outcome, with nothing reaching the
// service behind it. The settings need no reset between rounds, since each round sets every field
// it uses.
TEST_F(LoginTest, WrongProxyCredentialsEndInOneNetworkError) {
    for (const ProxyStandIn::Auth auth : {ProxyStandIn::Auth::Basic, ProxyStandIn::Auth::Ntlm}) {
        ProxyStandIn proxy(auth, "alex", "right");
        ProxySettings& settings = ProxySettings::Instance();
        settings.useProxy = true;
        settings.host = "127.0.0.1";
        settings.port = static_cast<uint16_t>(proxy.port());
        settings.userName = "alex";
        settings.password = "wrong";
        const auto service = SecureService();
        auto login = MakeLogin(service->serviceUrl());
        m_observer.outcomes.clear();
        ASSERT_EQ(login->SendLogin("bob", kPassword, nullptr, 1, nullptr, nullptr, 1, nullptr), 1);
        ASSERT_TRUE(PumpUntilOutcomes(*login, m_observer));
        EXPECT_EQ(m_observer.outcomes, (std::vector<Outcome>{{Outcome::kNetworkError, 0, "", 0}}));
        EXPECT_EQ(service->requestCount(), 0);
        EXPECT_EQ(CapturedLog::Containing("Proxy authenticate failed!").size(), 1u);
        // The count above is for one round, so the next round must not find this line again.
        CapturedLog::Clear();
    }
}

TEST_F(LoginTest, TheLoginRecordHoldsItsPairsInOrder) {
    const auto service = SecureService();
    auto login = MakeLogin(service->serviceUrl());
    // The ver pair in both records comes from this version; the records in the first test, which
    // sets none, lack it.
    ServerConfigStore::Instance().setGameVersion("1.2.3");
    ASSERT_EQ(login->SendLogin("bob", "pw", nullptr, 0, nullptr, nullptr, 0, nullptr), 1);
    ASSERT_TRUE(PumpUntilOutcomes(*login, m_observer));
    // All optional values are given here, so each adds its pair. In the first call the 0 for o
    // leaves that pair out, while kelvo is written as 0; here 5 becomes kelvo|1. The t|7 is the
    // session number from the first reply.
    ASSERT_EQ(login->SendLogin("bob", "pw", "0123abcd", 3, "iPhone", "fr", 5, "sid-9"), 1);
    ASSERT_TRUE(PumpUntilOutcomes(*login, m_observer, 2));
    EXPECT_EQ(service->records(), (std::vector<std::string>{
                                      "f|15|i|7|u|bob|p|pw|un|1|n|1|kelvo|0|ver|1.2.3|",
                                      "f|15|i|7|u|bob|p|pw|o|3|d|iPhone|un|1|n|1|l|fr|t|7|mac|0123abcd|kelvo|1|"
                                      "ver|1.2.3|sid|sid-9|",
                                  }));
}

// Bad arguments are refused before any request starts: the call returns 0, and the outcome has
// reached the observer by then, without an update. A missing user gives code 46, a missing
// password 47, and the other refusals -100.
TEST_F(LoginTest, LocalRefusalsSendNothing) {
    const auto service = SecureService();
    auto login = MakeLogin(service->serviceUrl());
    auto plain = MakeLogin(service->serviceUrl(), false);
    plain->SetObserver(&m_observer);
    struct Case {
        const char* name;
        std::function<int()> send;
        Outcome expected;
    };
    const Case cases[] = {
        {"no user", [&] { return login->SendLogin("", "pw", nullptr, 1, nullptr, nullptr, 1, nullptr); },
         {Outcome::kFailure, 15, "", 46}},
        {"no password", [&] { return login->SendLogin("bob", nullptr, nullptr, 1, nullptr, nullptr, 1, nullptr); },
         {Outcome::kFailure, 15, "", 47}},
        {"a value holding the separator",
         [&] { return login->SendLogin("a|b", "pw", nullptr, 1, nullptr, nullptr, 1, nullptr); },
         {Outcome::kFailure, 15, "", -100}},
        {"a password holding the separator",
         [&] { return login->sendRegister("bob", "p|w", "e", "c", 1, nullptr, 1, nullptr, 1); },
         {Outcome::kFailure, 11, "", -100}},
        {"a registration without its e",
         [&] { return login->sendRegister("bob", "pw", nullptr, "c", 1, nullptr, 1, nullptr, 1); },
         {Outcome::kFailure, 11, "", -100}},
        {"a password over a connection without TLS",
         [&] { return plain->SendLogin("bob", "pw", nullptr, 1, nullptr, nullptr, 1, nullptr); },
         {Outcome::kFailure, 15, "", -100}},
    };
    // The separator would split a value into extra fields: "a|b" as the user would read as user
    // "a" followed by a stray name "b".
    for (const Case& c : cases) {
        m_observer.outcomes.clear();
        EXPECT_EQ(c.send(), 0) << c.name;
        EXPECT_EQ(m_observer.outcomes, std::vector<Outcome>{c.expected}) << c.name;
        EXPECT_FALSE(login->IsInFlight()) << c.name;
    }
    EXPECT_EQ(service->requestCount(), 0);
}

TEST_F(LoginTest, RegisteringAgainstAPlainHttpServiceNeverSendsThePassword) {
    vesk::testing::LocalHttpServer plainService(
        [](const std::string&) { return std::make_unique<std::string>("f|11|r|s|"); });
    // MakeLogin() is left at its secure default, so the client starts a TLS handshake even though
    // the address says http.
    auto login = MakeLogin("http://127.0.0.1:" + std::to_string(plainService.port()) + "/xp/service.php");
    // Returns 1 because the arguments are fine; the failure comes later, through the updates, as a
    // network error.
    ASSERT_EQ(login->sendRegister("bob", kPassword, "bob@example.com", "c", 5, nullptr, 2, nullptr, 1), 1);
    ASSERT_TRUE(PumpUntilOutcomes(*login, m_observer));
    EXPECT_EQ(m_observer.outcomes, (std::vector<Outcome>{{Outcome::kNetworkError, 0, "", 0}}));
    EXPECT_EQ(plainService.requestCount(), 0) << "the TLS handshake fails before any request";
    EXPECT_EQ(CapturedLog::Containing(kPassword).size(), 0u);
}

// A login succeeds only with both a user and a session number in the reply; if either is missing,
// the outcome is a failure with code 40. An error reply passes on its own code instead.
TEST_F(LoginTest, LoginRepliesFillTheSessionOrFailWithCode40) {
    struct Case {
        std::string reply;
        Outcome expected;
        const char* user;
        bool loggedIn;
    };
    // 50000 pairs, none of them u or t: a very long reply must still end in an ordinary failure.
    std::string manyFields = "f|15|r|s|";
    for (int i = 0; i < 50000; ++i) {
        manyFields += "k" + std::to_string(i) + "|v|";
    }
    // In the first case t is there but empty, so the user is stored without a login. In the last,
    // the empty name after t|3 ends the pairs, and what follows, "rest", is handed to the observer
    // as data.
    const Case cases[] = {
        {"f|15|r|s|u|bob|t||", {Outcome::kFailure, 15, "", 40}, "bob", false},
        {"f|15|r|s|t|7|", {Outcome::kFailure, 15, "", 40}, "", false},
        {manyFields, {Outcome::kFailure, 15, "", 40}, "", false},
        {"f|15|r|e|206|Too many|tries|", {Outcome::kFailure, 15, "", 206}, "", false},
        {"f|15|r|s|u|eve|t|3||rest", {Outcome::kSuccess, 15, "rest", 0}, "eve", true},
    };
    for (const Case& c : cases) {
        const auto service = SecureService([&c](const std::string&) { return c.reply; });
        auto login = MakeLogin(service->serviceUrl());
        m_observer.outcomes.clear();
        // The name sent differs from those in the replies, which shows that GetUser() comes from
        // the reply and not from the request.
        ASSERT_EQ(login->SendLogin("someone", "pw", nullptr, 1, nullptr, nullptr, 1, nullptr), 1);
        ASSERT_TRUE(PumpUntilOutcomes(*login, m_observer)) << c.reply.substr(0, 40);
        EXPECT_EQ(m_observer.outcomes, std::vector<Outcome>{c.expected}) << c.reply.substr(0, 40);
        EXPECT_EQ(login->GetUser(), c.user) << c.reply.substr(0, 40);
        EXPECT_EQ(login->IsLoggedIn(), c.loggedIn) << c.reply.substr(0, 40);
    }
}

TEST_F(LoginTest, ALoginAfterAKeepAliveCarriesTheNewSessionNumber) {
    const auto service = SecureService();
    auto login = MakeLogin(service->serviceUrl());
    // No login has run yet, so the user for the keep-alive record has to be set by hand.
    login->SetUser("bob");
    ASSERT_EQ(login->SendKeepAlive(), 1);
    ASSERT_TRUE(PumpUntilOutcomes(*login, m_observer));
    ASSERT_EQ(login->SendLogin("bob", "pw", nullptr, 0, nullptr, nullptr, 1, nullptr), 1);
    ASSERT_TRUE(PumpUntilOutcomes(*login, m_observer, 2));
    // The t|12 comes from the keep-alive's x value, so a login sends whichever session number was
    // received last.
    EXPECT_EQ(service->records().back(), "f|15|i|7|u|bob|p|pw|un|1|n|1|t|12|kelvo|1|");
}

} // namespace
