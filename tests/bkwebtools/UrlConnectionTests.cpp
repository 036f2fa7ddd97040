/*
 * Runs HTTPS transfers against servers on the loopback address and, once each has ended, checks
 * the connection's and the request's state, the response and the listener calls. The fixture makes
 * the certificates once for the whole suite. A test puts up a server with Serve, gets its
 * connection options from Settings, launches the exchange with Start and polls with WaitForEnd.
 * The running connection and request sit in fixture members, so a test with several exchanges
 * calls TearDown between them, before Start overwrites those pointers.
 */
#include "WebToolsTestSupport.h"

#include "bkwebtools/source/Log.h"
#include "bkwebtools/source/UrlConnectionSettings.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScriptedReplyServer.h"
#include "tests/support/TempSandbox.h"
#include "tests/support/TestCertificates.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <atomic>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

namespace {

using bkwt::UrlConnection;
using bkwt::UrlRequest;
using bkwt::testing::BodyOf;
using bkwt::testing::WaitForEnd;
using bkwt::testing::WebToolsSession;
using vesk::testing::LocalHttpServer;
using Exchange = vesk::testing::LocalHttpServer::Exchange;
using Reply = vesk::testing::LocalHttpServer::Reply;

// Counts the calls a transfer makes to its listener. The counters are atomic so that the test can
// read them whichever thread delivers the calls. lastError starts at -1, which tells "OnError
// never came" apart from an error of 0. The connection gets a bare pointer, so a listener has to
// live until its transfer has ended.
class CountingListener : public bkwt::UrlConnectionListener {
public:
    void OnSuccess(bkwt::UrlResponse*) override { ++successes; }
    void OnError(bkwt::UrlResponse*, int error) override {
        ++errors;
        lastError = error;
    }
    std::atomic<int> successes{0};
    std::atomic<int> errors{0};
    std::atomic<int> lastError{-1};
};

// One HTTPS exchange against a server with the test CA's certificates; the test's host names reach
// 127.0.0.1 through the connection's connect-to setting, so the certificate's names are checked for real.
class UrlConnectionTest : public ::testing::Test {
protected:
    // Runs once before the first test, so the certificates are made only once. The outcome is kept
    // in s_made instead of being asserted here, and SetUp then fails each test that would lack
    // them.
    static void SetUpTestSuite() {
        s_sandbox = new tests::TempSandbox();
        s_made = vesk::testing::TestCertificates::Make(s_sandbox->Temp(), s_certificates);
    }
    // The certificate files were made under this sandbox, so it has to last until the last test is
    // over.
    static void TearDownTestSuite() {
        delete s_sandbox;
        s_sandbox = nullptr;
    }
    // A fatal failure here makes gtest skip the test body but still call TearDown, which therefore
    // has to cope with a connection and a request that are null.
    void SetUp() override {
        ASSERT_TRUE(s_made);
        ASSERT_TRUE(m_session.initialized);
    }

    // Serve takes a pointer to this result, so callers keep it in a local variable instead of
    // passing a temporary.
    static LocalHttpServer::TlsFiles Tls(const vesk::testing::CertificateFiles& files) {
        return {files.certificatePath, files.keyPath};
    }

    bkwt::UrlConnectionSettings Settings(const LocalHttpServer& server, const std::string& host = "localhost") {
        bkwt::UrlConnectionSettings settings;
        settings.trustAnchorFile = s_certificates.caPath;
        const std::string port = std::to_string(server.port());
        settings.connectTo.push_back(host + ":" + port + ":127.0.0.1:" + port);
        return settings;
    }

    // The host must be the one given to Settings. With another name the connect-to entry would not
    // match, and the name would be looked up in the ordinary way.
    static std::string Url(const LocalHttpServer& server, const std::string& path,
                           const std::string& host = "localhost") {
        return "https://" + host + ":" + std::to_string(server.port()) + path;
    }

