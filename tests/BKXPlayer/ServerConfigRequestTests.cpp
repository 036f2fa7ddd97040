#include "BKXPlayer/src/Online/BKXPlayerSereverConfig.h"
#include "BKXPlayer/src/Online/ServerConfigFiles.h"
#include "WebTestSupport.h"

namespace {

using online_tests::Outcome;
using online_tests::RecordingWebObserver;
using online_tests::WebServiceTest;
using vesk::testing::WebServiceStandIn;

// Key and value alternate between the bars. XplayerURL, type and XPPHPVerNo are all present, the
// three values that make the store complete.
constexpr const char* kCompleteReply =
    "f|1|r|s|XplayerURL|https://127.0.0.1:1/xp/service.php|type|1|XPPHPVerNo|3|configured|1||";

class ServerConfigRequestTest : public WebServiceTest {
protected:
    void SetUp() override {
        WebServiceTest::SetUp();
        // The store is a singleton: one still loaded by an earlier test would let GetWebConfig
        // answer without a request.
        ServerConfigStore::Instance().Clear();
    }
    // The bundle's settings name the configuration endpoint.
    void UseEndpoint(const std::string& scheme, int port) {
        m_sandbox.Write("Vesk3.app/oconf.bar", "PRX: 18154\nServerConfigScheme: " + scheme +
                                                   "\nServerConfigHost: 127.0.0.1:" + std::to_string(port) + "\n");
    }
    std::unique_ptr<BKXPlayerSereverConfig> MakeConfig(const char* version) {
        auto config = std::make_unique<BKXPlayerSereverConfig>(version, 0);
        // The observer is a fixture member and so outlives the config objects that the tests hold
        // as locals.
        config->SetObserver(&m_observer);
        return config;
    }
    // A port where nothing listens.
    static int ClosedPort() {
        vesk::testing::LocalHttpServer gone([](const std::string&) { return nullptr; });
        // The port is read before the server is destroyed on return, which leaves a number that
        // was free to bind a moment ago.
        return gone.port();
    }

