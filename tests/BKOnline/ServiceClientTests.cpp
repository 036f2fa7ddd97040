/*
 * Checks the clients of the back-end services, from single events up to the chain that leads to
 * signing in. That chain runs in order: the bundle settings give the configuration service, its
 * reply names the locator, and the locator's reply names the host for authentication. Clients
 * queue their results, and a listener hears them one at a time as Update is called. The settings,
 * the configuration client, the clock and the log level are shared by the process, so the fixture
 * resets them around each test. Servers on the loopback address play the other side.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/ConfigurationComponent.h"
#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKOnline/BKonlineLib/src/APIBase.h"
#include "BKOnline/BKonlineLib/src/APIBaseEvent.h"
#include "BKOnline/BKonlineLib/src/ClientIdentity.h"
#include "BKOnline/BKonlineLib/src/MerrowComponent.h"
#include "BKOnline/BKonlineLib/src/ServiceHostPolicy.h"
#include "BKOnline/BKonlineLib/src/TollanComponent.h"
#include "BKOnline/BKonlineLib/src/YsoldeComponent.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BackEndLogCapture.h"
#include "HeardEvents.h"
#include "platform/app/RunLoopClock.h"
#include "tests/support/Eventually.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/ScriptedReplyServer.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using BKBaseLib::BKXEvent;
using BKBaseLib::Delegate;
using BKBaseLib::EventDispatcher;
using BKonlineLib::APIBase;
using BKonlineLib::APIBaseEvent;
using BKonlineLib::AuthorizeParam;
using platform::app::RunLoopClock;
using bkonline_tests::Heard;
using bkonline_tests::UpdateUntilEvents;
using vesk::testing::ScriptedReplyServer;

// A service client of its own: every reply with status 200 is a success carrying the body.
class EchoClient : public APIBase {
public:
    // The client counts as ready from the start, so a test can send without calling Initialize
    // first.
    EchoClient() { SetState(kStateReady); }
    using APIBase::Raise;
    using APIBase::SendGet;
    using APIBase::SetHostPort;
    int32_t currentOpCode() const { return m_currentOpCode; }

protected:
    void OnResponseSuccess(BKBaseLib::BKXHttpEventResponseReady& response) override {
        // The body is passed on unread, which keeps these tests to what the base class does with
        // any reply.
        Raise(APIBaseEvent::EventSuccess, 0, "", response.GetBody());
    }
};

std::string ServiceUrl(int port, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(port) + path;
}

class ServiceClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process's configuration client starts empty, whatever ran before, and its listener is this test's.
        BKonlineLib::ServerConfig::Reset();
        // The listener is made after the reset, so that it hears the client the test is going to
        // use.
        m_configHeard = std::make_unique<Heard>(BKonlineLib::ServerConfig::Instance());
        // Time stands still unless a test advances it, so time-outs and idle periods can be
        // checked without waiting for them.
        RunLoopClock::useVirtualTime(0.0);
        SockUtility::SetReachabilityCheck([] { return true; });
        bkonline_tests::BackEndLogCapture::Install();
        BKBaseLib::Log::SetLogLevel(BKBaseLib::Log::BKONLINE_LOG_WARNING);
    }
    void TearDown() override {
        BKBaseLib::Log::SetLogLevel(3);
        // A lookup still running must end before the reachability check and the clock are put
        // back.
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
        ServerConfigStore::Instance().ClearBundleSettings();
        SockUtility::SetReachabilityCheck(nullptr);
        RunLoopClock::useSystemTime();
        // Nor does it keep this test's stand-in, gone now, for the tests after it.
        BKonlineLib::ServerConfig::Reset();
    }

    // The listener of the process's configuration client as this test made it.
    Heard& ConfigHeard() { return *m_configHeard; }

private:
    std::unique_ptr<Heard> m_configHeard;
};

TEST(ServiceEventTest, EventsCopyAndCloneTheirFields) {
    APIBaseEvent fresh(APIBaseEvent::EventFailure);
    EXPECT_EQ(fresh.GetOpCode(), APIBaseEvent::NoOpCode);
    EXPECT_EQ(fresh.GetErrorCode(), 0);
    EXPECT_EQ(fresh.GetErrorMsg(), "");
    // 200 is stored as 0, so a nonzero error code means a failure and a good HTTP status does not
    // look like one.
    for (const auto& [given, stored] : std::vector<std::pair<int, int>>{{200, 0}, {404, 404}, {0, 0}}) {
        fresh.SetErrorCode(given);
        EXPECT_EQ(fresh.GetErrorCode(), stored);
    }
    APIBaseEvent success(APIBaseEvent::EventSuccess);
    success.SetOpCode(APIBaseEvent::OpLocate);
    success.SetResponse("body");
    // Assignment copies the operation, the error and the response but not the type, so a failure
    // event keeps its type even when it takes over the fields of a success.
    fresh = success;
    EXPECT_EQ(fresh.GetType(), APIBaseEvent::EventFailure) << "the target keeps its type code";
    EXPECT_EQ(fresh.GetOpCode(), APIBaseEvent::OpLocate);
    EXPECT_EQ(fresh.GetResponse(), "body");

    BKonlineLib::TollanEncryptTokenEvent token(APIBaseEvent::EventSuccess);
    token.SetEncryptedToken("sealed");
    const std::unique_ptr<BKXEvent> tokenCopy = token.Clone();
    // The clone must keep its derived type. If it were only the base part, the cast of the
    // reference would throw and fail the test.
    EXPECT_EQ(dynamic_cast<BKonlineLib::TollanEncryptTokenEvent&>(*tokenCopy).GetEncryptedToken(), "sealed");
    BKonlineLib::QuorraGetDataEvent data(APIBaseEvent::EventSuccess);
    data.SetData("stored");
    data.SetOpCode(APIBaseEvent::OpGetData);
    const std::unique_ptr<BKXEvent> dataCopy = data.Clone();
    EXPECT_EQ(dynamic_cast<BKonlineLib::QuorraGetDataEvent&>(*dataCopy).GetData(), "stored");
    EXPECT_EQ(dynamic_cast<APIBaseEvent&>(*dataCopy).GetOpCode(), APIBaseEvent::OpGetData);

    // The id joins the first four fields with colons. User, password and the last two fields do
    // not appear in it.
    EXPECT_EQ(BKonlineLib::MakeClientId(AuthorizeParam(1, 2, "3.0", "ios", "u", "p", "g", "c")), "1:2:3.0:ios");
    // The long version would give well over 200 characters, and the id is cut to 99.
    EXPECT_EQ(BKonlineLib::MakeClientId(AuthorizeParam(1, 2, std::string(200, 'v'), "ios", "", "", "", "")).size(),
              99u);
    // An empty version and platform are accepted, while an empty password, the sixth argument,
    // makes the parameters incomplete.
    EXPECT_TRUE(AuthorizeParam(1, 2, "", "", "u", "p", "g", "c").isInit());
    EXPECT_FALSE(AuthorizeParam(1, 2, "3.0", "ios", "u", "", "g", "c").isInit());
}

TEST_F(ServiceClientTest, TheBackEndAddressAndIdentityComeFromTheBundleSettings) {
    ServerConfigStore& store = ServerConfigStore::Instance();
    // With no bundle settings the address falls back to a built-in one.
    EXPECT_EQ(BKonlineLib::YsoldeComponent::BaseUrl(), "https://config.vesk3.example:20001");
    // Without the bundle's ids the services refuse to start, with a log line.
    const AuthorizeParam missing = BKonlineLib::ClientIdentityFromSettings("1.2.3");
    // Missing ids read as 0 and a missing platform as "ios". Only the ids make the services refuse
    // to start.
    EXPECT_EQ(BKonlineLib::MakeClientId(missing), "0:0:1.2.3:ios");
    EXPECT_TRUE(bkonline_tests::BackEndLogCapture::Contains("The bundle names no BackEndClientId1"));
    EXPECT_FALSE(BKonlineLib::ServerConfig::Instance().Initialize(missing, 8));
    EXPECT_FALSE(BKonlineLib::TollanComponent().Initialize(missing, 8));
    EXPECT_TRUE(bkonline_tests::BackEndLogCapture::Contains("the client id is not set"));

    store.SetBundleSetting("YsoldeScheme", "https");
    store.SetBundleSetting("YsoldeHost", "config.test:444");
    store.SetBundleSetting("BackEndClientId1", "77");
    // The text starts with digits but does not end with them. Reading just the 12 would give a
    // wrong id, so the expected result below is 0.
    store.SetBundleSetting("BackEndClientId2", "12x");
    store.SetBundleSetting("BackEndPlatform", "linux");
    EXPECT_EQ(BKonlineLib::YsoldeComponent::BaseUrl(), "https://config.test:444");
    EXPECT_EQ(BKonlineLib::MakeClientId(BKonlineLib::ClientIdentityFromSettings("1.0")), "77:0:1.0:linux")
        << "a number that does not read whole is no id";
}

TEST_F(ServiceClientTest, EventsLeaveOnePerUpdateInOrder) {
    EchoClient client;
    Heard heard(client);
    EXPECT_TRUE(client.Update()) << "an empty queue";
    for (const int32_t code : {11, 12, 13}) {
        // Raise only queues the event; the listener hears nothing until Update is called.
        client.Raise(APIBaseEvent::EventFailure, code, "", "");
    }
    for (size_t update = 1; update <= 3; ++update) {
        EXPECT_TRUE(client.Update());
        // One more event after each Update: update 1 brings code 11, update 2 code 12 and update 3
        // code 13.
        ASSERT_EQ(heard.events.size(), update);
        EXPECT_EQ(heard.events.back().GetErrorCode(), static_cast<int32_t>(10 + update));
    }
    client.SetHostPort("h", 80);
    // Port 80 is left out of the host text, as in the Host line of a request.
    EXPECT_EQ(client.GetHostText(), "h");
    client.SetHostPort("h", 20001);
    EXPECT_EQ(client.GetHostText(), "h:20001");
}

TEST_F(ServiceClientTest, RepliesFailuresAndRefusalsBecomeOneEventEach) {
    ScriptedReplyServer::Script script{{"HTTP/1.1 404 not found\r\nContent-Length: 7\r\n\r\nmissing"}};
    script.everyRequest = true;
    ScriptedReplyServer server(script);
    EchoClient client;
    Heard heard(client);
    ASSERT_TRUE(client.SendGet(APIBaseEvent::OpLocate, ServiceUrl(server.port(), "/locate")));
    EXPECT_EQ(client.GetState(), APIBase::kStateWaiting);
    EXPECT_FALSE(client.SendGet(APIBaseEvent::OpGetConfig, ServiceUrl(server.port(), "/x"))) << "one request at a time";
    // The refused second request must not replace the operation code, since the reply still to
    // come is reported under it.
    EXPECT_EQ(client.currentOpCode(), APIBaseEvent::OpLocate);
    ASSERT_TRUE(UpdateUntilEvents(client, heard, 1));
    EXPECT_EQ(heard.events[0].GetType(), APIBaseEvent::EventFailure);
    EXPECT_EQ(heard.events[0].GetOpCode(), APIBaseEvent::OpLocate);
    // For an HTTP error the event carries the status as its code, the reason phrase as its
    // message, and the body as well.
    EXPECT_EQ(heard.events[0].GetErrorCode(), 404);
    EXPECT_EQ(heard.events[0].GetErrorMsg(), "not found");
    EXPECT_EQ(heard.events[0].GetResponse(), "missing");
    EXPECT_EQ(client.GetState(), APIBase::kStateReady);

    // The component refuses the URL: ready again at once, one failure.
    EXPECT_FALSE(client.SendGet(APIBaseEvent::OpGetConfig, "ftp://h/x"));
    EXPECT_EQ(client.GetState(), APIBase::kStateReady);
    ASSERT_TRUE(UpdateUntilEvents(client, heard, 2));
    EXPECT_EQ(heard.events[1].GetType(), APIBaseEvent::EventFailure);
    EXPECT_EQ(heard.events[1].GetOpCode(), APIBaseEvent::OpGetConfig);

    // Nothing listening: one IO error, no time-out after it.
    int port = 0;
    ::close(vesk::testing::OpenLoopbackListener(port));
    // The listener was opened only to learn a free port and closed again at once, so connecting to
    // it is refused.
    ASSERT_TRUE(client.SendGet(APIBaseEvent::OpLocate, ServiceUrl(port, "/")));
    ASSERT_TRUE(UpdateUntilEvents(client, heard, 3));
    // Forty seconds are longer than the time-out, and three updates would bring out a second event
    // if the failed request were still being timed.
    RunLoopClock::advance(40.0);
    for (int update = 0; update < 3; ++update) {
        client.Update();
    }
    ASSERT_EQ(heard.events.size(), 3u);
    EXPECT_EQ(heard.events[2].GetType(), APIBaseEvent::EventIoError);
    // An IO error has code 3, while the time-out in the next test has code 2.
    EXPECT_EQ(heard.events[2].GetErrorCode(), 3);
}

TEST_F(ServiceClientTest, ASilentServerTimesOutOnceAndIdleConnectionsCloseAfterTheirSeconds) {
    ScriptedReplyServer::Script silent;
    silent.neverAnswer = true;
    ScriptedReplyServer server(silent);
    EchoClient client;
    Heard heard(client);
    ASSERT_TRUE(client.SendGet(APIBaseEvent::OpLocate, ServiceUrl(server.port(), "/")));
    // The clock may only jump once the request is out and the client is waiting, so that the 31
    // seconds count against the wait for the reply.
    ASSERT_TRUE(vesk::testing::eventually([&] {
        client.Update();
        return client.GetHttp()->GetState() == BKBaseLib::BKXHttpComponent::kWaiting;
    }));
    RunLoopClock::advance(31.0);
    // One update would be enough for the time-out. The others give a second, unwanted event the
    // chance to appear.
    for (int update = 0; update < 4; ++update) {
        client.Update();
    }
    ASSERT_EQ(heard.events.size(), 1u) << "one time-out, not two";
    EXPECT_EQ(heard.events[0].GetType(), APIBaseEvent::EventTimeout);
    EXPECT_EQ(heard.events[0].GetErrorCode(), 2);

    // Idle for 8 seconds: open; for more: closed. With -1: never, and each request asks for Keep-Alive.
    ScriptedReplyServer::Script answering{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}};
    answering.everyRequest = true;
    ScriptedReplyServer kept(answering);
    // Both settings go through the same steps, and the expected values depend on idleSeconds, so a
    // change for one of them must not alter the other.
    for (const int idleSeconds : {8, -1}) {
        EchoClient idle;
        Heard idleHeard(idle);
        idle.Initialize(AuthorizeParam(), idleSeconds);
        ASSERT_TRUE(idle.SendGet(APIBaseEvent::OpLocate, ServiceUrl(kept.port(), "/")));
        ASSERT_TRUE(UpdateUntilEvents(idle, idleHeard, 1));
        EXPECT_EQ(kept.lastRequest().find("Connection: Keep-Alive") != std::string::npos, idleSeconds == -1);
        // Exactly 8 idle seconds keep the connection, and the ninth closes it. The limit itself
        // still counts as open.
        RunLoopClock::advance(8.0);
        idle.Update();
        EXPECT_NE(idle.GetHttp(), nullptr) << idleSeconds;
        RunLoopClock::advance(1.0);
        idle.Update();
        // A closed connection shows as a null GetHttp, so code that uses the pointer after an idle
        // period has to check it.
        EXPECT_EQ(idle.GetHttp() == nullptr, idleSeconds == 8) << idleSeconds;
    }
}

// The configuration and locator stand-in over TLS (the test CA's server certificate, which the client
// trusts while it lives): "/config/<client id>" answers the JSON table, "/locate" the locator reply set
// by the test.
class BackEndStandIn {
public:
    // Members are initialised in the order of their declaration, not of this list. Make fills
    // m_certificates first, and only then can m_tls copy the paths from it.
    BackEndStandIn()
        : m_madeCertificates(vesk::testing::TestCertificates::Make(m_folder.Temp() / "certificates", m_certificates)),
          m_tls{m_certificates.server.certificatePath, m_certificates.server.keyPath},
          m_server(
              [this](const std::string& pathAndQuery) -> std::unique_ptr<std::string> {
                  // The server may call this handler on a thread of its own while the test sets a
                  // new answer, hence the lock here and in the setters.
                  const std::lock_guard<std::mutex> hold(m_lock);
                  // Searching backwards from position 0 tests only the start of the text, so a
                  // query after the client id still matches. The colons of "1224:25828:1.0:ios"
                  // arrive as %3A.
                  if (pathAndQuery.rfind("/config/1224%3A25828%3A1.0%3Aios", 0) == 0) {
                      return std::make_unique<std::string>(m_config);
                  }
                  if (pathAndQuery == "/locate?service=auth") {
                      return std::make_unique<std::string>(m_locate);
                  }
                  return nullptr;
              },
              nullptr, &m_tls) {
        BKBaseLib::sConfiguration().SetCAFileFullPath(m_certificates.caPath.c_str());
    }
    // The certificate file goes away with the temporary folder, so the shared setting must not
    // keep pointing to it.
    ~BackEndStandIn() { BKBaseLib::sConfiguration().SetCAFileFullPath(nullptr); }
    bool isRunning() const { return m_madeCertificates && m_server.isRunning(); }
    const vesk::testing::TestCertificates& certificates() const { return m_certificates; }
    void setConfig(std::string config) {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_config = std::move(config);
    }
    void setLocate(std::string locate) {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_locate = std::move(locate);
    }
    std::string base() const { return m_server.base(); }
    // "127.0.0.1:PORT", for the "YsoldeHost" setting.
    std::string host() const { return base().substr(std::string("https://").size()); }
    int requestCount() const { return m_server.requestCount(); }

private:
    tests::TempSandbox m_folder;
    vesk::testing::TestCertificates m_certificates;
    bool m_madeCertificates = false;
    vesk::testing::LocalHttpServer::TlsFiles m_tls;
    std::mutex m_lock;
    std::string m_config;
    std::string m_locate;
    // The server is declared last, so it is built after the lock and the texts its handler uses
    // and is destroyed before them.
    vesk::testing::LocalHttpServer m_server;
};

TEST_F(ServiceClientTest, FromAFreshStartTheConfigurationComesInAndTheAuthServiceIsLocated) {
    BackEndStandIn standIn;
    ASSERT_TRUE(standIn.isRunning());
    ServerConfigStore::Instance().SetBundleSetting("YsoldeHost", standIn.host());
    ServerConfigStore::Instance().SetBundleSetting("BackEndClientId1", "1224");
    ServerConfigStore::Instance().SetBundleSetting("BackEndClientId2", "25828");
    BKonlineLib::ServerConfig::Instance().ResetForTests();
    const AuthorizeParam client = BKonlineLib::ClientIdentityFromSettings("1.0");

    // Before the configuration is in, nothing can be located.
    BKonlineLib::MerrowComponent early;
    // The locator's address comes from the configuration. Without it the request is refused at
    // once and logged, and the return value is false.
    EXPECT_FALSE(early.Sendlocate("auth"));
    EXPECT_TRUE(bkonline_tests::BackEndLogCapture::Contains("Get merrow url error"));

    BKonlineLib::YsoldeComponent& config = BKonlineLib::ServerConfig::Instance();
    EXPECT_EQ(&config, &BKonlineLib::ServerConfig::Instance());
    Heard& configHeard = ConfigHeard();
    // Events are counted from here, so the checks below do not depend on what the listener heard
    // before.
    const size_t before = configHeard.events.size();
    // The table mixes JSON types on purpose: numbers and booleans come back as text, while null
    // reads as an empty text, just like a missing key.
    standIn.setConfig("{\"merrow\": \"" + standIn.base() +
                      "\", \"status\": \"up\", \"five\": 5, \"none\": null,"
                      " \"flag\": true}");
    ASSERT_TRUE(config.Initialize(client, 8));
    ASSERT_TRUE(UpdateUntilEvents(config, configHeard, before + 1));
    EXPECT_EQ(configHeard.events[before].GetType(), APIBaseEvent::EventSuccess);
    EXPECT_EQ(configHeard.events[before].GetOpCode(), APIBaseEvent::OpGetConfig);
    EXPECT_EQ(config.GetMerrowUrl(), standIn.base());
    EXPECT_EQ(config.GetStatus(), "up");
    EXPECT_EQ(config.GetValue("five"), "5");
    EXPECT_EQ(config.GetValue("none"), "");
    EXPECT_EQ(config.GetValue("flag"), "true");
    EXPECT_EQ(config.GetValue("missing"), "");

    // A second reply: the first values stay, new keys come in; a body that is not JSON changes nothing.
    standIn.setConfig("{\"merrow\": \"http://elsewhere\", \"extra\": \"new\"}");
    ASSERT_TRUE(config.Initialize(client, 8));
    ASSERT_TRUE(UpdateUntilEvents(config, configHeard, before + 2));
    // The first reply wins for a known key, so a later reply cannot move the locator while the
    // process runs. Only a reset clears the table.
    EXPECT_EQ(config.GetMerrowUrl(), standIn.base());
    EXPECT_EQ(config.GetValue("extra"), "new");
    standIn.setConfig("not json");
    ASSERT_TRUE(config.Initialize(client, 8));
    ASSERT_TRUE(UpdateUntilEvents(config, configHeard, before + 3));
    // The event still reports a success, since the HTTP request itself went well. A listener must
    // not conclude from it that the table was updated.
    EXPECT_EQ(configHeard.events[before + 2].GetType(), APIBaseEvent::EventSuccess);
    EXPECT_EQ(configHeard.events[before + 2].GetOpCode(), APIBaseEvent::OpGetConfig);
    EXPECT_EQ(configHeard.events[before + 2].GetResponse(), "not json");
    // A body nested past the JSON reader's depth is refused the same way, with a log line.
    standIn.setConfig("{\"extra\": " + std::string(1000, '[') + std::string(1000, ']') + "}");
    ASSERT_TRUE(config.Initialize(client, 8));
    ASSERT_TRUE(UpdateUntilEvents(config, configHeard, before + 4));
    EXPECT_EQ(configHeard.events[before + 3].GetType(), APIBaseEvent::EventSuccess);
    EXPECT_EQ(config.GetValue("extra"), "new");
    EXPECT_TRUE(bkonline_tests::BackEndLogCapture::Contains("configuration reply refused"));

    struct Case {
        std::string reply;
        int32_t type;
        std::string host;
        uint16_t port;
    };
    // The located host must be on the bundle's list of hosts, as the locator's own.
    ServerConfigStore::Instance().SetBundleSetting("BackEndHosts", "127.0.0.1, Auth.Example");
    // A line end after the port is tolerated. 70000 is more than a 16-bit port holds, and
    // 4294967739 is 2^32 + 443, which would turn into the valid port 443 if it were cut to 32
    // bits.
    const std::vector<Case> cases = {
        {"auth.example:443\n", APIBaseEvent::EventSuccess, "auth.example", 443},
        {"localhost:443", APIBaseEvent::EventFailure, "", 0},
        {":80", APIBaseEvent::EventFailure, "", 0},
        {"a:b:c", APIBaseEvent::EventFailure, "", 0},
        {"auth.example:70000", APIBaseEvent::EventFailure, "", 0},
        {"auth.example:4294967739", APIBaseEvent::EventFailure, "", 0},
        {"auth.example:x", APIBaseEvent::EventFailure, "", 0},
        {"", APIBaseEvent::EventFailure, "", 0},
    };
    // One locator serves all the cases, so each failure also shows that the host and port of the
    // earlier success are gone.
    BKonlineLib::MerrowComponent locator;
    Heard locateHeard(locator);
    for (const Case& c : cases) {
        standIn.setLocate(c.reply);
        ASSERT_TRUE(locator.Sendlocate("auth")) << c.reply;
        ASSERT_TRUE(UpdateUntilEvents(locator, locateHeard, locateHeard.events.size() + 1)) << c.reply;
        const APIBaseEvent& event = locateHeard.events.back();
        EXPECT_EQ(event.GetType(), c.type) << c.reply;
        EXPECT_EQ(event.GetOpCode(), APIBaseEvent::OpLocate);
        EXPECT_EQ(event.GetErrorCode(), c.type == APIBaseEvent::EventSuccess ? 0 : 1) << c.reply;
        EXPECT_EQ(event.GetResponse(), c.reply);
        // The host is given as the reply wrote it, in lower case, although the list says
        // "Auth.Example": the comparison ignores case.
        EXPECT_EQ(locator.GetHost(), c.host) << c.reply;
        EXPECT_EQ(locator.GetPort(), c.port) << c.reply;
    }
    // The process's client outlives the stand-in: its kept connection closes here.
    config.GetHttp()->Close();
}

TEST(ServiceHostPolicyTest, OnlyHttpsUrlsOnTheBundlesHostsAreTaken) {
    using BKonlineLib::ServiceHostPolicy;
    // An empty result means the URL is refused. The scheme is compared without regard to case, the
    // port and path are dropped, and a URL with a user part is refused as a whole, though its host
    // is valid.
    for (const auto& [url, host] : std::vector<std::pair<std::string, std::string>>{
             {"https://auth.example:444/base", "auth.example"},
             {"HTTPS://Auth.Example", "Auth.Example"},
             {"http://auth.example", ""},
             {"https://user@auth.example:1", ""},
             {"https://", ""},
             {"ftp://auth.example", ""}}) {
        EXPECT_EQ(ServiceHostPolicy::HttpsHost(url), host) << url;
    }
    ServerConfigStore& store = ServerConfigStore::Instance();
    store.SetBundleSetting("YsoldeHost", "127.0.0.1:20001");
    // Without a list of its own, the bundle allows just the host of the configuration service,
    // compared without its port.
    EXPECT_TRUE(ServiceHostPolicy::IsAllowedHost("127.0.0.1")) << "the configuration service's own host";
    EXPECT_FALSE(ServiceHostPolicy::IsAllowedHost("localhost"));
    EXPECT_FALSE(ServiceHostPolicy::IsAllowedHost(""));
    // Commas, spaces and tabs all separate names, alone or together.
    store.SetBundleSetting("BackEndHosts", "a.example,  B.example\tc.example");
    for (const char* allowed : {"a.example", "b.example", "C.EXAMPLE"}) {
        EXPECT_TRUE(ServiceHostPolicy::IsAllowedHost(allowed)) << allowed;
    }
    // Once a list is set, the configuration service's host is allowed only if it is listed too.
    EXPECT_FALSE(ServiceHostPolicy::IsAllowedHost("127.0.0.1")) << "the list replaces the default";
    // Names must match as a whole. An allowed name at the start of a longer one is not enough.
    EXPECT_FALSE(ServiceHostPolicy::IsAllowedHost("a.example.evil"));
    // This test has no fixture to clean up after it, so it clears the shared settings itself.
    store.ClearBundleSettings();
}

// A configuration that names a locator of the attacker's, or a locator that names an authentication
// server of the attacker's, never gets the password there: the chain stops with a logged refusal and the
// sign-in fails, as on a refused certificate.
TEST_F(ServiceClientTest, APasswordGoesOnlyToAnHttpsServerTheBundleAllows) {
    BackEndStandIn standIn;
    ASSERT_TRUE(standIn.isRunning());
    // The attacker's server: the certificate the client trusts, for the name "localhost".
    vesk::testing::LocalHttpServer::TlsFiles attackerTls{standIn.certificates().server.certificatePath,
                                                         standIn.certificates().server.keyPath};
    // This server and the plain one below count their requests. Both would answer, so a count of
    // zero at the end shows that the client did not ask.
    vesk::testing::LocalHttpServer attacker([](const std::string&) { return std::make_unique<std::string>("{}"); },
                                            nullptr, &attackerTls);
    vesk::testing::LocalHttpServer plain([](const std::string&) { return std::make_unique<std::string>("{}"); });
    const std::string attackerPort = std::to_string(attacker.port());
    ServerConfigStore& store = ServerConfigStore::Instance();
    store.SetBundleSetting("YsoldeHost", standIn.host());
    BKonlineLib::YsoldeComponent& config = BKonlineLib::ServerConfig::Instance();
    const AuthorizeParam client(1224, 25828, "1.0", "ios", "anna_k", "typed-password", "password", "xp");

    // A plain configuration service is never asked.
    store.SetBundleSetting("YsoldeScheme", "http");
    // The scheme is set before Initialize because the address is checked there, and the refusal
    // comes back as false without a request.
    config.ResetForTests();
    EXPECT_FALSE(config.Initialize(client, 8));
    EXPECT_TRUE(bkonline_tests::BackEndLogCapture::Contains("The configuration service is refused"));
    store.SetBundleSetting("YsoldeScheme", "https");

    Heard* const configHeard = &ConfigHeard();
    // Each round of the loop below adds one configuration event, so the one after the loop is the
    // third from here.
    const size_t configEvents = configHeard->events.size();
    for (const std::string& merrow : {plain.base(), "https://localhost:" + attackerPort}) {
        SCOPED_TRACE(merrow);
        // Without the reset the first locator address would stay, since later replies do not
        // replace known values, and the second round would check nothing new.
        config.ResetForTests();
        standIn.setConfig("{\"merrow\": \"" + merrow + "\", \"status\": \"up\"}");
        ASSERT_TRUE(config.Initialize(client, 8));
        ASSERT_TRUE(UpdateUntilEvents(config, *configHeard, configHeard->events.size() + 1));
        BKonlineLib::TollanComponent auth;
        // The locator's address is checked before anything is sent, so the refusal is immediate
        // and no event has to be awaited.
        EXPECT_FALSE(auth.Initialize(client, 8));
        EXPECT_TRUE(bkonline_tests::BackEndLogCapture::Contains("The locator is refused"));
    }

    // The locator is the bundle's, its answer names the attacker.
    config.ResetForTests();
    standIn.setConfig("{\"merrow\": \"" + standIn.base() + "\", \"status\": \"up\"}");
    // The host is named without a scheme, in the locator's "host:port" form, so it is the list of
    // hosts that has to stop it.
    standIn.setLocate("localhost:" + attackerPort);
    ASSERT_TRUE(config.Initialize(client, 8));
    ASSERT_TRUE(UpdateUntilEvents(config, *configHeard, configEvents + 3));
    BKonlineLib::TollanComponent auth;
    Heard authHeard(auth);
    // Initialize succeeds this time, because the locator itself is allowed. The refusal can only
    // come later, as an event, once the locator has answered.
    ASSERT_TRUE(auth.Initialize(client, 8));
    ASSERT_TRUE(UpdateUntilEvents(auth, authHeard, 1));
    EXPECT_EQ(authHeard.events[0].GetType(), APIBaseEvent::EventFailure);
    EXPECT_NE(authHeard.events[0].GetErrorCode(), 0);
    EXPECT_FALSE(auth.IsReady());
    EXPECT_TRUE(bkonline_tests::BackEndLogCapture::Contains("The located service is refused"));
    // A failed start leaves the client without a host, so a caller that goes on to authorize gets
    // false.
    EXPECT_FALSE(auth.SendAuthorize(client, "auth", "", "")) << "nothing is sent before a host is located";

    // The counts cover all the rounds above: the locator addresses refused in the loop and the
    // located host after it.
    EXPECT_EQ(plain.requestCount(), 0);
    EXPECT_EQ(attacker.requestCount(), 0);
    // The configuration client belongs to the process and outlives this test's servers, so its
    // open connection is closed while they still run.
    config.GetHttp()->Close();
}

} // namespace