    // Starts a request; the caller's reference on it stays (the test reads its state), dropped by Finish.
    UrlConnection* Start(bkwt::UrlConnectionSettings settings, const std::string& url, int method = UrlRequest::kGet,
                         const bkwt::ParameterMap& data = {}, bkwt::UrlConnectionListener* listener = nullptr) {
        // Both objects go straight into the members, so TearDown can release them even when a
        // check below fails. An earlier exchange must have been let go first, because its pointers
        // are overwritten here. The checks are EXPECT ones since gtest's ASSERT macros need a
        // function that returns void.
        m_connection = m_session.tools->CreateUrlConnection(settings);
        m_request = m_session.tools->CreateUrlRequest();
        EXPECT_TRUE(m_request->SetUrl(url.c_str(), 0));
        EXPECT_TRUE(m_request->SetMethod(method));
        EXPECT_TRUE(m_request->SetData(data));
        // The request has to be complete at this point: once the connection runs, it is in use and
        // refuses changes.
        EXPECT_TRUE(m_connection->SetRequest(m_request, listener));
        EXPECT_TRUE(m_connection->StartRequest());
        return m_connection;
    }

    // The server outlives the session, whose end closes the connections: a server that ends first
    // would wait for its kept connections to time out.
    LocalHttpServer& Serve(LocalHttpServer::Responder responder, const LocalHttpServer::TlsFiles* tls) {
        // Ends the previous server before the next one is built. The assignment alone would
        // construct the new server while the old one was still running.
        m_server.reset();
        m_server = std::make_unique<LocalHttpServer>(std::move(responder), tls);
        return *m_server;
    }

    // Lets the exchange go and waits until the library has deleted it (a case of a table calls it
    // before the next).
    void TearDown() override {
        // Cancelling first ends a transfer that is still stalled, so the wait below need not last
        // until its time-out. Setting the pointers to null lets gtest call this again after a test
        // has already called it.
        if (m_connection != nullptr) {
            m_connection->CancelRequest();
            m_session.tools->DestroyUrlConnection(m_connection);
            m_connection = nullptr;
        }
        if (m_request != nullptr) {
            m_session.tools->DestroyUrlRequest(m_request);
            m_request = nullptr;
        }
        // The library's own thread is off in this session, so released objects leave the counts
        // only if Update is called here. Waiting for zero keeps one exchange from reaching into
        // the next.
        EXPECT_TRUE(vesk::testing::eventually([this] {
            m_session.tools->Update();
            return m_session.tools->GetConnectionCount() == 0 && m_session.tools->GetRequestCount() == 0;
        }));
    }

    // A pointer, so that the sandbox is made and removed with the suite and not with the program's
    // static objects.
    static inline tests::TempSandbox* s_sandbox = nullptr;
    static inline vesk::testing::TestCertificates s_certificates;
    static inline bool s_made = false;