    RecordingWebObserver m_observer;
};

TEST_F(ServerConfigRequestTest, OnlyWellFormedVersionsAreSent) {
    struct Case {
        const char* version;
        int result;
        int status;
    };
    // A result of 0 with status -2 means refused, 1 with 0 means started. Three numeric parts are
    // required, with an optional trailing b; "10.20.30b" passes while the three digits in
    // "1.2.345" are too many.
    const Case cases[] = {
        {"1.2", 0, -2}, {"1.2.3.4", 0, -2}, {"a.1.1", 0, -2},  {"1.2.345", 0, -2},
        {"", 0, -2},    {"1.2.3", 1, 0},    {"10.20.30b", 1, 0}, {"1.2.3b", 1, 0},
    };
    const auto tls = ServerTls();
    WebServiceStandIn endpoint(std::string(kDefaultBlobAlphabet), [](const std::string&) { return "f|1|r|e|5|"; },
                               &tls);
    UseEndpoint("https", endpoint.port());
    for (const Case& c : cases) {
        auto config = MakeConfig(c.version);
        // 99 matches none of the expected statuses, so the check proves that GetWebConfig wrote
        // one.
        int status = 99;
        EXPECT_EQ(config->GetWebConfig(status), c.result) << c.version;
        EXPECT_EQ(status, c.status) << c.version;
        EXPECT_EQ(config->IsInFlight(), c.result == 1) << c.version;
        if (c.result == 0) {
            // Gives a refused request twenty frames in which a late send would show up in the
            // count below.
            for (int frame = 0; frame < 20; ++frame) {
                config->Update();
            }
        }
        // Cancelled before a single Update, so the accepted versions do not reach the endpoint and
        // the final count can be 0.
        config->Cancel();
    }
    EXPECT_EQ(endpoint.requestCount(), 0) << "a malformed version sends nothing (the sent ones were cancelled)";
}

TEST_F(ServerConfigRequestTest, AConfigurationIsStoredSavedAndNotAskedForTwice) {
    // Declared ahead of the endpoint, which is given its address, so that it is destroyed after
    // it.
    const auto tls = ServerTls();
    WebServiceStandIn endpoint(std::string(kDefaultBlobAlphabet), [](const std::string&) { return kCompleteReply; },
                               &tls);
    UseEndpoint("https", endpoint.port());
    auto config = MakeConfig("1.2.3");
    int status = 99;
    ASSERT_EQ(config->GetWebConfig(status), 1);
    ASSERT_TRUE(PumpUntilOutcomes(*config, m_observer));
    EXPECT_EQ(m_observer.outcomes, (std::vector<Outcome>{{Outcome::kSuccess, 1, "", 0}}));
    // 18154 is the PRX value from the bundle settings, and 1.2.3 is the version passed to the
    // constructor.
    EXPECT_EQ(endpoint.records(), std::vector<std::string>{"f|1|i|18154|v|1.2.3|"});
    EXPECT_EQ(GetPhpVersion(), "3");
    EXPECT_TRUE(ServerConfigStore::Instance().loaded());
    EXPECT_NE(m_sandbox.Read("Documents/serverConfig.sav").find("XplayerURL: https://127.0.0.1:1/xp/service.php"),
              std::string::npos);
    // With the store loaded, the same call sets status to 1 instead of 0, and the request count
    // stays where it was.
    ASSERT_EQ(config->GetWebConfig(status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(endpoint.requestCount(), 1);
}

TEST_F(ServerConfigRequestTest, ARefusedOrIncompleteReplyFails) {
    struct Case {
        const char* reply;
        Outcome expected;
        const char* latest;
    };
    // The first reply reports success but lacks XPPHPVerNo, which turns it into failure 40. The
    // second is an error whose code, 101, is passed on, and the latest version it carries is kept
    // although the request failed.
    const Case cases[] = {
        {"f|1|r|s|XplayerURL|x|type|1||", {Outcome::kFailure, 1, "", 40}, ""},
        {"f|1|r|e|101|latest|2.0.0||", {Outcome::kFailure, 1, "", 101}, "2.0.0"},
    };
    for (const Case& c : cases) {
        ServerConfigStore::Instance().Clear();
        const auto tls = ServerTls();
        WebServiceStandIn endpoint(std::string(kDefaultBlobAlphabet), [&c](const std::string&) { return c.reply; },
                                   &tls);
        UseEndpoint("https", endpoint.port());
        auto config = MakeConfig("1.2.3");
        m_observer.outcomes.clear();
        int status = 99;
        ASSERT_EQ(config->GetWebConfig(status), 1);
        ASSERT_TRUE(PumpUntilOutcomes(*config, m_observer)) << c.reply;
        EXPECT_EQ(m_observer.outcomes, std::vector<Outcome>{c.expected}) << c.reply;
        EXPECT_EQ(GetLatestVersion(), c.latest) << c.reply;
        EXPECT_FALSE(ServerConfigStore::Instance().loaded()) << c.reply;
        EXPECT_TRUE(m_sandbox.Read("Documents/serverConfig.sav").empty()) << "nothing saved: " << c.reply;
    }
}

TEST_F(ServerConfigRequestTest, AnUnreachableEndpointFallsBackToACompleteSavedFile) {
    struct Case {
        const char* name;
        std::string saved;
        Outcome expected;
    };
    const std::string header = "GameVer: 1.2.3\r\nPRX: 18154\r\nDate: 112-45\r\n";
    // Only the file with all three required values counts; one without type ends just like no file
    // at all. Success from the file reports "<null>" where success from the server reports an
    // empty text, so the outcome shows which way was taken.
    const Case cases[] = {
        {"complete", header + "XplayerURL: https://saved/xp.php\r\ntype: 1\r\nXPPHPVerNo: 3\r\n",
         {Outcome::kSuccess, 1, "<null>", 0}},
        {"without type", header + "XplayerURL: https://saved/xp.php\r\nXPPHPVerNo: 3\r\n",
         {Outcome::kNetworkError, 0, "", 0}},
        {"missing", "", {Outcome::kNetworkError, 0, "", 0}},
    };
    for (const Case& c : cases) {
        ServerConfigStore::Instance().Clear();
        // The last case writes no file, so one left by a case before it would be picked up.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(m_sandbox.Documents() / "serverConfig.sav");
        if (!c.saved.empty()) {
            m_sandbox.Write("Documents/serverConfig.sav", c.saved);
        }
        UseEndpoint("http", ClosedPort());
        auto config = MakeConfig("1.2.3");
        m_observer.outcomes.clear();
        int status = 99;
        // The start succeeds even though nothing listens; the failure appears only while pumping.
        ASSERT_EQ(config->GetWebConfig(status), 1) << c.name;
        ASSERT_TRUE(PumpUntilOutcomes(*config, m_observer)) << c.name;
        EXPECT_EQ(m_observer.outcomes, std::vector<Outcome>{c.expected}) << c.name;
        const bool loaded = c.expected.kind == Outcome::kSuccess;
        EXPECT_EQ(ServerConfigStore::Instance().loaded(), loaded) << c.name;
        if (loaded) {
            EXPECT_EQ(GetXplayerURL(), "https://saved/xp.php");
            // The saved Date line, 112-45, splits at the dash into years since 1900 and day of the
            // year.
            EXPECT_EQ(config->savedDate().yearsSince1900, 112);
            EXPECT_EQ(config->savedDate().dayOfYear, 45);
        }
    }
}

TEST_F(ServerConfigRequestTest, WithoutBundleSettingsTheDefaultGameIdApplies) {
    // No endpoint is written in this test, so the id, host, path and scheme are the built-in ones.
    auto config = MakeConfig("1.2.3");
    EXPECT_EQ(config->GetGameId(), BKXPlayerSereverConfig::kDefaultGameId);
    EXPECT_EQ(config->host(), BKXPlayerSereverConfig::kDefaultHost);
    EXPECT_EQ(config->path(), "/ope/ServerConfig.php");
    EXPECT_TRUE(config->secure());
}

} // namespace