    // Stands before m_session on purpose: members are destroyed in reverse order, so the session
    // closes its connections while the server is still there.
    std::unique_ptr<LocalHttpServer> m_server;
    WebToolsSession m_session;
    UrlConnection* m_connection = nullptr;
    UrlRequest* m_request = nullptr;
};

// The same two parameters travel in the query for GET and HEAD and in the body for POST, where the
// target stays a bare "/q". They are given as b, a and expected as "a=1&b=2", in key order. HEAD
// must end with an empty body although the responder returns a text for it.
TEST_F(UrlConnectionTest, SendsGetPostAndHeadWithTheFormText) {
    const auto tls = Tls(s_certificates.server);
    LocalHttpServer& server = Serve(
        [](const Exchange& exchange) {
            return Reply{200, exchange.method + " answer", {}};
        },
        &tls);
    const bkwt::ParameterMap data = {{"b", "2"}, {"a", "1"}};
    struct Case {
        int method;
        std::string target;
        std::string body;
        std::string answer;
    };
    const Case cases[] = {
        {UrlRequest::kGet, "/q?a=1&b=2", "", "GET answer"},
        {UrlRequest::kPost, "/q", "a=1&b=2", "POST answer"},
        {UrlRequest::kHead, "/q?a=1&b=2", "", ""},
    };
    for (const Case& c : cases) {
        UrlConnection* connection = Start(Settings(server), Url(server, "/q"), c.method, data);
        ASSERT_TRUE(WaitForEnd(connection));
        EXPECT_EQ(connection->GetState(), UrlConnection::kIdle) << c.target;
        EXPECT_EQ(connection->GetError(), 0);
        EXPECT_EQ(m_request->GetState(), UrlRequest::kDone);
        EXPECT_EQ(server.lastRequest(), c.target);
        EXPECT_EQ(connection->GetResponse()->GetResponseCode(), 200);
        EXPECT_EQ(BodyOf(connection->GetResponse()), c.answer);
        // The body is compared only for POST, the one method here that sends one. "a=1&b=2" has 7
        // characters, so the content-length must be "7".
        if (c.method == UrlRequest::kPost) {
            EXPECT_EQ(server.lastBody(), c.body);
            EXPECT_EQ(server.lastHeader("content-length"), std::to_string(c.body.size()));
        }
        EXPECT_EQ(server.lastHeader("user-agent"), m_session.tools->GetUserAgent());
        EXPECT_EQ(server.lastHeader("accept-encoding"), bkwt::UrlConnectionSettings::kDefaultAcceptEncoding);
        // Releases this case's connection and request before Start fills the members again.
        TearDown();
    }
}

// The value holds the characters that form encoding must escape: a bare "+" would decode to a
// blank, "&" would begin a new parameter and "=" separates name from value. The blank and the two
// bytes of a UTF-8 "é" have to survive as well. Comparing with the server's decoded parameter
// checks the whole way, for the body and for the query.
TEST_F(UrlConnectionTest, FormValueArrivesAsSentAfterStandardDecoding) {
    const auto tls = Tls(s_certificates.server);
    std::string received;
    std::mutex lock;
    LocalHttpServer& server = Serve(
        [&](const Exchange& exchange) {
            std::lock_guard<std::mutex> hold(lock);
            // The marker keeps a missing parameter apart from one that arrived empty.
            const auto found = exchange.parameters.find("v");
            received = found == exchange.parameters.end() ? "(none)" : found->second;
            return Reply{200, "ok", {}};
        },
        &tls);
    const std::string value = "a+b&c=d \xC3\xA9";
    for (const int method : {UrlRequest::kPost, UrlRequest::kGet}) {
        UrlConnection* connection = Start(Settings(server), Url(server, "/form"), method, {{"v", value}});
        ASSERT_TRUE(WaitForEnd(connection));
        // Taken only after the transfer has ended. Holding the lock earlier would block the
        // responder, which needs it before it can answer.
        std::lock_guard<std::mutex> hold(lock);
        EXPECT_EQ(received, value) << method;
        TearDown();
    }
}

// A 404 is a completed transfer either way: the connection is idle with error 0 and the code can
// be read. failOnHttpError changes only how the outcome is reported, from kDone and OnSuccess to
// kFailed and OnError.
TEST_F(UrlConnectionTest, HttpErrorStatusIsAnAnswerUnlessFailOnErrorIsOn) {
    const auto tls = Tls(s_certificates.server);
    LocalHttpServer& server = Serve([](const Exchange&) { return Reply{404, "missing", {}}; }, &tls);
    for (const bool failOnError : {false, true}) {
        bkwt::UrlConnectionSettings settings = Settings(server);
        settings.failOnHttpError = failOnError;
        CountingListener listener;
        UrlConnection* connection = Start(settings, Url(server, "/nothing"), UrlRequest::kGet, {}, &listener);
        ASSERT_TRUE(WaitForEnd(connection));
        EXPECT_EQ(connection->GetState(), UrlConnection::kIdle);
        EXPECT_EQ(connection->GetError(), 0);
        EXPECT_EQ(connection->GetResponse()->GetResponseCode(), 404);
        EXPECT_EQ(m_request->GetState(), failOnError ? UrlRequest::kFailed : UrlRequest::kDone);
        EXPECT_EQ(listener.successes.load(), failOnError ? 0 : 1);
        EXPECT_EQ(listener.errors.load(), failOnError ? 1 : 0);
        TearDown();
    }
}

// Follows /a (302) to /b (301) to /c (200). Each answer carries a header of its own, so headers
// piled up over the hops would show as X-First or X-Second in the final response.
TEST_F(UrlConnectionTest, RedirectChainKeepsTheLastAnswersHeaders) {
    const auto tls = Tls(s_certificates.server);
    LocalHttpServer& server = Serve(
        [](const Exchange& exchange) {
            if (exchange.target == "/a") {
                return Reply{302, "", {{"Location", "/b"}, {"X-First", "1"}}};
            }
            if (exchange.target == "/b") {
                return Reply{301, "", {{"Location", "/c"}, {"X-Second", "2"}}};
            }
            return Reply{200, "end", {{"X-Last", "3"}}};
        },
        &tls);
    UrlConnection* connection = Start(Settings(server), Url(server, "/a"));
    ASSERT_TRUE(WaitForEnd(connection));
    const bkwt::UrlResponse* response = connection->GetResponse();
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->GetResponseCode(), 200);
    EXPECT_EQ(BodyOf(response), "end");
    EXPECT_EQ(response->GetHeaders().count("X-Last"), 1u);
    EXPECT_EQ(response->GetHeaders().count("X-First"), 0u);
    EXPECT_EQ(response->GetHeaders().count("X-Second"), 0u);
}

// A redirect from https to a plain address is an error, logged, and nothing goes to that address.
std::vector<std::string> g_urlConnectionLines;
// Copies the text, so the list does not depend on how long the caller's buffer lives.
void KeepUrlConnectionLine(unsigned, const char* line) {
    g_urlConnectionLines.emplace_back(line);
}

// The plain server counts its requests, so a count of 0 shows that the redirect was refused before
// anything was sent to it, and not merely reported as an error afterwards.
TEST_F(UrlConnectionTest, ARedirectThatLeavesHttpsFailsAndNothingReachesItsAddress) {
    LocalHttpServer plain([](const std::string&) { return std::make_unique<std::string>("plain"); });
    const std::string plainUrl = plain.base() + "/x?password=secret";
    const auto tls = Tls(s_certificates.server);
    LocalHttpServer& server = Serve(
        [&](const Exchange&) {
            return Reply{302, "", {{"Location", plainUrl}}};
        },
        &tls);
    // The list is global and may hold lines of an earlier run. The observer goes in before Start
    // so that no line of the transfer is missed.
    g_urlConnectionLines.clear();
    bkwt::SetLogObserver(KeepUrlConnectionLine);
    CountingListener listener;
    UrlConnection* connection = Start(Settings(server), Url(server, "/a"), UrlRequest::kGet, {}, &listener);
    ASSERT_TRUE(WaitForEnd(connection));
    bkwt::SetLogObserver(nullptr);
    EXPECT_EQ(listener.successes.load(), 0);
    EXPECT_EQ(listener.errors.load(), 1);
    EXPECT_EQ(listener.lastError.load(), UrlConnection::kUnsupportedProtocol);
    EXPECT_EQ(m_request->GetState(), UrlRequest::kFailed);
    EXPECT_EQ(plain.requestCount(), 0);
    // Whole lines are compared, so a message with the target address or its query appended would
    // not count.
    EXPECT_EQ(std::count(g_urlConnectionLines.begin(), g_urlConnectionLines.end(),
                         "UrlConnection: a redirect that leaves https is refused"),
              1);
}

// The reply is scripted byte by byte, because the blanks before the colon have to reach the client
// exactly as written. "Name  : v" must be filed under "Name". In "X-Spaced:    w x" the blanks
// before the value go and the one inside it stays.
TEST_F(UrlConnectionTest, HeaderNameLosesTheBlanksBeforeItsColon) {
    vesk::testing::ScriptedReplyServer server(
        {{"HTTP/1.1 200 OK\r\nName  : v\r\nX-Spaced:    w x\r\nContent-Length: 2\r\n\r\nok"}});
    bkwt::UrlConnectionSettings settings;
    UrlConnection* connection = Start(settings, "http://127.0.0.1:" + std::to_string(server.port()) + "/raw");
    ASSERT_TRUE(WaitForEnd(connection));
    const auto& headers = connection->GetResponse()->GetHeaders();
    ASSERT_EQ(headers.count("Name"), 1u);
    EXPECT_EQ(headers.at("Name"), "v");
    EXPECT_EQ(headers.at("X-Spaced"), "w x");
}

// The server compresses 5000 equal characters, which shrink to far fewer bytes, so a body passed
// on undecoded could not match the text.
TEST_F(UrlConnectionTest, GzipBodyArrivesDecoded) {
    const auto tls = Tls(s_certificates.server);
    const std::string text(5000, 'z');
    LocalHttpServer& server = Serve(
        [text](const Exchange&) {
            Reply reply{200, text, {}};
            reply.gzip = true;
            return reply;
        },
        &tls);
    UrlConnection* connection = Start(Settings(server), Url(server, "/zipped"));
    ASSERT_TRUE(WaitForEnd(connection));
    EXPECT_EQ(BodyOf(connection->GetResponse()), text);
}

// The server sends a first part and then goes silent, so a transfer ends only through the client.
// Cancelling gives kOtherError and no listener call at all; the time-out gives kTimedOut and
// reaches OnError.
TEST_F(UrlConnectionTest, CancelAndStallEndTheTransfer) {
    const auto tls = Tls(s_certificates.server);
    LocalHttpServer& server = Serve(
        [](const Exchange&) {
            Reply reply{200, "first part", {}};
            reply.stallAfterBody = true;
            return reply;
        },
        &tls);
    CountingListener listener;
    UrlConnection* connection = Start(Settings(server), Url(server, "/slow"), UrlRequest::kGet, {}, &listener);
    // Waits until the request has arrived, so that the cancel meets a transfer in progress and not
    // one that has yet to send anything.
    ASSERT_TRUE(vesk::testing::eventually([&server] { return server.requestCount() == 1; }));
    EXPECT_EQ(connection->GetResponse(), nullptr) << "none while running";
    connection->CancelRequest();
    ASSERT_TRUE(WaitForEnd(connection));
    EXPECT_EQ(connection->GetState(), UrlConnection::kFailed);
    EXPECT_EQ(connection->GetError(), UrlConnection::kOtherError);
    EXPECT_EQ(m_request->GetState(), UrlRequest::kFailed);
    // The sum covers both callbacks: a cancelled transfer reports neither success nor error. The
    // same listener can therefore serve the second half with its counts still at zero.
    EXPECT_EQ(listener.successes.load() + listener.errors.load(), 0);
    TearDown();

    bkwt::UrlConnectionSettings settings = Settings(server);
    // Far below the 30 seconds WaitForEnd allows, so the transfer's own limit is what ends it.
    settings.transferTimeoutMs = 300;
    connection = Start(settings, Url(server, "/slow"), UrlRequest::kGet, {}, &listener);
    ASSERT_TRUE(WaitForEnd(connection));
    EXPECT_EQ(connection->GetState(), UrlConnection::kFailed);
    EXPECT_EQ(connection->GetError(), UrlConnection::kTimedOut);
    EXPECT_EQ(listener.lastError.load(), UrlConnection::kTimedOut);
}

// The first case has the right name but a CA outside the trust anchor, the second a trusted CA but
// a name the certificate lacks. The third is the counter-check: a certificate that does carry the
// requested name succeeds over the same connect-to route, so the second case fails because of its
// name and not because of the routing.
TEST_F(UrlConnectionTest, UntrustedOrMisnamedPeersFailWithAnEmptyBody) {
    struct Case {
        const char* what;
        const vesk::testing::CertificateFiles* certificate;
        std::string host;
        bool succeeds;
    };
    const Case cases[] = {
        {"unknown CA", &s_certificates.rogue, "localhost", false},
        {"wrong host name", &s_certificates.server, "store.example", false},
        {"the certificate's own name", &s_certificates.wrongName, "wrong.example", true},
    };
    for (const Case& c : cases) {
        const auto tls = Tls(*c.certificate);
        LocalHttpServer& server = Serve([](const Exchange&) { return Reply{200, "secret", {}}; }, &tls);
        // The case's host goes to both helpers, so the address asked for and the connect-to entry
        // agree.
        UrlConnection* connection = Start(Settings(server, c.host), Url(server, "/x", c.host));
        ASSERT_TRUE(WaitForEnd(connection));
        EXPECT_EQ(connection->GetState(), c.succeeds ? UrlConnection::kIdle : UrlConnection::kFailed) << c.what;
        // BodyOf gives an empty text for a null response too, so this check holds whether or not a
        // failed transfer leaves a response behind.
        EXPECT_EQ(BodyOf(connection->GetResponse()), c.succeeds ? "secret" : "") << c.what;
        TearDown();
    }
}

// Sends 4000 bytes against a cap of 1000. The transfer fails as a whole, and the response must not
// hold the first 1000 bytes as if they were the answer.
TEST_F(UrlConnectionTest, BodyAboveTheCapFailsAndKeepsNothing) {
    const auto tls = Tls(s_certificates.server);
    const std::string text(4000, 'q');
    LocalHttpServer& server = Serve(
        [text](const Exchange& exchange) {
            Reply reply{200, text, {}};
            // Compressed, the answer announces a length below the cap; only its decoded bytes exceed it.
            reply.gzip = exchange.target == "/zipped";
            return reply;
        },
        &tls);
    for (const char* path : {"/plain", "/zipped"}) {
        bkwt::UrlConnectionSettings settings = Settings(server);
        settings.maxBodyBytes = 1000;
        UrlConnection* connection = Start(settings, Url(server, path));
        ASSERT_TRUE(WaitForEnd(connection));
        EXPECT_EQ(connection->GetState(), UrlConnection::kFailed) << path;
        EXPECT_EQ(BodyOf(connection->GetResponse()), "") << path;
        TearDown();
    }
}

// The stalled answer keeps the transfer running while the second start is tried, and the time-out
// of 1500 ms leaves room for those checks before it brings the end.
TEST_F(UrlConnectionTest, StartWhileRunningIsRefusedAndAfterTheEndFails) {
    const auto tls = Tls(s_certificates.server);
    LocalHttpServer& server = Serve(
        [](const Exchange&) {
            Reply reply{200, "part", {}};
            reply.stallAfterBody = true;
            return reply;
        },
        &tls);
    bkwt::UrlConnectionSettings settings = Settings(server);
    settings.transferTimeoutMs = 1500;
    UrlConnection* connection = Start(settings, Url(server, "/slow"));
    EXPECT_FALSE(connection->StartRequest());
    EXPECT_EQ(connection->GetState(), UrlConnection::kRunning) << "the running transfer is kept";
    EXPECT_EQ(m_request->GetState(), UrlRequest::kInUse);
    EXPECT_FALSE(m_request->SetUrl("https://other/", 0)) << "a request in use takes no change";
    // The error is read before the next start, because that refused start replaces kTimedOut with
    // kStartFailed. During the transfer a refused start changes nothing; after its end it puts the
    // connection into kFailed.
    ASSERT_TRUE(WaitForEnd(connection));
    EXPECT_EQ(connection->GetError(), UrlConnection::kTimedOut) << "the transfer ran to its own end";

    EXPECT_FALSE(connection->StartRequest());
    EXPECT_EQ(connection->GetState(), UrlConnection::kFailed);
    EXPECT_EQ(connection->GetError(), UrlConnection::kStartFailed);
}

// Does the steps of Start by hand, since Start creates its request without a file path. The
// objects still go into the members, so TearDown releases them.
TEST_F(UrlConnectionTest, WritesTheBodyToTheRequestsFile) {
    const auto tls = Tls(s_certificates.server);
    LocalHttpServer& server = Serve([](const Exchange&) { return Reply{200, "into the file", {}}; }, &tls);
    tests::TempSandbox sandbox;
    const std::string path = (sandbox.Documents() / "answer.txt").string();
    bkwt::UrlConnectionSettings settings = Settings(server);
    m_connection = m_session.tools->CreateUrlConnection(settings);
    m_request = m_session.tools->CreateUrlRequest(path);
    ASSERT_TRUE(m_request->SetUrl(Url(server, "/file").c_str(), 0));
    ASSERT_TRUE(m_connection->SetRequest(m_request, nullptr));
    ASSERT_TRUE(m_connection->StartRequest());
    ASSERT_TRUE(WaitForEnd(m_connection));
    EXPECT_EQ(m_connection->GetState(), UrlConnection::kIdle);
    // With a file as the destination the response holds no bytes; the answer is found only in the
    // file.
    EXPECT_EQ(BodyOf(m_connection->GetResponse()), "");
    std::ifstream file(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "into the file");
}

} // namespace
